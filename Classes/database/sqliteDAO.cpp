#include "database/sqliteDAO.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "database/DatabaseConnection.h"
#include "database/FieldName.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

using engine::Log;

namespace {

// The path that instances created later start with; empty means the default path. A function-local
// static exists from its first use on, so an instance constructed during static initialization can
// already read it.
std::string& overridePath() {
    static std::string path;
    return path;
}

// The constructor adds to this set and the destructor removes, so setDatabasePath can reach
// existing instances without meeting a destroyed one.
std::set<sqliteDAO*>& liveInstances() {
    static std::set<sqliteDAO*> instances;
    return instances;
}

// The comparison is exact: a definition that differs from the schema's text by one space or letter
// case is refused. User-table and document definitions are both accepted.
bool isKnownDefinition(const std::string& definition) {
    using namespace DatabaseSchema;
    static const char* const known[] = {kPK0,  kPK1,           kPK,         kINT,     kINT100, kREAL,
                                        kTEXT, kDocPrimaryKey, kDocInteger, kDocText, kDocReal};
    return std::any_of(std::begin(known), std::end(known), [&](const char* k) { return definition == k; });
}

const char* errorText(sqlite3* db) { return db ? sqlite3_errmsg(db) : "no connection"; }

// "INSERT INTO table (a, b) VALUES (?, ?);" (or REPLACE): the one statement text that writes a row, for the bulk
// insert and the single-row replace alike. The names are checked plain identifiers; every value is a parameter.
std::string rowStatement(const char* verb, const std::string& table, const std::vector<std::string>& names) {
    std::string sql = std::string(verb) + " INTO " + table + " (";
    std::string params;
    // The separator goes in front of every name but the first, so no comma is left at the end.
    // Both lists grow together, which makes parameter i + 1 belong to names[i]; the callers bind
    // by that position.
    for (std::size_t i = 0; i < names.size(); ++i) {
        sql += (i ? ", " : "") + names[i];
        params += i ? ", ?" : "?";
    }
    return sql + ") VALUES (" + params + ");";
}

}  // namespace

sqliteDAO::sqliteDAO() {
    m_dbPath = overridePath().empty() ? getDefaultDatabasePath() : overridePath();
    liveInstances().insert(this);
    Log::debug("path:%s", m_dbPath.c_str());
}

sqliteDAO::~sqliteDAO() { liveInstances().erase(this); }

std::string sqliteDAO::getDefaultDatabasePath() {
    return engine::FileUtils::getInstance()->getWritablePath() + "sprout.db";
}

// Stores the override for instances still to come, then rewrites the path of those that exist. The
// empty string is stored as it is, so later constructors ask for the default path themselves.
void sqliteDAO::setDatabasePath(const std::string& path) {
    overridePath() = path;
    const std::string effective = path.empty() ? getDefaultDatabasePath() : path;
    for (sqliteDAO* dao : liveInstances()) dao->m_dbPath = effective;
}

std::string sqliteDAO::getDatabasePathOverride() { return overridePath(); }

sqliteDAO* sqliteDAO::getInstance(kTable table) {
    // One access object per table for the whole process, never destroyed: the map is not either, so nothing
    // tears it down while a late caller (an exit handler) may still ask for a table.
    static auto& instances = *new std::map<int, sqliteDAO*>;
    auto found = instances.find(table);
    if (found != instances.end()) return found->second;
    const DatabaseSchema::TableDeclaration* declaration = DatabaseSchema::findTable(table);
    // An unknown kind is not entered in the map, so it never leaves a null entry behind.
    if (!declaration) return nullptr;
    auto* dao = new sqliteDAO();
    dao->m_tableName = declaration->name;
    instances.emplace(table, dao);
    return dao;
}

void sqliteDAO::setTableDeclaration(const std::string& name, std::vector<std::string> names,
                                    std::vector<std::string> types) {
    m_tableName = name;
    m_columnNames = std::move(names);
    m_columnTypes = std::move(types);
}

// A missing entry becomes an empty list instead of an out-of-range access; hasSafeDeclaration then
// refuses the table, because it requires at least one column.
void sqliteDAO::initParam(const std::string& name, const std::vector<std::vector<std::string>>& structure) {
    setTableDeclaration(name, structure.size() > 0 ? structure[0] : std::vector<std::string>{},
                        structure.size() > 1 ? structure[1] : std::vector<std::string>{});
}

// Runs again for every create and insert, since initParam can replace the declaration in between.
// The size check comes before the loop because the loop indexes both lists with the same i.
bool sqliteDAO::hasSafeDeclaration() const {
    if (!DatabaseSchema::isPlainIdentifier(m_tableName)) {
        Log::error("database: refusing table name \"%s\"", m_tableName.c_str());
        return false;
    }
    if (m_columnNames.empty() || m_columnNames.size() != m_columnTypes.size()) {
        Log::error("database: %s has %zu column names and %zu definitions", m_tableName.c_str(), m_columnNames.size(),
                   m_columnTypes.size());
        return false;
    }
    for (std::size_t i = 0; i < m_columnNames.size(); ++i) {
        if (!DatabaseSchema::isPlainIdentifier(m_columnNames[i])) {
            Log::error("database: %s: refusing column name \"%s\"", m_tableName.c_str(), m_columnNames[i].c_str());
            return false;
        }
        if (!isKnownDefinition(m_columnTypes[i])) {
            Log::error("database: %s.%s: refusing column definition \"%s\"", m_tableName.c_str(),
                       m_columnNames[i].c_str(), m_columnTypes[i].c_str());
            return false;
        }
    }
    return true;
}

// release() takes the handle out of the local DatabaseConnection, whose end would otherwise close
// it. The handle is written whatever the result, so the caller has to look at the returned code
// before using it.
int sqliteDAO::sqliteOpen(sqlite3** db) {
    DatabaseConnection connection;
    int rc = connection.open(m_dbPath);
    *db = connection.release();
    return rc;
}

// With a null column name SQLite only looks for the table itself, and the null output pointers say
// that no column details are wanted.
bool sqliteDAO::existTable(sqlite3* db) {
    // The connection's parsed schema answers without a statement on sqlite_master (a view is not a table).
    return sqlite3_table_column_metadata(db, "main", m_tableName.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                         nullptr) == SQLITE_OK;
}

int sqliteDAO::createTable() { return createTable(false); }

int sqliteDAO::createDroppedTable() { return createTable(true); }

// The lease comes before the declaration check, so without a connection its own result code is
// returned, and a refused declaration gives SQLITE_MISUSE.
int sqliteDAO::createTable(bool knownAbsent) {
    ConnectionLease lease(m_dbPath);
    if (!lease.ok()) {
        Log::error("データベース作成失敗");
        return lease.getResult();
    }
    if (!hasSafeDeclaration()) return SQLITE_MISUSE;
    sqlite3* db = lease.get();
    // The else branch does work in its condition: isLackingForColumns adds the missing columns to
    // an existing table, and the message below appears only when there was nothing to add.
    if (knownAbsent || !existTable(db)) {
        std::string sql = "CREATE TABLE " + m_tableName + " ( " + m_columnNames[0] + " " + m_columnTypes[0] + " ";
        for (std::size_t i = 1; i < m_columnNames.size(); ++i)
            sql += ", " + m_columnNames[i] + " " + m_columnTypes[i] + " ";
        sql += ");";
        int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            Log::error("失敗 create　:%d ，原因:%s\n", rc, errorText(db));
            return rc;
        }
    } else if (!isLackingForColumns(db)) {
        Log::info("%sは既にある", m_tableName.c_str());
    }
    return SQLITE_OK;
}

// Compares the number of columns, not their names, so a declared column may only be appended,
// never inserted, renamed or reordered: ALTER TABLE ADD COLUMN puts the new one at the end as
// well.
bool sqliteDAO::isLackingForColumns(sqlite3* db) {
    int existing = 0;
    {
        // The statement is prepared for its column count and never stepped, so the condition on
        // the first column has no influence on the result.
        std::string sql = "select * from " + m_tableName + " where " + m_columnNames[0] + " = 1";
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) existing = sqlite3_column_count(stmt);
        sqlite3_finalize(stmt);
    }
    if (existing == static_cast<int>(m_columnNames.size())) return false;
    // With 5 columns in the file and 7 declared, this adds those at index 5 and 6, in that order.
    for (int i = existing; i < static_cast<int>(m_columnNames.size()); ++i) {
        std::string sql = "ALTER TABLE " + m_tableName + " ADD COLUMN " + m_columnNames[i] + " " + m_columnTypes[i] +
                          ";";
        int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        // Stopping here keeps the columns in declared order. If index 5 failed and index 6 were
        // still added, the table would have 6 columns, and the next run would try to add index 6
        // again instead of the missing one.
        if (rc != SQLITE_OK) {
            Log::error("sql:%s", sql.c_str());
            Log::error("失敗 alter　:%d ，原因:%s\n", rc, errorText(db));
            break;
        }
        Log::info("[ALTER TABLE]::%d番目のカラム追加成功", i);
    }
    return true;
}

int sqliteDAO::dropTable() {
    ConnectionLease lease(m_dbPath);
    if (!lease.ok()) {
        Log::error("OPEN WRONG");
        return 1;
    }
    if (!DatabaseSchema::isPlainIdentifier(m_tableName)) {
        Log::error("database: refusing table name \"%s\"", m_tableName.c_str());
        return SQLITE_MISUSE;
    }
    sqlite3* db = lease.get();
    // An absent table counts as success, so a rebuild can drop first without knowing whether the
    // table was ever created.
    if (!existTable(db)) {
        Log::info("%sは存在していない", m_tableName.c_str());
        return SQLITE_OK;
    }
    std::string sql = "DROP TABLE " + m_tableName + " ";
    Log::debug("SQL : %s", sql.c_str());
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) Log::error("失敗 create　:%d ，原因:%s\n", rc, errorText(db));
    return rc;
}

int sqliteDAO::insertParseData(const std::vector<std::vector<std::string>>& rows) { return insertRows(rows, true); }

int sqliteDAO::insertParseDataInTransaction(const std::vector<std::vector<std::string>>& rows) {
    return insertRows(rows, false);
}

// Prepares one INSERT and reuses it for every row, between a begin and an end that depend on who
// owns the transaction. Without a shared connection it uses BEGIN and COMMIT, whatever
// ownSavepoint says.
int sqliteDAO::insertRows(const std::vector<std::vector<std::string>>& rows, bool ownSavepoint) {
    ConnectionLease lease(m_dbPath);
    if (!lease.ok()) return 1;
    if (!hasSafeDeclaration()) return 1;
    sqlite3* db = lease.get();
    // Inside a caller's transaction a savepoint gives the same all-or-nothing for this call's rows, unless the
    // caller rolls the whole transaction back itself.
    const bool shared = lease.isShared();
    const bool bare = shared && !ownSavepoint;
    const char* begin = bare ? nullptr : shared ? "SAVEPOINT insertParseData;" : "BEGIN;";
    const char* commit = bare ? nullptr : shared ? "RELEASE insertParseData;" : "COMMIT;";
    // ROLLBACK TO undoes the rows but leaves the savepoint open, so the RELEASE after it is needed
    // to remove it from the caller's transaction.
    const char* rollback = bare     ? nullptr
                           : shared ? "ROLLBACK TO insertParseData; RELEASE insertParseData;"
                                    : "ROLLBACK;";

    // Nothing has been opened or prepared at this point, so a failure returns without a rollback.
    if (begin && sqlite3_exec(db, begin, nullptr, nullptr, nullptr) != SQLITE_OK) {
        Log::error("BEGINの失敗 : %s", errorText(db));
        return 1;
    }
    const std::string sql = rowStatement("INSERT", m_tableName, m_columnNames);
    Log::debug("sql:%s", sql.c_str());

    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    bool failed = false;
    if (rc != SQLITE_OK) {
        Log::error("PREPARE実行失敗 : %d , 原因：%s", rc, errorText(db));
        failed = true;
    }
    // How each column binds, decided once for all rows rather than by comparing definitions in every cell.
    enum class kBind { kInteger, kText, kReal, kNone };
    std::vector<kBind> binds(m_columnNames.size(), kBind::kNone);
    // A column with another definition stays kNone; its parameter is never bound, and SQLite reads
    // an unbound parameter as NULL.
    for (std::size_t k = 0; k < m_columnNames.size(); ++k) {
        const std::string& definition = m_columnTypes[k];
        if (definition == DatabaseSchema::kDocPrimaryKey || definition == DatabaseSchema::kDocInteger) {
            binds[k] = kBind::kInteger;
        } else if (definition == DatabaseSchema::kDocText) {
            binds[k] = kBind::kText;
        } else if (definition == DatabaseSchema::kDocReal) {
            binds[k] = kBind::kReal;
        }
    }
    // The failed flag keeps the loop from running on a statement that could not be prepared.
    for (std::size_t r = 0; !failed && r < rows.size(); ++r) {
        const auto& row = rows[r];
        for (std::size_t k = 0; k < m_columnNames.size(); ++k) {
            const int param = static_cast<int>(k) + 1;
            // A row shorter than the column list is filled up with empty text, which becomes 0 in
            // an integer column, 0.0 in a real one and an empty string in a text one. Values
            // beyond the last column are ignored.
            const char* value = k < row.size() ? row[k].c_str() : "";
            switch (binds[k]) {
                case kBind::kInteger: sqlite3_bind_int64(stmt, param, std::atoll(value)); break;
                // The rows outlive the statement's step: SQLite may read the text in place.
                case kBind::kText: sqlite3_bind_text(stmt, param, value, -1, SQLITE_STATIC); break;
                case kBind::kReal: sqlite3_bind_double(stmt, param, std::strtod(value, nullptr)); break;
                case kBind::kNone: break;
            }
        }
        rc = sqlite3_step(stmt);
        if (rc != SQLITE_DONE) {
            Log::error("SQL実行失敗 : %d , 原因：%s", rc, errorText(db));
            failed = true;
            break;
        }
        // Every bound column is bound again for the next row, and the others never are: no bindings to clear.
        rc = sqlite3_reset(stmt);
        if (rc != SQLITE_OK) {
            Log::error("リセット失敗 : %d , 原因：%s", rc, errorText(db));
            failed = true;
            break;
        }
    }
    // The statement ends before the commit or rollback, so it is not still active when the
    // transaction closes. Finalizing the null pointer of a failed prepare does nothing.
    sqlite3_finalize(stmt);
    if (!failed && commit) {
        rc = sqlite3_exec(db, commit, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            Log::error("コミット失敗 : %d , 原因：%s", rc, errorText(db));
            failed = true;
        }
    }
    // A failed commit comes here too, as the transaction could otherwise stay open. In a caller's
    // transaction without a savepoint nothing is undone here: the rows inserted so far remain
    // until the caller rolls back.
    if (failed) {
        if (rollback) sqlite3_exec(db, rollback, nullptr, nullptr, nullptr);
        return 1;
    }
    return 0;
}

// REPLACE deletes a row with the same key before it inserts, so a column left out of the list gets
// its default, not its previous value. To keep a value, the caller has to pass it.
int sqliteDAO::replaceBySentence(const std::string& columns, const std::vector<std::string>& values) {
    ConnectionLease lease(m_dbPath);
    if (!lease.ok()) {
        Log::error("OPEN WRONG");
        return lease.getResult();
    }
    sqlite3* db = lease.get();
    const std::vector<std::string> names = FieldName(columns).getNames();
    if (!DatabaseSchema::isPlainIdentifier(m_tableName) ||
        !std::all_of(names.begin(), names.end(),
                     [](const std::string& n) { return DatabaseSchema::isPlainIdentifier(n); }) ||
        names.size() != values.size()) {
        Log::error("失敗 : %d , 原因：%s", SQLITE_MISUSE, "column list and values do not match");
        return SQLITE_MISUSE;
    }
    const std::string sql = rowStatement("REPLACE", m_tableName, names);
    Log::debug("SQL : %s", sql.c_str());
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        // Every value is bound as text, and the column's type affinity decides how SQLite stores
        // it. SQLITE_TRANSIENT makes SQLite take its own copy.
        for (std::size_t i = 0; i < values.size(); ++i)
            sqlite3_bind_text(stmt, static_cast<int>(i) + 1, values[i].c_str(), -1, SQLITE_TRANSIENT);
        // A finished step reports SQLITE_DONE, which is not zero; it is turned into SQLITE_OK so
        // that callers can test for 0.
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc == SQLITE_OK) {
        Log::debug("OK! %d, %s", rc, sqlite3_errmsg(db));
    } else {
        Log::error("失敗 : %d , 原因：%s", rc, errorText(db));
    }
    sqlite3_finalize(stmt);
    return rc;
}

std::vector<sqliteDAO::Row> sqliteDAO::getAllData() {
    std::vector<Row> rows;
    ConnectionLease lease(m_dbPath);
    if (!lease.ok()) {
        Log::error("DBopen失敗");
        return rows;
    }
    if (!DatabaseSchema::isPlainIdentifier(m_tableName)) return rows;
    sqlite3* db = lease.get();
    std::string sql = "select * from " + m_tableName;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        Log::error("DBopen失敗");
        sqlite3_finalize(stmt);
        return rows;
    }
    const int count = sqlite3_column_count(stmt);
    std::vector<std::string> names(static_cast<std::size_t>(count));
    // The names are the same for every row, so they are fetched once before stepping. They come
    // from the table itself, so columns that are not declared are returned too.
    for (int i = 0; i < count; ++i) names[static_cast<std::size_t>(i)] = sqlite3_column_name(stmt, i);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        Row row;
        for (int i = 0; i < count; ++i) {
            // The pointer is valid only until the next step, so the text is copied into the row at
            // once. Numbers are converted to text by SQLite here.
            const unsigned char* text = sqlite3_column_text(stmt, i);
            row.emplace(names[static_cast<std::size_t>(i)], text ? reinterpret_cast<const char*>(text) : "");
        }
        rows.push_back(std::move(row));
    }
    // When reading breaks off, the error is logged and the rows read up to then are still
    // returned.
    if (rc != SQLITE_DONE) Log::error("DBopen失敗");
    sqlite3_finalize(stmt);
    return rows;
}
