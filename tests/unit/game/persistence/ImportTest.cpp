#include <map>

#include "DatabaseTestSupport.h"
#include "MasterDocumentBuilder.h"
#include "database/DatabaseConnection.h"
#include "database/TableDAO.h"
#include "Manager/GameManager.h"
#include "master/ParseCenter.h"

using DatabaseSchema::kMasterSproutEvent;
using sprout::test::MasterDocumentBuilder;

namespace {

// Gives back a fresh builder by value, so a test can chain further calls onto it and spoil its own
// copy only. The counts 5 and 7 are what expectPreviousDataIntact looks for, so the two have to
// change together.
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
        auto video = TableDAO<DatabaseSchema::kVideoCountCondition>::getInstance()->getAllData();
        ASSERT_EQ(video.size(), 2u);
        EXPECT_EQ(video[0]["count"], "5");
        EXPECT_EQ(video[1]["count"], "7");
        EXPECT_EQ(TableDAO<DatabaseSchema::kFeverCondition>::getInstance()->getAllData().size(), 1u);
    }
};

}  // namespace

TEST_F(ImportTest, ConvertsValuesByColumnDefinition) {
    // Columns no master-data rule reads as a number or a date, declared with every definition a document may give.
    MasterDocumentBuilder doc = MasterDocumentBuilder::forDocument(kMasterSproutEvent);
    doc.table("dateCondition", {"id", "overrideDescription", "newSproutPopupGroupId", "overrideLinkButtonText"},
              {"INTEGER PRIMARY KEY NOT NULL", "TEXT NOT NULL", "INTEGER NOT NULL", "REAL NOT NULL"});
    doc.row("dateCondition", {3.0, 2, "12", "1.5"});
    doc.row("dateCondition", {4, "text", "abc", 7});
    ASSERT_TRUE(ParseCenter::importDocument(doc.zip(), kMasterSproutEvent));
    auto rows = TableDAO<DatabaseSchema::kDateCondition>::getInstance()->getAllData();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["id"], "3");
    EXPECT_EQ(rows[0]["newSproutPopupGroupId"], "12");
    EXPECT_EQ(rows[0]["overrideDescription"], "2.000000");
    EXPECT_EQ(rows[0]["overrideLinkButtonText"], "1.5");
    EXPECT_EQ(rows[1]["newSproutPopupGroupId"], "0");
    EXPECT_EQ(rows[1]["overrideDescription"], "text");
    EXPECT_EQ(rows[1]["overrideLinkButtonText"], "7.0");
    // The tables the document had no rows for are rebuilt empty.
    EXPECT_TRUE(TableDAO<DatabaseSchema::kFeverCondition>::getInstance()->getAllData().empty());
    EXPECT_TRUE(logged("unzip size["));
}

TEST_F(ImportTest, TablesMayComeInAnyOrder) {
    std::string text = goodEventDocument().text();
    // nlohmann writes members sorted; put the last table first by hand.
    auto json = nlohmann::json::parse(text);
    // The member "unrelated" belongs to no table, so this also shows that unknown members do not
    // upset the import.
    std::string reordered = "{\"videoCountCondition\":" + json["videoCountCondition"].dump() + ",\"unrelated\":1";
    // The rest of the document's tables must follow, since a document without one of them, such as
    // ranking, is refused.
    for (const char* t : {"ranking", "feverCondition", "dateCondition"})
        reordered += std::string(",\"") + t + "\":" + json[t].dump();
    reordered += "}";
    ASSERT_TRUE(ParseCenter::importDocument(MasterDocumentBuilder::zipText(reordered), kMasterSproutEvent));
    expectPreviousDataIntact();
}

TEST_F(ImportTest, RejectedDocumentsLeaveThePreviousRows) {
    ASSERT_EQ(TableDAO<DatabaseSchema::kUserStatus>::getInstance()->createTable(), 0);
    const std::vector<uint8_t> good = goodEventDocument().zip();

    std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    auto wrongKey = goodEventDocument().zip(static_cast<uint8_t>(SPROUT_SCRAMBLE_KEY ^ 0x11));
    auto invalidJson = MasterDocumentBuilder::zipText("{\"videoCountCondition\": [");
    auto missingTable = goodEventDocument().removeTable("ranking").zip();
    auto hostileName = goodEventDocument()
                           .table("feverCondition", {"id); DROP TABLE userStatus; --"},
                                  {"INTEGER PRIMARY KEY NOT NULL"})
                           .zip();
    auto hostileDefinition =
        goodEventDocument().table("feverCondition", {"id"}, {"INTEGER); DROP TABLE userStatus; --"}).zip();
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
    EXPECT_TRUE(TableDAO<DatabaseSchema::kUserStatus>::getInstance()->existTable(connection.get()));
}

namespace {

std::size_t rowCount(DatabaseSchema::kTable table) { return sqliteDAO::getInstance(table)->getAllData().size(); }

// Only the game version varies. The fourth value, 3, is the one read back as sproutEvent.
MasterDocumentBuilder versionDocument(const nlohmann::json& game) {
    return MasterDocumentBuilder::forDocument(DatabaseSchema::kMasterVersion).row("version", {0, game, 2, 3, 0});
}

}  // namespace

TEST_F(ImportTest, ATableTheGameNeedsLeftWithoutRowsRejectsTheWholeDocument) {
    for (int type : {DatabaseSchema::kMasterVersion, DatabaseSchema::kMasterGame, DatabaseSchema::kMasterSprout})
        ASSERT_TRUE(ParseCenter::importDocument(MasterDocumentBuilder::shipped(type).zip(), type)) << type;
    std::map<std::string, std::size_t> shippedRows;
    for (const auto& table : DatabaseSchema::kTables)
        if (table.isMaster) shippedRows[table.name] = rowCount(table.table);

    for (const auto& required : DatabaseSchema::kRequiredTables) {
        const auto* table = DatabaseSchema::findTable(required.table);
        SCOPED_TRACE(table->name);
        auto emptied = MasterDocumentBuilder::shipped(table->masterType).table(table->name);
        EXPECT_FALSE(ParseCenter::importDocument(emptied.zip(), table->masterType));
        EXPECT_TRUE(logged(std::string("table ") + table->name + " of the \"" +
                           DatabaseSchema::kDocumentNames[static_cast<std::size_t>(table->masterType)] +
                           "\" document has no rows; the game cannot run without it (" + required.reason + ")"));
        // The whole document was refused: every table of it keeps its rows.
        for (const auto* sibling : DatabaseSchema::tablesOfDocument(table->masterType))
            EXPECT_EQ(rowCount(sibling->table), shippedRows[sibling->name]) << sibling->name;
    }

    // Tables the game runs without may come empty.
    for (const char* optional : {"announce", "pictorialBook", "unlockCondition", "timeCondition"}) {
        const auto* table = DatabaseSchema::findTable(std::string_view(optional));
        EXPECT_EQ(DatabaseSchema::requiredTableReason(optional), nullptr) << optional;
        EXPECT_TRUE(ParseCenter::importDocument(MasterDocumentBuilder::shipped(table->masterType).table(optional).zip(),
                                                table->masterType))
            << optional;
        EXPECT_EQ(rowCount(table->table), 0u) << optional;
    }
}

TEST_F(ImportTest, VersionsMustBeWholeNumbersFrom0To2147483647) {
    // Stores version 5, the value that has to survive each refused document below.
    ASSERT_TRUE(ParseCenter::importDocument(versionDocument(5).zip(), DatabaseSchema::kMasterVersion));
    // The values miss the range or the form in different ways: 2147483648 is one more than a
    // 32-bit int holds, 2.5 has a fraction, "12abc" starts with digits but goes on, and "1e3" is a
    // number but not written as plain digits.
    const nlohmann::json refused[] = {9999999999LL, 1e300, -1, 2.5, 2147483648LL, "abc", "12abc", "", "1e3"};
    for (const auto& game : refused) {
        SCOPED_TRACE(game.dump());
        // Without clearing, a message logged for an earlier value would satisfy the check for this
        // one.
        m_lines.clear();
        EXPECT_FALSE(ParseCenter::importDocument(versionDocument(game).zip(), DatabaseSchema::kMasterVersion));
        EXPECT_TRUE(logged("the version document gives game as"));
        // The version is read again from the database before it is compared, so the check sees the
        // stored row and not a number kept in memory.
        ASSERT_TRUE(GameManager::getInstance()->readServerVersion());
        EXPECT_EQ(GameManager::getInstance()->getServerVersion().game, 5);
    }
    // Both ends of the range are accepted, as are a string of digits and a float without a
    // fraction: "7" gives 7 and 3.0 gives 3.
    for (const auto& [game, expected] :
         std::vector<std::pair<nlohmann::json, int>>{{2147483647LL, 2147483647}, {"7", 7}, {3.0, 3}, {0, 0}}) {
        SCOPED_TRACE(game.dump());
        ASSERT_TRUE(ParseCenter::importDocument(versionDocument(game).zip(), DatabaseSchema::kMasterVersion));
        ASSERT_TRUE(GameManager::getInstance()->readServerVersion());
        EXPECT_EQ(GameManager::getInstance()->getServerVersion().game, expected);
        // An unchanged neighbour shows that the game value went into its own column.
        EXPECT_EQ(GameManager::getInstance()->getServerVersion().sproutEvent, 3);
    }
}

TEST_F(ImportTest, ColumnCountsBeyondAnIntegerAndSyntaxErrorsAreRejectedWithTheirPlace) {
    // The counts cover numbers too large for an int, a negative one, a fraction and a string.
    // 18446744073709551615 is the largest unsigned 64-bit value and would turn into -1 if it were
    // cast to a signed one.
    for (const nlohmann::json& num :
         {nlohmann::json(7.7e37), nlohmann::json(-1), nlohmann::json(1001), nlohmann::json(2.5),
          nlohmann::json(18446744073709551615ULL), nlohmann::json("4")}) {
        SCOPED_TRACE(num.dump());
        auto doc = goodEventDocument();
        // Element 0 of a table's array holds the column names together with their number, so this
        // changes the declaration and not a data row.
        doc.json()["feverCondition"][0]["num"] = num;
        EXPECT_FALSE(ParseCenter::importDocument(doc.zip(), kMasterSproutEvent));
        expectPreviousDataIntact();
    }
    EXPECT_TRUE(logged("bad column count"));

    EXPECT_FALSE(
        ParseCenter::importDocument(MasterDocumentBuilder::zipText("{\"a\": 1, \"b\": x}"), kMasterSproutEvent));
    // The position counts from 1: in {"a": 1, "b": x} the x is the fifteenth byte.
    EXPECT_TRUE(logged("the \"sproutEvent\" document is not JSON: syntax error at byte 15"));
    // Found by the master-document fuzz target: a number no JSON number type holds made the parser throw.
    EXPECT_FALSE(ParseCenter::importDocument(MasterDocumentBuilder::zipText("{\"a\": " + std::string(400, '7') + "}"),
                                             kMasterSproutEvent));
    // Four hundred digits are far beyond the largest double, about 1.8e308. The text is valid JSON
    // syntax all the same, hence a message other than the one for syntax errors.
    EXPECT_TRUE(logged("the \"sproutEvent\" document is not usable JSON"));
    expectPreviousDataIntact();
}

// Numbers reach TEXT columns as "%lf" of their double; whole numbers skip printf and must read the same.
TEST(ImportValueText, NumbersBecomeTheTextPrintfWouldWrite) {
    // The first row holds the column names and the second their definitions; values are then
    // looked up as key_0, key_1 and so on.
    const ParseCenter::TextRows structure = {{"a"}, {DatabaseSchema::kDocText}};
    // The long integers lie around 2 to the power 53, where a double stops holding every whole
    // number. 9007199254740993 has to come out as "9007199254740992.000000", so printing its exact
    // digits would be wrong.
    const std::vector<nlohmann::json> values = {0,
                                                -5,
                                                7,
                                                1234567890123LL,
                                                9007199254740992LL,
                                                9007199254740993LL,
                                                -9007199254740993LL,
                                                18446744073709551615ULL,
                                                3.5,
                                                -0.25,
                                                1e20,
                                                2.0000001};
    for (const auto& value : values) {
        // The largest double takes 309 digits, a point and six decimals, so 512 bytes hold any
        // finite value with its sign and end mark.
        char expected[512];
        std::snprintf(expected, sizeof expected, "%lf", value.get<double>());
        const auto row = ParseCenter::parseInsertData(structure, nlohmann::json{{"key_0", value}});
        ASSERT_EQ(row.size(), 1u);
        EXPECT_EQ(row[0], expected) << value.dump();
    }
}

// An ordinary document streams straight into rows; members the game does not know, in any shape, are passed over,
// and a row that repeats a key is read as the full parse reads it (the last value counts).
TEST_F(ImportTest, OtherMembersArePassedOverAndRepeatedKeysReadAsTheFullParseReadsThem) {
    const std::string plain = goodEventDocument().text();
    // Parses the plain document once, as the result the decorated one has to equal.
    ParseCenter reference(kMasterSproutEvent);
    ASSERT_TRUE(reference.dataParse(plain.data(), static_cast<int>(plain.size())));

    MasterDocumentBuilder decorated = goodEventDocument();
    // Nests an array and an object inside the unknown member, {"a":[1,{"b":2}]}, so passing over
    // it means finding its matching end.
    decorated.json()["note"] = {{"a", {1, {{"b", 2}}}}};
    decorated.json()["extra"] = nlohmann::json::array({nlohmann::json::array(), nlohmann::json::object()});
    decorated.json()["n"] = 5;
    const std::string text = decorated.text();
    ParseCenter parser(kMasterSproutEvent);
    ASSERT_TRUE(parser.dataParse(text.data(), static_cast<int>(text.size())));
    EXPECT_EQ(parser.getParsed(), reference.getParsed());

    std::string repeated = plain;
    // Has to match the builder's output to the letter, without spaces. It finds the count 5 of the
    // first videoCountCondition row.
    const std::string once = R"("key_1":5,)";
    const auto at = repeated.find(once);
    // Stops the test before replace, which would throw for a position past the end.
    ASSERT_NE(at, std::string::npos);
    repeated.replace(at, once.size(), R"("key_1":5,"key_1":9,)");
    // The parser has already read another document, so this also shows that a new parse replaces
    // the earlier rows.
    ASSERT_TRUE(parser.dataParse(repeated.data(), static_cast<int>(repeated.size())));
    // Row 0, column 1 is that count. The second value wins, and as a number it is kept in its
    // "%lf" form.
    EXPECT_EQ(parser.getParsed().at("videoCountConditionDetail")[0][1], "9.000000");

    // The faults the full parse names are still named: here a table that is not an array.
    nlohmann::json broken = nlohmann::json::parse(plain);
    broken["feverCondition"] = nlohmann::json::object();
    const std::string notArray = broken.dump();
    EXPECT_FALSE(parser.dataParse(notArray.data(), static_cast<int>(notArray.size())));
    EXPECT_TRUE(logged("table feverCondition is missing or has no column declarations"));
}

// A downloaded calendar is judged as the linter judges the sources: an event id the ranking service cannot carry,
// or an event that overlaps another, refuses the whole document and keeps the events the game had.
TEST_F(ImportTest, EventsThatOverlapOrWhoseIdTheServiceCannotCarryRefuseTheDocument) {
    for (int type : {DatabaseSchema::kMasterVersion, DatabaseSchema::kMasterGame, DatabaseSchema::kMasterSprout,
                     DatabaseSchema::kMasterSproutEvent})
        ASSERT_TRUE(ParseCenter::importDocument(MasterDocumentBuilder::shipped(type).zip(), type)) << type;
    const std::size_t events = rowCount(DatabaseSchema::kRanking);
    auto event = [](const char* lobiId, const char* start, const char* end, const char* resultsEnd) {
        return std::vector<nlohmann::json>{99, lobiId, 66,   "x",   "x", start, end,     end,    resultsEnd,
                                           10, 100,    1000, 10000, 100, 2,     "0.1.0", "0.1.0"};
    };
    struct Case {
        const char* name;
        std::vector<nlohmann::json> row;
        const char* logged;
    };
    const Case cases[] = {
        {"an id with a space and a slash",
         event("sprout spring/2027", "2028-01-01 00:00:00", "2028-01-10 00:00:00", "2028-01-20 00:00:00"),
         "column lobiId: bad-value: \"sprout spring/2027\" cannot stand in the ranking service's addresses"},
        {"an event inside another's results",
         event("sprout_extra_2027", "2027-02-25 00:00:00", "2027-03-10 00:00:00", "2027-03-12 00:00:00"),
         "column start: bad-date: event 99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = MasterDocumentBuilder::shipped(kMasterSproutEvent).row("ranking", c.row);
        EXPECT_FALSE(ParseCenter::importDocument(document.zip(), kMasterSproutEvent));
        EXPECT_TRUE(logged(c.logged));
        EXPECT_EQ(rowCount(DatabaseSchema::kRanking), events);
    }
    // Events that meet without sharing a moment are a calendar.
    auto next = MasterDocumentBuilder::shipped(kMasterSproutEvent)
                    .row("ranking", event("sprout_extra_2028", "2028-01-01 00:00:00", "2028-01-10 00:00:00",
                                          "2028-01-20 00:00:00"));
    EXPECT_TRUE(ParseCenter::importDocument(next.zip(), kMasterSproutEvent));
    EXPECT_EQ(rowCount(DatabaseSchema::kRanking), events + 1);
}
