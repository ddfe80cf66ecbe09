#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <ctime>
#include <functional>
#include <set>
#include <stdexcept>

#include <sqlite3.h>

#include "DatabaseTestSupport.h"
#include "Manager/GameManager.h"
#include "Manager/SceneFlags.h"
#include "MasterDocumentBuilder.h"
#include "database/DatabaseConnection.h"
#include "database/DatabaseSetup.h"
#include "database/TableDAO.h"
#include "engine/Clock.h"
#include "master/ParseCenter.h"

using sprout::test::MasterDocumentBuilder;

namespace {

class GameManagerTest : public DatabaseTest {
protected:
    void SetUp() override {
        // The base fixture goes first because the tables are created in the database it sets up.
        // With the clock fixed before a manager is initialised, start times come out as
        // 1700000000. The reset drops state that an earlier test in the same process left.
        DatabaseTest::SetUp();
        engine::WallClock::setFixed(1700000000);
        ASSERT_EQ(DatabaseSetup::createAllTables(), 0);
        GameManager::resetForTesting();
    }
    void TearDown() override {
        // The manager is reset before the database is torn down, and the clock returns to system
        // time so that later tests in the process do not run at the fixed second.
        GameManager::resetForTesting();
        engine::WallClock::useSystem();
        DatabaseTest::TearDown();
    }
    // A fresh process reading the same file.
    GameManager* restart() {
        // Whatever was not saved is lost here, which makes the reloaded values proof of what
        // reached the file. Callers carry on with the returned pointer, since the old one belongs
        // to the manager that was reset.
        GameManager::resetForTesting();
        GameManager::getInstance()->initialize();
        return GameManager::getInstance();
    }
};

}  // namespace

TEST_F(GameManagerTest, FirstGameStartsWithTheDefaultState) {
    EXPECT_TRUE(GameManager::isFirstGame());
    GameManager* gm = restart();
    EXPECT_EQ(gm->getMoistLevel(), 3);
    EXPECT_FLOAT_EQ(gm->getMoistPercent(), 100);
    EXPECT_EQ(gm->getSprayCount(), 200);
    EXPECT_EQ(gm->getLastUpdateTime(), -1);
    EXPECT_EQ(gm->getYen(), 0u);
    EXPECT_EQ(gm->getLastBookSproutId(), 1);
    EXPECT_EQ(gm->getLaboratoryGrade(), 1);
    EXPECT_TRUE(gm->getIsDailyShare());
    EXPECT_EQ(gm->getDailyShareRecoverTime(), -1);
    EXPECT_EQ(gm->getAvailableVideoCount(), -1);
    EXPECT_TRUE(gm->getSettingNotification());
    EXPECT_EQ(gm->getReviewVersion(), "0.0.0");
    EXPECT_EQ(gm->getGameStartTime(), 1700000000);
    EXPECT_EQ(gm->getLastPlayedAt(), 1700000000);
    EXPECT_EQ(gm->getBgmVolume(), 100);
    EXPECT_EQ(gm->getSeVolume(), 100);
    EXPECT_EQ(gm->getTutorialStep(), 0);
    ASSERT_EQ(gm->getUserFieldStatusMap().size(), 17u);
    for (const auto& [id, hole] : gm->getUserFieldStatusMap()) {
        EXPECT_EQ(hole.id, id);
        EXPECT_EQ(hole.sproutId, 1);
        EXPECT_EQ(hole.dateConditionId, -1);
        EXPECT_FLOAT_EQ(hole.water, 100);
        EXPECT_FLOAT_EQ(hole.maxWater, 100);
        EXPECT_EQ(hole.growth, 2);
    }
    EXPECT_TRUE(gm->getHasFinishedInitialization());
    // Initialising writes nothing.
    EXPECT_TRUE(GameManager::isFirstGame());
    EXPECT_TRUE(TableDAO<DatabaseSchema::kUserFieldStatus>::getInstance()->getAllData().empty());
}

TEST_F(GameManagerTest, SaveAndRestartRoundTripsEveryUserTable) {
    GameManager* gm = restart();
    gm->setMoistPercent(37.9f);
    gm->setYen(5000000000ull);
    gm->setTotalYen(18446744073709551615ull);
    gm->setReviewVersion("2.1.0");
    gm->setVersionSprout(12);
    gm->setBgmVolume(40);
    gm->setTutorialStep(9);
    gm->setIsDailyShare(false);
    gm->getUserFieldStatusMap().edit(4).water = 12.3456789f;
    gm->addUserMedal(8);
    gm->getUserRankingMap().edit(3).setRankingPickCount(77);
    gm->getUserSproutMap().edit(5) = {5, 5, 11, 2, 1699990000, 1699980000, 7};
    gm->getUserDateConditionSproutMap().edit(6) = {6, 3};
    gm->getUserDateConditionSproutGroupMap().edit(2) = {2, 4};
    gm->getUserVerifiedTime() = {0, 4102444806, -4294967254};  // 2100, a clock 136 years behind: beyond 32 bits
    SceneFlags::getInstance()->setCurrentSceneType(SceneFlags::kSceneMain);
    engine::WallClock::advance(60);
    ASSERT_TRUE(gm->saveData());
    EXPECT_TRUE(gm->getUserMedalMap().changed().empty() && gm->getUserRankingMap().changed().empty() &&
                gm->getUserFieldStatusMap().changed().empty() && gm->getUserSproutMap().changed().empty() &&
                gm->getUserDateConditionSproutMap().changed().empty() &&
                gm->getUserDateConditionSproutGroupMap().changed().empty())
        << "a save that went through leaves no row marked";

    auto hole = TableDAO<DatabaseSchema::kUserFieldStatus>::getInstance()->getAllData();
    ASSERT_EQ(hole.size(), 1u);
    EXPECT_EQ(hole[0]["water"], "12.345679");

    gm = restart();
    EXPECT_FALSE(GameManager::isFirstGame());
    EXPECT_FLOAT_EQ(gm->getMoistPercent(), 37.0f);
    EXPECT_EQ(gm->getYen(), 5000000000ull);
    EXPECT_EQ(gm->getTotalYen(), 18446744073709551615ull);
    EXPECT_EQ(gm->getReviewVersion(), "2.1.0");
    EXPECT_EQ(gm->getVersionSprout(), 12);
    EXPECT_EQ(gm->getBgmVolume(), 40);
    EXPECT_EQ(gm->getTutorialStep(), 9);
    EXPECT_FALSE(gm->getIsDailyShare());
    EXPECT_EQ(gm->getLastPlayedAt(), 1700000060);
    EXPECT_EQ(gm->getLastUpdateTime(), 1700000060);
    // Only the changed hole was written; a restart with some rows reads exactly those.
    ASSERT_EQ(gm->getUserFieldStatusMap().size(), 1u);
    EXPECT_NEAR(gm->getUserFieldStatusMap().get(4).water, 12.345679f, 1e-5);
    ASSERT_EQ(gm->getUserMedalMap().count(8), 1u);
    EXPECT_TRUE(gm->getUserMedalMap().get(8).isNew);
    EXPECT_EQ(gm->getUserMedalMap().get(8).acquiredTime, 1700000000);
    EXPECT_EQ(gm->getUserRankingMap().get(3).getRankingPickCount(), 77);
    EXPECT_NE(gm->getUserRankingMap().get(3).rankingPickCount, 77u);
    EXPECT_EQ(gm->getUserRankingMap().get(3).rankingOrder, -1);
    EXPECT_EQ(gm->getUserSproutMap().get(5).count, 11);
    EXPECT_EQ(gm->getUserSproutMap().get(5).firstPickDate, 1699980000);
    EXPECT_EQ(gm->getUserDateConditionSproutMap().get(6).displayCount, 3);
    EXPECT_EQ(gm->getUserDateConditionSproutGroupMap().get(2).count, 4);
    EXPECT_EQ(gm->getUserVerifiedTime().lastVerifiedTime, 4102444806);
    EXPECT_EQ(gm->getUserVerifiedTime().timeDifference, -4294967254);
}

// The save binds each value as what it is. The file must hold exactly what it held when the save bound the save's
// text of every value and let the column's affinity convert it: the same storage class and the same value, column by
// column, for every user table (a yen beyond the signed range in its TEXT column, floats with decimals, times).
TEST_F(GameManagerTest, TypedValuesAreStoredAsTheSavesTextWouldBe) {
    GameManager* gm = restart();
    gm->setMoistPercent(37.9f);
    gm->setYen(5000000000ull);
    gm->setTotalYen(18446744073709551615ull);
    gm->setReviewVersion("2.1.0");
    gm->setLastRandomFeverHappenedAt(-1);
    gm->getUserFieldStatusMap().edit(4) = {4, 9, -1, 12.3456789f, 250000.0f, 2};
    gm->getUserFieldStatusMap().edit(5) = {5, 9, 3, 1.0f / 3.0f, 0.1f, 0};
    gm->addUserMedal(8);
    gm->getUserRankingMap().edit(3).setRankingPickCount(-77);
    gm->getUserSproutMap().edit(5) = {5, 5, 11, 2, 1699990000, 1699980000, -1};
    gm->getUserDateConditionSproutMap().edit(6) = {6, 3};
    gm->getUserDateConditionSproutGroupMap().edit(2) = {2, 4};
    gm->getUserVerifiedTime() = {0, 4102444806, -4294967254};
    ASSERT_TRUE(gm->saveData());

    DatabaseConnection connection;
    ASSERT_EQ(connection.open(m_dbPath), 0);
    sqlite3* db = connection.get();
    auto expectAsText = [&](DatabaseSchema::kTable kind, const std::vector<std::string>& text) {
        const auto& table = *DatabaseSchema::findTable(kind);
        const std::string copy = std::string("text_") + table.name;
        std::string create = "CREATE TABLE " + copy + " (";
        std::string insert = "INSERT INTO " + copy + " VALUES (";
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            create += (i ? ", " : "") + std::string(table.columns[i].name) + " " + table.columns[i].definition;
            insert += i ? ", ?" : "?";
        }
        ASSERT_EQ(connection.exec(("DROP TABLE IF EXISTS " + copy + "; " + create + ");").c_str()), SQLITE_OK);
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, (insert + ");").c_str(), -1, &statement, nullptr), SQLITE_OK);
        for (std::size_t i = 0; i < text.size(); ++i)
            sqlite3_bind_text(statement, static_cast<int>(i) + 1, text[i].c_str(), -1, SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(statement), SQLITE_DONE);
        sqlite3_finalize(statement);
        for (const auto& column : table.columns) {
            const std::string sql = std::string("SELECT typeof(s.") + column.name + "), typeof(t." + column.name +
                                    "), s." + column.name + " IS t." + column.name + " FROM " + table.name +
                                    " s JOIN " + copy + " t ON s.id = t.id;";
            ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
            ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW) << table.name << " has no row " << text[0];
            const std::string saved = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            EXPECT_EQ(saved, reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)))
                << table.name << "." << column.name;
            EXPECT_EQ(sqlite3_column_int(statement, 2), 1) << table.name << "." << column.name;
            sqlite3_finalize(statement);
        }
    };
    using DatabaseSchema::recordValues;
    auto declared = [](DatabaseSchema::kTable kind) -> const auto& { return *DatabaseSchema::findTable(kind); };
    UserRecords::UserStatus status = DatabaseSchema::readRecord<UserRecords::UserStatus>(
        declared(DatabaseSchema::kUserStatus),
        TableDAO<DatabaseSchema::kUserStatus>::getInstance()->getAllData().front());
    EXPECT_EQ(status.totalYen, 18446744073709551615ull);
    expectAsText(DatabaseSchema::kUserStatus, recordValues(declared(DatabaseSchema::kUserStatus), status));
    for (int hole : {4, 5})
        expectAsText(DatabaseSchema::kUserFieldStatus,
                     recordValues(declared(DatabaseSchema::kUserFieldStatus), gm->getUserFieldStatusMap().get(hole)));
    expectAsText(DatabaseSchema::kUserMedal,
                 recordValues(declared(DatabaseSchema::kUserMedal), gm->getUserMedalMap().get(8)));
    expectAsText(DatabaseSchema::kUserRanking,
                 recordValues(declared(DatabaseSchema::kUserRanking), gm->getUserRankingMap().get(3)));
    expectAsText(DatabaseSchema::kUserSprout,
                 recordValues(declared(DatabaseSchema::kUserSprout), gm->getUserSproutMap().get(5)));
    expectAsText(
        DatabaseSchema::kUserDateConditionSprout,
        recordValues(declared(DatabaseSchema::kUserDateConditionSprout), gm->getUserDateConditionSproutMap().get(6)));
    expectAsText(DatabaseSchema::kUserDateConditionSproutGroup,
                 recordValues(declared(DatabaseSchema::kUserDateConditionSproutGroup),
                              gm->getUserDateConditionSproutGroupMap().get(2)));
    expectAsText(DatabaseSchema::kUserVerifiedTime,
                 recordValues(declared(DatabaseSchema::kUserVerifiedTime), gm->getUserVerifiedTime()));
}

TEST_F(GameManagerTest, SaveWithoutFlagsWritesStatusAndVerifiedTime) {
    GameManager* gm = restart();
    gm->addUserMedal(1);
    gm->getUserMedalMap().edit(1).isNew = false;
    gm->addUserMedal(1);  // already there: unchanged
    EXPECT_FALSE(gm->getUserMedalMap().get(1).isNew);
    ASSERT_TRUE(gm->saveData());
    ASSERT_TRUE(gm->saveData());
    EXPECT_EQ(TableDAO<DatabaseSchema::kUserStatus>::getInstance()->getAllData().size(), 1u);
    EXPECT_EQ(TableDAO<DatabaseSchema::kUserVerifiedTime>::getInstance()->getAllData().size(), 1u);
}

TEST_F(GameManagerTest, FailedSaveKeepsThePreviousSaveAndTheFlags) {
    GameManager* gm = restart();
    gm->setYen(100);
    ASSERT_TRUE(gm->saveData());
    {
        // The file refuses every new user sprout row, so the save fails after the medal and the status row.
        DatabaseConnection connection;
        ASSERT_EQ(connection.open(m_dbPath), 0);
        ASSERT_EQ(connection.exec("CREATE TRIGGER refuseSprout BEFORE INSERT ON userSprout "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END;"),
                  0);
    }
    gm->setYen(200);
    gm->addUserMedal(5);
    gm->getUserSproutMap().edit(3) = {3, 3, 1, 1, 0, 0, 0};
    EXPECT_FALSE(gm->saveData());
    EXPECT_EQ(gm->getUserMedalMap().changed().count(5), 1u);
    EXPECT_EQ(gm->getUserSproutMap().changed().count(3), 1u);
    gm = restart();
    EXPECT_EQ(gm->getYen(), 100u);
    EXPECT_TRUE(gm->getUserMedalMap().empty());
    EXPECT_TRUE(gm->getUserSproutMap().empty());
}

// Reading a row never makes one; editing a missing one makes it from its table's first values under its id (the
// key columns and the clock filled in) and marks it, and the save writes exactly the marked rows.
TEST_F(GameManagerTest, EditMakesAMissingRowFromTheFirstValuesAndReadingMakesNone) {
    GameManager* gm = restart();
    auto& sprouts = gm->getUserSproutMap();
    EXPECT_EQ(sprouts.find(7), sprouts.end());
    EXPECT_THROW(sprouts.get(7), std::out_of_range);
    EXPECT_FALSE(sprouts.contains(7));
    EXPECT_TRUE(sprouts.changed().empty());

    engine::WallClock::advance(5);
    sprouts.edit(7).count += 2;
    const UserRecords::UserSprout& made = sprouts.get(7);
    EXPECT_EQ(made.id, 7);
    EXPECT_EQ(made.sproutId, 7);
    EXPECT_EQ(made.count, 2);
    EXPECT_EQ(made.rank, 0);
    EXPECT_EQ(made.lastIntervalTime, 1700000005);
    EXPECT_EQ(made.firstPickDate, 0);
    EXPECT_EQ(made.lastDateConditionId, -1);
    const auto& ranking = gm->getUserRankingMap().edit(4);
    EXPECT_EQ(ranking.id, 4);
    EXPECT_EQ(ranking.rankingId, 4);
    EXPECT_EQ(ranking.getRankingPickCount(), 0);
    EXPECT_EQ(ranking.rankingOrder, -1);
    // An initializer fills in what a new row takes beyond its first values, and only for a new row.
    sprouts.edit(8, [](UserRecords::UserSprout& fresh) { fresh.rank = 3; });
    sprouts.edit(8, [](UserRecords::UserSprout& fresh) { fresh.rank = 9; });
    EXPECT_EQ(sprouts.get(8).rank, 3);
    EXPECT_EQ(sprouts.changed(), (std::set<int>{7, 8}));

    ASSERT_TRUE(gm->saveData());
    EXPECT_TRUE(sprouts.changed().empty());
    (void)sprouts.get(7);  // a read after the save marks nothing
    EXPECT_TRUE(sprouts.changed().empty());
    // A row changed again after the save, through the place a search found, is marked again.
    sprouts.edit(sprouts.find(7)).count += 1;
    EXPECT_EQ(sprouts.changed(), (std::set<int>{7}));
    sprouts.forgetChange(7);
    EXPECT_TRUE(sprouts.changed().empty());
    sprouts.edit(7).count -= 1;
    EXPECT_EQ(sprouts.changed(), (std::set<int>{7}));
    ASSERT_TRUE(gm->saveData());
    const auto saved = TableDAO<DatabaseSchema::kUserSprout>::getInstance()->getAllData();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].at("sproutId"), "7");
    EXPECT_EQ(saved[0].at("lastDateConditionId"), "-1");
    EXPECT_EQ(TableDAO<DatabaseSchema::kUserRanking>::getInstance()->getAllData().size(), 1u);

    gm = restart();
    EXPECT_EQ(gm->getUserSproutMap().get(8).rank, 3);
    EXPECT_TRUE(gm->getUserSproutMap().changed().empty()) << "rows read from the file are not marked";
}

TEST_F(GameManagerTest, StatusRowLoadsAndSavesEveryColumn) {
    // Distinct values per column; times beyond 2038.
    struct Column {
        const char* name;
        std::string stored;
        std::function<std::string(GameManager*)> loaded;
        std::string expectedInMemory;
        std::string expectedSaved;  // empty: same as stored
    };
    auto n = [](auto v) { return std::to_string(v); };
    const std::vector<Column> columns = {
        {"id", "0", [](GameManager*) { return std::string("0"); }, "0", ""},
        {"moistLevel", "4", [&](GameManager* g) { return n(g->getMoistLevel()); }, "4", ""},
        {"moistPercent", "37.9", [](GameManager* g) { return std::to_string(g->getMoistPercent()).substr(0, 5); },
         "37.90", "37.0"},
        {"sprayCount", "150", [&](GameManager* g) { return n(g->getSprayCount()); }, "150", ""},
        {"lastUpdateTime", "4102444800", [&](GameManager* g) { return n(g->getLastUpdateTime()); }, "4102444800", ""},
        {"yen", "5000000000", [&](GameManager* g) { return n(g->getYen()); }, "5000000000", ""},
        {"totalYen", "18446744073709551615", [&](GameManager* g) { return n(g->getTotalYen()); },
         "18446744073709551615", ""},
        {"verifiedTimeResult", "1", [&](GameManager* g) { return n(g->getVerifiedTimeResult()); }, "1", ""},
        {"totalSprayCount", "321", [&](GameManager* g) { return n(g->getTotalSprayCount()); }, "321", ""},
        {"feverCount", "12", [&](GameManager* g) { return n(g->getFeverCount()); }, "12", ""},
        {"lastRandomFeverHappenedAt", "4102444801",
         [&](GameManager* g) { return n(g->getLastRandomFeverHappenedAt()); }, "4102444801", ""},
        {"lastBookSproutId", "23", [&](GameManager* g) { return n(g->getLastBookSproutId()); }, "23", ""},
        {"lastMedalId", "45", [&](GameManager* g) { return n(g->getLastMedalId()); }, "45", ""},
        {"laboratoryGrade", "7", [&](GameManager* g) { return n(g->getLaboratoryGrade()); }, "7", ""},
        {"isDailyShare", "2", [&](GameManager* g) { return n(g->getIsDailyShare()); }, "1", "1"},
        {"dailyShareRecoverTime", "4102444802", [&](GameManager* g) { return n(g->getDailyShareRecoverTime()); },
         "4102444802", ""},
        {"shareCount", "6", [&](GameManager* g) { return n(g->getShareCount()); }, "6", ""},
        {"availableVideoCount", "2", [&](GameManager* g) { return n(g->getAvailableVideoCount()); }, "2", ""},
        {"settingNotification", "0", [&](GameManager* g) { return n(g->getSettingNotification()); }, "0", ""},
        {"reviewVersion", "2.1.0", [](GameManager* g) { return g->getReviewVersion(); }, "2.1.0", ""},
        {"versionGame", "31", [&](GameManager* g) { return n(g->getVersionGame()); }, "31", ""},
        {"versionSprout", "32", [&](GameManager* g) { return n(g->getVersionSprout()); }, "32", ""},
        {"versionSproutEvent", "33", [&](GameManager* g) { return n(g->getVersionSproutEvent()); }, "33", ""},
        {"gameStartTime", "4102444803", [&](GameManager* g) { return n(g->getGameStartTime()); }, "4102444803", ""},
        {"lastPlayedAt", "4102444804", [&](GameManager* g) { return n(g->getLastPlayedAt()); }, "4102444804",
         "1700000000"},
        {"lastSproutPickTime", "4102444805", [&](GameManager* g) { return n(g->getLastSproutPickTime()); },
         "4102444805", ""},
        {"continuousHarvestDates", "8", [&](GameManager* g) { return n(g->getContinuousHarvestDates()); }, "8", ""},
        {"pickCountOnTheDay", "9", [&](GameManager* g) { return n(g->getPickCountOnTheDay()); }, "9", ""},
        {"bgmVolume", "40", [&](GameManager* g) { return n(g->getBgmVolume()); }, "40", ""},
        {"seVolume", "60", [&](GameManager* g) { return n(g->getSeVolume()); }, "60", ""},
        {"tutorialStep", "11", [&](GameManager* g) { return n(g->getTutorialStep()); }, "11", ""},
        {"pendingFever", "1", [&](GameManager* g) { return n(g->getPendingFever()); }, "1", ""},
    };
    const auto& declaration = *DatabaseSchema::findTable(DatabaseSchema::kUserStatus);
    ASSERT_EQ(columns.size(), declaration.columns.size());
    std::vector<std::string> values;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        ASSERT_EQ(DatabaseSchema::columnNames(declaration)[i], columns[i].name);
        values.push_back(columns[i].stored);
    }
    ASSERT_EQ(TableDAO<DatabaseSchema::kUserStatus>::getInstance()->replaceBySentence(
                  DatabaseSchema::saveColumnList(declaration), values),
              0);

    GameManager* gm = restart();
    for (const Column& c : columns) EXPECT_EQ(c.loaded(gm), c.expectedInMemory) << c.name;

    ASSERT_TRUE(gm->saveData());  // not on the main scene: lastUpdateTime stays
    auto rows = TableDAO<DatabaseSchema::kUserStatus>::getInstance()->getAllData();
    ASSERT_EQ(rows.size(), 1u);
    for (const Column& c : columns)
        EXPECT_EQ(rows[0][c.name], c.expectedSaved.empty() ? c.stored : c.expectedSaved) << c.name;
}

TEST_F(GameManagerTest, FirstGameStatusRowAsSaved) {
    GameManager* gm = restart();
    ASSERT_TRUE(gm->saveData());
    auto rows = TableDAO<DatabaseSchema::kUserStatus>::getInstance()->getAllData();
    ASSERT_EQ(rows.size(), 1u);
    // In column order: id to laboratoryGrade, isDailyShare to versionSproutEvent, gameStartTime to pendingFever.
    const std::vector<std::string> expected = {
        "0", "3",  "100.0", "200",   "-1", "0", "0", "0",          "0",          "0", "0", "1", "1",   "1",   "1", "-1",
        "0", "-1", "1",     "0.0.0", "0",  "0", "0", "1700000000", "1700000000", "0", "0", "0", "100", "100", "0", "0"};
    const auto names = DatabaseSchema::columnNames(*DatabaseSchema::findTable(DatabaseSchema::kUserStatus));
    ASSERT_EQ(names.size(), expected.size());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(rows[0][names[i]], expected[i]) << names[i];
}

TEST_F(GameManagerTest, SaveKilledMidwayLeavesThePreviousSaveWhole) {
    GameManager* gm = restart();
    gm->setYen(111);
    for (int id = 1; id <= 17; ++id) gm->getUserFieldStatusMap().edit(id);
    ASSERT_TRUE(gm->saveData());

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child dies in the middle of its save: at the tenth hole's statement.
        engine::Log::setLevel(engine::LogLevel::Debug);
        static int statements = 0;
        engine::Log::addSink(
            [](engine::LogLevel, std::string_view line, void*) {
                if (line.find("REPLACE INTO userFieldStatus") != std::string_view::npos && ++statements == 10)
                    raise(SIGKILL);
            },
            nullptr);
        GameManager* g = GameManager::getInstance();
        g->setYen(222);
        auto& holes = g->getUserFieldStatusMap();
        for (const auto& [id, saved] : holes) holes.edit(id).growth = 9;
        g->saveData();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    gm = restart();
    EXPECT_EQ(gm->getYen(), 111u);
    ASSERT_EQ(gm->getUserFieldStatusMap().size(), 17u);
    for (const auto& [id, hole] : gm->getUserFieldStatusMap()) EXPECT_EQ(hole.growth, 2) << id;
}

TEST_F(GameManagerTest, MigratedStatusLoadsVolumesAtFull) {
    GameManager* gm = restart();
    ASSERT_TRUE(gm->saveData());
    // An older release's table: every column up to tutorialStep but the volumes.
    {
        DatabaseTransaction rebuild(m_dbPath);
        ASSERT_TRUE(rebuild.isOpen());
        sqliteDAO copy;
        auto declaration = *DatabaseSchema::findTable(DatabaseSchema::kUserStatus);
        auto names = DatabaseSchema::columnNames(declaration);
        auto types = DatabaseSchema::columnDefinitions(declaration);
        // Schema columns 29 to 31 are bgmVolume, seVolume and tutorialStep, so the first 28 end
        // with pickCountOnTheDay.
        names.resize(28);
        types.resize(28);
        copy.initParam("userStatus", {names, types});
        ASSERT_EQ(copy.dropTable(), 0);
        ASSERT_EQ(copy.createTable(), 0);
        // Filling the row with 1 separates kept columns from added ones: moistLevel must load as
        // 1, the volumes as 100 and tutorialStep as 0.
        std::vector<std::string> values(28, "1");
        values[0] = "0";
        std::string list;
        for (const auto& n : names) list += (list.empty() ? "" : ",") + n;
        ASSERT_EQ(copy.replaceBySentence(list, values), 0);
        ASSERT_TRUE(rebuild.commit());
    }
    // Running the setup on the older table adds the missing columns and keeps its row.
    ASSERT_EQ(DatabaseSetup::createAllTables(), 0);
    gm = restart();
    EXPECT_EQ(gm->getBgmVolume(), 100);
    EXPECT_EQ(gm->getSeVolume(), 100);
    EXPECT_EQ(gm->getTutorialStep(), 0);
    EXPECT_EQ(gm->getMoistLevel(), 1);
}

TEST_F(GameManagerTest, NumbersBeyondTheirTypesInASaveLoadClampedAndSaveBack) {
    const auto& declaration = *DatabaseSchema::findTable(DatabaseSchema::kUserStatus);
    std::vector<std::string> values(declaration.columns.size(), "1");
    const auto names = DatabaseSchema::columnNames(declaration);
    auto set = [&](const char* column, const char* value) {
        values[static_cast<std::size_t>(std::find(names.begin(), names.end(), column) - names.begin())] = value;
    };
    set("id", "0");
    set("reviewVersion", "1.0.0");
    set("lastUpdateTime", "-9223372036854775808");  // what a clock past 9.3e18 once saved
    set("gameStartTime", "9223372036854775807");
    set("moistPercent", "1e300");
    set("sprayCount", "7.7e37");
    set("versionGame", "9999999999");
    ASSERT_EQ(TableDAO<DatabaseSchema::kUserStatus>::getInstance()->replaceBySentence(
                  DatabaseSchema::saveColumnList(declaration), values),
              0);

    GameManager* gm = restart();
    EXPECT_EQ(gm->getLastUpdateTime(), -1);
    EXPECT_EQ(gm->getGameStartTime(), 253402300799);
    EXPECT_EQ(gm->getSprayCount(), 7);
    EXPECT_EQ(gm->getVersionGame(), 2147483647);
    EXPECT_FLOAT_EQ(gm->getMoistPercent(), std::numeric_limits<float>::max());
    ASSERT_TRUE(gm->saveData());
    EXPECT_EQ(TableDAO<DatabaseSchema::kUserStatus>::getInstance()->getAllData().at(0)["lastUpdateTime"], "-1");
}

TEST_F(GameManagerTest, MasterDataLoadsIntoTheMaps) {
    auto game = MasterDocumentBuilder::forDocument(DatabaseSchema::kMasterGame);
    game.row("parameter", {1, "maxDailyPlayVideoAdCount", 3.0});
    game.row("word", {1, "dayText", "日"});
    game.row("tutorial", {1, "start1", "text", 0.5, 1});
    game.row("tutorial", {2, "start2", "text", 0.5, 2});
    game.row("medal", {1, 40, "m", "d", "pickCount", 1, 2, 3, 4, 1, ""});
    // Tables the game cannot run without, which an import refuses to leave empty.
    game.row("laboratory", {1, "lab", "d", 100, 0, 0, 10});
    game.row("humidity", {1, "dry", 60000, 1.0});
    auto sprout = MasterDocumentBuilder::forDocument(DatabaseSchema::kMasterSprout);
    std::vector<nlohmann::json> base(21, "");
    base[0] = 1;
    base[1] = 7;
    base[2] = "first";
    sprout.row("base", base);
    base[0] = 2;
    base[2] = "second";
    sprout.row("base", base);
    sprout.row("price", {1, 7, 10, 20, 5000000000LL, 40, 50});
    sprout.row("rankUpCondition", {1, 7, 100, 1, 200, 2, 300, 3, 400, 4});
    sprout.row("relativeFrequency", {1, 7, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    auto events = MasterDocumentBuilder::forDocument(DatabaseSchema::kMasterSproutEvent);
    events.row("videoCountCondition", {1, 9, "2023-01-01 00:00:00", "2024-01-01 00:00:00"});
    // Stored as they are: loading takes whatever rows the database holds (the import's rules would refuse this
    // small catalogue, and its two rows for one kind).
    ASSERT_TRUE(game.storeUnchecked(DatabaseSchema::kMasterGame));
    ASSERT_TRUE(sprout.storeUnchecked(DatabaseSchema::kMasterSprout));
    ASSERT_TRUE(events.storeUnchecked(DatabaseSchema::kMasterSproutEvent));

    GameManager* gm = restart();
    gm->loadMasterData();
    EXPECT_FLOAT_EQ(gm->getParameter("maxDailyPlayVideoAdCount"), 3);
    EXPECT_EQ(gm->getWord("dayText"), "日");
    EXPECT_TRUE(gm->getTutorialMap()["start1"].nextPage);
    EXPECT_FALSE(gm->getTutorialMap()["start2"].nextPage);
    EXPECT_EQ(gm->getMedalMap()[40].type, "pickCount");
    EXPECT_EQ(gm->getBaseMap().size(), 1u);
    EXPECT_EQ(gm->getBaseMap()[7].name, "second");
    EXPECT_EQ(gm->getPriceMap()[7][3], 5000000000LL);
    EXPECT_EQ(gm->getRankUpConditionMap()[7][4].price, 300);
    EXPECT_EQ(gm->getRankUpConditionMap()[7][4].pickCount, 3);

    // The allowance of a first start comes from the period that holds now (2023-11-14), else the parameter.
    gm->initUserDataWithMasterData();
    EXPECT_EQ(gm->getAvailableVideoCount(), 9);
    gm->getVideoCountConditionMap().clear();
    gm->recoverVideoCount();
    EXPECT_EQ(gm->getAvailableVideoCount(), 3);
}

TEST_F(GameManagerTest, DailyVideoAllowanceTakesTheFirstPeriodHoldingNow) {
    // Now is 2023-11-14 22:13:20 UTC; the periods carry a zone suffix as the timezone helper writes them.
    const char* previous = std::getenv("TZ");
    // The text is copied at once, because the pointer from getenv() may not outlive the setenv()
    // below.
    const std::string savedZone = previous ? previous : "";
    // With the local zone at UTC, texts without a suffix mean UTC too.
    setenv("TZ", "UTC0", 1);
    tzset();
    struct Case {
        const char* name;
        std::vector<MasterRecords::VideoCountCondition> conditions;
        int expected;
    };
    // 07:00 +0900 on the 15th is 22:00 UTC on the 14th, so 22:13:20 lies in the first period.
    // 22:30 +0900 on the 14th is 13:30 UTC, so the second period is already over and the
    // parameter's 3 applies.
    const std::vector<Case> cases = {
        {"zone puts now inside", {{1, 4, "2023-11-15 07:00:00 +0900", "2023-11-15 07:30:00 +0900"}}, 4},
        {"zone puts now outside", {{1, 4, "2023-11-14 22:00:00 +0900", "2023-11-14 22:30:00 +0900"}}, 3},
        {"local texts", {{1, 6, "2023-11-14 22:00:00", "2023-11-14 22:30:00"}}, 6},
        {"lowest id wins",
         {{2, 8, "2023-01-01 00:00:00", "2024-01-01 00:00:00"}, {1, 5, "2023-11-01 00:00:00", "2023-12-01 00:00:00"}},
         5},
        {"none holds now", {{1, 4, "2024-01-01 00:00:00", "2024-02-01 00:00:00"}}, 3},
    };
    GameManager* gm = restart();
    // 3.9 must give an allowance of 3: the fraction is cut, not rounded.
    gm->getParameterMap()["maxDailyPlayVideoAdCount"] = 3.9f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gm->getVideoCountConditionMap().clear();
        // In the lowest-id case period 2 is put in first, yet period 1 must win, so insertion
        // order does not decide.
        for (const auto& condition : c.conditions) gm->getVideoCountConditionMap()[condition.id] = condition;
        gm->recoverVideoCount();
        EXPECT_EQ(gm->getAvailableVideoCount(), c.expected);
    }
    // A TZ that was unset before is unset again, as an empty value is not the same as none. The
    // tzset() that follows makes the C library take up the restored zone.
    if (previous) setenv("TZ", savedZone.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

// The field's periodic save writes only rows whose values changed, and nothing at all when none did: the field
// flags every growing hole each frame, and the two timestamps of the status row change with every save.
TEST_F(GameManagerTest, PeriodicSaveWritesOnlyWhatChangedAndNothingWhenNothingDid) {
    GameManager* gm = restart();
    for (int id = 1; id <= 17; ++id) gm->getUserFieldStatusMap().edit(id);
    ASSERT_TRUE(gm->saveData());
    engine::Log::setLevel(engine::LogLevel::Debug);
    auto statements = [this](const std::string& table) {
        return std::count_if(m_lines.begin(), m_lines.end(), [&](const std::string& line) {
            return line.find("REPLACE INTO " + table) != std::string::npos;
        });
    };
    struct Case {
        const char* what;
        std::function<void(GameManager*)> change;
        long holes, status;
    };
    const Case cases[] = {
        {"holes marked, none changed, time passed", [](GameManager*) { engine::WallClock::advance(90); }, 0, 0},
        {"one hole drank", [](GameManager* g) { g->getUserFieldStatusMap().edit(4).water += 3.0f; }, 1, 1},
        {"yen only", [](GameManager* g) { g->setYen(g->getYen() + 40); }, 0, 1},
        {"a fever owed", [](GameManager*) { SceneFlags::getInstance()->setFeverReserved(true); }, 0, 1},
        {"nothing again", [](GameManager*) {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_lines.clear();
        for (int id = 1; id <= 17; ++id) gm->getUserFieldStatusMap().edit(id);
        c.change(gm);
        EXPECT_TRUE(gm->saveChanges());
        EXPECT_EQ(statements("userFieldStatus"), c.holes);
        EXPECT_EQ(statements("userStatus"), c.status);
        EXPECT_TRUE(gm->getUserFieldStatusMap().changed().empty());
    }
    engine::Log::setLevel(engine::LogLevel::Info);
    gm = restart();
    EXPECT_FLOAT_EQ(gm->getUserFieldStatusMap().get(4).water, 103.0f);
    EXPECT_EQ(gm->getYen(), 40u);
}

// A fever given and not yet begun survives a kill (the next start asks for it), and one that began is not given
// again by a start after it.
TEST_F(GameManagerTest, AFeverOwedAtTheLastSaveIsAskedForAtTheNextStartOnlyUntilItBegins) {
    GameManager* gm = restart();
    EXPECT_FALSE(SceneFlags::getInstance()->getFeverRequested());
    SceneFlags::getInstance()->setFeverReserved(true);
    ASSERT_TRUE(gm->saveData());
    gm = restart();
    EXPECT_TRUE(gm->getPendingFever());
    EXPECT_TRUE(SceneFlags::getInstance()->getFeverRequested());
    EXPECT_FALSE(SceneFlags::getInstance()->getFeverReserved());
    // The field begins it: the flag goes, and the save after it says so.
    SceneFlags::getInstance()->setFeverRequested(false);
    ASSERT_TRUE(gm->saveData());
    gm = restart();
    EXPECT_FALSE(gm->getPendingFever());
    EXPECT_FALSE(SceneFlags::getInstance()->getFeverRequested());

    // A pull's request held for its delay comes back held (the field asks for it and counts it), not requested.
    SceneFlags::getInstance()->setFeverHeld(true);
    ASSERT_TRUE(gm->saveData());
    gm = restart();
    EXPECT_EQ(gm->getPendingFever(), UserRecords::kPendingFeverHeld);
    EXPECT_TRUE(SceneFlags::getInstance()->getFeverHeld());
    EXPECT_FALSE(SceneFlags::getInstance()->getFeverRequested());
    // Held and then given another way (a share's): one fever owed, the held request asks for no second.
    SceneFlags::getInstance()->setFeverReserved(true);
    ASSERT_TRUE(gm->saveData());
    gm = restart();
    EXPECT_EQ(gm->getPendingFever(), UserRecords::kPendingFeverOwed);
    EXPECT_FALSE(SceneFlags::getInstance()->getFeverHeld());
}

// What a bad catalogue or a hand edit left in a save comes back within range at the next launch, logged, and the
// repair reaches the file with the next save.
TEST_F(GameManagerTest, ValuesOutsideTheirRangesAreRepairedAtLaunch) {
    for (int type : {DatabaseSchema::kMasterGame, DatabaseSchema::kMasterSprout, DatabaseSchema::kMasterSproutEvent})
        ASSERT_TRUE(ParseCenter::importDocument(MasterDocumentBuilder::shipped(type).zip(), type));
    GameManager* gm = restart();
    gm->loadMasterData();
    gm->setSprayCount(std::numeric_limits<int>::min());
    gm->setLaboratoryGrade(15);
    gm->setMoistLevel(9);
    gm->setMoistPercent(1e30f);
    gm->setFeverCount(-3);
    gm->setBgmVolume(250);
    gm->getUserSproutMap().edit(1) = {1, 1, -7, 9, 0, 0, 0};
    gm->getUserFieldStatusMap().edit(4).growth = 7;
    ASSERT_TRUE(gm->saveData());

    gm = restart();
    gm->loadMasterData();
    gm->initUserDataWithMasterData();
    EXPECT_EQ(gm->getSprayCount(), 0);
    EXPECT_EQ(gm->getLaboratoryGrade(), 14);
    EXPECT_EQ(gm->getMoistLevel(), 5);
    EXPECT_FLOAT_EQ(gm->getMoistPercent(), 100);
    EXPECT_EQ(gm->getFeverCount(), 0);
    EXPECT_EQ(gm->getBgmVolume(), 100);
    EXPECT_EQ(gm->getUserSproutMap().get(1).count, 0);
    EXPECT_EQ(gm->getUserSproutMap().get(1).rank, gm->getBaseMap()[1].maximumRank);
    EXPECT_EQ(gm->getUserFieldStatusMap().get(4).growth, 2);
    EXPECT_TRUE(logged("save: sprayCount -2147483648 is outside 0..200; set to 0"));
    EXPECT_TRUE(logged("save: laboratoryGrade 15 is outside 1..14; set to 14"));
    ASSERT_TRUE(gm->saveData());

    // A sound save is left as it is, and the repair was written.
    m_lines.clear();
    gm = restart();
    gm->loadMasterData();
    gm->initUserDataWithMasterData();
    EXPECT_EQ(gm->getSprayCount(), 0);
    EXPECT_EQ(gm->getUserSproutMap().get(1).count, 0);
    EXPECT_EQ(gm->getUserFieldStatusMap().get(4).growth, 2);
    EXPECT_FALSE(logged("save: "));
}
