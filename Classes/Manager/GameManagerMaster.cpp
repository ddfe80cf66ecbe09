// Reading the master tables into GameManager's maps (one record per row, assigned by key, nothing removed).
#include "Manager/GameManager.h"

#include "database/DatabaseSchema.h"
#include "database/TableDAO.h"
#include "database/DatabaseConnection.h"
#include "engine/Log.h"
#include "master/ParseCenter.h"

using DatabaseSchema::Row;

bool GameManager::readServerVersion() {
    auto rows = TableDAO<DatabaseSchema::kVersion>::getInstance()->getAllData();
    if (rows.empty()) return false;
    const Row& row = rows.front();
    using MasterRecords::Version;
    Version version = DatabaseSchema::readRecord<Version>(*DatabaseSchema::findTable(DatabaseSchema::kVersion), row);
    // The document versions must be whole numbers, not merely start with digits as the columns read them.
    const std::pair<const char*, int Version::*> versions[] = {
        {"game", &Version::game}, {"sprout", &Version::sprout}, {"sproutEvent", &Version::sproutEvent}};
    for (const auto& [column, member] : versions) {
        auto found = row.find(column);
        const std::string text = found == row.end() ? std::string() : found->second;
        auto number = ParseCenter::versionNumber(text);
        if (!number) {
            engine::Log::error("master data: the stored version of %s (\"%s\") is not a version number", column,
                               text.c_str());
            return false;
        }
        version.*member = *number;
    }
    m_serverVersion = version;
    return true;
}

// Looks at the maps in memory, not at the database, and returns the first empty one in list order:
// with word and price both empty the answer is "word". nullptr means that each of the eight listed
// maps has an entry; the other tables may be empty without being reported. The names are string
// literals, so the returned pointer outlives the local array.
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

// Sets the three local document versions to 0 in memory first and then saves, so that the reset
// also holds after a restart. A failed save is only logged: the zeros stay in m_status, but the
// save may still hold the old versions.
void GameManager::forgetMasterVersions() {
    m_status.versionGame = 0;
    m_status.versionSprout = 0;
    m_status.versionSproutEvent = 0;
    // A first start has no save yet; writing one now would make the next start look like a later one.
    if (!isFirstGame() && !saveData())
        engine::Log::error("master data: the local versions could not be reset in the save");
}

void GameManager::loadMasterData() {
    m_masterRevision = ++s_revisions;
    // One connection for all 23 reads.
    DatabaseTransaction reading(TableDAO<DatabaseSchema::kAnnounce>::getInstance()->getDBPath());

    using namespace MasterRecords;
    TableDAO<DatabaseSchema::kAnnounce>::getInstance()->readAllInto(m_announceMap, &Announce::id);
    TableDAO<DatabaseSchema::kHumidity>::getInstance()->readAllInto(m_humidityMap, &Humidity::id);
    TableDAO<DatabaseSchema::kInstalledApplication>::getInstance()->readAllInto(m_installedApplicationMap,
                                                                                &InstalledApplication::id);
    TableDAO<DatabaseSchema::kLaboratory>::getInstance()->readAllInto(m_laboratoryMap, &Laboratory::id);
    TableDAO<DatabaseSchema::kLocalNotification>::getInstance()->readAllInto(m_localNotificationMap,
                                                                             &LocalNotification::id);
    TableDAO<DatabaseSchema::kMedal>::getInstance()->readAllInto(m_medalMap, &Medal::medalId);
    for (const Parameter& p : TableDAO<DatabaseSchema::kParameter>::getInstance()->getAllRecords<Parameter>())
        m_parameterMap[p.key] = p.value;
    TableDAO<DatabaseSchema::kPictorialBook>::getInstance()->readAllInto(m_pictorialBookMap, &PictorialBook::id);
    TableDAO<DatabaseSchema::kSkinnySprout>::getInstance()->readAllInto(m_skinnySproutMap, &SkinnySprout::id);
    TableDAO<DatabaseSchema::kTutorial>::getInstance()->readAllInto(m_tutorialMap, &Tutorial::key);
    for (const Word& w : TableDAO<DatabaseSchema::kWord>::getInstance()->getAllRecords<Word>())
        m_wordMap[w.key] = w.value;
    TableDAO<DatabaseSchema::kBase>::getInstance()->readAllInto(m_baseMap, &Base::sproutId);
    TableDAO<DatabaseSchema::kDeviceCondition>::getInstance()->readAllInto(m_deviceConditionMap,
                                                                           &DeviceCondition::deviceConditionId);
    TableDAO<DatabaseSchema::kExistingSproutCondition>::getInstance()->readAllInto(m_existingSproutConditionMap,
                                                                                   &ExistingSproutCondition::sproutId);
    for (const Price& p : TableDAO<DatabaseSchema::kPrice>::getInstance()->getAllRecords<Price>()) {
        auto& prices = m_priceMap[p.sproutId];
        prices[1] = p.rank1;
        prices[2] = p.rank2;
        prices[3] = p.rank3;
        prices[4] = p.rank4;
        prices[5] = p.rank5;
    }
    for (const RankUpConditionRow& c :
         TableDAO<DatabaseSchema::kRankUpCondition>::getInstance()->getAllRecords<RankUpConditionRow>()) {
        auto& conditions = m_rankUpConditionMap[c.sproutId];
        conditions[2] = {c.rank2Price, c.rank2PickCount};
        conditions[3] = {c.rank3Price, c.rank3PickCount};
        conditions[4] = {c.rank4Price, c.rank4PickCount};
        conditions[5] = {c.rank5Price, c.rank5PickCount};
    }
    TableDAO<DatabaseSchema::kRelativeFrequency>::getInstance()->readAllInto(m_relativeFrequencyMap,
                                                                             &RelativeFrequency::sproutId);
    TableDAO<DatabaseSchema::kTimeCondition>::getInstance()->readAllInto(m_timeConditionMap, &TimeCondition::sproutId);
    TableDAO<DatabaseSchema::kUnlockCondition>::getInstance()->readAllInto(m_unlockConditionMap,
                                                                           &UnlockCondition::sproutId);
    TableDAO<DatabaseSchema::kVideoCountCondition>::getInstance()->readAllInto(m_videoCountConditionMap,
                                                                               &VideoCountCondition::id);
    TableDAO<DatabaseSchema::kFeverCondition>::getInstance()->readAllInto(m_feverConditionMap, &FeverCondition::id);
    TableDAO<DatabaseSchema::kDateCondition>::getInstance()->readAllInto(m_dateConditionMap, &DateCondition::id);
    TableDAO<DatabaseSchema::kRanking>::getInstance()->readAllInto(m_rankingMap, &Ranking::id);

    if (reading.isOpen()) reading.commit();
}
