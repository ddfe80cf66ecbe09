// RowStatement: the one "REPLACE INTO table (columns) VALUES (?, ...)" of a declared table, prepared once on a
// transaction's connection and used for every row the transaction writes to that table. Each value is bound as
// what it is (DatabaseSchema::Value: an integer, a real or a text), never spliced into the SQL; the table and column
// names come from the schema and are checked plain identifiers.
//
// Lives inside the DatabaseTransaction whose connection it was made on (finalized when destroyed). Engine thread
// only.
#pragma once

#include <vector>

#include "database/DatabaseSchema.h"

struct sqlite3;
struct sqlite3_stmt;

class RowStatement {
public:
    RowStatement(sqlite3* db, const DatabaseSchema::TableDeclaration& table);
    ~RowStatement();
    RowStatement(const RowStatement&) = delete;
    RowStatement& operator=(const RowStatement&) = delete;

    // SQLITE_OK when the statement was prepared; else the code (logged), and write refuses every row.
    int getResult() const { return m_result; }
    // Writes one row, a value per column in table order. SQLITE_OK when written, else the SQLite code (logged).
    int write(const std::vector<DatabaseSchema::Value>& values);

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    const DatabaseSchema::TableDeclaration& m_table;
    int m_result = 0;
};
