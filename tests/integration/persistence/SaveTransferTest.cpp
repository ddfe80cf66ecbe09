// A game moved between two data folders: the archive one folder makes, the checks the other applies before it
// replaces anything, and the switch that is whole or not there, with the disk failing or the process killed at
// every one of its writes and syncs.
#include "DatabaseTestSupport.h"
#include "FaultInjectingVfs.h"

#include "Manager/GameManager.h"
#include "Manager/SoundManager.h"
#include "SproutSettings.h"
#include "database/DatabaseConnection.h"
#include "database/DatabaseSchema.h"
#include "database/DatabaseSetup.h"
#include "database/sqliteDAO.h"
#include "transfer/SaveArchive.h"
#include "transfer/SaveTransfer.h"

#include "engine/Clock.h"
#include "engine/FileUtils.h"
#include "engine/HostBridge.h"
#include "engine/UserDefault.h"

#include <sqlite3.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>

using sprout::test::FaultInjectingVfs;
using kFault = FaultInjectingVfs::kFault;
namespace fs = std::filesystem;

namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file of a folder (its sub-folders' too) with its bytes: what "untouched" is compared with.
std::map<std::string, std::string> folderBytes(const std::string& dir) {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file()) out[fs::relative(entry.path(), dir).string()] = readText(entry.path().string());
    return out;
}

const std::string kNewAccount = R"({"accounts":{"http://127.0.0.1:1":{"id":"00112233445566ff","token":"new"}}})";
const std::string kOldAccount = R"({"accounts":{"http://127.0.0.1:1":{"id":"aaaaaaaaaaaaaaaa","token":"old"}}})";

class SaveTransferTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        engine::WallClock::setFixed(1700000000);
        GameManager::resetForTesting();
        m_data = m_dir.path();
        m_previousWritable = engine::FileUtils::getInstance()->getWritablePath();
        engine::FileUtils::getInstance()->setWritablePath(m_data);
    }
    void TearDown() override {
        FaultInjectingVfs::disarm();
        GameManager::resetForTesting();
        engine::HostBridge::getInstance().unregisterAll();
        engine::FileUtils::getInstance()->setWritablePath(m_previousWritable);
        engine::WallClock::useSystem();
        DatabaseTest::TearDown();
    }

    // A game in `dir` with the player's yen and sound switch, saved as the game saves.
    void makeGame(const std::string& dir, uint64_t yen, bool soundOn) {
        sqliteDAO::setDatabasePath(dir + "sprout.db");
        ASSERT_EQ(DatabaseSetup::createAllTables(), 0);
        GameManager::resetForTesting();
        GameManager* gm = GameManager::getInstance();
        gm->initialize();
        gm->setYen(yen);
        gm->addUserMedal(3);
        gm->getUserSproutMap().edit(5) = {5, 5, 2, 1, 30, 1700000000, -1};
        for (int hole = 1; hole <= 17; ++hole) gm->getUserFieldStatusMap().edit(hole);
        ASSERT_TRUE(gm->saveData());
        engine::UserDefault settings(dir);
        settings.setBoolForKey(SoundManager::kSoundSwitchKey, soundOn);
        sqliteDAO::setDatabasePath(m_dbPath);
    }

    // The archive of a game with progress made in a folder of its own.
    std::vector<uint8_t> otherMachinesArchive() {
        makeGame(m_other.path(), 987654321, false);
        std::string why;
        auto archive = SaveTransfer::buildArchive(m_other.path(), &why);
        EXPECT_TRUE(archive) << why;
        return archive.value_or(std::vector<uint8_t>{});
    }

    // This machine's game: its own progress, a window placement and a ranking account.
    void makeOldGame() {
        makeGame(m_data, 42, true);
        engine::UserDefault settings(m_data);
        settings.setIntegerForKey("windowWidth", 640);
        ASSERT_TRUE(
            engine::FileUtils::getInstance()->writeFileAtomically(m_data + "ranking_account.json", kOldAccount));
    }

    static std::string userTables() {
        std::ostringstream out;
        for (const auto& table : DatabaseSchema::kTables) {
            if (table.isMaster) continue;
            out << table.name << ":";
            for (const auto& row : sqliteDAO::getInstance(table.table)->getAllData()) {
                out << "\n ";
                for (const auto& [column, value] : row) out << column << "=" << value << ";";
            }
            out << "\n";
        }
        return out.str();
    }
    // What the folder holds of a game, as a player would see it: the save's rows, the sound switch, the window's
    // width and the ranking account.
    std::string gameInFolder() const {
        engine::UserDefault settings(m_data);
        return userTables() + "sound " + std::to_string(settings.getBoolForKey(SoundManager::kSoundSwitchKey, true)) +
               " window " + std::to_string(settings.getIntegerForKey("windowWidth", 0)) + " account " +
               readText(m_data + "ranking_account.json");
    }

    SaveTransfer::Outcome restore(const std::vector<uint8_t>& archive) {
        return SaveTransfer::restore(m_data, archive, {{SaveTransfer::kAccountFile, kNewAccount}});
    }

    sprout::test::TempDir m_other;
    std::string m_data;
    std::string m_previousWritable;
};

TEST_F(SaveTransferTest, ARestoredGameIsTheOtherMachinesWithThisMachinesWindowAndTheNewIdentity) {
    const auto archive = otherMachinesArchive();
    sqliteDAO::setDatabasePath(m_other.path() + "sprout.db");
    const std::string theirs = userTables();
    sqliteDAO::setDatabasePath(m_dbPath);
    makeOldGame();

    const auto outcome = restore(archive);
    ASSERT_TRUE(outcome.ok) << outcome.detail;
    EXPECT_EQ(userTables(), theirs);
    engine::UserDefault settings(m_data);
    EXPECT_FALSE(settings.getBoolForKey(SoundManager::kSoundSwitchKey, true));
    EXPECT_EQ(settings.getIntegerForKey("windowWidth", 0), 640);
    EXPECT_EQ(readText(m_data + "ranking_account.json"), kNewAccount);
    struct stat st {};
    ASSERT_EQ(::stat((m_data + "ranking_account.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << "the token is readable by others";
    EXPECT_FALSE(fs::exists(m_data + SaveTransfer::kStagingDir));

    // The replaced game is kept until a start on the new one gets through; a start before that keeps it.
    ASSERT_TRUE(SaveTransfer::hasBackup(m_data));
    EXPECT_EQ(readText(m_data + SaveTransfer::kBackupDir + "ranking_account.json"), kOldAccount);
    EXPECT_TRUE(SaveTransfer::recoverAtStart(m_data));
    EXPECT_TRUE(SaveTransfer::hasBackup(m_data));
    SaveTransfer::confirmStart(m_data);
    EXPECT_FALSE(SaveTransfer::hasBackup(m_data));
    EXPECT_FALSE(fs::exists(m_data + SaveTransfer::kJournalFile));
    GameManager::resetForTesting();
    GameManager::getInstance()->initialize();
    EXPECT_EQ(GameManager::getInstance()->getYen(), 987654321u);
}

// Between the check and the switch the ranking service is asked for the new identity: until it answers the folder
// is the old game's (a start then sweeps the staged game away); once the identity is staged, even a kill before
// the journal ends on the new game with it.
TEST_F(SaveTransferTest, TheStagedGameWaitsForItsIdentityAndAKillAfterItArrivedEndsOnTheNewGame) {
    const auto archive = otherMachinesArchive();
    makeOldGame();
    const std::string ours = gameInFolder();
    ASSERT_TRUE(SaveTransfer::prepare(m_data, archive).ok);
    EXPECT_EQ(gameInFolder(), ours);
    EXPECT_TRUE(SaveTransfer::recoverAtStart(m_data));  // a kill while the service was asked
    EXPECT_FALSE(fs::exists(m_data + SaveTransfer::kStagingDir));
    EXPECT_FALSE(SaveTransfer::commit(m_data, {{SaveTransfer::kAccountFile, kNewAccount}}).ok);
    EXPECT_EQ(gameInFolder(), ours);

    ASSERT_TRUE(SaveTransfer::prepare(m_data, archive).ok);
    SaveTransfer::discardPrepared(m_data);  // the service refused, or never answered
    EXPECT_EQ(gameInFolder(), ours);
    EXPECT_FALSE(SaveTransfer::hasBackup(m_data));

    ASSERT_TRUE(SaveTransfer::prepare(m_data, archive).ok);
    ASSERT_TRUE(engine::FileUtils::getInstance()->writeFileAtomically(
        m_data + SaveTransfer::kStagingDir + SaveTransfer::kAccountFile, kNewAccount));  // then killed
    EXPECT_TRUE(SaveTransfer::recoverAtStart(m_data));
    EXPECT_EQ(readText(m_data + "ranking_account.json"), kNewAccount);
    GameManager::resetForTesting();
    GameManager::getInstance()->initialize();
    EXPECT_EQ(GameManager::getInstance()->getYen(), 987654321u);
}

// A save that cannot be used is refused with the reason, and the folder stays byte for byte as it was.
TEST_F(SaveTransferTest, AnUnusableSaveIsRefusedAndLeavesTheFolderUntouched) {
    const auto good = otherMachinesArchive();
    const auto parsed = SaveArchive::decode(good, nullptr);
    ASSERT_TRUE(parsed);
    auto with = [&](const std::function<void(std::vector<uint8_t>&)>& change) {
        auto bytes = good;
        change(bytes);
        return bytes;
    };
    auto archiveOf = [&](const std::function<void(SaveArchive&)>& change) {
        SaveArchive archive = *parsed;
        change(archive);
        return archive.encode();
    };
    // A database with a page of the other machine's game overwritten, one keyed with another key, one from a newer
    // game and one with no player in it.
    auto database = [&](const std::function<void(DatabaseConnection&)>& change, const char* key = nullptr) {
        const std::string path = m_other.file("changed.db");
        fs::remove(path);
        if (key) {
            sqlite3* db = nullptr;
            sqlite3_open(path.c_str(), &db);
            sqlite3_exec(db, (std::string("PRAGMA key = '") + key + "'; CREATE TABLE userStatus(x);").c_str(), nullptr,
                         nullptr, nullptr);
            sqlite3_close(db);
        } else {
            fs::copy_file(m_other.file("sprout.db"), path);
            DatabaseConnection connection;
            EXPECT_EQ(connection.open(path), SQLITE_OK);
            change(connection);
        }
        return archiveOf([&](SaveArchive& a) {
            auto data = engine::FileUtils::getInstance()->getDataFromFile(path);
            a.database = *data;
        });
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> archive;
        const char* message;
    };
    const Case cases[] = {
        {"empty", {}, SaveTransfer::kDamagedMessage},
        {"cut short", with([](auto& b) { b.resize(b.size() / 2); }), SaveTransfer::kDamagedMessage},
        {"not an archive", with([](auto& b) { b[0] = 'X'; }), SaveTransfer::kDamagedMessage},
        {"a later format", with([](auto& b) { b[8] = 9; }), SaveTransfer::kDamagedMessage},
        {"bytes after the end", with([](auto& b) { b.push_back(0); }), SaveTransfer::kDamagedMessage},
        {"an entry longer than the archive", with([](auto& b) { b[30] = 0x7f; }), SaveTransfer::kDamagedMessage},
        {"a name that climbs out of the folder", with([](auto& b) { std::copy_n("../sprout", 9, b.begin() + 18); }),
         SaveTransfer::kDamagedMessage},
        {"larger than a transfer carries",
         archiveOf([](SaveArchive& a) { a.database.resize(SaveArchive::kMaxBytes + 1, 7); }),
         SaveTransfer::kDamagedMessage},
        {"a damaged page", archiveOf([](SaveArchive& a) { a.database[a.database.size() / 2] ^= 0x5a; }),
         SaveTransfer::kDamagedMessage},
        {"another key", database({}, "notOurKey"), SaveTransfer::kDamagedMessage},
        {"a newer game's layout", database([](DatabaseConnection& c) { c.exec("PRAGMA user_version = 99"); }),
         SaveTransfer::kNewerMessage},
        {"no player", database([](DatabaseConnection& c) { c.exec("DELETE FROM userStatus"); }),
         SaveTransfer::kNotAGameMessage},
        {"no field", database([](DatabaseConnection& c) { c.exec("DROP TABLE userFieldStatus"); }),
         SaveTransfer::kNotAGameMessage},
    };
    makeOldGame();
    const auto before = folderBytes(m_data);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto outcome = restore(c.archive);
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.message, c.message) << outcome.detail;
        EXPECT_TRUE(folderBytes(m_data) == before);
    }
}

TEST_F(SaveTransferTest, ASaveFromTheEarliestLayoutIsMigratedOnTheCopyAndKeepsEveryRow) {
    if (std::string(SPROUT_DB_KEY) != "bEaNsPrt") GTEST_SKIP() << "the fixture is keyed with the default database key";
    SaveArchive archive;
    archive.database = *engine::FileUtils::getInstance()->getDataFromFile(std::string(SPROUT_TEST_FIXTURES_DIR) +
                                                                          "/saves/schema-1/sprout.db");
    sqliteDAO::setDatabasePath(m_other.file("fixture.db"));
    fs::copy_file(std::string(SPROUT_TEST_FIXTURES_DIR) + "/saves/schema-1/sprout.db", m_other.file("fixture.db"));
    const auto oldRows = sqliteDAO::getInstance(DatabaseSchema::kUserSprout)->getAllData();
    sqliteDAO::setDatabasePath(m_dbPath);
    makeOldGame();

    const auto outcome = restore(archive.encode());
    ASSERT_TRUE(outcome.ok) << outcome.detail;
    DatabaseConnection connection;
    ASSERT_EQ(connection.open(m_dbPath), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(connection.get(), "PRAGMA user_version", -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(statement, 0), DatabaseSchema::kSchemaVersion);
    sqlite3_finalize(statement);
    const auto rows = sqliteDAO::getInstance(DatabaseSchema::kUserSprout)->getAllData();
    ASSERT_EQ(rows.size(), oldRows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (const auto& [column, value] : oldRows[i]) EXPECT_EQ(rows[i].at(column), value) << column;
    GameManager::resetForTesting();
    GameManager::getInstance()->initialize();
    EXPECT_FALSE(GameManager::isFirstGame());
}

// The restore with the disk failing (an I/O error, a full disk) or the process killed at each of its writes,
// syncs, renames and removals in turn: after the next start the folder holds the old game or the new one, whole.
class RestoreFaults : public SaveTransferTest, public ::testing::WithParamInterface<kFault> {};

TEST_P(RestoreFaults, ARestoreInterruptedAnywhereLeavesTheOldGameOrTheNewOne) {
    const kFault fault = GetParam();
    FaultInjectingVfs::install();
    const auto archive = otherMachinesArchive();
    makeOldGame();
    sprout::test::TempDir kept;
    fs::copy(m_data, kept.path(), fs::copy_options::recursive);
    const std::string oldGame = gameInFolder();
    const auto oldBytes = folderBytes(m_data);
    ASSERT_TRUE(restore(archive).ok);
    const std::string newGame = gameInFolder();
    ASSERT_NE(oldGame, newGame);

    int n = 1;
    for (; n < 2000; ++n) {
        SCOPED_TRACE(std::string(sprout::test::faultName(fault)) + " at step " + std::to_string(n));
        fs::remove_all(m_data);
        fs::copy(kept.path(), m_data, fs::copy_options::recursive);
        bool done = false, struck = false;
        std::fflush(nullptr);
        if (fault == kFault::kKill) {
            const pid_t child = fork();
            if (child == 0) {
                FaultInjectingVfs::arm(fault, n);
                _exit(restore(archive).ok ? 0 : 1);
            }
            int status = 0;
            waitpid(child, &status, 0);
            struck = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            done = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        } else {
            FaultInjectingVfs::arm(fault, n);
            const auto outcome = restore(archive);
            done = outcome.ok;
            struck = FaultInjectingVfs::hasFired();
            FaultInjectingVfs::disarm();
            EXPECT_TRUE(done || !outcome.message.empty());
        }
        // The next start.
        EXPECT_TRUE(SaveTransfer::recoverAtStart(m_data));
        const std::string now = gameInFolder();
        EXPECT_TRUE(now == oldGame || now == newGame) << now;
        if (done) EXPECT_EQ(now, newGame);
        // The old game: not a byte of the folder changed.
        if (now == oldGame) EXPECT_TRUE(folderBytes(m_data) == oldBytes);
        if (now == newGame) EXPECT_TRUE(SaveTransfer::hasBackup(m_data));
        if (::testing::Test::HasFailure()) break;
        if (!struck) {
            EXPECT_TRUE(done);
            break;
        }
    }
    EXPECT_GT(n, 30);
    std::printf("[ faults   ] restore, %s: %d faults injected and survived\n", sprout::test::faultName(fault), n - 1);
}

INSTANTIATE_TEST_SUITE_P(EveryFault, RestoreFaults,
                         ::testing::Values(kFault::kIoError, kFault::kDiskFull, kFault::kKill),
                         [](const ::testing::TestParamInfo<kFault>& info) {
                             switch (info.param) {
                                 case kFault::kIoError: return std::string("IoError");
                                 case kFault::kDiskFull: return std::string("DiskFull");
                                 case kFault::kKill: return std::string("Kill");
                             }
                             return std::string("Unknown");
                         });

}  // namespace
