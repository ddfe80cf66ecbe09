#include "database/RowStatement.h"

#include <sqlite3.h>

#include <string>

#include "engine/Log.h"

using engine::Log;

RowStatement::RowStatement(sqlite3* db, const DatabaseSchema::TableDeclaration& table) : m_db(db), m_table(table) {
    bool plain = DatabaseSchema::isPlainIdentifier(table.name) && !table.columns.empty();
    std::string sql = std::string("REPLACE INTO ") + table.name + " (";
    std::string params;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        plain = plain && DatabaseSchema::isPlainIdentifier(table.columns[i].name);
        sql += (i ? ", " : "") + std::string(table.columns[i].name);
        params += i ? ", ?" : "?";
    }
    sql += ") VALUES (" + params + ");";
    if (!db || !plain) {
        m_result = SQLITE_MISUSE;
        Log::error("save: %s cannot be written (%s)", table.name,
                   db ? "a name is not a plain identifier" : "no connection");
        return;
    }
    m_result = sqlite3_prepare_v2(db, sql.c_str(), -1, &m_statement, nullptr);
    if (m_result != SQLITE_OK) Log::error("save: %s: %s", table.name, sqlite3_errmsg(db));
}

RowStatement::~RowStatement() { sqlite3_finalize(m_statement); }

int RowStatement::write(const std::vector<DatabaseSchema::Value>& values) {
    if (m_result != SQLITE_OK) return m_result;
    if (values.size() != m_table.columns.size()) {
        Log::error("save: %s takes %zu values, not %zu", m_table.name, m_table.columns.size(), values.size());
        return SQLITE_MISUSE;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int param = static_cast<int>(i) + 1;
        const DatabaseSchema::Value& value = values[i];
        if (const auto* whole = std::get_if<long long>(&value)) {
            sqlite3_bind_int64(m_statement, param, *whole);
        } else if (const auto* real = std::get_if<double>(&value)) {
            sqlite3_bind_double(m_statement, param, *real);
        } else {
            // The values outlive the step: SQLite may read the text in place.
            const std::string& text = std::get<std::string>(value);
            sqlite3_bind_text(m_statement, param, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        }
    }
    // A line a row at the debug level (its table and id), as the save has always logged what it writes.
    if (const auto* id = std::get_if<long long>(&values.front()))
        Log::debug("SQL : REPLACE INTO %s (row %lld)", m_table.name, *id);
    int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    if (rc != SQLITE_OK) Log::error("save: %s: %d, %s", m_table.name, rc, sqlite3_errmsg(m_db));
    // Every column is bound again for the next row: no bindings to clear.
    const int reset = sqlite3_reset(m_statement);
    return rc != SQLITE_OK ? rc : reset;
}
