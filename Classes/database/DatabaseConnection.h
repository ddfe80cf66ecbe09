// DatabaseConnection: one open, keyed SQLCipher connection to a database file (RAII; closed with the object).
// DatabaseTransaction: a connection shared by every DAO operation on the same file while it lives, inside one
// transaction, so several operations (a save's rows, an import's table rebuilds) cost one connection and one
// commit and land together or not at all.
//
// The DAOs get their connection through ConnectionLease: the live transaction's connection for their file if there
// is one, else a connection of their own for the one operation. Engine thread only; transactions do not nest
// (a second one on the same file is refused and reports !isOpen()).
#pragma once

#include <string>

struct sqlite3;

class DatabaseConnection {
public:
    DatabaseConnection() = default;
    ~DatabaseConnection();
    DatabaseConnection(const DatabaseConnection&) = delete;
    DatabaseConnection& operator=(const DatabaseConnection&) = delete;
    DatabaseConnection(DatabaseConnection&& other) noexcept;
    DatabaseConnection& operator=(DatabaseConnection&& other) noexcept;

    // Opens (creating if missing) and applies the key. Returns the SQLite result code of the open (or of the
    // key, when that fails); on failure the object stays closed.
    int open(const std::string& path);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    sqlite3* get() const { return m_db; }
    // Hands the handle to the caller, who closes it with sqlite3_close.
    sqlite3* release();

    // Runs one statement text without results; logs nothing. Returns the SQLite result code.
    int exec(const char* sql);

private:
    sqlite3* m_db = nullptr;
};

class DatabaseTransaction {
public:
    explicit DatabaseTransaction(const std::string& path);
    ~DatabaseTransaction();  // rolls back unless committed
    DatabaseTransaction(const DatabaseTransaction&) = delete;
    DatabaseTransaction& operator=(const DatabaseTransaction&) = delete;
    DatabaseTransaction(DatabaseTransaction&&) = delete;
    DatabaseTransaction& operator=(DatabaseTransaction&&) = delete;

    bool isOpen() const { return m_begun; }
    bool commit();
    void rollback();
    sqlite3* get() const { return m_connection.get(); }

    // The live transaction on `path`, or null.
    static DatabaseTransaction* active(const std::string& path);

private:
    std::string m_path;
    DatabaseConnection m_connection;
    bool m_begun = false;
    bool m_registered = false;
};

class ConnectionLease {
public:
    explicit ConnectionLease(const std::string& path);
    ConnectionLease(const ConnectionLease&) = delete;
    ConnectionLease& operator=(const ConnectionLease&) = delete;

    int getResult() const { return m_result; }
    bool ok() const { return m_db != nullptr; }
    sqlite3* get() const { return m_db; }
    // True when the connection belongs to a live DatabaseTransaction (so the operation must not BEGIN/COMMIT).
    bool isShared() const { return m_shared; }

private:
    DatabaseConnection m_own;
    sqlite3* m_db = nullptr;
    int m_result = 0;
    bool m_shared = false;
};
