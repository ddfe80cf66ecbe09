/*
 * Checks how TSV text turns into a header, rows and a list of problems. Sound rows keep their
 * source line number and have their escapes resolved. A broken row becomes a problem while its
 * neighbours survive, and a file that cannot be used at all gives a single problem.
 */
#include <gtest/gtest.h>

#include "TsvTable.h"

using masterdata::TsvTable;

TEST(TsvTable, ReadsHeaderRowsEscapesAndSkipsCommentsAndBlankLines) {
    TsvTable t = TsvTable::parse("word.tsv",
                                 "\xEF\xBB\xBFid\tkey\tvalue\r\n"
                                 "# a comment\n"
                                 "\n"
                                 "1\tvideoFailed\t一行目\\n二行目\\tタブ\\\\\r\n"
                                 "2\tempty\t\n");
    EXPECT_TRUE(t.getProblems().empty());
    ASSERT_EQ(t.getHeader(), (std::vector<std::string>{"id", "key", "value"}));
    ASSERT_EQ(t.getRows().size(), 2u);
    EXPECT_EQ(t.getRows()[0].line, 4);
    EXPECT_EQ(t.field(t.getRows()[0], "value"), "一行目\n二行目\tタブ\\");
    EXPECT_EQ(t.field(t.getRows()[1], "value"), "");
    // An unknown column reads as empty text, just like an empty field, so field() alone cannot
    // tell them apart.
    EXPECT_EQ(t.field(t.getRows()[1], "missing"), "");
    EXPECT_EQ(TsvTable::escapeField("a\nb\tc\\d"), "a\\nb\\tc\\\\d");
}

TEST(TsvTable, ReportsEachBrokenRowWithItsLineAndKeepsTheOthers) {
    struct Case {
        const char* name;
        std::string bytes;
        int line;
        const char* messagePart;
    };
    const Case cases[] = {
        {"unknown escape", "id\tvalue\n1\tbad \\x escape\n2\tok\n", 2, "unknown escape"},
        {"trailing backslash", "id\tvalue\n1\tends with \\\n2\tok\n", 2, "backslash ends the line"},
        {"too many fields", "id\tvalue\n1\ta\tb\n2\tok\n", 2, "3 fields"},
        {"too few fields", "id\tvalue\n2\tok\n1\n", 3, "1 fields"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TsvTable t = TsvTable::parse("x.tsv", c.bytes);
        // ASSERT rather than EXPECT, since the lines below index the first problem.
        ASSERT_EQ(t.getProblems().size(), 1u);
        EXPECT_EQ(t.getProblems()[0].line, c.line);
        EXPECT_NE(t.getProblems()[0].message.find(c.messagePart), std::string::npos) << t.getProblems()[0].message;
        ASSERT_EQ(t.getRows().size(), 1u);
        EXPECT_EQ(t.field(t.getRows()[0], "value"), "ok");
    }
}

TEST(TsvTable, RejectsFilesThatAreNotUtf8OrHaveNoHeader) {
    // 0xff never occurs in UTF-8; on the next line, 0xe3 opens a three-byte sequence of which only
    // two bytes are there.
    EXPECT_EQ(TsvTable::parse("x.tsv", "id\tname\n1\t\xff\xfe\n").getProblems().size(), 1u);
    EXPECT_EQ(TsvTable::parse("x.tsv", "id\tname\n1\t\xe3\x81\n").getProblems().size(), 1u);  // cut sequence
    EXPECT_EQ(TsvTable::parse("x.tsv", "# only a comment\n").getProblems().size(), 1u);
    TsvTable missing = TsvTable::readFile("/nonexistent/dir/base.tsv");
    EXPECT_EQ(missing.getFileName(), "base.tsv");
    ASSERT_EQ(missing.getProblems().size(), 1u);
    EXPECT_FALSE(missing.hasHeader());
}
