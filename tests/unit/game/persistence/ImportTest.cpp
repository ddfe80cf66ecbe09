#include "DatabaseTestSupport.h"
#include "MasterDocumentBuilder.h"
#include "database/DatabaseConnection.h"
#include "database/FeverConditionDAO.h"
#include "database/UserStatusDAO.h"
#include "database/VideoCountConditionDAO.h"
#include "master/ParseCenter.h"

using sprout::test::MasterDocumentBuilder;
using DatabaseSchema::kMasterSproutEvent;

namespace {

MasterDocumentBuilder goodEventDocument() {
    auto builder = MasterDocumentBuilder::forDocument(kMasterSproutEvent);
    builder.row("videoCountCondition", {1, 5, "2020-01-01 00:00:00", "2030-01-01 00:00:00"});
    builder.row("videoCountCondition", {2, 7, "2031-01-01 00:00:00", "2032-01-01 00:00:00"});
    builder.row("feverCondition", {1, 30, 600, "2020-01-01 00:00:00", "2030-01-01 00:00:00"});
    return builder;
}

class ImportTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        ASSERT_TRUE(ParseCenter::importDocument(goodEventDocument().zip(), kMasterSproutEvent));
    }
    void expectPreviousDataIntact() {
        auto video = VideoCountConditionDAO::getInstance()->getAllData();
        ASSERT_EQ(video.size(), 2u);
        EXPECT_EQ(video[0]["count"], "5");
        EXPECT_EQ(video[1]["count"], "7");
        EXPECT_EQ(FeverConditionDAO::getInstance()->getAllData().size(), 1u);
    }
};

}  // namespace

TEST_F(ImportTest, ConvertsValuesByColumnDefinition) {
    MasterDocumentBuilder doc = MasterDocumentBuilder::forDocument(kMasterSproutEvent);
    doc.table("videoCountCondition", {"id", "count", "start", "end"},
              {"INTEGER PRIMARY KEY NOT NULL", "INTEGER NOT NULL", "TEXT NOT NULL", "REAL NOT NULL"});
    doc.row("videoCountCondition", {3.0, "12", 2, "1.5"});
    doc.row("videoCountCondition", {4, "abc", "text", 7});
    ASSERT_TRUE(ParseCenter::importDocument(doc.zip(), kMasterSproutEvent));
    auto rows = VideoCountConditionDAO::getInstance()->getAllData();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["id"], "3");
    EXPECT_EQ(rows[0]["count"], "12");
    EXPECT_EQ(rows[0]["start"], "2.000000");
    EXPECT_EQ(rows[0]["end"], "1.5");
    EXPECT_EQ(rows[1]["count"], "0");
    EXPECT_EQ(rows[1]["start"], "text");
    EXPECT_EQ(rows[1]["end"], "7.0");
    // The tables the document had no rows for are rebuilt empty.
    EXPECT_TRUE(FeverConditionDAO::getInstance()->getAllData().empty());
    EXPECT_TRUE(logged("unzip size["));
}

TEST_F(ImportTest, TablesMayComeInAnyOrder) {
    std::string text = goodEventDocument().text();
    // nlohmann writes members sorted; put the last table first by hand.
    auto json = nlohmann::json::parse(text);
    std::string reordered = "{\"videoCountCondition\":" + json["videoCountCondition"].dump() + ",\"unrelated\":1";
    for (const char* t : {"ranking", "feverCondition", "dateCondition"})
        reordered += std::string(",\"") + t + "\":" + json[t].dump();
    reordered += "}";
    ASSERT_TRUE(ParseCenter::importDocument(MasterDocumentBuilder::zipText(reordered), kMasterSproutEvent));
    expectPreviousDataIntact();
}

TEST_F(ImportTest, RejectedDocumentsLeaveThePreviousRows) {
    ASSERT_EQ(UserStatusDAO::getInstance()->createTable(), 0);
    const std::vector<uint8_t> good = goodEventDocument().zip();

    std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    auto wrongKey = goodEventDocument().zip(static_cast<uint8_t>(SPROUT_SCRAMBLE_KEY ^ 0x11));
    auto invalidJson = MasterDocumentBuilder::zipText("{\"videoCountCondition\": [");
    auto missingTable = goodEventDocument().removeTable("ranking").zip();
    auto hostileName = goodEventDocument().table("feverCondition", {"id); DROP TABLE userStatus; --"},
                                                 {"INTEGER PRIMARY KEY NOT NULL"}).zip();
    auto hostileDefinition = goodEventDocument().table("feverCondition", {"id"},
                                                       {"INTEGER); DROP TABLE userStatus; --"}).zip();
    auto nullValue = goodEventDocument().row("ranking", std::vector<nlohmann::json>(17, nullptr)).zip();
    auto boolValue = goodEventDocument().row("feverCondition", {2, true, 1, "a", "b"}).zip();
    auto missingValue = goodEventDocument().row("feverCondition", {3, 1}).zip();
    // Duplicate primary keys in the last table to be rebuilt: the insert fails after the others were rebuilt.
    auto failingInsert = goodEventDocument().row("videoCountCondition", {1, 9, "a", "b"}).zip();

    struct Case {
        const char* name;
        const std::vector<uint8_t>& bytes;
    };
    for (const Case& c : {Case{"truncated zip", truncated}, Case{"wrong scramble byte", wrongKey},
                          Case{"invalid JSON", invalidJson}, Case{"missing table", missingTable},
                          Case{"hostile column name", hostileName}, Case{"hostile definition", hostileDefinition},
                          Case{"null value", nullValue}, Case{"boolean value", boolValue},
                          Case{"missing value", missingValue}, Case{"failing insert", failingInsert}}) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ParseCenter::importDocument(c.bytes, kMasterSproutEvent));
        expectPreviousDataIntact();
    }
    EXPECT_TRUE(logged("refusing the name \"id); DROP TABLE userStatus; --\""));
    EXPECT_TRUE(logged("table feverCondition"));
    DatabaseConnection connection;
    ASSERT_EQ(connection.open(m_dbPath), 0);
    EXPECT_TRUE(UserStatusDAO::getInstance()->existTable(connection.get()));
}
