// Reading the master tables into GameManager's maps (one record per row, assigned by key, nothing removed).
#include "Manager/GameManager.h"

#include "Manager/GameManagerConvert.h"
#include "database/AnnounceDAO.h"
#include "database/BaseDAO.h"
#include "database/DatabaseConnection.h"
#include "database/DateConditionDAO.h"
#include "database/DeviceConditionDAO.h"
#include "database/ExistingSproutConditionDAO.h"
#include "database/FeverConditionDAO.h"
#include "database/HumidityDAO.h"
#include "database/InstalledApplicationDAO.h"
#include "database/LaboratoryDAO.h"
#include "database/LocalNotificationDAO.h"
#include "database/MedalDAO.h"
#include "database/ParameterDAO.h"
#include "database/PictorialBookDAO.h"
#include "database/PriceDAO.h"
#include "database/RankUpConditionDAO.h"
#include "database/RankingDAO.h"
#include "database/RelativeFrequencyDAO.h"
#include "database/SkinnySproutDAO.h"
#include "database/TimeConditionDAO.h"
#include "database/TutorialDAO.h"
#include "database/UnlockConditionDAO.h"
#include "database/VersionDAO.h"
#include "database/VideoCountConditionDAO.h"
#include "database/WordDAO.h"
#include "engine/Log.h"
#include "master/ParseCenter.h"

using namespace GameManagerConvert;

bool GameManager::readServerVersion() {
    auto rows = VersionDAO::getInstance()->getAllData();
    if (rows.empty()) return false;
    const Row& r = rows.front();
    int versions[3] = {};
    const char* columns[3] = {"game", "sprout", "sproutEvent"};
    for (int i = 0; i < 3; ++i) {
        auto version = ParseCenter::versionNumber(text(r, columns[i]));
        if (!version) {
            engine::Log::error("master data: the stored version of %s (\"%s\") is not a version number", columns[i],
                               text(r, columns[i]).c_str());
            return false;
        }
        versions[i] = *version;
    }
    m_serverVersion = {toInt(r, "id"), versions[0], versions[1], versions[2], toBool(r, "everyTimeUpdate")};
    return true;
}

const char* GameManager::getMissingMasterTable() const {
    const std::pair<const char*, bool> tables[] = {
        {"parameter", m_parameterMap.empty()}, {"word", m_wordMap.empty()},
        {"tutorial", m_tutorialMap.empty()},   {"laboratory", m_laboratoryMap.empty()},
        {"humidity", m_humidityMap.empty()},   {"base", m_baseMap.empty()},
        {"price", m_priceMap.empty()},         {"relativeFrequency", m_relativeFrequencyMap.empty()},
    };
    for (const auto& [name, empty] : tables)
        if (empty) return name;
    return nullptr;
}

void GameManager::forgetMasterVersions() {
    m_versionGame = 0;
    m_versionSprout = 0;
    m_versionSproutEvent = 0;
    // A first start has no save yet; writing one now would make the next start look like a later one.
    if (!isFirstGame() && !saveData())
        engine::Log::error("master data: the local versions could not be reset in the save");
}

void GameManager::loadMasterData() {
    // One connection for all 23 reads.
    DatabaseTransaction reading(AnnounceDAO::getInstance()->getDBPath());

    for (const Row& r : AnnounceDAO::getInstance()->getAllData()) {
        m_announceMap[toInt(r, "id")] = {toInt(r, "id"),
                                         toInt(r, "iosVersionFrom"),
                                         text(r, "iosVersionTo"),
                                         text(r, "androidVersionFrom"),
                                         text(r, "androidVersionTo"),
                                         toInt(r, "gradeFrom"),
                                         toInt(r, "gradeTo"),
                                         toInt(r, "displayLimit"),
                                         toInt(r, "displayInterval"),
                                         text(r, "dateFrom"),
                                         text(r, "dateTo"),
                                         text(r, "title"),
                                         text(r, "text"),
                                         text(r, "optionalBtnText"),
                                         text(r, "optionalBtnUrl"),
                                         toInt(r, "delFlg")};
    }
    for (const Row& r : HumidityDAO::getInstance()->getAllData())
        m_humidityMap[toInt(r, "id")] = {toInt(r, "id"), text(r, "name"), toInt(r, "runTime"), toFloat(r, "water")};
    for (const Row& r : InstalledApplicationDAO::getInstance()->getAllData())
        m_installedApplicationMap[toInt(r, "id")] = {toInt(r, "id"),     text(r, "key"),
                                                     text(r, "ios"),     text(r, "iosVersionCodeFrom"),
                                                     text(r, "android"), text(r, "androidVersionCodeFrom")};
    for (const Row& r : LaboratoryDAO::getInstance()->getAllData())
        m_laboratoryMap[toInt(r, "id")] = {toInt(r, "id"),
                                           text(r, "name"),
                                           text(r, "description"),
                                           toInt64(r, "cost"),
                                           toInt(r, "secret"),
                                           toInt(r, "allConsumption"),
                                           toInt64(r, "baseSellingPrice")};
    for (const Row& r : LocalNotificationDAO::getInstance()->getAllData())
        m_localNotificationMap[toInt(r, "id")] = {toInt(r, "id"),   text(r, "pushTime"), toInt(r, "waitHour"),
                                                  text(r, "text1"), text(r, "text2"),    text(r, "text3")};
    for (const Row& r : MedalDAO::getInstance()->getAllData())
        m_medalMap[toInt(r, "medalId")] = {toInt(r, "id"),           toInt(r, "medalId"),      text(r, "name"),
                                           text(r, "description"),   text(r, "type"),          toFloat(r, "parameter1"),
                                           toFloat(r, "parameter2"), toFloat(r, "parameter3"), toFloat(r, "parameter4"),
                                           toInt(r, "displayOrder"), text(r, "memo")};
    for (const Row& r : ParameterDAO::getInstance()->getAllData()) m_parameterMap[text(r, "key")] = toFloat(r, "value");
    for (const Row& r : PictorialBookDAO::getInstance()->getAllData())
        m_pictorialBookMap[toInt(r, "id")] = {toInt(r, "id"), toInt(r, "pickTypeCount"), text(r, "title")};
    for (const Row& r : SkinnySproutDAO::getInstance()->getAllData())
        m_skinnySproutMap[toInt(r, "id")] = {toInt(r, "id"), toLong(r, "elapsedTime"), toInt(r, "probability")};
    for (const Row& r : TutorialDAO::getInstance()->getAllData())
        m_tutorialMap[text(r, "key")] = {toInt(r, "id"), text(r, "key"), text(r, "value"), toFloat(r, "delayShowPopup"),
                                         toBool(r, "nextPage")};
    for (const Row& r : WordDAO::getInstance()->getAllData()) m_wordMap[text(r, "key")] = text(r, "value");
    for (const Row& r : BaseDAO::getInstance()->getAllData()) {
        m_baseMap[toInt(r, "sproutId")] = {toInt(r, "id"),
                                           toInt(r, "sproutId"),
                                           text(r, "name"),
                                           text(r, "description"),
                                           toInt(r, "minLaboratoryGrade"),
                                           text(r, "sound"),
                                           text(r, "animation"),
                                           text(r, "unlockHint"),
                                           text(r, "unpickHint"),
                                           toInt(r, "fixRank"),
                                           toInt(r, "minimumRank"),
                                           toInt(r, "maximumRank"),
                                           toBool(r, "rareBeanSprout"),
                                           text(r, "secretText"),
                                           text(r, "url"),
                                           text(r, "linkButtonText"),
                                           toInt(r, "displayOrder"),
                                           toInt(r, "notIncludeCompRate"),
                                           toFloat(r, "ratioSellingPrice"),
                                           text(r, "iOSVersion"),
                                           text(r, "androidVersion")};
    }
    for (const Row& r : DeviceConditionDAO::getInstance()->getAllData())
        m_deviceConditionMap[text(r, "deviceConditionId")] = {
            toInt(r, "id"),           text(r, "deviceConditionId"),    toInt(r, "sproutId"),
            toFloat(r, "parameter1"), toFloat(r, "parameter2"),        toFloat(r, "parameter3"),
            toInt(r, "probability"),  toInt(r, "nextGrowIntervalTime")};
    for (const Row& r : ExistingSproutConditionDAO::getInstance()->getAllData())
        m_existingSproutConditionMap[toInt(r, "sproutId")] = {toInt(r, "id"),
                                                              toInt(r, "sproutId"),
                                                              toInt(r, "targetSproutId"),
                                                              toInt(r, "existingCount"),
                                                              toInt(r, "probability"),
                                                              toInt(r, "nextGrowIntervalTime")};
    for (const Row& r : PriceDAO::getInstance()->getAllData()) {
        auto& prices = m_priceMap[toInt(r, "sproutId")];
        const char* columns[] = {"rank1", "rank2", "rank3", "rank4", "rank5"};
        for (int rank = 1; rank <= 5; ++rank) prices[rank] = toInt64(r, columns[rank - 1]);
    }
    for (const Row& r : RankUpConditionDAO::getInstance()->getAllData()) {
        auto& conditions = m_rankUpConditionMap[toInt(r, "sproutId")];
        const char* columns[][2] = {{"rank2Price", "rank2PickCount"},
                                    {"rank3Price", "rank3PickCount"},
                                    {"rank4Price", "rank4PickCount"},
                                    {"rank5Price", "rank5PickCount"}};
        for (int rank = 2; rank <= 5; ++rank)
            conditions[rank] = {toInt64(r, columns[rank - 2][0]), toInt(r, columns[rank - 2][1])};
    }
    for (const Row& r : RelativeFrequencyDAO::getInstance()->getAllData())
        m_relativeFrequencyMap[toInt(r, "sproutId")] = {
            toInt(r, "id"),      toInt(r, "sproutId"), toInt(r, "grade1"),  toInt(r, "grade2"),
            toInt(r, "grade3"),  toInt(r, "grade4"),   toInt(r, "grade5"),  toInt(r, "grade6"),
            toInt(r, "grade7"),  toInt(r, "grade8"),   toInt(r, "grade9"),  toInt(r, "grade10"),
            toInt(r, "grade11"), toInt(r, "grade12"),  toInt(r, "grade13"), toInt(r, "grade14")};
    for (const Row& r : TimeConditionDAO::getInstance()->getAllData())
        m_timeConditionMap[toInt(r, "sproutId")] = {toInt(r, "id"),          toInt(r, "sproutId"),
                                                    text(r, "start"),        text(r, "end"),
                                                    toInt(r, "probability"), toInt(r, "nextGrowIntervalTime")};
    for (const Row& r : UnlockConditionDAO::getInstance()->getAllData())
        m_unlockConditionMap[toInt(r, "sproutId")] = {toInt(r, "id"), toInt(r, "sproutId"), toInt(r, "targetSproutId"),
                                                      toInt(r, "pickCount")};
    for (const Row& r : VideoCountConditionDAO::getInstance()->getAllData())
        m_videoCountConditionMap[toInt(r, "id")] = {toInt(r, "id"), toInt(r, "count"), text(r, "start"),
                                                    text(r, "end")};
    for (const Row& r : FeverConditionDAO::getInstance()->getAllData())
        m_feverConditionMap[toInt(r, "id")] = {toInt(r, "id"), toInt(r, "probability"), toInt(r, "feverInterval"),
                                               text(r, "start"), text(r, "end")};
    for (const Row& r : DateConditionDAO::getInstance()->getAllData())
        m_dateConditionMap[toInt(r, "id")] = {toInt(r, "id"),
                                              toInt(r, "sproutId"),
                                              text(r, "overrideDescription"),
                                              toInt(r, "overrideMinLaboratoryGrade"),
                                              text(r, "overrideUrl"),
                                              text(r, "overrideLinkButtonText"),
                                              text(r, "start"),
                                              text(r, "end"),
                                              text(r, "installedApplication"),
                                              toInt(r, "probability"),
                                              toInt(r, "nextGrowIntervalTime"),
                                              toInt(r, "newSproutPopupGroupId"),
                                              toInt(r, "maxPickCount")};
    for (const Row& r : RankingDAO::getInstance()->getAllData())
        m_rankingMap[toInt(r, "id")] = {toInt(r, "id"),
                                        text(r, "lobiId"),
                                        toInt(r, "sproutId"),
                                        text(r, "rankingName"),
                                        text(r, "popupRankingClassHeader"),
                                        text(r, "start"),
                                        text(r, "end"),
                                        text(r, "afterRankingStart"),
                                        text(r, "afterRankingEnd"),
                                        toInt(r, "getTrophyRanking1"),
                                        toInt(r, "getTrophyRanking2"),
                                        toInt(r, "getTrophyRanking3"),
                                        toInt(r, "getTrophyRanking4"),
                                        toInt(r, "getRankingListLimit"),
                                        toInt(r, "rankingFileId"),
                                        text(r, "iOSVersion"),
                                        text(r, "androidVersion")};

    if (reading.isOpen()) reading.commit();
}
