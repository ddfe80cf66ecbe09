// Ranking names and the service's answers as outside input: the name rules by the table of cases the ranking
// service is tested against too (controls, direction and invisible characters out, spaces trimmed, cut to a length
// without splitting a character or an emoji), a typed name with nothing left refused, and answers with impossible places, dirty or huge names, repeated entries — ignored or cleaned, with a
// log line, never a garbage callback.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "HostMethods.h"
#include "LogCapture.h"
#include "Manager/RankingManager.h"
#include "RulesFixture.h"
#include "SproutSettings.h"
#include "engine/HostBridge.h"
#include "native/LobiNativeBridge.h"
#include "util/RankingUtil.h"
#include "util/StringUtil.h"

using namespace rulestest;
using NativeExt::LobiNativeBridge;
using VDUtil::RankingUtil;

namespace {

class RankingAnswerTest : public RulesTest {
public:
    void SetUp() override {
        RulesTest::SetUp();
        MasterRecords::Ranking event;
        event.id = 1;
        event.lobiId = "lobi-one";
        event.sproutId = 7;
        event.start = "2024-05-01 00:00:00";
        event.end = "2024-05-20 23:59:59";
        event.afterRankingStart = "2024-05-21 00:00:00";
        event.afterRankingEnd = "2024-05-27 23:59:59";
        event.getTrophyRanking1 = 10;
        event.getTrophyRanking2 = 100;
        event.getTrophyRanking3 = 1000;
        event.getTrophyRanking4 = 10000;
        event.getRankingListLimit = 100;
        event.androidVersion = "2.0.0.0";
        gm->getRankingMap()[1] = event;
        HostMethods::getRankingList.registerBody([](int64_t) {});
        HostMethods::getRankingDetail.registerBody([](int64_t, const std::string&, int32_t) {});
    }
    // The player's place in an answer carrying `order`.
    static std::string listAnswer(const std::string& order) {
        return R"({"rankings":[{"ranking":{"id":"lobi-one"},"order":)" + order + "}]}";
    }
};

}  // namespace

// The cases of the shared table, which the ranking service's tests read too (server/ranking/tests/test_names.py).
TEST(RankingName, RulesOfTheSharedTable) {
    std::ifstream in(std::filesystem::path(SPROUT_TEST_FIXTURES_DIR) / "ranking" / "names.json");
    ASSERT_TRUE(in) << "tests/fixtures/ranking/names.json";
    const nlohmann::json table = nlohmann::json::parse(in);
    const int maxUnits = table.at("maxUnits").get<int>();
    ASSERT_GT(table.at("cases").size(), 20u);
    for (const auto& c : table.at("cases")) {
        const std::string name = c.at("name").get<std::string>();
        const std::string why = c.at("why").get<std::string>();
        const std::string got = RankingUtil::cleanRankingName(name, maxUnits);
        EXPECT_LE(VDUtil::StringUtil::getU16Length(got), maxUnits) << why;
        std::string accepted = "old";
        if (c.at("kept").is_null()) {
            EXPECT_EQ(got, "") << why;
            EXPECT_FALSE(RankingUtil::acceptTypedRankingName(name, &accepted)) << why;
            EXPECT_EQ(accepted, "old") << why << ": a refused name leaves the old one";
        } else {
            EXPECT_EQ(got, c.at("kept").get<std::string>()) << why;
            EXPECT_TRUE(RankingUtil::acceptTypedRankingName(name, &accepted)) << why;
            EXPECT_EQ(accepted, got) << why;
        }
    }
}

// What only bytes can carry, and the service's longer limit.
TEST(RankingName, MalformedBytesAndLongNames) {
    EXPECT_EQ(RankingUtil::cleanRankingName("\xff\xfeもや\xc0\xafし", 10), "もやし");
    EXPECT_EQ(RankingUtil::cleanRankingName("\xed\xa0\x80x", 10), "x") << "an encoded surrogate";
    EXPECT_EQ(VDUtil::StringUtil::getU16Length(RankingUtil::cleanRankingName(std::string(10000, 'a'), 64)), 64);
}

TEST_F(RankingAnswerTest, ImpossiblePlacesAreIgnoredAndDirtyNamesCleaned) {
    std::vector<std::tuple<int, std::string, int>> calls;
    auto ask = [&] {
        RankingManager::getInstance()->getRank(
            1, [&](int rank, const std::string& name, int score) { calls.emplace_back(rank, name, score); });
    };
    sprout::test::LogCapture log;
    const std::vector<std::string> ignored = {
        listAnswer(R"({"rank":"0","name":"n","score":"5"})"),
        listAnswer(R"({"rank":"-3","name":"n","score":"5"})"),
        listAnswer(R"({"rank":"1","name":"n","score":"-1"})"),
        listAnswer(R"({"rank":"99999999999","name":"n","score":"5"})"),
        listAnswer(R"({"rank":"1.5","name":"n","score":"5"})"),
        listAnswer(R"({"rank":" 1","name":"n","score":"5"})"),
        listAnswer(R"({"rank":true,"name":"n","score":"5"})"),
        listAnswer(R"({"rank":"1","name":["n"],"score":"5"})"),
        listAnswer(R"("first")"),
        R"({"rankings":[{"ranking":{"id":"lobi-two"},"order":{"rank":"1","name":"n","score":"5"}}]})",
        R"({"rankings":null})",
        "{\"rankings\":[" + std::string(20, '[') + "]}",
    };
    for (const auto& answer : ignored) {
        ask();
        LobiNativeBridge::cbGetRankingList(LobiNativeBridge::getLastTicket(), answer);
        EXPECT_TRUE(calls.empty()) << answer;
        calls.clear();
    }
    EXPECT_TRUE(log.contains("ignored"));

    // A name with control characters and a name of 10,000 characters: cleaned, logged once each.
    ask();
    LobiNativeBridge::cbGetRankingList(LobiNativeBridge::getLastTicket(),
                                       listAnswer(R"({"rank":"4","name":"も\u0007や\nし\u202e","score":"9"})"));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::make_tuple(4, std::string("もやし"), 9));
    EXPECT_TRUE(log.contains("cleaned"));
    calls.clear();
    ask();
    LobiNativeBridge::cbGetRankingList(
        LobiNativeBridge::getLastTicket(),
        listAnswer(R"({"rank":"4","name":")" + std::string(10000, 'x') + R"(","score":"9"})"));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(std::get<1>(calls[0]).size(), static_cast<size_t>(RankingUtil::kMaxServiceNameUnits));
    calls.clear();

    // The same ranking twice in one answer is one place, not two answers.
    ask();
    LobiNativeBridge::cbGetRankingList(LobiNativeBridge::getLastTicket(), R"({"rankings":[
        {"ranking":{"id":"lobi-one"},"order":{"rank":"2","name":"a","score":"8"}},
        {"ranking":{"id":"lobi-one"},"order":{"rank":"1","name":"b","score":"99"}}]})");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(std::get<0>(calls[0]), 2);
}

TEST_F(RankingAnswerTest, AListWithAnImpossibleRowIsIgnoredWhole) {
    RankingManager* ranking = RankingManager::getInstance();
    int lists = 0;
    auto ask = [&] { ranking->getRankingList(1, [&](RankingManager::RankingListMap) { ++lists; }); };
    ask();
    LobiNativeBridge::cbGetRankingDetail(LobiNativeBridge::getLastTicket(), R"({"ranking":{"id":"lobi-one"},"orders":[
        {"rank":"1","name":"a","score":"30"},{"rank":"2","name":"b\u0000c","score":"20"}]})");
    ASSERT_EQ(lists, 1);
    EXPECT_EQ(ranking->getLastRankingList().at(1).name, "bc");
    for (const char* row : {R"({"rank":"0","name":"z","score":"1"})", R"({"rank":"3","name":"z","score":"-4"})"}) {
        ask();
        LobiNativeBridge::cbGetRankingDetail(
            LobiNativeBridge::getLastTicket(),
            std::string(R"({"ranking":{"id":"lobi-one"},"orders":[{"rank":"1","name":"q","score":"9"},)") + row + "]}");
        EXPECT_EQ(lists, 1) << row;
        EXPECT_EQ(ranking->getLastRankingList().at(0).name, "a") << "nothing of the bad answer is kept";
    }
}

TEST_F(RankingAnswerTest, TrophyGradeAtEachThreshold) {
    struct Case {
        int order;
        int grade;
    };
    // The thresholds are inclusive: place 10 still gets grade 1 and 11 gets grade 2. The last row
    // shows that a very large place ends in grade 5 like any other beyond 10000.
    for (const Case& c : std::vector<Case>{{1, 1},
                                           {10, 1},
                                           {11, 2},
                                           {100, 2},
                                           {101, 3},
                                           {1000, 3},
                                           {1001, 4},
                                           {10000, 4},
                                           {10001, 5},
                                           {2000000000, 5}})
        EXPECT_EQ(RankingManager::getInstance()->getRankingTrophy(1, c.order), c.grade) << c.order;
    // Even first place gets the lowest grade here, so an unknown event cannot hand out a trophy.
    EXPECT_EQ(RankingManager::getInstance()->getRankingTrophy(99, 1), 5) << "an event not in the master data";
}
