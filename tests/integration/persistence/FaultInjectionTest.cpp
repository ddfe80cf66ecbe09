// Saves, a first start and a master-data update with the disk failing under them, the way SQLite tests itself: a
// VFS fails the N-th write or sync (an I/O error, a full disk) or kills the process there, for every N until the
// operation gets through before it. After each fault the file passes PRAGMA integrity_check, holds the whole old
// or the whole new state, and the game starts from it and plays on (the next save or import goes through).
#include "DatabaseTestSupport.h"
#include "FaultInjectingVfs.h"
#include "MasterDocumentBuilder.h"

#include "Manager/GameManager.h"
#include "SproutSettings.h"
#include "database/DatabaseConnection.h"
#include "database/DatabaseSchema.h"
#include "database/DatabaseSetup.h"
#include "database/sqliteDAO.h"
#include "master/ParseCenter.h"

#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/HostBridge.h"
#include "engine/Scheduler.h"

#include <sqlite3.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <tuple>

using sprout::test::FaultInjectingVfs;
using sprout::test::MasterDocumentBuilder;
using kFault = FaultInjectingVfs::kFault;

namespace {

constexpr kFault kAllFaults[] = {kFault::kIoError, kFault::kDiskFull, kFault::kKill};

std::vector<uint8_t> publishedDocument(int masterType) {
    std::ifstream in(std::string(SPROUT_BUILD_MASTER_DIR) + "/prd/" +
                         DatabaseSchema::kDocumentNames[static_cast<std::size_t>(masterType)] +
                         "-ver3.json.encrypted.zip",
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Outcome {
    bool struck = false;  // the fault was reached
    bool done = false;    // the operation reported success
};

class FaultInjection : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        FaultInjectingVfs::install();
        engine::WallClock::setFixed(1700000000);
        GameManager::resetForTesting();
        engine::HostBridge::getInstance().registerMethod(
            SPROUT_HOST_CLASS, "showMsg", "(Ljava/lang/String;)V", [this](const engine::HostArgs& args) {
                m_messages.push_back(engine::HostBridge::asString(args.at(0)));
                return engine::HostValue{};
            });
    }
    void TearDown() override {
        FaultInjectingVfs::disarm();
        GameManager::resetForTesting();
        engine::HostBridge::getInstance().unregisterAll();
        engine::WallClock::useSystem();
        DatabaseTest::TearDown();
    }

    // Runs `operation` with `fault` at the n-th write or sync; a kill happens in a child process, which the test
    // process outlives to look at what it left.
    Outcome runWithFault(kFault fault, int n, const std::function<bool()>& operation) {
        if (fault != kFault::kKill) {
            FaultInjectingVfs::arm(fault, n);
            Outcome outcome;
            outcome.done = operation();
            outcome.struck = FaultInjectingVfs::hasFired();
            FaultInjectingVfs::disarm();
            return outcome;
        }
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            FaultInjectingVfs::arm(fault, n);
            _exit(operation() ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        Outcome outcome;
        outcome.struck = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        outcome.done = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        return outcome;
    }

    // For n = first, first + 1 ...: `prepare` the old state, run `operation` with the fault at n, `check` what is
    // left; ends when the operation ran through without reaching the fault, or after n = last (0: no end, the last
    // range of a sweep cut in several). Returns the number of faults injected.
    int sweep(kFault fault, const std::function<void()>& prepare, const std::function<bool()>& operation,
              const std::function<void(const Outcome&)>& check, int first = 1, int last = 0) {
        for (int n = first; n < 5000; ++n) {
            if (last > 0 && n > last) return last - first + 1;
            SCOPED_TRACE(std::string(sprout::test::faultName(fault)) + " at write or sync " + std::to_string(n));
            prepare();
            const Outcome outcome = runWithFault(fault, n, operation);
            EXPECT_EQ(integrityCheck(), "ok");
            check(outcome);
            if (::testing::Test::HasFailure()) return n - first + 1;
            if (!outcome.struck) {
                EXPECT_TRUE(outcome.done);
                return n - first;
            }
        }
        ADD_FAILURE() << "the operation never got through";
        return 0;
    }

    std::string integrityCheck() const {
        if (!std::filesystem::exists(m_dbPath)) return "ok";
        DatabaseConnection connection;
        if (connection.open(m_dbPath) != SQLITE_OK) return "cannot open";
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(connection.get(), "PRAGMA integrity_check", -1, &statement, nullptr) != SQLITE_OK)
            return std::string("cannot check: ") + sqlite3_errmsg(connection.get());
        std::string result;
        while (sqlite3_step(statement) == SQLITE_ROW)
            result += reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
        return result;
    }

    // Every row of the tables chosen, as text in a stable order.
    static std::string snapshot(const std::function<bool(const DatabaseSchema::TableDeclaration&)>& chosen) {
        std::ostringstream out;
        for (const auto& table : DatabaseSchema::kTables) {
            if (!chosen(table)) continue;
            out << table.name << ":";
            for (const auto& row : sqliteDAO::getInstance(table.table)->getAllData()) {
                out << "\n ";
                for (const auto& [column, value] : row) out << column << "=" << value << ";";
            }
            out << "\n";
        }
        return out.str();
    }
    static std::string userTables() {
        return snapshot([](const DatabaseSchema::TableDeclaration& t) { return !t.isMaster; });
    }
    static std::string documentTables(int masterType) {
        return snapshot([masterType](const DatabaseSchema::TableDeclaration& t) { return t.masterType == masterType; });
    }

    void keepFile(const std::string& name) { std::filesystem::copy_file(m_dbPath, m_dir.file(name), copyOver()); }
    void restoreFile(const std::string& name) {
        std::filesystem::remove(m_dbPath + "-journal");
        std::filesystem::copy_file(m_dir.file(name), m_dbPath, copyOver());
    }
    static std::filesystem::copy_options copyOver() { return std::filesystem::copy_options::overwrite_existing; }

    // A fresh process reading the file.
    static GameManager* restart() {
        GameManager::resetForTesting();
        GameManager::getInstance()->initialize();
        return GameManager::getInstance();
    }

    // What the player did since the last save: money, sprays, a medal, a harvested kind, a hole that changed.
    static void play(GameManager* gm) {
        gm->setYen(gm->getYen() + 12345);
        gm->setSprayCount(77);
        gm->addUserMedal(3);
        gm->getUserSproutMap().edit(5) = {5, 5, 2, 1, 30, 1700000000, -1};
        gm->getUserFieldStatusMap().edit(3).growth = 0;
    }

    std::vector<std::string> m_messages;
};

}  // namespace

TEST_F(FaultInjection, ASaveIsWholeOrNotThereAndAFailedOneIsReportedOnceAndRetried) {
    ASSERT_EQ(DatabaseSetup::createAllTables(), 0);
    GameManager* gm = restart();
    for (int hole = 1; hole <= 17; ++hole) gm->getUserFieldStatusMap().edit(hole);
    ASSERT_TRUE(gm->saveData());
    keepFile("old.db");
    const std::string before = userTables();
    play(restart());
    ASSERT_TRUE(GameManager::getInstance()->saveData());
    const std::string after = userTables();
    ASSERT_NE(before, after);

    for (kFault fault : kAllFaults) {
        const int faults = sweep(
            fault,
            [&] {
                restoreFile("old.db");
                play(restart());
                m_messages.clear();
            },
            [] { return GameManager::getInstance()->saveData(); },
            [&](const Outcome& outcome) {
                const std::string now = userTables();
                EXPECT_TRUE(now == before || now == after) << now;
                if (outcome.done) {
                    EXPECT_EQ(now, after);
                }
                if (fault == kFault::kKill) {
                    // The game starts on what the killed one left and plays on.
                    play(restart());
                    EXPECT_TRUE(GameManager::getInstance()->saveData());
                    return;
                }
                if (outcome.done) return;
                EXPECT_EQ(now, before);
                // The player heard of it once; the changes wait in memory and the retry writes all of them.
                EXPECT_EQ(m_messages, std::vector<std::string>{GameManager::kSaveFailedMessage});
                EXPECT_TRUE(engine::Director::getInstance()->getScheduler()->isScheduled(GameManager::kSaveRetryKey,
                                                                                         GameManager::getInstance()));
                EXPECT_TRUE(GameManager::getInstance()->saveData());
                EXPECT_EQ(userTables(), after);
            });
        EXPECT_GT(faults, 5) << sprout::test::faultName(fault);
        std::printf("[ faults   ] save, %s: %d faults injected and survived\n", sprout::test::faultName(fault), faults);
    }
}

TEST_F(FaultInjection, AFullDiskIsReportedOnceAndTheRetryTimerSavesWhenThereIsRoomAgain) {
    ASSERT_EQ(DatabaseSetup::createAllTables(), 0);
    GameManager* gm = restart();
    ASSERT_TRUE(gm->saveData());
    play(gm);
    FaultInjectingVfs::arm(kFault::kDiskFull, 1);
    EXPECT_FALSE(gm->saveData());
    auto* scheduler = engine::Director::getInstance()->getScheduler();
    scheduler->update(GameManager::kSaveRetrySeconds + 1.0f);  // the retry fails too: the disk is still full
    EXPECT_TRUE(scheduler->isScheduled(GameManager::kSaveRetryKey, gm));
    EXPECT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(restart()->getSprayCount(), 200);  // nothing of the failed saves reached the file
    gm = GameManager::getInstance();
    play(gm);
    EXPECT_FALSE(gm->saveData());
    FaultInjectingVfs::disarm();
    scheduler->update(GameManager::kSaveRetrySeconds + 1.0f);
    EXPECT_FALSE(scheduler->isScheduled(GameManager::kSaveRetryKey, gm));
    EXPECT_FALSE(gm->isSaveFailureReported());
    EXPECT_EQ(restart()->getSprayCount(), 77);
    EXPECT_EQ(GameManager::getInstance()->getUserSproutMap().count(5), 1u);
}

// The fault points of a first start (about 380) in ranges, one test per fault and range, so that CTest runs the
// sweeps of hundreds of starts side by side. The last range has no end: however many points a first start comes
// to have, the sweep goes on until one runs through.
struct FaultRange {
    int first, last;  // last 0: to the end
};
constexpr FaultRange kFirstStartRanges[] = {{1, 100}, {101, 200}, {201, 300}, {301, 0}};

class FirstStartFaults : public FaultInjection, public ::testing::WithParamInterface<std::tuple<kFault, FaultRange>> {};

TEST_P(FirstStartFaults, AFirstStartInterruptedAnywhereStartsAgainAndGetsEverything) {
    const kFault fault = std::get<0>(GetParam());
    const FaultRange range = std::get<1>(GetParam());
    const auto firstStart = [] {
        bool ok = DatabaseSetup::createAllTables() == 0;
        for (int type = DatabaseSchema::kMasterVersion; type <= DatabaseSchema::kMasterSproutEvent; ++type)
            ok = ParseCenter::importDocument(publishedDocument(type), type) && ok;
        GameManager* gm = restart();
        gm->loadMasterData();
        return gm->saveData() && ok;
    };
    // The file as a first start finds it once SQLCipher has put its salt there: empty, no table. (A first start
    // with no file at all differs only in that first write; starting from this one spares each of the hundreds of
    // starts below a key derivation.)
    {
        DatabaseConnection connection;
        ASSERT_EQ(connection.open(m_dbPath), SQLITE_OK);
        ASSERT_EQ(connection.exec("CREATE TABLE salt(x); DROP TABLE salt;"), SQLITE_OK);
    }
    keepFile("fresh.db");
    ASSERT_TRUE(firstStart());
    std::vector<std::string> complete;
    for (int type = DatabaseSchema::kMasterVersion; type <= DatabaseSchema::kMasterSproutEvent; ++type)
        complete.push_back(documentTables(type));
    const std::string saved = userTables();

    {
        const int faults = sweep(
            fault, [&] { restoreFile("fresh.db"); }, firstStart,
            [&](const Outcome&) {
                // Each document is all there or not at all.
                for (int type = DatabaseSchema::kMasterVersion; type <= DatabaseSchema::kMasterSproutEvent; ++type) {
                    const std::string now = documentTables(type);
                    EXPECT_TRUE(now == complete[static_cast<std::size_t>(type)] || now.find("\n ") == std::string::npos)
                        << DatabaseSchema::kDocumentNames[static_cast<std::size_t>(type)];
                }
                // The next start.
                EXPECT_TRUE(firstStart());
                for (int type = DatabaseSchema::kMasterVersion; type <= DatabaseSchema::kMasterSproutEvent; ++type)
                    EXPECT_EQ(documentTables(type), complete[static_cast<std::size_t>(type)]);
                EXPECT_EQ(userTables(), saved);
            },
            range.first, range.last);
        // The first range is whole (a first start writes far more than its hundred times).
        if (range.first == 1) EXPECT_EQ(faults, range.last);
        std::printf("[ faults   ] first start, %s, from %d: %d faults injected and survived\n",
                    sprout::test::faultName(fault), range.first, faults);
    }
}

static std::string faultTestName(kFault fault) {
    switch (fault) {
        case kFault::kIoError: return "IoError";
        case kFault::kDiskFull: return "DiskFull";
        case kFault::kKill: return "Kill";
    }
    return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(EveryFault, FirstStartFaults,
                         ::testing::Combine(::testing::ValuesIn(kAllFaults), ::testing::ValuesIn(kFirstStartRanges)),
                         [](const ::testing::TestParamInfo<std::tuple<kFault, FaultRange>>& info) {
                             const FaultRange range = std::get<1>(info.param);
                             return faultTestName(std::get<0>(info.param)) + "_From" + std::to_string(range.first);
                         });

// One test per fault, so that CTest runs the three sweeps side by side.
class MasterDataUpdateFaults : public FaultInjection, public ::testing::WithParamInterface<kFault> {};

TEST_P(MasterDataUpdateFaults, AMasterDataUpdateIsWholeOrNotThere) {
    const kFault fault = GetParam();
    ASSERT_EQ(DatabaseSetup::createAllTables(), 0);
    ASSERT_TRUE(
        ParseCenter::importDocument(publishedDocument(DatabaseSchema::kMasterSprout), DatabaseSchema::kMasterSprout));
    ASSERT_TRUE(restart()->saveData());
    keepFile("old.db");
    const std::string before = documentTables(DatabaseSchema::kMasterSprout);
    const std::string player = userTables();
    // The update: every table of the document rebuilt, with other prices and one kind's time condition gone.
    auto update = MasterDocumentBuilder::shipped(DatabaseSchema::kMasterSprout);
    for (std::size_t row = 2; row < update.json()["price"].size(); ++row)
        update.json()["price"][row]["key_2"] = update.json()["price"][row]["key_2"].get<double>() + 1;
    update.json()["timeCondition"].erase(2);
    const std::vector<uint8_t> document = update.zip();
    ASSERT_TRUE(ParseCenter::importDocument(document, DatabaseSchema::kMasterSprout));
    const std::string after = documentTables(DatabaseSchema::kMasterSprout);
    ASSERT_NE(before, after);

    {
        const int faults = sweep(
            fault, [&] { restoreFile("old.db"); },
            [&] { return ParseCenter::importDocument(document, DatabaseSchema::kMasterSprout); },
            [&](const Outcome& outcome) {
                const std::string now = documentTables(DatabaseSchema::kMasterSprout);
                EXPECT_TRUE(now == before || now == after);
                if (outcome.done) {
                    EXPECT_EQ(now, after);
                } else if (fault != kFault::kKill) {
                    EXPECT_EQ(now, before);
                }
                EXPECT_EQ(userTables(), player);
                // The next start imports it again.
                EXPECT_TRUE(ParseCenter::importDocument(document, DatabaseSchema::kMasterSprout));
                EXPECT_EQ(documentTables(DatabaseSchema::kMasterSprout), after);
            });
        EXPECT_GT(faults, 5);
        std::printf("[ faults   ] master-data update, %s: %d faults injected and survived\n",
                    sprout::test::faultName(fault), faults);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFault, MasterDataUpdateFaults, ::testing::ValuesIn(kAllFaults),
                         [](const ::testing::TestParamInfo<kFault>& info) { return faultTestName(info.param); });
