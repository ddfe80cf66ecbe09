// sqliteDAO: access to one table of the encrypted game database ("sprout.db" in the writable directory).
//
// Knows the file, the table's name, its column names and SQL definitions, and offers what the game needs: create
// the table or add missing trailing columns, drop it, bulk-insert rows in one transaction, replace one row, read
// all rows. Row values travel as text. Every SQL text is built from names that must be plain identifiers and from
// definitions the schema knows; every value is a bound parameter.
//
// Each public operation takes a connection for itself and gives it back before it returns, unless a
// DatabaseTransaction is live on the same file: then the operation runs on that transaction's connection and
// inside it (a bulk insert uses a savepoint instead of its own BEGIN/COMMIT), so a caller can make several
// operations one atomic write with one commit.
//
// Instances: one singleton per declared table (TableDAO<kTable>, see TableDAO.h), and generic instances by kTable whose columns are set
// from a downloaded document before the table is rebuilt. Never destroyed. Engine thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "database/DatabaseSchema.h"

struct sqlite3;

class sqliteDAO {
public:
    using kTable = DatabaseSchema::kTable;
    using Row = std::map<std::string, std::string>;

    sqliteDAO();
    virtual ~sqliteDAO();
    sqliteDAO(const sqliteDAO&) = delete;
    sqliteDAO& operator=(const sqliteDAO&) = delete;

    // The generic instance of a table kind, created on first request with the database path and the kind's table
    // name (no columns until initParam). Null for kUnused or an unknown value.
    static sqliteDAO* getInstance(kTable table);

    // Points every instance, present and future, at another database file (tests, a host's data directory).
    // An empty path goes back to the writable directory's "sprout.db".
    static void setDatabasePath(const std::string& path);
    // The path setDatabasePath was last given (empty: the writable directory's file).
    static std::string getDatabasePathOverride();
    static std::string getDefaultDatabasePath();

    std::string getDBPath() const { return m_dbPath; }
    const std::string& getTableName() const { return m_tableName; }
    const std::vector<std::string>& getColumnNames() const { return m_columnNames; }
    const std::vector<std::string>& getColumnTypes() const { return m_columnTypes; }

    // Opens a keyed connection of its own (never the shared one); the caller closes it with sqlite3_close.
    int sqliteOpen(sqlite3** db);
    bool existTable(sqlite3* db);
    // Creates the table, or adds missing trailing columns. 0 when done, else the SQLite result code.
    int createTable();
    // The table made anew right after dropTable() succeeded on the same transaction: the look-up whether it
    // exists, which createTable() makes, is known to say no.
    int createDroppedTable();
    // Adds the declared columns missing at the end of an existing table; false when none was missing.
    bool isLackingForColumns(sqlite3* db);
    // 0 when dropped or absent; the SQLite code on failure; 1 when no connection.
    int dropTable();
    // structure[0] = names, structure[1] = definitions.
    void initParam(const std::string& name, const std::vector<std::vector<std::string>>& structure);
    // All rows in one transaction (or savepoint); 0 on success, 1 on any failure, leaving none of the rows.
    int insertParseData(const std::vector<std::vector<std::string>>& rows);
    // The same inside the caller's open DatabaseTransaction, which the caller rolls back whole on any failure (the
    // master-data import does): no savepoint of its own, whose journal of the pages it changes costs a tenth of
    // the import. Without an open transaction it is insertParseData.
    int insertParseDataInTransaction(const std::vector<std::vector<std::string>>& rows);
    // Inserts or overwrites one row: `columns` comma-separated ("id,count"), one value per column.
    int replaceBySentence(const std::string& columns, const std::vector<std::string>& values);
    // Every row, values as text (NULL as ""); empty when the database cannot be read.
    std::vector<Row> getAllData();

protected:
    // insertParseData; `ownSavepoint` false leaves a caller's transaction without a savepoint of this call.
    int insertRows(const std::vector<std::vector<std::string>>& rows, bool ownSavepoint);

    virtual void initParam() {}
    void setTableDeclaration(const std::string& name, std::vector<std::string> names, std::vector<std::string> types);

private:
    int createTable(bool knownAbsent);
    // Whether the table name, the column names and definitions may go into SQL text; logs the offender.
    bool hasSafeDeclaration() const;

    std::string m_dbPath;
    std::string m_tableName;
    std::vector<std::string> m_columnNames;
    std::vector<std::string> m_columnTypes;
};
