#include "database/DatabaseSetup.h"

#include "database/TableDAO.h"
#include "database/DatabaseConnection.h"
#include "database/sqliteDAO.h"
#include "engine/Log.h"

#include <sqlite3.h>

#include <string>

namespace {

// The save's layout number (PRAGMA user_version); -1 when it cannot be read.
int storedSchemaVersion(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    int version = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        version = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    return version;
}

}  // namespace

int DatabaseSetup::createAllTables() {
    int failures = 0;
    auto note = [&failures](int rc, const char* table) {
        if (rc != 0) {
            ++failures;
            engine::Log::error("database: table %s is not ready (%d)", table, rc);
        }
    };
    // One connection and one commit for all 32 tables; a failed CREATE or ALTER fails only its own statement.
    DatabaseTransaction transaction(TableDAO<DatabaseSchema::kBase>::getInstance()->getDBPath());
    note(TableDAO<DatabaseSchema::kVersion>::getInstance()->createTable(), "version");
    note(TableDAO<DatabaseSchema::kAnnounce>::getInstance()->createTable(), "announce");
    note(TableDAO<DatabaseSchema::kHumidity>::getInstance()->createTable(), "humidity");
    note(TableDAO<DatabaseSchema::kInstalledApplication>::getInstance()->createTable(), "installedApplication");
    note(TableDAO<DatabaseSchema::kLaboratory>::getInstance()->createTable(), "laboratory");
    note(TableDAO<DatabaseSchema::kLocalNotification>::getInstance()->createTable(), "localNotification");
    note(TableDAO<DatabaseSchema::kMedal>::getInstance()->createTable(), "medal");
    note(TableDAO<DatabaseSchema::kParameter>::getInstance()->createTable(), "parameter");
    note(TableDAO<DatabaseSchema::kPictorialBook>::getInstance()->createTable(), "pictorialBook");
    note(TableDAO<DatabaseSchema::kSkinnySprout>::getInstance()->createTable(), "skinnySprout");
    note(TableDAO<DatabaseSchema::kTutorial>::getInstance()->createTable(), "tutorial");
    note(TableDAO<DatabaseSchema::kWord>::getInstance()->createTable(), "word");
    note(TableDAO<DatabaseSchema::kBase>::getInstance()->createTable(), "base");
    note(TableDAO<DatabaseSchema::kDeviceCondition>::getInstance()->createTable(), "deviceCondition");
    note(TableDAO<DatabaseSchema::kExistingSproutCondition>::getInstance()->createTable(), "existingSproutCondition");
    note(TableDAO<DatabaseSchema::kPrice>::getInstance()->createTable(), "price");
    note(TableDAO<DatabaseSchema::kRankUpCondition>::getInstance()->createTable(), "rankUpCondition");
    note(TableDAO<DatabaseSchema::kRelativeFrequency>::getInstance()->createTable(), "relativeFrequency");
    note(TableDAO<DatabaseSchema::kTimeCondition>::getInstance()->createTable(), "timeCondition");
    note(TableDAO<DatabaseSchema::kUnlockCondition>::getInstance()->createTable(), "unlockCondition");
    note(TableDAO<DatabaseSchema::kVideoCountCondition>::getInstance()->createTable(), "videoCountCondition");
    note(TableDAO<DatabaseSchema::kFeverCondition>::getInstance()->createTable(), "feverCondition");
    note(TableDAO<DatabaseSchema::kDateCondition>::getInstance()->createTable(), "dateCondition");
    note(TableDAO<DatabaseSchema::kRanking>::getInstance()->createTable(), "ranking");
    note(TableDAO<DatabaseSchema::kUserMedal>::getInstance()->createTable(), "userMedal");
    note(TableDAO<DatabaseSchema::kUserRanking>::getInstance()->createTable(), "userRanking");
    note(TableDAO<DatabaseSchema::kUserStatus>::getInstance()->createTable(), "userStatus");
    note(TableDAO<DatabaseSchema::kUserFieldStatus>::getInstance()->createTable(), "userFieldStatus");
    note(TableDAO<DatabaseSchema::kUserSprout>::getInstance()->createTable(), "userSprout");
    note(TableDAO<DatabaseSchema::kUserDateConditionSprout>::getInstance()->createTable(), "userDateConditionSprout");
    note(TableDAO<DatabaseSchema::kUserDateConditionSproutGroup>::getInstance()->createTable(),
         "userDateConditionSproutGroup");
    note(TableDAO<DatabaseSchema::kUserVerifiedTime>::getInstance()->createTable(), "userVerifiedTime");
    // The layout number is written only when it changes: a launch on a save that is already current then commits
    // a transaction that wrote nothing, which costs no write and no sync.
    if (failures == 0 && transaction.isOpen() &&
        storedSchemaVersion(transaction.get()) != DatabaseSchema::kSchemaVersion) {
        const std::string version = "PRAGMA user_version = " + std::to_string(DatabaseSchema::kSchemaVersion);
        if (sqlite3_exec(transaction.get(), version.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            ++failures;
            engine::Log::error("database: the save's layout number could not be written");
        }
    }
    if (transaction.isOpen() && !transaction.commit()) failures = static_cast<int>(DatabaseSchema::kTableCount);

    for (const auto& declaration : DatabaseSchema::kTables) {
        if (declaration.table == DatabaseSchema::kVideoCountCondition ||
            declaration.table == DatabaseSchema::kFeverCondition)
            continue;
        sqliteDAO::getInstance(declaration.table);
    }
    return failures;
}
