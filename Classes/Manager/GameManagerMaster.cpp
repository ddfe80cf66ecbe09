// Reading the master tables into GameManager's maps (one record per row, assigned by key, nothing removed).
#include "Manager/GameManager.h"

#include "database/DatabaseSchema.h"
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

using DatabaseSchema::Row;

// Uses only the first row of the version table. The record is built in a local variable and
// reaches m_serverVersion once all three document versions have passed, so a false return leaves
// the previous server version as it was.
bool GameManager::readServerVersion() {
    auto rows = VersionDAO::getInstance()->getAllData();
    if (rows.empty()) return false;
    const Row& row = rows.front();
    using MasterRecords::Version;
    Version version = DatabaseSchema::readRecord<Version>(*DatabaseSchema::findTable(DatabaseSchema::kVersion), row);
    // The document versions must be whole numbers, not merely start with digits as the columns read them.
    const std::pair<const char*, int Version::*> versions[] = {
        {"game", &Version::game}, {"sprout", &Version::sprout}, {"sproutEvent", &Version::sproutEvent}};
    for (const auto& [column, member] : versions) {
        // A column absent from the row becomes empty text, so versionNumber judges it by the same
        // rule as a stored value, and the log line can show it as "".
        auto found = row.find(column);
        const std::string text = found == row.end() ? std::string() : found->second;
        auto number = ParseCenter::versionNumber(text);
        if (!number) {
            engine::Log::error("master data: the stored version of %s (\"%s\") is not a version number", column,
                               text.c_str());
            return false;
        }
        // Replaces the value that readRecord took from the column with the strictly parsed one. A
        // stored "12a" is the case this guards against: read leniently it would pass as 12.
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

// Can run again over filled maps: a row with a known key replaces that record, while a record
// whose row has gone from the database stays until something else clears the map.
void GameManager::loadMasterData() {
    // One connection for all 23 reads.
    DatabaseTransaction reading(AnnounceDAO::getInstance()->getDBPath());

    using namespace MasterRecords;
    // The member pointer names the field that becomes the map key, so it decides what later
    // lookups must search by.
    AnnounceDAO::getInstance()->readAllInto(m_announceMap, &Announce::id);
    HumidityDAO::getInstance()->readAllInto(m_humidityMap, &Humidity::id);
    InstalledApplicationDAO::getInstance()->readAllInto(m_installedApplicationMap, &InstalledApplication::id);
    LaboratoryDAO::getInstance()->readAllInto(m_laboratoryMap, &Laboratory::id);
    LocalNotificationDAO::getInstance()->readAllInto(m_localNotificationMap, &LocalNotification::id);
    MedalDAO::getInstance()->readAllInto(m_medalMap, &Medal::medalId);
    // Only the value is kept under its key; the same goes for the words below. If two rows share a
    // key, the later one wins.
    for (const Parameter& p : ParameterDAO::getInstance()->getAllRecords<Parameter>()) m_parameterMap[p.key] = p.value;
    PictorialBookDAO::getInstance()->readAllInto(m_pictorialBookMap, &PictorialBook::id);
    SkinnySproutDAO::getInstance()->readAllInto(m_skinnySproutMap, &SkinnySprout::id);
    TutorialDAO::getInstance()->readAllInto(m_tutorialMap, &Tutorial::key);
    for (const Word& w : WordDAO::getInstance()->getAllRecords<Word>()) m_wordMap[w.key] = w.value;
    // Keyed by sproutId, so there is one record per sprout. MedalManager's research checks search
    // this map by sproutId and would miss their rows under another key.
    BaseDAO::getInstance()->readAllInto(m_baseMap, &Base::sproutId);
    DeviceConditionDAO::getInstance()->readAllInto(m_deviceConditionMap, &DeviceCondition::deviceConditionId);
    ExistingSproutConditionDAO::getInstance()->readAllInto(m_existingSproutConditionMap,
                                                           &ExistingSproutCondition::sproutId);
    // Turns the five rank columns of a row into entries under the rank number: a row with sproutId
    // 7 and rank3 300 makes m_priceMap[7][3] equal 300.
    for (const Price& p : PriceDAO::getInstance()->getAllRecords<Price>()) {
        auto& prices = m_priceMap[p.sproutId];
        prices[1] = p.rank1;
        prices[2] = p.rank2;
        prices[3] = p.rank3;
        prices[4] = p.rank4;
        prices[5] = p.rank5;
    }
    // Same turn from columns to ranks, but only 2 to 5 are written, so these rows put nothing
    // under rank 1. The braces fill by position: price first, then pick count.
    for (const RankUpConditionRow& c : RankUpConditionDAO::getInstance()->getAllRecords<RankUpConditionRow>()) {
        auto& conditions = m_rankUpConditionMap[c.sproutId];
        conditions[2] = {c.rank2Price, c.rank2PickCount};
        conditions[3] = {c.rank3Price, c.rank3PickCount};
        conditions[4] = {c.rank4Price, c.rank4PickCount};
        conditions[5] = {c.rank5Price, c.rank5PickCount};
    }
    RelativeFrequencyDAO::getInstance()->readAllInto(m_relativeFrequencyMap, &RelativeFrequency::sproutId);
    TimeConditionDAO::getInstance()->readAllInto(m_timeConditionMap, &TimeCondition::sproutId);
    UnlockConditionDAO::getInstance()->readAllInto(m_unlockConditionMap, &UnlockCondition::sproutId);
    VideoCountConditionDAO::getInstance()->readAllInto(m_videoCountConditionMap, &VideoCountCondition::id);
    FeverConditionDAO::getInstance()->readAllInto(m_feverConditionMap, &FeverCondition::id);
    DateConditionDAO::getInstance()->readAllInto(m_dateConditionMap, &DateCondition::id);
    RankingDAO::getInstance()->readAllInto(m_rankingMap, &Ranking::id);

    // Nothing was written, so the commit only ends the transaction; it is skipped when the
    // database could not be opened.
    if (reading.isOpen()) reading.commit();
}
