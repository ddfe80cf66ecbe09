/*
 * Opens keyed SQLite connections and shares one connection per file while a transaction on it is
 * live. A DatabaseTransaction opens its file, begins, and registers itself under its path; a
 * ConnectionLease looks there first and opens a connection of its own only when it finds nothing.
 * The lookup compares the path text, so users of one file must spell its path the same way.
 */
#include "database/DatabaseConnection.h"

// sqlite3_key is declared only for builds with the codec, which Debian's pkg-config flags do not announce.
#ifndef SQLITE_HAS_CODEC
#define SQLITE_HAS_CODEC 1
#endif
#include <sqlite3.h>

#include <map>
#include <utility>

#include "database/DatabaseKey.h"
#include "engine/Log.h"

namespace {
std::map<std::string, DatabaseTransaction*>& activeTransactions() {
    static std::map<std::string, DatabaseTransaction*> transactions;
    return transactions;
}
}  // namespace

DatabaseConnection::~DatabaseConnection() { close(); }

DatabaseConnection::DatabaseConnection(DatabaseConnection&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)) {}

DatabaseConnection& DatabaseConnection::operator=(DatabaseConnection&& other) noexcept {
    if (this != &other) {
        close();
        m_db = std::exchange(other.m_db, nullptr);
    }
    return *this;
}

int DatabaseConnection::open(const std::string& path) {
    close();
    sqlite3* db = nullptr;
    int rc = sqlite3_open(path.c_str(), &db);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a handle even when the open fails, and it still has to be
        // closed.
        if (db) sqlite3_close(db);
        return rc;
    }
    std::string key = DatabaseKey::rawKeyForFile(path);
    if (key.empty()) {
        sqlite3_close(db);
        return SQLITE_AUTH;
    }
    // Setting the key does not test it: a wrong key shows only when a statement first reads the
    // file.
    rc = sqlite3_key(db, key.data(), static_cast<int>(key.size()));
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        return rc;
    }
    m_db = db;
    return SQLITE_OK;
}

void DatabaseConnection::close() {
    if (m_db) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

sqlite3* DatabaseConnection::release() { return std::exchange(m_db, nullptr); }

int DatabaseConnection::exec(const char* sql) {
    if (!m_db) return SQLITE_MISUSE;
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
}

DatabaseTransaction::DatabaseTransaction(const std::string& path) : m_path(path) {
    // A refused transaction leaves m_registered false, so its destructor does not remove the live
    // one's entry.
    if (active(path)) {
        engine::Log::error("database: a transaction on %s is already open", path.c_str());
        return;
    }
    int rc = m_connection.open(path);
    if (rc != SQLITE_OK) {
        engine::Log::error("database: cannot open %s (%d)", path.c_str(), rc);
        return;
    }
    // IMMEDIATE takes the write lock now, and the first statement reading the file checks the key.
    rc = m_connection.exec("BEGIN IMMEDIATE;");
    if (rc != SQLITE_OK) {
        engine::Log::error("database: BEGIN failed (%d): %s", rc, sqlite3_errmsg(m_connection.get()));
        m_connection.close();
        return;
    }
    m_begun = true;
    activeTransactions()[path] = this;
    m_registered = true;
}

DatabaseTransaction::~DatabaseTransaction() { rollback(); }

DatabaseTransaction* DatabaseTransaction::active(const std::string& path) {
    auto found = activeTransactions().find(path);
    return found == activeTransactions().end() ? nullptr : found->second;
}

bool DatabaseTransaction::commit() {
    if (!m_begun) return false;
    int rc = m_connection.exec("COMMIT;");
    if (rc != SQLITE_OK) {
        engine::Log::error("database: COMMIT failed (%d): %s", rc, sqlite3_errmsg(m_connection.get()));
        // A failed COMMIT can leave the transaction open, for example when the database is busy,
        // so it is rolled back here.
        rollback();
        return false;
    }
    m_begun = false;
    if (m_registered) activeTransactions().erase(m_path);
    m_registered = false;
    m_connection.close();
    return true;
}

// Also runs from the destructor; after a commit both flags are false and the connection is closed,
// so nothing happens.
void DatabaseTransaction::rollback() {
    if (m_begun) {
        m_connection.exec("ROLLBACK;");
        m_begun = false;
    }
    if (m_registered) activeTransactions().erase(m_path);
    m_registered = false;
    m_connection.close();
}

ConnectionLease::ConnectionLease(const std::string& path) {
    if (DatabaseTransaction* transaction = DatabaseTransaction::active(path)) {
        // m_result keeps its initial 0, which is SQLITE_OK. The borrowed handle is valid only
        // until that transaction commits or rolls back, as both close the connection.
        m_db = transaction->get();
        m_shared = true;
        return;
    }
    m_result = m_own.open(path);
    m_db = m_own.get();
}
