/*
 * Creates or migrates the tables through their DAO singletons inside one shared transaction, then
 * fetches the generic access objects. Each createTable result goes through one local lambda that
 * counts and logs non-zero codes, so a bad table does not stop the ones after it. The commit comes
 * last, and when it fails the count is replaced by the full number of tables. The creation calls
 * are written out by hand while the second step walks kTables, so a new table needs a line here as
 * well as a declaration in DatabaseSchema.
 */
#include "database/DatabaseSetup.h"

#include "database/VersionDAO.h"
#include "database/AnnounceDAO.h"
#include "database/HumidityDAO.h"
#include "database/InstalledApplicationDAO.h"
#include "database/LaboratoryDAO.h"
#include "database/LocalNotificationDAO.h"
#include "database/MedalDAO.h"
#include "database/ParameterDAO.h"
#include "database/PictorialBookDAO.h"
#include "database/SkinnySproutDAO.h"
#include "database/TutorialDAO.h"
#include "database/WordDAO.h"
#include "database/BaseDAO.h"
#include "database/DeviceConditionDAO.h"
#include "database/ExistingSproutConditionDAO.h"
#include "database/PriceDAO.h"
#include "database/RankUpConditionDAO.h"
#include "database/RelativeFrequencyDAO.h"
#include "database/TimeConditionDAO.h"
#include "database/UnlockConditionDAO.h"
#include "database/VideoCountConditionDAO.h"
#include "database/FeverConditionDAO.h"
#include "database/DateConditionDAO.h"
#include "database/RankingDAO.h"
#include "database/UserMedalDAO.h"
#include "database/UserRankingDAO.h"
#include "database/UserStatusDAO.h"
#include "database/UserFieldStatusDAO.h"
#include "database/UserSproutDAO.h"
#include "database/UserDateConditionSproutDAO.h"
#include "database/UserDateConditionSproutGroupDAO.h"
#include "database/UserVerifiedTimeDAO.h"
#include "database/DatabaseConnection.h"
#include "database/sqliteDAO.h"
#include "engine/Log.h"

int DatabaseSetup::createAllTables() {
    int failures = 0;
    // Captures the counter by reference, so the calls below add to one total. The name serves only
    // the log line; it does not choose which table is created.
    auto note = [&failures](int rc, const char* table) {
        if (rc != 0) {
            ++failures;
            engine::Log::error("database: table %s is not ready (%d)", table, rc);
        }
    };
    // One connection and one commit for all 32 tables; a failed CREATE or ALTER fails only its own statement.
    DatabaseTransaction transaction(BaseDAO::getInstance()->getDBPath());
    // Nothing checks here whether the transaction opened: each table is tried either way and its
    // own result is counted.
    note(VersionDAO::getInstance()->createTable(), "version");
    note(AnnounceDAO::getInstance()->createTable(), "announce");
    note(HumidityDAO::getInstance()->createTable(), "humidity");
    note(InstalledApplicationDAO::getInstance()->createTable(), "installedApplication");
    note(LaboratoryDAO::getInstance()->createTable(), "laboratory");
    note(LocalNotificationDAO::getInstance()->createTable(), "localNotification");
    note(MedalDAO::getInstance()->createTable(), "medal");
    note(ParameterDAO::getInstance()->createTable(), "parameter");
    note(PictorialBookDAO::getInstance()->createTable(), "pictorialBook");
    note(SkinnySproutDAO::getInstance()->createTable(), "skinnySprout");
    note(TutorialDAO::getInstance()->createTable(), "tutorial");
    note(WordDAO::getInstance()->createTable(), "word");
    note(BaseDAO::getInstance()->createTable(), "base");
    note(DeviceConditionDAO::getInstance()->createTable(), "deviceCondition");
    note(ExistingSproutConditionDAO::getInstance()->createTable(), "existingSproutCondition");
    note(PriceDAO::getInstance()->createTable(), "price");
    note(RankUpConditionDAO::getInstance()->createTable(), "rankUpCondition");
    note(RelativeFrequencyDAO::getInstance()->createTable(), "relativeFrequency");
    note(TimeConditionDAO::getInstance()->createTable(), "timeCondition");
    note(UnlockConditionDAO::getInstance()->createTable(), "unlockCondition");
    note(VideoCountConditionDAO::getInstance()->createTable(), "videoCountCondition");
    note(FeverConditionDAO::getInstance()->createTable(), "feverCondition");
    note(DateConditionDAO::getInstance()->createTable(), "dateCondition");
    note(RankingDAO::getInstance()->createTable(), "ranking");
    note(UserMedalDAO::getInstance()->createTable(), "userMedal");
    note(UserRankingDAO::getInstance()->createTable(), "userRanking");
    note(UserStatusDAO::getInstance()->createTable(), "userStatus");
    note(UserFieldStatusDAO::getInstance()->createTable(), "userFieldStatus");
    note(UserSproutDAO::getInstance()->createTable(), "userSprout");
    note(UserDateConditionSproutDAO::getInstance()->createTable(), "userDateConditionSprout");
    note(UserDateConditionSproutGroupDAO::getInstance()->createTable(), "userDateConditionSproutGroup");
    note(UserVerifiedTimeDAO::getInstance()->createTable(), "userVerifiedTime");
    // Without an open transaction the per-table count stands. When the commit fails the count is
    // assigned, not added to: two failed tables followed by a failed commit give 32, not 34,
    // because the whole batch is lost.
    if (transaction.isOpen() && !transaction.commit()) failures = static_cast<int>(DatabaseSchema::kTableCount);

    for (const auto& declaration : DatabaseSchema::kTables) {
        // These two kinds are passed over, so 30 of the 32 declared kinds are fetched below. The
        // test is on the kind, so reordering kTables does not affect it.
        if (declaration.table == DatabaseSchema::kVideoCountCondition ||
            declaration.table == DatabaseSchema::kFeverCondition)
            continue;
        // The result is dropped on purpose: the call is made only to have the object prepared
        // before its first use.
        sqliteDAO::getInstance(declaration.table);
    }
    return failures;
}
