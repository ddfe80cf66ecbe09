// Persistence costs beside one passphrase key derivation measured in the same run: a connection open + key, a save
// of 50 changed rows, the field's periodic save after a minute of play and one that finds nothing changed, reading
// all master tables into the maps, importing the four master documents, and the same
// rows inserted with the bare sqlite3 API. Figures are read, never asserted.
#include "BenchScratch.h"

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
#include "engine/ZipReader.h"
#include "engine/ZipWriter.h"
#include "master/ParseCenter.h"

namespace {

BenchScratch& scratch() {
    // From its first use on the log stays off stderr: the database work below logs.
    static BenchScratch s([] {
        engine::Log::setStderrEnabled(false);
        return std::string("sprout-bench");
    }());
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
                                                                     table->columns[i].definition));
            array.push_back(object);
        }
        for (int r = 0; r < rowsFor(*table); ++r) {
            nlohmann::json object = nlohmann::json::object();
            for (std::size_t i = 0; i < names.size(); ++i)
                object["key_" + std::to_string(i)] = valueFor(table->columns[i].definition, r, static_cast<int>(i));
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
    for (int id = 1; id <= 33; ++id) gm->getUserSproutMap().edit(id) = {id, id, 3, 1, 0, 0, 0};
    for (auto _ : state) {
        for (int id = 1; id <= 17; ++id) gm->getUserFieldStatusMap().edit(id);
        for (int id = 1; id <= 33; ++id) gm->getUserSproutMap().edit(id);
        benchmark::DoNotOptimize(gm->saveData());
    }
}
BENCHMARK(BM_SaveData50FlaggedRows)->Unit(benchmark::kMillisecond);

// The field's periodic save after a minute of play: every hole grew, a dozen kinds were pulled, the yen rose.
void BM_PeriodicSaveAfterAMinuteOfPlay(benchmark::State& state) {
    useDatabase("periodic.db");
    GameManager::resetForTesting();
    GameManager* gm = GameManager::getInstance();
    gm->initialize();
    for (int id = 1; id <= 33; ++id) gm->getUserSproutMap().edit(id) = {id, id, 3, 1, 0, 0, 0};
    gm->saveData();
    float water = 0.0f;
    for (auto _ : state) {
        water += 1.0f;
        for (int id = 1; id <= 17; ++id) gm->getUserFieldStatusMap().edit(id).water = water;
        for (int id = 1; id <= 12; ++id) gm->getUserSproutMap().edit(id).count += 1;
        gm->setYen(gm->getYen() + 100);
        benchmark::DoNotOptimize(gm->saveChanges());
    }
}
BENCHMARK(BM_PeriodicSaveAfterAMinuteOfPlay)->Unit(benchmark::kMillisecond);

// A periodic save that finds nothing changed: the growing holes are marked as a field marks them, but hold
// what the last save wrote, so nothing is written.
void BM_PeriodicSaveWithNothingChanged(benchmark::State& state) {
    useDatabase("unchanged.db");
    GameManager::resetForTesting();
    GameManager* gm = GameManager::getInstance();
    gm->initialize();
    for (int id = 1; id <= 17; ++id) gm->getUserFieldStatusMap().edit(id);
    gm->saveData();
    for (auto _ : state) {
        for (int id = 1; id <= 17; ++id) gm->getUserFieldStatusMap().edit(id);
        benchmark::DoNotOptimize(gm->saveChanges());
    }
}
BENCHMARK(BM_PeriodicSaveWithNothingChanged)->Unit(benchmark::kMicrosecond);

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

// The import's own work before the database: unzip, unscramble and parse the four documents into their rows.
void BM_ParseFourDocuments(benchmark::State& state) {
    documents();
    for (auto _ : state) {
        for (int type = 0; type < 4; ++type) {
            engine::ZipReader zip;
            zip.openFromMemory(documents()[static_cast<std::size_t>(type)]);
            auto entry = zip.readFirstEntry();
            for (auto& byte : *entry) byte ^= static_cast<uint8_t>(SPROUT_SCRAMBLE_KEY);
            ParseCenter parser(type);
            benchmark::DoNotOptimize(
                parser.dataParse(reinterpret_cast<const char*>(entry->data()), static_cast<int>(entry->size())));
        }
    }
}
BENCHMARK(BM_ParseFourDocuments)->Unit(benchmark::kMillisecond);

// The same tables and rows through the bare sqlite3 API, the values ready in memory: per document one keyed
// connection and one transaction, as the import has; per table drop, create, one prepared insert. With
// `oneConnection` all four documents share one connection (a cache kept warm across the documents, which the
// import's own connection per document does not have).
struct BareValue {
    enum class kKind { kInteger, kReal, kText } kind;
    long long integer = 0;
    double real = 0;
    std::string text;
};
struct BareTable {
    std::string drop, create, insert;
    std::vector<std::vector<BareValue>> rows;
};

const std::vector<std::vector<BareTable>>& bareDocuments() {
    static std::vector<std::vector<BareTable>> documents = [] {
        std::vector<std::vector<BareTable>> out(4);
        for (int type = 0; type < 4; ++type) {
            for (const auto* table : DatabaseSchema::tablesOfDocument(type)) {
                auto names = DatabaseSchema::columnNames(*table);
                BareTable bare;
                bare.drop = std::string("DROP TABLE IF EXISTS ") + table->name + ";";
                bare.create = std::string("CREATE TABLE ") + table->name + " (";
                bare.insert = std::string("INSERT INTO ") + table->name + " VALUES (";
                for (std::size_t i = 0; i < names.size(); ++i) {
                    bare.create += (i ? ", " : "") + names[i] + " " +
                                   DatabaseSchema::documentDefinition(table->columns[i].definition);
                    bare.insert += i ? ",?" : "?";
                }
                bare.create += ");";
                bare.insert += ");";
                for (int r = 0; r < rowsFor(*table); ++r) {
                    std::vector<BareValue> row;
                    for (std::size_t i = 0; i < names.size(); ++i) {
                        auto v = valueFor(table->columns[i].definition, r, static_cast<int>(i));
                        if (v.is_string()) {
                            row.push_back({BareValue::kKind::kText, 0, 0, v.get<std::string>()});
                        } else if (v.is_number_integer()) {
                            row.push_back({BareValue::kKind::kInteger, v.get<long long>(), 0, {}});
                        } else {
                            row.push_back({BareValue::kKind::kReal, 0, v.get<double>(), {}});
                        }
                    }
                    bare.rows.push_back(std::move(row));
                }
                out[static_cast<std::size_t>(type)].push_back(std::move(bare));
            }
        }
        return out;
    }();
    return documents;
}

void bareInsertSameRows(const std::string& path, bool oneConnection) {
    DatabaseConnection connection;
    for (const auto& document : bareDocuments()) {
        if (!oneConnection || !connection.get()) connection.open(path);
        sqlite3* db = connection.get();
        sqlite3_exec(db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
        for (const auto& table : document) {
            sqlite3_exec(db, table.drop.c_str(), nullptr, nullptr, nullptr);
            sqlite3_exec(db, table.create.c_str(), nullptr, nullptr, nullptr);
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(db, table.insert.c_str(), -1, &stmt, nullptr);
            for (const auto& row : table.rows) {
                for (std::size_t i = 0; i < row.size(); ++i) {
                    const int param = static_cast<int>(i) + 1;
                    switch (row[i].kind) {
                        case BareValue::kKind::kText:
                            sqlite3_bind_text(stmt, param, row[i].text.c_str(), static_cast<int>(row[i].text.size()),
                                              SQLITE_STATIC);
                            break;
                        case BareValue::kKind::kInteger: sqlite3_bind_int64(stmt, param, row[i].integer); break;
                        case BareValue::kKind::kReal: sqlite3_bind_double(stmt, param, row[i].real); break;
                    }
                }
                sqlite3_step(stmt);
                sqlite3_reset(stmt);
            }
            sqlite3_finalize(stmt);
        }
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        if (!oneConnection) connection.close();
    }
}

void BM_BareSqliteInsertSameRows(benchmark::State& state) {
    useDatabase("bare.db");
    const std::string path = scratch().file("bare.db");
    bareDocuments();
    for (auto _ : state) bareInsertSameRows(path, state.range(0) != 0);
}
BENCHMARK(BM_BareSqliteInsertSameRows)->Unit(benchmark::kMillisecond)->ArgName("oneConnection")->Arg(0)->Arg(1);

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The import and the bare inserts of the same rows into the same file with the same key, one after the other in
// each iteration (each then drops the tables the other wrote), so their ratio holds on a loaded machine: wall time
// (the commits' disk syncs included) and this thread's CPU time. The bare inserts run twice: with a connection per
// document, the import's shape (import_per_bare_*), and with one connection for all four
// (import_per_bare_one_connection_*).
void BM_ImportBesideBareSqlite(benchmark::State& state) {
    useDatabase("beside.db");
    const std::string path = scratch().file("beside.db");
    documents();
    bareDocuments();
    double importWall = 0, importCpu = 0;
    double bareWall[2] = {0, 0}, bareCpu[2] = {0, 0};
    for (auto _ : state) {
        auto w0 = std::chrono::steady_clock::now();
        double c0 = threadCpuSeconds();
        for (int type = 0; type < 4; ++type)
            benchmark::DoNotOptimize(ParseCenter::importDocument(documents()[static_cast<std::size_t>(type)], type));
        importCpu += threadCpuSeconds() - c0;
        importWall += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        for (int one = 0; one < 2; ++one) {
            w0 = std::chrono::steady_clock::now();
            c0 = threadCpuSeconds();
            bareInsertSameRows(path, one != 0);
            bareCpu[one] += threadCpuSeconds() - c0;
            bareWall[one] += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        }
    }
    state.counters["import_per_bare_cpu"] = importCpu / bareCpu[0];
    state.counters["import_per_bare_wall"] = importWall / bareWall[0];
    state.counters["import_per_bare_one_connection_cpu"] = importCpu / bareCpu[1];
    state.counters["import_per_bare_one_connection_wall"] = importWall / bareWall[1];
}
BENCHMARK(BM_ImportBesideBareSqlite)->Unit(benchmark::kMillisecond)->Iterations(40)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
