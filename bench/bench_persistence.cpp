// Persistence costs beside one passphrase key derivation measured in the same run: a connection open + key, a save
// of 50 flagged rows, reading all master tables into the maps, importing the four master documents, and the same
// rows inserted with the bare sqlite3 API. Figures are read, never asserted.
#include <benchmark/benchmark.h>

#ifndef SQLITE_HAS_CODEC
#define SQLITE_HAS_CODEC 1
#endif
#include <sqlcipher/sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Manager/GameManager.h"
#include "SproutSettings.h"
#include "database/DatabaseConnection.h"
#include "database/DatabaseKey.h"
#include "database/DatabaseSetup.h"
#include "database/sqliteDAO.h"
#include "engine/Log.h"
#include "engine/ZipWriter.h"
#include "master/ParseCenter.h"

namespace {

struct Scratch {
    Scratch() {
        char pattern[] = "/tmp/sprout-bench-XXXXXX";
        dir = mkdtemp(pattern);
        engine::Log::setStderrEnabled(false);
    }
    ~Scratch() { std::filesystem::remove_all(dir); }
    std::string file(const std::string& name) const { return dir + "/" + name; }
    std::string dir;
};

Scratch& scratch() {
    static Scratch s;
    return s;
}

// Rows per table of the synthetic master data: a catalogue of 200 kinds, smaller tuning tables.
int rowsFor(const DatabaseSchema::TableDeclaration& table) {
    if (table.table == DatabaseSchema::kVersion) return 1;
    return table.masterType == DatabaseSchema::kMasterSprout ? 200 : 60;
}

nlohmann::json valueFor(const char* definition, int row, int column) {
    std::string doc = DatabaseSchema::documentDefinition(definition);
    if (doc == DatabaseSchema::kDocText) return "text " + std::to_string(row) + "-" + std::to_string(column);
    if (doc == DatabaseSchema::kDocReal) return row * 0.25 + column;
    return column == 0 ? row + 1 : row * 7 + column;
}

std::vector<uint8_t> documentBytes(int masterType) {
    nlohmann::json root = nlohmann::json::object();
    for (const auto* table : DatabaseSchema::tablesOfDocument(masterType)) {
        auto names = DatabaseSchema::columnNames(*table);
        nlohmann::json array = nlohmann::json::array();
        for (int part = 0; part < 2; ++part) {
            nlohmann::json object = {{"num", names.size()}};
            for (std::size_t i = 0; i < names.size(); ++i)
                object["key_" + std::to_string(i)] = part == 0 ? names[i]
                                                               : std::string(DatabaseSchema::documentDefinition(
                                                                     table->definitions[i]));
            array.push_back(object);
        }
        for (int r = 0; r < rowsFor(*table); ++r) {
            nlohmann::json object = nlohmann::json::object();
            for (std::size_t i = 0; i < names.size(); ++i)
                object["key_" + std::to_string(i)] = valueFor(table->definitions[i], r, static_cast<int>(i));
            array.push_back(object);
        }
        root[table->name] = array;
    }
    std::string text = root.dump();
    std::vector<uint8_t> bytes(text.begin(), text.end());
    for (auto& b : bytes) b ^= static_cast<uint8_t>(SPROUT_SCRAMBLE_KEY);
    engine::ZipWriter writer;
    writer.addEntry("document.json", bytes);
    return *writer.toBytes();
}

const std::vector<std::vector<uint8_t>>& documents() {
    static std::vector<std::vector<uint8_t>> docs = {documentBytes(0), documentBytes(1), documentBytes(2),
                                                     documentBytes(3)};
    return docs;
}

void useDatabase(const std::string& name) {
    sqliteDAO::setDatabasePath(scratch().file(name));
    DatabaseSetup::createAllTables();
}

void BM_PassphraseKeyDerivation(benchmark::State& state) {
    std::vector<uint8_t> salt(16, 0x5A);
    for (auto _ : state) benchmark::DoNotOptimize(DatabaseKey::derive(salt));
}
BENCHMARK(BM_PassphraseKeyDerivation)->Unit(benchmark::kMillisecond);

void BM_ConnectionOpenAndKey(benchmark::State& state) {
    useDatabase("open.db");
    const std::string path = scratch().file("open.db");
    for (auto _ : state) {
        DatabaseConnection connection;
        connection.open(path);
        benchmark::DoNotOptimize(connection.exec("SELECT count(*) FROM sqlite_master;"));
    }
}
BENCHMARK(BM_ConnectionOpenAndKey)->Unit(benchmark::kMillisecond);

void BM_SaveData50FlaggedRows(benchmark::State& state) {
    useDatabase("save.db");
    GameManager::resetForTesting();
    GameManager* gm = GameManager::getInstance();
    gm->initialize();
    for (int id = 1; id <= 33; ++id) gm->getUserSproutMap()[id] = {id, id, 3, 1, 0, 0, 0};
    for (auto _ : state) {
        for (int id = 1; id <= 17; ++id) gm->enableUserDataSaveFlag(GameManager::kUserFieldStatus, id);
        for (int id = 1; id <= 33; ++id) gm->enableUserDataSaveFlag(GameManager::kUserSprout, id);
        benchmark::DoNotOptimize(gm->saveData());
    }
}
BENCHMARK(BM_SaveData50FlaggedRows)->Unit(benchmark::kMillisecond);

void BM_ReadAllMasterTables(benchmark::State& state) {
    useDatabase("read.db");
    for (int type = 0; type < 4; ++type) ParseCenter::importDocument(documents()[static_cast<std::size_t>(type)], type);
    GameManager::resetForTesting();
    GameManager* gm = GameManager::getInstance();
    gm->loadMasterData();  // the key is derived before timing starts
    for (auto _ : state) gm->loadMasterData();
    state.counters["baseRows"] = static_cast<double>(gm->getBaseMap().size());
}
BENCHMARK(BM_ReadAllMasterTables)->Unit(benchmark::kMillisecond);

void BM_ImportFourDocuments(benchmark::State& state) {
    useDatabase("import.db");
    documents();
    for (auto _ : state)
        for (int type = 0; type < 4; ++type)
            benchmark::DoNotOptimize(ParseCenter::importDocument(documents()[static_cast<std::size_t>(type)], type));
}
BENCHMARK(BM_ImportFourDocuments)->Unit(benchmark::kMillisecond);

// The same tables and rows through the bare sqlite3 API on an already keyed connection: per table drop, create,
// one prepared insert, all in one transaction per document.
void bareInsertSameRows(const std::string& path) {
    DatabaseConnection connection;
    connection.open(path);
    sqlite3* db = connection.get();
    for (int type = 0; type < 4; ++type) {
        sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
        for (const auto* table : DatabaseSchema::tablesOfDocument(type)) {
            auto names = DatabaseSchema::columnNames(*table);
            std::string drop = std::string("DROP TABLE IF EXISTS ") + table->name + ";";
            std::string create = std::string("CREATE TABLE ") + table->name + " (";
            std::string insert = std::string("INSERT INTO ") + table->name + " VALUES (";
            for (std::size_t i = 0; i < names.size(); ++i) {
                create += (i ? ", " : "") + names[i] + " " + DatabaseSchema::documentDefinition(table->definitions[i]);
                insert += i ? ",?" : "?";
            }
            create += ");";
            insert += ");";
            sqlite3_exec(db, drop.c_str(), nullptr, nullptr, nullptr);
            sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(db, insert.c_str(), -1, &stmt, nullptr);
            for (int r = 0; r < rowsFor(*table); ++r) {
                for (std::size_t i = 0; i < names.size(); ++i) {
                    auto v = valueFor(table->definitions[i], r, static_cast<int>(i));
                    if (v.is_string()) {
                        std::string s = v.get<std::string>();
                        sqlite3_bind_text(stmt, static_cast<int>(i) + 1, s.c_str(), -1, SQLITE_TRANSIENT);
                    } else if (v.is_number_integer()) {
                        sqlite3_bind_int64(stmt, static_cast<int>(i) + 1, v.get<int64_t>());
                    } else {
                        sqlite3_bind_double(stmt, static_cast<int>(i) + 1, v.get<double>());
                    }
                }
                sqlite3_step(stmt);
                sqlite3_reset(stmt);
            }
            sqlite3_finalize(stmt);
        }
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    }
}

void BM_BareSqliteInsertSameRows(benchmark::State& state) {
    useDatabase("bare.db");
    const std::string path = scratch().file("bare.db");
    for (auto _ : state) bareInsertSameRows(path);
}
BENCHMARK(BM_BareSqliteInsertSameRows)->Unit(benchmark::kMillisecond);

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The import and the bare inserts of the same rows, one after the other in each iteration, so their ratio holds
// on a loaded machine: wall time (the commits' disk syncs included) and this thread's CPU time.
void BM_ImportBesideBareSqlite(benchmark::State& state) {
    useDatabase("import2.db");
    useDatabase("bare2.db");
    const std::string bare = scratch().file("bare2.db");
    documents();
    double importWall = 0, bareWall = 0, importCpu = 0, bareCpu = 0;
    for (auto _ : state) {
        sqliteDAO::setDatabasePath(scratch().file("import2.db"));
        auto w0 = std::chrono::steady_clock::now();
        double c0 = threadCpuSeconds();
        for (int type = 0; type < 4; ++type)
            benchmark::DoNotOptimize(ParseCenter::importDocument(documents()[static_cast<std::size_t>(type)], type));
        importCpu += threadCpuSeconds() - c0;
        importWall += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        w0 = std::chrono::steady_clock::now();
        c0 = threadCpuSeconds();
        bareInsertSameRows(bare);
        bareCpu += threadCpuSeconds() - c0;
        bareWall += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    }
    state.counters["import_per_bare_wall"] = importWall / bareWall;
    state.counters["import_per_bare_cpu"] = importCpu / bareCpu;
}
BENCHMARK(BM_ImportBesideBareSqlite)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
