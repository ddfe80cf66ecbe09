#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "DatabaseTestSupport.h"
#include "SproutSettings.h"
#include "database/DatabaseConnection.h"
#include "database/FieldName.h"
#include "database/TableDAO.h"

namespace {

// A DAO over a table of our own, so tests can declare old and new column sets.
class ScratchDAO : public sqliteDAO {
public:
    // Names and types are matched by position, so both lists need the same length and order.
    ScratchDAO(const std::string& name, std::vector<std::string> names, std::vector<std::string> types) {
        initParam(name, {std::move(names), std::move(types)});
    }
};

// Returns whatever the command prints, or an empty string if it cannot be started. The exit status
// is dropped, so callers have to judge by the output.
std::string shell(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    // The size limits one read only; a longer line arrives in pieces that are joined again.
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
    return out;
}

}  // namespace

TEST(FieldNameTest, SplitsAtEveryCommaAndTrims) {
    EXPECT_EQ(FieldName("id, key ,value").getNames(), (std::vector<std::string>{"id", "key", "value"}));
    EXPECT_EQ(FieldName("id, growth,").getNames(), (std::vector<std::string>{"id", "growth", ""}));
    EXPECT_EQ(FieldName("a,,b").getNames(), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(TableDAO<DatabaseSchema::kUserFieldStatus>::getInstance()->getColumnNames().size(), 6u);
}

TEST_F(DatabaseTest, CreatingTwiceFindsTheTable) {
    EXPECT_EQ(TableDAO<DatabaseSchema::kWord>::getInstance()->createTable(), 0);
    EXPECT_EQ(TableDAO<DatabaseSchema::kWord>::getInstance()->createTable(), 0);
    EXPECT_TRUE(logged("wordは既にある"));
}

TEST_F(DatabaseTest, MigrationAddsMissingTrailingColumnsWithDefaults) {
    ScratchDAO old("userStatus", {"id", "moistLevel"}, {DatabaseSchema::kPK0, DatabaseSchema::kINT});
    ASSERT_EQ(old.createTable(), 0);
    ASSERT_EQ(old.replaceBySentence("id,moistLevel", {"0", "4"}), 0);

    ASSERT_EQ(TableDAO<DatabaseSchema::kUserStatus>::getInstance()->createTable(), 0);
    auto rows = TableDAO<DatabaseSchema::kUserStatus>::getInstance()->getAllData();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].size(), 32u);
    EXPECT_EQ(rows[0]["moistLevel"], "4");
    EXPECT_EQ(rows[0]["bgmVolume"], "100");
    EXPECT_EQ(rows[0]["seVolume"], "100");
    EXPECT_EQ(rows[0]["reviewVersion"], "0");
    EXPECT_TRUE(logged("[ALTER TABLE]::2番目のカラム追加成功"));
    EXPECT_TRUE(logged("[ALTER TABLE]::31番目のカラム追加成功"));
}

TEST_F(DatabaseTest, DroppingAMissingTableSucceeds) {
    ScratchDAO dao("nothingHere", {"id"}, {DatabaseSchema::kPK0});
    EXPECT_EQ(dao.dropTable(), 0);
    EXPECT_TRUE(logged("nothingHereは存在していない"));
}

TEST_F(DatabaseTest, BulkInsertConvertsByDefinition) {
    using namespace DatabaseSchema;
    ScratchDAO dao("conv", {"id", "n", "t", "r"}, {kDocPrimaryKey, kDocInteger, kDocText, kDocReal});
    ASSERT_EQ(dao.createTable(), 0);
    // An empty batch counts as success and not as an error.
    EXPECT_EQ(dao.insertParseData({}), 0);
    // The parser hands over every value as text, so the column definition decides the stored type:
    // "1.000000" becomes the key 1, "abc" becomes 0 in the integer column, and "2.000000" stays as
    // written in the text column.
    ASSERT_EQ(dao.insertParseData(
                  {{"1.000000", "12", "2.000000", "5.000000"}, {"2", "abc", "x", "2.5"}, {"3", "3.000000", "", "abc"}}),
              0);
    auto rows = dao.getAllData();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["id"], "1");
    EXPECT_EQ(rows[0]["n"], "12");
    EXPECT_EQ(rows[0]["t"], "2.000000");
    EXPECT_EQ(rows[0]["r"], "5.0");
    EXPECT_EQ(rows[1]["n"], "0");
    EXPECT_EQ(rows[1]["r"], "2.5");
    EXPECT_EQ(rows[2]["n"], "3");
}

TEST_F(DatabaseTest, FailedBulkInsertLeavesNoRow) {
    using namespace DatabaseSchema;
    ScratchDAO dao("dup", {"id", "n"}, {kDocPrimaryKey, kDocInteger});
    ASSERT_EQ(dao.createTable(), 0);
    // The third row repeats key 1 after two good rows went in, so the empty table below shows that
    // the batch is undone as a whole.
    EXPECT_EQ(dao.insertParseData({{"1", "1"}, {"2", "2"}, {"1", "3"}}), 1);
    EXPECT_TRUE(logged("SQL実行失敗"));
    EXPECT_TRUE(dao.getAllData().empty());
}

TEST_F(DatabaseTest, HostileNamesAndDefinitionsNeverReachSql) {
    using namespace DatabaseSchema;
    ASSERT_EQ(TableDAO<DatabaseSchema::kUserStatus>::getInstance()->createTable(), 0);
    ScratchDAO badColumn("t1", {"id); DROP TABLE userStatus; --"}, {kDocPrimaryKey});
    EXPECT_NE(badColumn.createTable(), 0);
    ScratchDAO badDefinition("t2", {"id"}, {"INTEGER); DROP TABLE userStatus; --"});
    EXPECT_NE(badDefinition.createTable(), 0);
    EXPECT_NE(TableDAO<DatabaseSchema::kUserStatus>::getInstance()->replaceBySentence("id,moistLevel) VALUES (1,1); --",
                                                                                      {"0", "1"}),
              0);
    DatabaseConnection connection;
    ASSERT_EQ(connection.open(m_dbPath), 0);
    EXPECT_TRUE(TableDAO<DatabaseSchema::kUserStatus>::getInstance()->existTable(connection.get()));
    EXPECT_FALSE(badColumn.existTable(connection.get()));
}

TEST_F(DatabaseTest, ValuesAreBoundNotSpliced) {
    ASSERT_EQ(TableDAO<DatabaseSchema::kWord>::getInstance()->createTable(), 0);
    const std::string hostile = "x'); DROP TABLE word; --";
    ASSERT_EQ(TableDAO<DatabaseSchema::kWord>::getInstance()->replaceBySentence("id,key,value", {"1", "k", hostile}),
              0);
    auto rows = TableDAO<DatabaseSchema::kWord>::getInstance()->getAllData();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["value"], hostile);
}

TEST_F(DatabaseTest, TransactionSharesOneConnectionAndRollsBack) {
    ASSERT_EQ(TableDAO<DatabaseSchema::kWord>::getInstance()->createTable(), 0);
    {
        DatabaseTransaction transaction(m_dbPath);
        ASSERT_TRUE(transaction.isOpen());
        EXPECT_EQ(TableDAO<DatabaseSchema::kWord>::getInstance()->replaceBySentence("id,key,value", {"1", "a", "b"}),
                  0);
        EXPECT_EQ(TableDAO<DatabaseSchema::kWord>::getInstance()->getAllData().size(), 1u);
    }
    EXPECT_TRUE(TableDAO<DatabaseSchema::kWord>::getInstance()->getAllData().empty());
    {
        DatabaseTransaction transaction(m_dbPath);
        EXPECT_EQ(TableDAO<DatabaseSchema::kWord>::getInstance()->replaceBySentence("id,key,value", {"1", "a", "b"}),
                  0);
        EXPECT_TRUE(transaction.commit());
    }
    EXPECT_EQ(TableDAO<DatabaseSchema::kWord>::getInstance()->getAllData().size(), 1u);
}

TEST_F(DatabaseTest, FileIsEncryptedAndOpensInTheStockShellWithThePassphrase) {
    ASSERT_EQ(TableDAO<DatabaseSchema::kWord>::getInstance()->createTable(), 0);
    ASSERT_EQ(
        TableDAO<DatabaseSchema::kWord>::getInstance()->replaceBySentence("id,key,value", {"7", "hello", "world"}), 0);
    std::ifstream file(m_dbPath, std::ios::binary);
    std::string head(16, '\0');
    file.read(head.data(), 16);
    EXPECT_NE(head.substr(0, 15), "SQLite format 3");

    const std::string script = m_dir.file("read.sql");
    std::ofstream(script) << "PRAGMA key='" << SPROUT_DB_KEY << "';\nSELECT value FROM word WHERE id = 7;\n";
    EXPECT_EQ(shell("sqlcipher '" + m_dbPath + "' < '" + script + "' 2>&1"), "world\n");
}

TEST_F(DatabaseTest, FileMadeByTheStockShellOpensInTheGame) {
    const std::string script = m_dir.file("make.sql");
    std::ofstream(script) << "PRAGMA key='" << SPROUT_DB_KEY
                          << "';\nCREATE TABLE word (id INTEGER PRIMARY KEY NOT NULL, key TEXT NOT NULL, value TEXT "
                             "NOT NULL);\nINSERT INTO word VALUES (3, 'k', 'from shell');\n";
    shell("sqlcipher '" + m_dbPath + "' < '" + script + "' 2>&1");
    auto rows = TableDAO<DatabaseSchema::kWord>::getInstance()->getAllData();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["value"], "from shell");
}
