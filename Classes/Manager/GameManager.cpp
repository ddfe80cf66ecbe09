#include "Manager/GameManager.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "Manager/GameManagerConvert.h"
#include "Manager/LayoutCache.h"
#include "Manager/SceneFlags.h"
#include "SproutSettings.h"
#include "database/DatabaseConnection.h"
#include "database/DatabaseSchema.h"
#include "database/UserDateConditionSproutDAO.h"
#include "database/UserDateConditionSproutGroupDAO.h"
#include "database/UserFieldStatusDAO.h"
#include "database/UserMedalDAO.h"
#include "database/UserRankingDAO.h"
#include "database/UserSproutDAO.h"
#include "database/UserStatusDAO.h"
#include "database/UserVerifiedTimeDAO.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "native/CommonNativeBridge.h"
#include "engine/FileUtils.h"
#include "engine/HostBridge.h"
#include "engine/Log.h"
#include "util/TimeUtil.h"

using namespace GameManagerConvert;
using engine::Log;

GameManager* GameManager::m_mySingleton = nullptr;

namespace {

long now() { return static_cast<long>(engine::WallClock::nowSeconds()); }

std::string decimal(long long value) { return std::to_string(value); }

std::string sixDigits(float value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%lf", static_cast<double>(value));
    return buffer;
}

std::string flag(bool value) { return value ? "1" : "0"; }

// A time read from the save: seconds since the epoch no later than the clock can go, or -1 ("never") for anything
// negative, so the arithmetic on it (time away, growth, sprays) stays within range whatever the file holds.
long toTime(const Row& row, const char* column) {
    const long value = toLong(row, column);
    if (value < 0) return -1;
    return std::min(value, static_cast<long>(engine::WallClock::kLatest));
}

// The difference of two such times (the device clock minus the time server's), held to what two of them can differ by.
long toTimeDifference(const Row& row, const char* column) {
    const long latest = static_cast<long>(engine::WallClock::kLatest);
    return std::clamp(toLong(row, column), -latest, latest);
}

// A float as a whole number for the save, clamped to what the column's integer holds (a cast beyond it is undefined).
long long wholeNumber(float value) {
    if (!(value == value)) return 0;
    if (value >= 9.2e18f) return 9200000000000000000LL;
    if (value <= -9.2e18f) return -9200000000000000000LL;
    return static_cast<long long>(value);
}

// The standard conversion that refuses text without a leading number; `fallback` (and a log line) then.
int strictInt(const Row& row, const char* column, int fallback) {
    try {
        return std::stoi(text(row, column));
    } catch (const std::exception&) {
        Log::warning("userStatus.%s is not a number; using %d", column, fallback);
        return fallback;
    }
}

const std::string& columnsOf(DatabaseSchema::kTable table) {
    static std::map<int, std::string> lists;
    auto found = lists.find(table);
    if (found == lists.end())
        found = lists.emplace(table, DatabaseSchema::saveColumnList(*DatabaseSchema::findTable(table))).first;
    return found->second;
}

}  // namespace

GameManager* GameManager::getInstance() {
    if (!m_mySingleton) m_mySingleton = new GameManager();
    return m_mySingleton;
}

GameManager::GameManager() = default;
GameManager::~GameManager() { engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(this); }

void GameManager::setFirstGameStatus() {
    const long t = now();
    m_moistLevel = 3;
    m_moistPercent = 100;
    m_sprayCount = 200;
    m_lastUpdateTime = -1;
    m_yen = 0;
    m_totalYen = 0;
    m_verifiedTimeResult = false;
    m_totalSprayCount = 0;
    m_feverCount = 0;
    m_lastRandomFeverHappenedAt = 0;
    m_lastBookSproutId = 1;
    m_lastMedalId = 1;
    m_laboratoryGrade = 1;
    m_isDailyShare = true;
    m_dailyShareRecoverTime = -1;
    m_shareCount = 0;
    m_availableVideoCount = -1;
    m_settingNotification = true;
    m_reviewVersion = "0.0.0";
    m_versionGame = 0;
    m_versionSprout = 0;
    m_versionSproutEvent = 0;
    m_gameStartTime = t;
    m_lastPlayedAt = t;
    m_lastSproutPickTime = 0;
    m_continuousHarvestDates = 0;
    m_pickCountOnTheDay = 0;
    m_bgmVolume = 100;
    m_seVolume = 100;
    m_tutorialStep = 0;
}

void GameManager::loadUserStatus(const Row& r) {
    m_moistLevel = toInt(r, "moistLevel");
    m_moistPercent = toFloat(r, "moistPercent");
    m_sprayCount = toInt(r, "sprayCount");
    m_lastUpdateTime = toTime(r, "lastUpdateTime");
    m_yen = toUInt64(r, "yen");
    m_totalYen = toUInt64(r, "totalYen");
    m_verifiedTimeResult = toBool(r, "verifiedTimeResult");
    m_totalSprayCount = toInt(r, "totalSprayCount");
    m_feverCount = toInt(r, "feverCount");
    m_lastRandomFeverHappenedAt = toTime(r, "lastRandomFeverHappenedAt");
    m_lastBookSproutId = toInt(r, "lastBookSproutId");
    m_lastMedalId = toInt(r, "lastMedalId");
    m_laboratoryGrade = toInt(r, "laboratoryGrade");
    m_isDailyShare = toInt(r, "isDailyShare") != 0;
    m_dailyShareRecoverTime = toTime(r, "dailyShareRecoverTime");
    m_shareCount = toInt(r, "shareCount");
    m_availableVideoCount = toInt(r, "availableVideoCount");
    m_settingNotification = toBool(r, "settingNotification");
    m_reviewVersion = text(r, "reviewVersion");
    m_versionGame = toInt(r, "versionGame");
    m_versionSprout = toInt(r, "versionSprout");
    m_versionSproutEvent = toInt(r, "versionSproutEvent");
    m_gameStartTime = toTime(r, "gameStartTime");
    m_lastPlayedAt = toTime(r, "lastPlayedAt");
    m_lastSproutPickTime = toTime(r, "lastSproutPickTime");
    m_continuousHarvestDates = toInt(r, "continuousHarvestDates");
    m_pickCountOnTheDay = toInt(r, "pickCountOnTheDay");
    m_bgmVolume = strictInt(r, "bgmVolume", 100);
    m_seVolume = strictInt(r, "seVolume", 100);
    m_tutorialStep = strictInt(r, "tutorialStep", 0);
}

void GameManager::initialize() {
    setAppVersion(
        engine::HostBridge::callStaticStringMethod(SPROUT_HOST_CLASS, "getVerString", "()Ljava/lang/String;"));

    // One connection for every read of the launch.
    DatabaseTransaction reading(UserStatusDAO::getInstance()->getDBPath());

    for (const Row& r : UserMedalDAO::getInstance()->getAllData())
        m_userMedalMap[toInt(r, "id")] = {toInt(r, "id"), toBool(r, "hasAcquired"), toBool(r, "isNew"),
                                          toLong(r, "acquiredTime")};
    for (const Row& r : UserRankingDAO::getInstance()->getAllData()) {
        UserRecords::UserRanking ranking;
        ranking.id = toInt(r, "id");
        ranking.rankingId = toInt(r, "rankingId");
        ranking.hasSeen = toBool(r, "hasSeen");
        ranking.hasAwarded = toBool(r, "hasAwarded");
        ranking.rankingOrder = toInt(r, "rankingOrder");
        ranking.rankingGrade = toInt(r, "rankingGrade");
        ranking.setRankingPickCount(toInt(r, "rankingPickCount"));
        m_userRankingMap[ranking.id] = ranking;
    }

    auto status = UserStatusDAO::getInstance()->getAllData();
    if (status.empty()) {
        setFirstGameStatus();
    } else {
        loadUserStatus(status.front());
    }

    m_userVerifiedTime = {};
    auto verified = UserVerifiedTimeDAO::getInstance()->getAllData();
    if (!verified.empty())
        m_userVerifiedTime = {toInt(verified.front(), "id"), toTime(verified.front(), "lastVerifiedTime"),
                              toTimeDifference(verified.front(), "timeDifference")};

    auto holes = UserFieldStatusDAO::getInstance()->getAllData();
    if (holes.empty()) {
        for (int id = 1; id <= kFieldHoleCount; ++id) m_userFieldStatusMap[id] = {id, 1, -1, 100.0f, 100.0f, 2};
    } else {
        for (const Row& r : holes)
            m_userFieldStatusMap[toInt(r, "id")] = {
                toInt(r, "id"),      toInt(r, "sproutId"),   toInt(r, "dateConditionId"),
                toFloat(r, "water"), toFloat(r, "maxWater"), toInt(r, "growth")};
    }

    for (const Row& r : UserSproutDAO::getInstance()->getAllData())
        m_userSproutMap[toInt(r, "sproutId")] = {toInt(r, "id"),
                                                 toInt(r, "sproutId"),
                                                 toInt(r, "count"),
                                                 toInt(r, "rank"),
                                                 toLong(r, "lastIntervalTime"),
                                                 toLong(r, "firstPickDate"),
                                                 toInt(r, "lastDateConditionId")};
    for (const Row& r : UserDateConditionSproutDAO::getInstance()->getAllData())
        m_userDateConditionSproutMap[toInt(r, "id")] = {toInt(r, "id"), toInt(r, "displayCount")};
    for (const Row& r : UserDateConditionSproutGroupDAO::getInstance()->getAllData())
        m_userDateConditionSproutGroupMap[toInt(r, "id")] = {toInt(r, "id"), toInt(r, "count")};

    if (reading.isOpen()) reading.commit();

    for (const char* layout :
         {"book_scene.csb", "labo_scene.csb", "main_scene.csb", "ranking_scene.csb", "record_scene.csb"})
        LayoutCache::getInstance()->setCachedCsbData(layout);

    SceneFlags* flags = SceneFlags::getInstance();
    flags->getRecentPushIntervals().clear();
    flags->getBeatIntervals().clear();
    flags->setLaboGradeUpPending(false);
    flags->setIsTimeVerified(false);
    flags->setIsTimeConsistent(false);
    setHasFinishedInitialization(true);
}

bool GameManager::isFirstGame() { return UserStatusDAO::getInstance()->getAllData().empty(); }

void GameManager::initUserDataWithMasterData() {
    if (m_availableVideoCount == -1) recoverVideoCount();
}

int GameManager::getDailyVideoAllowance() const {
    // The same period test as every other dated rule, zone suffix included; the lowest id whose period holds wins.
    for (const auto& [id, condition] : m_videoCountConditionMap) {
        (void)id;
        if (VDUtil::TimeUtil::isDuringTheTerm(condition.start, condition.end, false)) return condition.count;
    }
    return static_cast<int>(getParameter("maxDailyPlayVideoAdCount"));
}

void GameManager::recoverVideoCount() { m_availableVideoCount = getDailyVideoAllowance(); }

void GameManager::recoverVideoCountIfPossible() {
    if (!VDUtil::TimeUtil::isConsistedWithTheTime()) return;
    std::time_t last = static_cast<std::time_t>(m_lastPlayedAt);
    std::time_t today = static_cast<std::time_t>(now());
    std::tm lastTm{}, todayTm{};
    localtime_r(&last, &lastTm);
    localtime_r(&today, &todayTm);
    if (todayTm.tm_year > lastTm.tm_year || todayTm.tm_mon > lastTm.tm_mon || todayTm.tm_mday > lastTm.tm_mday)
        recoverVideoCount();
}

void GameManager::enableUserDataSaveFlag(kUserDataType type, int id) { m_saveFlags[type][id] = true; }

void GameManager::addUserMedal(int medalId) {
    if (m_userMedalMap.count(medalId)) return;
    m_userMedalMap[medalId] = {medalId, true, true, now()};
    enableUserDataSaveFlag(kUserMedal, medalId);
}

void GameManager::addUserRanking(int rankingId) {
    if (m_userRankingMap.count(rankingId)) return;
    UserRecords::UserRanking ranking;
    ranking.setRankingPickCount(0);
    ranking.id = rankingId;
    ranking.rankingId = rankingId;
    ranking.rankingOrder = -1;
    ranking.rankingGrade = -1;
    m_userRankingMap[rankingId] = ranking;
    enableUserDataSaveFlag(kUserRanking, rankingId);
}

bool GameManager::saveData() {
    m_lastPlayedAt = now();
    if (SceneFlags::getInstance()->getCurrentSceneType() == kMainSceneType) m_lastUpdateTime = m_lastPlayedAt;

    DatabaseTransaction transaction(UserStatusDAO::getInstance()->getDBPath());
    if (!transaction.isOpen()) {
        Log::error("save: the database cannot be opened; the changes stay in memory");
        return false;
    }
    std::vector<std::pair<kUserDataType, int>> written;
    bool ok = true;

    // Writes the flagged rows of one kind in ascending id order, clearing each flag first.
    auto writeFlagged = [&](kUserDataType type, auto&& writeRow) {
        const std::map<int, bool> flags = m_saveFlags[type];
        for (const auto& [id, set] : flags) {
            if (!ok) return;
            if (!set) continue;
            m_saveFlags[type][id] = false;
            written.emplace_back(type, id);
            ok = writeRow(id);
        }
    };
    // A flag without a record has nothing to write. Failing on it would fail every later save as well (the flag
    // comes back with the rollback), so the player's other changes would never reach the file.
    auto missing = [](const char* table, int id) {
        Log::error("save: %s %d is flagged but not in memory; nothing to write for it", table, id);
        return true;
    };

    writeFlagged(kUserMedal, [&](int id) {
        auto found = m_userMedalMap.find(id);
        if (found == m_userMedalMap.end()) return missing("userMedal", id);
        const UserRecords::UserMedal& m = found->second;
        return UserMedalDAO::getInstance()->replaceBySentence(
                   columnsOf(DatabaseSchema::kUserMedal),
                   {decimal(m.id), flag(m.hasAcquired), flag(m.isNew), decimal(m.acquiredTime)}) == 0;
    });
    writeFlagged(kUserRanking, [&](int id) {
        auto found = m_userRankingMap.find(id);
        if (found == m_userRankingMap.end()) return missing("userRanking", id);
        const UserRecords::UserRanking& r = found->second;
        return UserRankingDAO::getInstance()->replaceBySentence(
                   columnsOf(DatabaseSchema::kUserRanking),
                   {decimal(r.id), decimal(r.rankingId), flag(r.hasSeen), flag(r.hasAwarded), decimal(r.rankingOrder),
                    decimal(r.rankingGrade), decimal(r.getRankingPickCount())}) == 0;
    });
    if (ok) {
        ok = UserStatusDAO::getInstance()->replaceBySentence(columnsOf(DatabaseSchema::kUserStatus),
                                                             {"0",
                                                              decimal(m_moistLevel),
                                                              decimal(wholeNumber(m_moistPercent)),
                                                              decimal(m_sprayCount),
                                                              decimal(m_lastUpdateTime),
                                                              std::to_string(m_yen),
                                                              std::to_string(m_totalYen),
                                                              flag(m_verifiedTimeResult),
                                                              decimal(m_totalSprayCount),
                                                              decimal(m_feverCount),
                                                              decimal(m_lastRandomFeverHappenedAt),
                                                              decimal(m_lastBookSproutId),
                                                              decimal(m_lastMedalId),
                                                              decimal(m_laboratoryGrade),
                                                              flag(m_isDailyShare),
                                                              decimal(m_dailyShareRecoverTime),
                                                              decimal(m_shareCount),
                                                              decimal(m_availableVideoCount),
                                                              flag(m_settingNotification),
                                                              m_reviewVersion,
                                                              decimal(m_versionGame),
                                                              decimal(m_versionSprout),
                                                              decimal(m_versionSproutEvent),
                                                              decimal(m_gameStartTime),
                                                              decimal(m_lastPlayedAt),
                                                              decimal(m_lastSproutPickTime),
                                                              decimal(m_continuousHarvestDates),
                                                              decimal(m_pickCountOnTheDay),
                                                              decimal(m_bgmVolume),
                                                              decimal(m_seVolume),
                                                              decimal(m_tutorialStep)}) == 0;
    }
    writeFlagged(kUserFieldStatus, [&](int id) {
        auto found = m_userFieldStatusMap.find(id);
        if (found == m_userFieldStatusMap.end()) return missing("userFieldStatus", id);
        const UserRecords::UserFieldStatus& f = found->second;
        return UserFieldStatusDAO::getInstance()->replaceBySentence(
                   columnsOf(DatabaseSchema::kUserFieldStatus),
                   {decimal(f.id), decimal(f.sproutId), decimal(f.dateConditionId), sixDigits(f.water),
                    sixDigits(f.maxWater), decimal(f.growth)}) == 0;
    });
    writeFlagged(kUserSprout, [&](int id) {
        auto found = m_userSproutMap.find(id);
        if (found == m_userSproutMap.end()) return missing("userSprout", id);
        const UserRecords::UserSprout& s = found->second;
        return UserSproutDAO::getInstance()->replaceBySentence(
                   columnsOf(DatabaseSchema::kUserSprout),
                   {decimal(s.id), decimal(s.sproutId), decimal(s.count), decimal(s.rank), decimal(s.lastIntervalTime),
                    decimal(s.firstPickDate), decimal(s.lastDateConditionId)}) == 0;
    });
    writeFlagged(kUserDateConditionSprout, [&](int id) {
        auto found = m_userDateConditionSproutMap.find(id);
        if (found == m_userDateConditionSproutMap.end()) return missing("userDateConditionSprout", id);
        return UserDateConditionSproutDAO::getInstance()->replaceBySentence(
                   columnsOf(DatabaseSchema::kUserDateConditionSprout),
                   {decimal(found->second.id), decimal(found->second.displayCount)}) == 0;
    });
    writeFlagged(kUserDateConditionSproutGroup, [&](int id) {
        auto found = m_userDateConditionSproutGroupMap.find(id);
        if (found == m_userDateConditionSproutGroupMap.end()) return missing("userDateConditionSproutGroup", id);
        return UserDateConditionSproutGroupDAO::getInstance()->replaceBySentence(
                   columnsOf(DatabaseSchema::kUserDateConditionSproutGroup),
                   {decimal(found->second.id), decimal(found->second.count)}) == 0;
    });
    if (ok) {
        ok = UserVerifiedTimeDAO::getInstance()->replaceBySentence(
                 columnsOf(DatabaseSchema::kUserVerifiedTime),
                 {"0", decimal(m_userVerifiedTime.lastVerifiedTime), decimal(m_userVerifiedTime.timeDifference)}) == 0;
    }

    if (ok) ok = transaction.commit();
    if (!ok) {
        transaction.rollback();
        for (const auto& [type, id] : written) m_saveFlags[type][id] = true;
        Log::error("save failed; the previous save stays and the changes stay in memory");
    }
    afterSave(ok);
    return ok;
}

void GameManager::afterSave(bool saved) {
    auto* scheduler = engine::Director::getInstance()->getScheduler();
    if (saved) {
        m_saveFailureReported = false;
        scheduler->unschedule(kSaveRetryKey, this);
        return;
    }
    if (!m_saveFailureReported) {
        m_saveFailureReported = true;
        NativeExt::CommonNativeBridge::showMsgBox(kSaveFailedMessage, nullptr);
    }
    // A full disk or a passing I/O error may clear; the changes wait in memory for the next try.
    scheduler->scheduleOnce(
        [this](float) {
            Log::info("save: trying again");
            saveData();
        },
        this, kSaveRetrySeconds, false, kSaveRetryKey);
}

float GameManager::getParameter(const std::string& key) const {
    auto found = m_parameterMap.find(key);
    if (found == m_parameterMap.end()) {
        Log::warning("parameter \"%s\" is not in the master data", key.c_str());
        return 0;
    }
    return found->second;
}

std::string GameManager::getWord(const std::string& key) const {
    auto found = m_wordMap.find(key);
    if (found == m_wordMap.end()) {
        Log::warning("word \"%s\" is not in the master data", key.c_str());
        return {};
    }
    return found->second;
}

void GameManager::resetForTesting() {
    if (m_mySingleton) m_mySingleton->release();
    m_mySingleton = nullptr;
    SceneFlags::resetForTesting();
    LayoutCache::resetForTesting();
}
