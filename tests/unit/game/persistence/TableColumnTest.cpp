// The column declarations of every table: one record per table, names fit for SQL, and the save's text format.
#include <set>
#include <string>

#include "LogCapture.h"
#include "database/DatabaseSchema.h"

#include <gtest/gtest.h>

using DatabaseSchema::findTable;

TEST(TableColumns, EachTableDeclaresUniquePlainNamesOfOneRecord) {
    for (const auto& table : DatabaseSchema::kTables) {
        SCOPED_TRACE(table.name);
        ASSERT_FALSE(table.columns.empty());
        std::set<std::string> names;
        for (const auto& column : table.columns) {
            EXPECT_TRUE(DatabaseSchema::isPlainIdentifier(column.name)) << column.name;
            EXPECT_TRUE(names.insert(column.name).second) << column.name << " twice";
            // A column of another record would be read into the wrong memory; the reads refuse it, this finds it.
            EXPECT_EQ(column.recordType, table.columns.front().recordType) << column.name;
            EXPECT_NE(column.firstValue, nullptr) << column.name;
        }
    }
}

TEST(TableColumns, RecordsWriteAndReadTheSaveFormat) {
    UserRecords::UserStatus status;
    status.id = 5;  // the one-row table's id is written as 0 whatever the record holds
    status.moistPercent = 37.9f;
    status.yen = 18446744073709551615ull;
    status.isDailyShare = true;
    status.lastUpdateTime = -7;
    status.reviewVersion = "2.1.0";
    const auto& statusTable = *findTable(DatabaseSchema::kUserStatus);
    const auto values = DatabaseSchema::recordValues(statusTable, status);
    const auto names = DatabaseSchema::columnNames(statusTable);
    DatabaseSchema::Row row;
    for (std::size_t i = 0; i < names.size(); ++i) row[names[i]] = values[i];
    EXPECT_EQ(row["id"], "0");
    EXPECT_EQ(row["moistPercent"], "37");
    EXPECT_EQ(row["yen"], "18446744073709551615");
    EXPECT_EQ(row["isDailyShare"], "1");
    EXPECT_EQ(row["reviewVersion"], "2.1.0");
    row["isDailyShare"] = "2";  // any number but 0 is set
    const auto back = DatabaseSchema::readRecord<UserRecords::UserStatus>(statusTable, row);
    EXPECT_EQ(back.yen, status.yen);
    EXPECT_FLOAT_EQ(back.moistPercent, 37.0f);
    EXPECT_TRUE(back.isDailyShare);
    EXPECT_EQ(back.lastUpdateTime, -1);  // a negative time reads as never

    UserRecords::UserFieldStatus hole{3, 7, -1, 12.5f, 100.0f, 2};
    const auto holeValues = DatabaseSchema::recordValues(*findTable(DatabaseSchema::kUserFieldStatus), hole);
    EXPECT_EQ(holeValues, (std::vector<std::string>{"3", "7", "-1", "12.500000", "100.000000", "2"}));

    UserRecords::UserRanking ranking;
    ranking.setRankingPickCount(42);
    const auto rankingTable = *findTable(DatabaseSchema::kUserRanking);
    EXPECT_EQ(DatabaseSchema::recordValues(rankingTable, ranking).back(), "42");  // the plain count, not the masked one
    EXPECT_EQ(DatabaseSchema::firstRecord<UserRecords::UserRanking>(rankingTable, 0).getRankingPickCount(), 0);
}

TEST(TableColumns, ATableReadIntoAnotherRecordReadsNothingAndSaysSo) {
    sprout::test::LogCapture log;
    const auto medal = DatabaseSchema::readRecord<UserRecords::UserMedal>(*findTable(DatabaseSchema::kUserSprout),
                                                                          {{"id", "9"}, {"count", "4"}});
    EXPECT_EQ(medal.id, 0);
    EXPECT_TRUE(log.contains("userSprout.id is not a column of this record"));
}

TEST(TableColumns, AFirstRowTakesTheClockWhereItSaysNow) {
    const auto row = DatabaseSchema::firstRow(*findTable(DatabaseSchema::kUserStatus), 1700000000);
    EXPECT_EQ(row.at("gameStartTime"), "1700000000");
    EXPECT_EQ(row.at("moistLevel"), "3");
    EXPECT_EQ(row.at("reviewVersion"), "0.0.0");
}
