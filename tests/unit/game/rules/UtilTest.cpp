// The VDUtil helpers: texts, dates and periods in the local time zone, versions, master-data fields, chance.
#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "RulesFixture.h"
#include "engine/Random.h"
#include "util/GameUtil.h"
#include "util/MasterUtil.h"
#include "util/ProbabilityUtil.h"
#include "util/StringUtil.h"
#include "util/TimeUtil.h"

using namespace rulestest;
using VDUtil::StringUtil;
using VDUtil::TimeUtil;

namespace {

// Each test feeds fixed inputs to the VDUtil helpers and compares the results with literal values.
// The time tests steer the clock and time zone through the fixture: setClock sets the present
// instant, localTime builds an instant in the zone in force at that moment, and setZone changes
// that zone. The order of those calls therefore decides which instant a case means. The chance
// test is the one that depends on engine::Random, whose seed makes a sequence repeatable.
class UtilTest : public RulesTest {};

TEST_F(UtilTest, SplitFollowsCompressedRuns) {
    struct Case {
        std::string text;
        std::string separators;
        std::vector<std::string> pieces;
    };
    // Separators are a set of characters, so ",; " cuts at a comma, a semicolon or a blank, and a
    // run of them counts as one cut. A leading separator still yields an empty first piece, and
    // empty text yields one empty piece rather than none.
    const std::vector<Case> cases = {
        {"a,b,c", ",", {"a", "b", "c"}},    {"a,,b", ",", {"a", "b"}},
        {"2..1.0", ".", {"2", "1", "0"}},   {"", ",", {""}},
        {"a, b;c", ",; ", {"a", "b", "c"}}, {",a", ",", {"", "a"}},
    };
    for (const auto& c : cases) EXPECT_EQ(StringUtil::split(c.text, c.separators), c.pieces) << c.text;
    // A piece that is no number becomes 0 and keeps its place, so later fields do not shift.
    EXPECT_EQ(StringUtil::split_int("7/x/12", "/"), (std::vector<int>{7, 0, 12}));
}

TEST_F(UtilTest, NumberTexts) {
    EXPECT_EQ(StringUtil::zeroPadNumber(7, 3), "007");
    EXPECT_EQ(StringUtil::zeroPadNumber(0, 2), "00");
    // The width is exact, not a minimum: 1234 in three digits loses its leading 1.
    EXPECT_EQ(StringUtil::zeroPadNumber(1234, 3), "234");
    EXPECT_EQ(StringUtil::commaFormat(999), "999");
    EXPECT_EQ(StringUtil::commaFormat(1000), "1,000");
    EXPECT_EQ(StringUtil::commaFormat(1234567), "1,234,567");
    EXPECT_EQ(StringUtil::commaFormat(18446744073709551615ull), "18,446,744,073,709,551,615");
    EXPECT_EQ(StringUtil::commaFormatDouble(1200.5), "1,200.5");
    EXPECT_EQ(StringUtil::commaFormatDouble(12.0), "12.0");
    // One decimal is kept. The .25 is exact in binary, so the expected .2 does not hang on
    // representation error, and the sign stays outside the comma grouping.
    EXPECT_EQ(StringUtil::commaFormatDouble(-1234567.25), "-1,234,567.2");
    EXPECT_EQ(StringUtil::replaceWord("a%sb%s", "%s", "xy"), "axybxy");
    // An empty search word matches nothing and leaves the text as it was.
    EXPECT_EQ(StringUtil::replaceWord("abc", "", "x"), "abc");
}

TEST_F(UtilTest, Utf16LengthsAndRankingNames) {
    EXPECT_EQ(StringUtil::getU16Length("abc"), 3);
    EXPECT_EQ(StringUtil::getU16Length("もやし"), 3);
    // Lengths count UTF-16 units: the emoji is a surrogate pair, so 2 + 1 = 3.
    EXPECT_EQ(StringUtil::getU16Length("😀a"), 3);
    EXPECT_EQ(StringUtil::substrRankingName("もやしもやしもやしもやし"), "もやしもやしもやしも");
    // An emoji across the tenth unit is left out whole, never cut into a broken surrogate.
    EXPECT_EQ(StringUtil::substrRankingName("123456789😀"), "123456789");
    // Bytes that are not valid UTF-8 come back unchanged. The literal is split because a hex
    // escape would otherwise swallow the following "ab" as more hex digits.
    EXPECT_EQ(StringUtil::substrRankingName("\xff\xfe"
                                            "ab"),
              "\xff\xfe"
              "ab");
}

TEST_F(UtilTest, RankingClassRange) {
    EXPECT_EQ(StringUtil::getRankingClassRangeStr(5, 5), "5位");
    EXPECT_EQ(StringUtil::getRankingClassRangeStr(1, 10), "1位〜10位");
    // An upper bound of 0 means open-ended, whereas any other upper bound below the lower one
    // gives empty text, as the next case shows.
    EXPECT_EQ(StringUtil::getRankingClassRangeStr(11, 0), "11位〜");
    EXPECT_EQ(StringUtil::getRankingClassRangeStr(5, 3), "");
}

TEST_F(UtilTest, TimeOfDayWindows) {
    struct Case {
        const char* start;
        const char* end;
        int hour;
        int minute;
        bool inside;
    };
    // Times are hour and minute run together, and both ends count to the minute: 18:00 is inside,
    // 18:01 is not. When start is the larger number, as in 2200 to 500, the accepted span is 5:00
    // to 22:00, so noon is inside and 23:00 is outside.
    const Case cases[] = {
        {"900", "1800", 18, 0, true},  {"900", "1800", 18, 1, false}, {"900", "1800", 9, 0, true},
        {"900", "1800", 8, 59, false}, {"2200", "500", 23, 0, false}, {"2200", "500", 12, 0, true},
        {"2200", "500", 5, 0, true},   {"2200", "500", 4, 59, false}, {"2200", "500", 22, 0, true},
        {"2200", "500", 22, 1, false}, {"2200", "500", 0, 0, false},
    };
    for (const auto& c : cases) {
        setClock(localTime(2024, 5, 10, c.hour, c.minute));
        EXPECT_EQ(TimeUtil::isDuringTheTime(c.start, c.end), c.inside)
            << c.start << "-" << c.end << " at " << c.hour << ":" << c.minute;
    }
}

TEST_F(UtilTest, RemainingTimeMessages) {
    // Only the largest whole unit is shown, rounded down: 3599 s is 59 minutes and 86399 s is 23
    // hours. Zero is never printed, and negative time reads like less than a minute.
    EXPECT_EQ(TimeUtil::getRemainingTimeMessage(59), "1分未満");
    EXPECT_EQ(TimeUtil::getRemainingTimeMessage(-5), "1分未満");
    EXPECT_EQ(TimeUtil::getRemainingTimeMessage(60), "1分");
    EXPECT_EQ(TimeUtil::getRemainingTimeMessage(3599), "59分");
    EXPECT_EQ(TimeUtil::getRemainingTimeMessage(3600), "1時間");
    EXPECT_EQ(TimeUtil::getRemainingTimeMessage(86399), "23時間");
    EXPECT_EQ(TimeUtil::getRemainingTimeMessage(86400), "1日");
}

TEST_F(UtilTest, DateTextsAreLocalTime) {
    EXPECT_EQ(TimeUtil::convertDate("2024-05-10 12:00:00"), now);
    // Parsing stops after the date and time, so trailing words do no harm. Text that does not
    // parse gives 0, which callers see as the epoch.
    EXPECT_EQ(TimeUtil::convertDate("2024-05-10 12:00:00 trailing words"), now);
    EXPECT_EQ(TimeUtil::convertDate("garbage"), 0);
    EXPECT_EQ(TimeUtil::convertDate(""), 0);
    EXPECT_EQ(TimeUtil::convertDateToString(now), "2024/05/10");
    EXPECT_EQ(TimeUtil::convertDateToMonthDay(localTime(2024, 1, 2, 3, 4)), "1月02日03:04");
    EXPECT_TRUE(TimeUtil::isOneDayDuringTheTerm("2024-05-10 00:00:00", "2024-05-10 23:59:59"));
    EXPECT_FALSE(TimeUtil::isOneDayDuringTheTerm("2024-05-10 23:59:59", "2024-05-11 00:00:00"));
    // Both ends of a term are inclusive: a term of a single second holds at that second, and one
    // starting a second later does not yet.
    EXPECT_TRUE(TimeUtil::isDuringTheTerm("2024-05-10 12:00:00", "2024-05-10 12:00:00"));
    EXPECT_FALSE(TimeUtil::isDuringTheTerm("2024-05-10 12:00:01", "2024-05-11 00:00:00"));
    // An unparsable end means the period is over; an unparsable start opens it from the past.
    EXPECT_FALSE(TimeUtil::isDuringTheTerm("2024-01-01 00:00:00", "never"));
    EXPECT_TRUE(TimeUtil::isDuringTheTerm("soon", "2030-01-01 00:00:00"));
}

TEST_F(UtilTest, MasterDataZoneIsHonouredOnEveryDevice) {
    EXPECT_EQ(TimeUtil::applyTimezone("2024-05-10 12:00:00"), "2024-05-10 12:00:00 +0900");
    // The parameter is a signed hour-and-minute number padded to four digits. Zero takes the minus
    // sign, giving -0000. The date text itself is not checked, so "x" passes through.
    gm->getParameterMap()["timezone"] = 0;
    EXPECT_EQ(TimeUtil::applyTimezone("x"), "x -0000");
    gm->getParameterMap()["timezone"] = -500;
    EXPECT_EQ(TimeUtil::applyTimezone("x"), "x -0500");
    // The same zoned text is the same instant whatever the device's zone.
    const long inTokyo = TimeUtil::convertDate("2024-05-10 12:00:00 +0900");
    setZone("UTC0");
    EXPECT_EQ(TimeUtil::convertDate("2024-05-10 12:00:00 +0900"), inTokyo);
    // Without a zone suffix the device's zone applies: 03:00 in UTC is 12:00 in Tokyo, nine hours
    // ahead.
    EXPECT_EQ(TimeUtil::convertDate("2024-05-10 03:00:00"), inTokyo);
}

TEST_F(UtilTest, LastDateTypeFollowsLocalCalendarDays) {
    setClock(localTime(2024, 5, 10, 0, 30));
    EXPECT_EQ(TimeUtil::getLastDateType(localTime(2024, 5, 10, 0, 0)), 0);
    // The result is 0 for today, 1 for yesterday and 2 for anything older. Calendar days count,
    // not elapsed hours: at 0:30, a moment 31 minutes ago is already yesterday.
    EXPECT_EQ(TimeUtil::getLastDateType(localTime(2024, 5, 9, 23, 59)), 1);
    EXPECT_EQ(TimeUtil::getLastDateType(localTime(2024, 5, 9, 0, 0)), 1);
    EXPECT_EQ(TimeUtil::getLastDateType(localTime(2024, 5, 8, 23, 59)), 2);
    EXPECT_EQ(TimeUtil::getLastDateType(0), 2);
    // 23:30 UTC on the 9th is already the 10th in Tokyo.
    setZone("UTC0");
    setClock(localTime(2024, 5, 9, 23, 30));
    // POSIX zone strings count hours west of UTC, so JST-9 lies nine hours ahead. The clock was
    // set under UTC and keeps its instant, which now reads 08:30 on the 10th.
    setZone("JST-9");
    EXPECT_EQ(TimeUtil::getLastDateType(localTime(2024, 5, 10, 1, 0)), 0);
}

TEST_F(UtilTest, VersionComparisonIsNumeric) {
    struct Case {
        const char* required;
        const char* application;
        bool valid;
    };
    const Case cases[] = {
        {"2.1.0.0", "2.1.0.0", true},  {"2.1.0.0", "2.0.9.9", false}, {"2.1.0.0", "10.0.0.0", true},
        {"2..1.0.0", "2.1.0.0", true}, {"2.1", "2.1.0.1", true},      {"3", "2.9.9", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VDUtil::GameUtil::isValidVersion(c.required, c.application), c.valid)
            << c.required << " vs " << c.application;
    }
    EXPECT_TRUE(VDUtil::GameUtil::isValidVersion("2.0.0.0", gm->getAppVersion()));
    EXPECT_FALSE(VDUtil::GameUtil::isValidVersion("2.1.0.1", gm->getAppVersion()));
    // A part reads as atoi reads it: blanks and a sign first, digits up to any other character, long's range.
    for (const char* part : {" 7", "\t7", "+7", "-7", "7x", "007", "x7", "", "99999999999", "-99999999999999999999"}) {
        const int number = std::atoi(part);
        EXPECT_TRUE(VDUtil::GameUtil::isValidVersion(part, std::to_string(number))) << '"' << part << '"';
        EXPECT_FALSE(VDUtil::GameUtil::isValidVersion(part, std::to_string(number - 1))) << '"' << part << '"';
    }
}

TEST_F(UtilTest, MasterFields) {
    int major = -1, minor = -1, patch = -1;
    VDUtil::MasterUtil::parseVer("2.1", &major, &minor, &patch);
    EXPECT_EQ(major, 2);
    EXPECT_EQ(minor, 1);
    // A part absent from the text leaves its output untouched, so callers must preset it. A null
    // pointer skips that part, as in the next call.
    EXPECT_EQ(patch, -1);
    VDUtil::MasterUtil::parseVer("3.4.5", nullptr, &minor, &patch);
    EXPECT_EQ(minor, 4);
    EXPECT_EQ(patch, 5);

    std::tm t{};
    t.tm_year = 100;
    t.tm_sec = 42;
    // A star keeps the base time's field, here year 100, which is 2000 in std::tm. Months are
    // shifted to count from zero, so 12 becomes 11. Seconds left out become 0, not the base's 42.
    auto parsed = VDUtil::MasterUtil::parseTime(t, "*/12/24", "9:*");
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->tm_year, 100);
    EXPECT_EQ(parsed->tm_mon, 11);
    EXPECT_EQ(parsed->tm_mday, 24);
    EXPECT_EQ(parsed->tm_hour, 9);
    EXPECT_EQ(parsed->tm_sec, 0);
    parsed = VDUtil::MasterUtil::parseTime(t, "0", "10:30:*");
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->tm_min, 30);
    EXPECT_FALSE(VDUtil::MasterUtil::parseTime(t, "", "0").has_value());

    // Days count from Sunday as 0. Blanks around a name are tolerated, and a longer word such as
    // 木曜 is dropped instead of failing the list.
    EXPECT_EQ(VDUtil::MasterUtil::parseDow("日,水, 土,木曜"), (std::vector<int>{0, 3, 6}));
    EXPECT_TRUE(VDUtil::MasterUtil::parceOnOffFlag("on"));
    EXPECT_TRUE(VDUtil::MasterUtil::parceOnOffFlag("2"));
    EXPECT_FALSE(VDUtil::MasterUtil::parceOnOffFlag("off"));
    EXPECT_FALSE(VDUtil::MasterUtil::parceOnOffFlag("0"));
}

TEST_F(UtilTest, ChanceTestBoundsAndReplay) {
    int hits0 = 0, hits100 = 0, hits50 = 0;
    for (int i = 0; i < 2000; ++i) {
        hits0 += VDUtil::ProbabilityUtil::canSatisfyProbability(0);
        hits100 += VDUtil::ProbabilityUtil::canSatisfyProbability(100);
        hits50 += VDUtil::ProbabilityUtil::canSatisfyProbability(50);
    }
    EXPECT_EQ(hits0, 0);
    EXPECT_EQ(hits100, 2000);
    // Of 2000 even draws about 1000 should hit, with a standard deviation near 22, so a margin of
    // 200 practically never fails by chance. The bounds 0 and 100 must be exact.
    EXPECT_GT(hits50, 800);
    EXPECT_LT(hits50, 1200);

    engine::Random::seed(7);
    std::vector<bool> first;
    for (int i = 0; i < 50; ++i) first.push_back(VDUtil::ProbabilityUtil::canSatisfyProbability(30));
    // Reseeding restarts the sequence, so the same 50 calls must give the same answers; any other
    // draw in between would shift them.
    engine::Random::seed(7);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(VDUtil::ProbabilityUtil::canSatisfyProbability(30), first[i]);
}

}  // namespace
