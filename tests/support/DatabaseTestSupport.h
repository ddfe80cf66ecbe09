// Shared fixture of the persistence tests: a fresh database file in a temporary directory that every DAO uses,
// and a sink that collects log lines.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "database/sqliteDAO.h"
#include "engine/Log.h"

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dbPath = m_dir.file("sprout.db");
        sqliteDAO::setDatabasePath(m_dbPath);
        m_sink = engine::Log::addSink(&DatabaseTest::collect, this);
        engine::Log::setStderrEnabled(false);
    }
    void TearDown() override {
        engine::Log::removeSink(m_sink);
        engine::Log::setStderrEnabled(true);
        sqliteDAO::setDatabasePath("");
    }
    bool logged(const std::string& text) const {
        for (const auto& line : m_lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    static void collect(engine::LogLevel, std::string_view message, void* context) {
        static_cast<DatabaseTest*>(context)->m_lines.emplace_back(message);
    }

    sprout::test::TempDir m_dir;
    std::string m_dbPath;
    std::vector<std::string> m_lines;
    int m_sink = 0;
};
