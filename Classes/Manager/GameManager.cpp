#include "Manager/GameManager.h"
#include "util/MasterValues.h"

#include <functional>
#include <set>

#include <ctime>
#include <string_view>
#include <type_traits>

#include "Manager/LayoutCache.h"
#include "Manager/SceneFlags.h"
#include "SproutSettings.h"
#include "database/DatabaseConnection.h"
#include "database/DatabaseSchema.h"
#include "database/RowStatement.h"
#include "database/TableDAO.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "native/CommonNativeBridge.h"
#include "engine/FileUtils.h"
#include "HostMethods.h"
#include "engine/Log.h"
#include "util/TimeUtil.h"
#include "util/NumberUtil.h"

using DatabaseSchema::Row;
using engine::Log;

GameManager* GameManager::m_mySingleton = nullptr;
uint64_t GameManager::s_revisions = 0;

namespace {

long now() { return static_cast<long>(engine::WallClock::nowSeconds()); }

// The result is dereferenced at once, so each kind passed in must have a declaration in the
// schema.
const DatabaseSchema::TableDeclaration& tableOf(DatabaseSchema::kTable table) {
    return *DatabaseSchema::findTable(table);
}

}  // namespace

GameManager* GameManager::getInstance() {
    if (!m_mySingleton) m_mySingleton = new GameManager();
    return m_mySingleton;
}

// The game's tuning is read from this state's tables.
GameManager::GameManager() {
    VDUtil::MasterValues::readFrom(&m_parameterMap, &m_wordMap);
    VDUtil::TimeUtil::keepClockCheckIn(&m_userVerifiedTime, &m_status);
}
GameManager::~GameManager() {
    VDUtil::MasterValues::readFrom(nullptr, nullptr);
    VDUtil::TimeUtil::keepClockCheckIn(nullptr, nullptr);
    engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
}

void GameManager::initialize() {
    setAppVersion(HostMethods::getVerString());

    // One connection for every read of the launch.
    DatabaseTransaction reading(TableDAO<DatabaseSchema::kUserStatus>::getInstance()->getDBPath());

    using namespace UserRecords;
    TableDAO<DatabaseSchema::kUserMedal>::getInstance()->readAllInto(m_userMedalMap, &UserMedal::id);
    TableDAO<DatabaseSchema::kUserRanking>::getInstance()->readAllInto(m_userRankingMap, &UserRanking::id);

    // A first game starts from the status columns' first values, read as a saved row would be.
    const auto& statusTable = tableOf(DatabaseSchema::kUserStatus);
    auto status = TableDAO<DatabaseSchema::kUserStatus>::getInstance()->getAllData();
    m_status = DatabaseSchema::readRecord<UserStatus>(
        statusTable, status.empty() ? DatabaseSchema::firstRow(statusTable, now()) : status.front());

    const auto& verifiedTable = tableOf(DatabaseSchema::kUserVerifiedTime);
    auto verified = TableDAO<DatabaseSchema::kUserVerifiedTime>::getInstance()->getAllData();
    m_userVerifiedTime = DatabaseSchema::readRecord<UserVerifiedTime>(
        verifiedTable, verified.empty() ? DatabaseSchema::firstRow(verifiedTable, now()) : verified.front());

    // A first game's field: every hole with the first values of a hole. The field writes each hole it has (Field).
    if (TableDAO<DatabaseSchema::kUserFieldStatus>::getInstance()->getAllData().empty()) {
        using HoleTable = Table<UserFieldStatus>;
        for (int id = 1; id <= kFieldHoleCount; ++id) m_userFieldStatusMap.load(id, HoleTable::firstRecord(id));
    } else {
        TableDAO<DatabaseSchema::kUserFieldStatus>::getInstance()->readAllInto(m_userFieldStatusMap,
                                                                               &UserFieldStatus::id);
    }

    TableDAO<DatabaseSchema::kUserSprout>::getInstance()->readAllInto(m_userSproutMap, &UserSprout::sproutId);
    TableDAO<DatabaseSchema::kUserDateConditionSprout>::getInstance()->readAllInto(m_userDateConditionSproutMap,
                                                                                   &UserDateConditionSprout::id);
    TableDAO<DatabaseSchema::kUserDateConditionSproutGroup>::getInstance()->readAllInto(
        m_userDateConditionSproutGroupMap, &UserDateConditionSproutGroup::id);

    if (reading.isOpen()) reading.commit();

    // A fever given before the last stop that never began is begun on the field.
    // A pull's request that was waiting for its delay is held again, and the field asks for it (Fever) as it would
    // have when the delay ended. Any other number but 0 is a fever owed.
    if (m_status.pendingFever == UserRecords::kPendingFeverHeld) {
        Log::info(
            "a pull's fever that was waiting to start when the game last stopped is still owed; it starts on "
            "the field");
        SceneFlags::getInstance()->setFeverHeld(true);
    } else if (m_status.pendingFever != UserRecords::kPendingFeverNone) {
        Log::info("a fever given before the game last stopped is still owed; it starts on the field");
        m_status.pendingFever = UserRecords::kPendingFeverOwed;
        SceneFlags::getInstance()->setFeverRequested(true);
    }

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

bool GameManager::isFirstGame() { return TableDAO<DatabaseSchema::kUserStatus>::getInstance()->getAllData().empty(); }

void GameManager::initUserDataWithMasterData() {
    if (m_status.availableVideoCount == -1) recoverVideoCount();
    repairUserData();
}

int GameManager::getDailyVideoAllowance() const {
    // The same period test as every other dated rule, zone suffix included; the lowest id whose period holds wins.
    for (const auto& [id, condition] : m_videoCountConditionMap) {
        (void)id;
        if (VDUtil::TimeUtil::isDuringTheTerm(condition.start, condition.end, false)) return condition.count;
    }
    return VDUtil::NumberUtil::toInt(getParameter("maxDailyPlayVideoAdCount"));
}

// Sets the count and does not add to it: with 2 videos left and an allowance of 5, the result is
// 5.
void GameManager::recoverVideoCount() { m_status.availableVideoCount = getDailyVideoAllowance(); }

void GameManager::recoverVideoCountIfPossible() {
    // Without a consistent clock nothing is refilled, so a changed device date alone does not
    // bring a new allowance.
    if (!VDUtil::TimeUtil::isConsistedWithTheTime()) return;
    std::time_t last = static_cast<std::time_t>(m_status.lastPlayedAt);
    std::time_t today = static_cast<std::time_t>(now());
    std::tm lastTm{}, todayTm{};
    localtime_r(&last, &lastTm);
    localtime_r(&today, &todayTm);
    // Each part is compared because the day number falls at a month's end: from January 31 to
    // February 1 the day goes from 31 to 1, and only the month shows the change.
    if (todayTm.tm_year > lastTm.tm_year || todayTm.tm_mon > lastTm.tm_mon || todayTm.tm_mday > lastTm.tm_mday)
        recoverVideoCount();
}

void GameManager::addUserMedal(int medalId) {
    if (m_userMedalMap.contains(medalId)) return;
    m_userMedalMap.edit(medalId);
    saveSoon("a medal");
}

int GameManager::owedFever() {
    // A fever given and not yet begun is owed to the player: a start after a kill begins it (initialize). One
    // reserved or requested wins over a held request, which then asks for nothing more when it comes due.
    const SceneFlags* sceneFlags = SceneFlags::getInstance();
    if (sceneFlags->getFeverReserved() || sceneFlags->getFeverRequested()) return UserRecords::kPendingFeverOwed;
    if (sceneFlags->getFeverHeld()) return UserRecords::kPendingFeverHeld;
    return UserRecords::kPendingFeverNone;
}

bool GameManager::saveData() {
    m_status.lastPlayedAt = now();
    if (SceneFlags::getInstance()->getCurrentSceneType() == SceneFlags::kSceneMain)
        m_status.lastUpdateTime = m_status.lastPlayedAt;
    m_status.pendingFever = owedFever();

    DatabaseTransaction transaction(TableDAO<DatabaseSchema::kUserStatus>::getInstance()->getDBPath());
    if (!transaction.isOpen()) {
        Log::error("save: the database cannot be opened; the changes stay in memory");
        return false;
    }
    using Key = std::pair<DatabaseSchema::kTable, int>;
    std::vector<std::pair<Key, std::vector<DatabaseSchema::Value>>> written;
    // The marks each table hands to this save, given back when it does not go through.
    std::vector<std::function<void()>> giveBack;
    bool ok = true;

    // Writes a table's marked rows in ascending id order through one statement prepared for the table.
    auto writeChanged = [&](auto& table) {
        std::set<int> ids = table.takeChanged();
        if (ids.empty()) return;
        if (ok) {
            const auto& declaration = table.declaration();
            RowStatement statement(transaction.get(), declaration);
            for (int id : ids) {
                auto values = DatabaseSchema::recordBindings(declaration, table.get(id));
                ok = statement.write(values) == 0;
                if (!ok) break;
                written.push_back({{declaration.table, id}, std::move(values)});
            }
        }
        giveBack.push_back([&table, ids = std::move(ids)] { table.restoreChanged(ids); });
    };
    auto writeOne = [&](DatabaseSchema::kTable kind, const std::vector<DatabaseSchema::Value>& values) {
        if (ok) ok = RowStatement(transaction.get(), tableOf(kind)).write(values) == 0;
    };

    auto status = DatabaseSchema::recordBindings(tableOf(DatabaseSchema::kUserStatus), m_status);
    forEachUserTable(writeChanged, [&] { writeOne(DatabaseSchema::kUserStatus, status); });
    auto verified = DatabaseSchema::recordBindings(tableOf(DatabaseSchema::kUserVerifiedTime), m_userVerifiedTime);
    writeOne(DatabaseSchema::kUserVerifiedTime, verified);

    if (ok) ok = transaction.commit();
    if (!ok) {
        transaction.rollback();
        for (const auto& restore : giveBack) restore();
        Log::error("save failed; the previous save stays and the changes stay in memory");
    } else {
        for (auto& [key, values] : written) m_writtenRows[key] = std::move(values);
        m_writtenStatus = std::move(status);
        m_writtenVerifiedTime = std::move(verified);
    }
    afterSave(ok);
    return ok;
}

bool GameManager::statusDiffersFromWritten() const {
    const auto& table = tableOf(DatabaseSchema::kUserStatus);
    UserRecords::UserStatus status = m_status;
    status.pendingFever = owedFever();
    const auto values = DatabaseSchema::recordBindings(table, status);
    if (values.size() != m_writtenStatus.size()) return true;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string_view name = table.columns[i].name;
        if (name == "lastPlayedAt" || name == "lastUpdateTime") continue;
        if (values[i] != m_writtenStatus[i]) return true;
    }
    return false;
}

bool GameManager::saveChanges() {
    bool changed = false;
    // A marked row the file holds as it is needs no writing: its mark is dropped.
    auto dropUnchanged = [&](auto& table) {
        const auto& declaration = table.declaration();
        const std::vector<int> ids(table.changed().begin(), table.changed().end());
        for (int id : ids) {
            const auto written = m_writtenRows.find({declaration.table, id});
            if (written != m_writtenRows.end() &&
                written->second == DatabaseSchema::recordBindings(declaration, table.get(id))) {
                table.forgetChange(id);
            } else {
                changed = true;
            }
        }
    };
    forEachUserTable(dropUnchanged, [] {});
    if (!changed) {
        changed = statusDiffersFromWritten() ||
                  DatabaseSchema::recordBindings(tableOf(DatabaseSchema::kUserVerifiedTime), m_userVerifiedTime) !=
                      m_writtenVerifiedTime;
    }
    if (!changed) return true;
    return saveData();
}

void GameManager::saveSoon(const char* what) {
    auto* director = engine::Director::getInstance();
    if (getHasFinishedInitialization() && !director->isAnimating()) {
        // No frame comes until the game is back: the save cannot wait for one.
        if (!saveData()) Log::warning("save: %s is not saved yet", what);
        return;
    }
    auto* scheduler = director->getScheduler();
    if (scheduler->isScheduled(kSaveSoonKey, this)) return;
    scheduler->scheduleOnce(
        [this, what = std::string(what)](float) {
            if (!saveData()) Log::warning("save: %s is not saved yet", what.c_str());
        },
        this, 0.0f, false, kSaveSoonKey);
}

void GameManager::afterSave(bool saved) {
    auto* scheduler = engine::Director::getInstance()->getScheduler();
    if (saved) {
        m_saveFailureReported = false;
        // A retry may still be waiting when another save succeeds first, so it is cancelled here.
        scheduler->unschedule(kSaveRetryKey, this);
        return;
    }
    // The message appears once per run of failures; the next successful save resets this, so a
    // later failure is reported again.
    if (!m_saveFailureReported) {
        m_saveFailureReported = true;
        NativeExt::CommonNativeBridge::showMsgBox(kSaveFailedMessage, nullptr);
    }
    // A full disk or a passing I/O error may clear; the changes wait in memory for the next try.
    scheduler->scheduleOnce(
        [this](float) {
            // The retry is a complete save and not a repeat of the failed rows, so changes flagged
            // in the meantime are written with it.
            Log::info("save: trying again");
            saveData();
        },
        this, kSaveRetrySeconds, false, kSaveRetryKey);
}

float GameManager::getParameter(const std::string& key) const {
    return MasterRecords::parameterOf(&m_parameterMap, key);
}

std::string GameManager::getWord(const std::string& key) const { return MasterRecords::wordOf(&m_wordMap, key); }

void GameManager::resetForTesting() {
    // There may be no instance yet, hence the check. The flags and layouts are reset as well,
    // since initialize fills them along with this state.
    if (m_mySingleton) m_mySingleton->release();
    m_mySingleton = nullptr;
    SceneFlags::resetForTesting();
    LayoutCache::resetForTesting();
}
