// Saves made by earlier versions of the game, committed under tests/fixtures/saves/schema-N/: every build opens
// each of them, migrates it as a launch does, loads it into the game, saves it again, and must still hold every
// row and every value the old game wrote.
#include "DatabaseTestSupport.h"

#include "Manager/GameManager.h"
#include "SproutSettings.h"
#include "database/DatabaseSchema.h"
#include "database/DatabaseSetup.h"
#include "database/sqliteDAO.h"

#include "engine/Clock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<sqliteDAO::Row>;

std::map<std::string, Rows> userRows() {
    std::map<std::string, Rows> out;
    for (const auto& table : DatabaseSchema::kTables)
        if (!table.isMaster) out[table.name] = sqliteDAO::getInstance(table.table)->getAllData();
    return out;
}

class SaveFixture : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        engine::WallClock::setFixed(1800000000);
        GameManager::resetForTesting();
    }
    void TearDown() override {
        GameManager::resetForTesting();
        engine::WallClock::useSystem();
        DatabaseTest::TearDown();
    }
    void useFixture(const std::string& folder) {
        std::filesystem::copy_file(std::string(SPROUT_TEST_FIXTURES_DIR) + "/saves/" + folder + "/sprout.db", m_dbPath,
                                   std::filesystem::copy_options::overwrite_existing);
    }
};

}  // namespace

TEST_F(SaveFixture, SchemaVersion1OpensMigratesAndKeepsEveryRow) {
    if (std::string(SPROUT_DB_KEY) != "bEaNsPrt") GTEST_SKIP() << "the fixture is keyed with the default database key";
    useFixture("schema-1");
    const auto before = userRows();
    ASSERT_EQ(before.at("userStatus").size(), 1u);
    ASSERT_EQ(before.at("userFieldStatus").size(), 17u);
    ASSERT_EQ(before.at("userSprout").size(), 6u);
    ASSERT_EQ(before.at("userMedal").size(), 1u);
    const std::size_t baseRows = sqliteDAO::getInstance(DatabaseSchema::kBase)->getAllData().size();
    ASSERT_GT(baseRows, 0u);

    // A launch: every table created or migrated, the player's state read, then a save from the running game.
    ASSERT_EQ(DatabaseSetup::createAllTables(), 0);
    GameManager* gm = GameManager::getInstance();
    gm->initialize();
    gm->loadMasterData();
    EXPECT_FALSE(GameManager::isFirstGame());
    EXPECT_EQ(gm->getUserSproutMap().size(), 6u);
    for (int hole = 1; hole <= 17; ++hole) gm->getUserFieldStatusMap().edit(hole);
    for (const auto& [id, sprout] : gm->getUserSproutMap()) gm->getUserSproutMap().edit(id);
    for (const auto& [id, medal] : gm->getUserMedalMap()) gm->getUserMedalMap().edit(id);
    ASSERT_TRUE(gm->saveData());

    // Every old row is still there with every value the old game wrote; only the time of the last play moves on.
    const auto after = userRows();
    for (const auto& [table, rows] : before) {
        SCOPED_TRACE(table);
        ASSERT_EQ(after.at(table).size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            for (const auto& [column, value] : rows[i]) {
                if (table == "userStatus" && column == "lastPlayedAt") continue;
                EXPECT_EQ(after.at(table)[i].at(column), value) << column;
            }
        }
    }
    EXPECT_EQ(after.at("userStatus")[0].at("lastPlayedAt"), "1800000000");
    EXPECT_EQ(sqliteDAO::getInstance(DatabaseSchema::kBase)->getAllData().size(), baseRows);
}

// A launch on a save that already has every table and the layout number writes nothing to the file: the start
// costs no commit and no sync.
TEST_F(SaveFixture, ALaunchOnACurrentSaveWritesNothing) {
    if (std::string(SPROUT_DB_KEY) != "bEaNsPrt") GTEST_SKIP() << "the fixture is keyed with the default database key";
    useFixture("schema-1");
    ASSERT_EQ(DatabaseSetup::createAllTables(), 0);  // the migration writes
    const auto bytes = [this] {
        std::ifstream in(m_dbPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string migrated = bytes();
    ASSERT_FALSE(migrated.empty());
    ASSERT_EQ(DatabaseSetup::createAllTables(), 0);
    EXPECT_TRUE(bytes() == migrated) << "the second launch wrote to the save";
}
