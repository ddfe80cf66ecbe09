// Launch-time preparation of the database: every table created or migrated (in the order of DatabaseSchema's
// kTables, which is the launch order), then the generic per-kind access objects prepared. The application's
// initSqlite calls this once; when every table is ready the file's user_version is set to
// DatabaseSchema::kSchemaVersion. Engine thread only.
#pragma once

class DatabaseSetup {
public:
    // Returns the number of tables that could not be created or migrated (0 when all are ready); each failure is
    // logged, and the game carries on without that table.
    static int createAllTables();
};
