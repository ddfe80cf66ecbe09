// Ranking events: the mode at period boundaries, counting and sending, trophies, and the service's answers —
// well-formed, for another ranking, or malformed (logged and ignored, nothing changed).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostMethods.h"
#include "LogCapture.h"
#include "Manager/GameManager.h"
#include "Manager/RankingManager.h"
#include "RulesFixture.h"
#include "SproutSettings.h"
#include "engine/HostBridge.h"
#include "native/LobiNativeBridge.h"

using namespace rulestest;
using NativeExt::LobiNativeBridge;

namespace {

class RankingTest : public RulesTest {
public:
    void SetUp() override {
        // The base setup has to come first: it assigns gm, which addEvent uses, and resets the
        // managers.
        RulesTest::SetUp();
        ranking = RankingManager::getInstance();
        sent.clear();
        addEvent(1, "lobi-one", 7);
    }

    MasterRecords::Ranking& addEvent(int id, const std::string& lobiId, int sproutId) {
        MasterRecords::Ranking event;
        event.id = id;
        event.lobiId = lobiId;
        event.sproutId = sproutId;
        event.start = "2024-05-01 00:00:00";
        event.end = "2024-05-20 23:59:59";
        event.afterRankingStart = "2024-05-21 00:00:00";
        event.afterRankingEnd = "2024-05-27 23:59:59";
        event.getTrophyRanking1 = 1;
        event.getTrophyRanking2 = 10;
        event.getTrophyRanking3 = 100;
        event.getTrophyRanking4 = 0;
        event.getRankingListLimit = 100;
        event.androidVersion = "2.0.0.0";
        gm->getRankingMap()[id] = event;
        return gm->getRankingMap()[id];
    }
    // A ranking service in the host that records the scores sent to it.
    void registerSendRanking() {
        HostMethods::sendRanking.registerBody(
            [this](int64_t, const std::string& rankingId, int64_t score) { sent.emplace_back(rankingId, score); });
    }
    void registerQueries() {
        HostMethods::getRankingList.registerBody([](int64_t) {});
        HostMethods::getRankingDetail.registerBody([](int64_t, const std::string&, int32_t) {});
    }
    int pickCount(int rankingId) { return gm->getUserRankingMap().get(rankingId).getRankingPickCount(); }

    RankingManager* ranking = nullptr;
    // Lobi id and score of each call, in the order sent.
    std::vector<std::pair<std::string, int64_t>> sent;
};

TEST_F(RankingTest, ModeFollowsThePeriodsInTheMasterDataZone) {
    struct Case {
        long at;  // seconds east of 2024-05-01 00:00 +0900
        int mode;
    };
    const long start = localTime(2024, 5, 1);  // the device is in Tokyo too
    // Offsets in seconds around each edge: 20 days after the start is 21 May 00:00, where mode 0
    // turns to 1, and 27 days after is 28 May 00:00, where 1 turns to 2. Mode 2 also covers the
    // time before the start.
    const std::vector<Case> cases = {
        {-1, 2}, {0, 0}, {20 * 86400 - 1, 0}, {20 * 86400, 1}, {27 * 86400 - 1, 1}, {27 * 86400, 2},
    };
    for (const auto& c : cases) {
        setClock(start + c.at);
        EXPECT_EQ(ranking->getCurrentMode(), c.mode) << c.at;
    }
    setClock(start);
    EXPECT_EQ(ranking->getActiveRankingId(), 1);
    // In another zone the same instants decide.
    setZone("UTC0");
    // `start` still holds Tokyo's midnight, which is 30 April 15:00 in UTC. If the event's dates
    // were read in the device's zone, the period would open nine hours later and the mode at
    // `start` would be 2.
    setClock(start - 1);
    EXPECT_EQ(ranking->getCurrentMode(), 2);
    setClock(start);
    EXPECT_EQ(ranking->getCurrentMode(), 0);
    // An event for a newer application never becomes active.
    gm->getRankingMap()[1].androidVersion = "9.0.0.0";
    // The clock is still inside the period, so the version alone rules the event out; -1 stands
    // for no active event.
    EXPECT_EQ(ranking->getActiveRankingId(), -1);
    EXPECT_EQ(ranking->getCurrentMode(), 2);
}

TEST_F(RankingTest, CountsPullsOfTheEventSproutWhileItRuns) {
    addEvent(2, "lobi-two", 7);
    addEvent(3, "lobi-three", 8);
    ranking->addRankingPickCount(7);
    ranking->addRankingPickCount(7);
    EXPECT_EQ(pickCount(1), 2);
    EXPECT_EQ(pickCount(2), 2);
    EXPECT_EQ(gm->getUserRankingMap().count(3), 0u);
    EXPECT_TRUE(isMarked(gm->getUserRankingMap(), 1));
    // Masked in memory, plain through the accessors.
    EXPECT_NE(gm->getUserRankingMap().get(1).rankingPickCount, 2u);

    setClock(localTime(2024, 5, 21, 0, 0, 1));
    ranking->addRankingPickCount(7);
    EXPECT_EQ(pickCount(1), 2);
    setClock(now);
    distrustClock();
    ranking->addRankingPickCount(7);
    EXPECT_EQ(pickCount(1), 2);
}

TEST_F(RankingTest, EveryPullIsSentInTheLastInterval) {
    registerSendRanking();
    // Ten days before the end this pull is counted but not sent.
    ranking->addRankingPickCount(7);
    EXPECT_TRUE(sent.empty());
    // Exactly the 60 s of the rankingInterval parameter, so the edge itself belongs to the last
    // interval.
    setClock(localTime(2024, 5, 20, 23, 58, 59));  // 60 s before the end
    ranking->addRankingPickCount(7);
    ASSERT_EQ(sent.size(), 1u);
    // The score is the running total, not the single pull: the earlier unsent one is included.
    EXPECT_EQ(sent[0], (std::pair<std::string, int64_t>{"lobi-one", 2}));
}

TEST_F(RankingTest, SendRankingCompletesOnceTheServiceAnswers) {
    registerSendRanking();
    int done = 0;
    ranking->sendRanking([&done] { ++done; });
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(done, 0);
    LobiNativeBridge::cbSendRanking(LobiNativeBridge::getLastTicket(), "ok");
    EXPECT_EQ(done, 1);
    LobiNativeBridge::cbSendRanking(LobiNativeBridge::getLastTicket(), "late duplicate");
    EXPECT_EQ(done, 1);
    // Nothing running: the callback runs at once.
    setClock(localTime(2024, 6, 1));
    ranking->sendRanking([&done] { ++done; });
    EXPECT_EQ(done, 2);
    // An untrusted clock sends nothing and completes at once.
    setClock(now);
    distrustClock();
    ranking->sendRanking([&done] { ++done; });
    EXPECT_EQ(done, 3);
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(RankingTest, WithoutAHostServiceSendingStillCompletes) {
    // No handler is registered here, so nothing could ever answer. The callback must run once per
    // request, not once per event, which the pass with two events would show as 2.
    for (const int events : {1, 2}) {
        if (events == 2) addEvent(2, "lobi-two", 7);
        int done = 0;
        ranking->sendRanking([&done] { ++done; });
        EXPECT_EQ(done, 1) << events << " running events";
        EXPECT_FALSE(LobiNativeBridge::hasPendingSendRanking());
    }
    // Queries without a host simply never answer.
    bool answered = false;
    ranking->getRank(1, [&answered](int, const std::string&, int) { answered = true; });
    EXPECT_FALSE(answered);
}

TEST_F(RankingTest, TrophyGrades) {
    struct Case {
        int t4;
        int order;
        int grade;
    };
    const std::vector<Case> cases = {{0, 1, 1},   {0, 10, 2},     {0, 11, 3},    {0, 100, 3},
                                     {0, 101, 4}, {0, 100000, 4}, {500, 500, 4}, {500, 501, 5}};
    for (const auto& c : cases) {
        gm->getRankingMap()[1].getTrophyRanking4 = c.t4;
        EXPECT_EQ(ranking->getRankingTrophy(1, c.order), c.grade) << c.order << " with T4 " << c.t4;
    }
    ranking->awardPrize(1, 11);
    const auto& record = gm->getUserRankingMap().get(1);
    EXPECT_TRUE(record.hasAwarded);
    EXPECT_EQ(record.rankingOrder, 11);
    EXPECT_EQ(record.rankingGrade, 3);
}

TEST_F(RankingTest, RankAnswers) {
    registerQueries();
    std::vector<std::tuple<int, std::string, int>> calls;
    const auto ask = [&] {
        ranking->getRank(
            1, [&calls](int rank, const std::string& name, int score) { calls.emplace_back(rank, name, score); });
    };
    ask();
    LobiNativeBridge::cbGetRankingList(LobiNativeBridge::getLastTicket(), R"({"rankings":[
        {"ranking":{"id":"other"},"order":{"rank":"1","name":"x","score":"99"}},
        {"ranking":{"id":"lobi-one"},"order":{"rank":"12","name":"もやし","score":"345"}}]})");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::make_tuple(12, std::string("もやし"), 345));

    sprout::test::LogCapture log;
    const std::vector<std::string> ignored = {
        "not json",
        "[1,2]",
        R"({"rankings":{}})",
        R"({"rankings":[{"ranking":{"id":"lobi-one"},"order":{}}]})",
        R"({"rankings":[{"ranking":{"id":"lobi-one"},"order":{"rank":"x","name":"n","score":"1"}}]})",
        R"({"rankings":[{"ranking":{"id":"lobi-one"},"order":{"rank":"1","name":7,"score":"1"}}]})",
        R"({"rankings":[{"ranking":{"id":"lobi-one"},"order":{"rank":"1","name":"n"}}]})",
        R"({"rankings":[{"ranking":"lobi-one","order":{"rank":"1","name":"n","score":"1"}}]})",
    };
    for (const auto& answer : ignored) {
        ask();
        LobiNativeBridge::cbGetRankingList(LobiNativeBridge::getLastTicket(), answer);
        EXPECT_EQ(calls.size(), 1u) << answer;
    }
    EXPECT_TRUE(log.contains("ignored"));
}

// A result (a trophy) is the service's word: only an answer whose phase for the event is "results" gives one, and
// every answer's clock is kept as the last time the service vouched for.
TEST_F(RankingTest, AResultComesOnlyFromAnAnswerInTheEventsResultsPhase) {
    registerQueries();
    struct Case {
        const char* phase;  // the entry's "phase" member as sent, nullptr for none
        bool result;
    };
    const Case cases[] = {{"\"results\"", true},  {"\"running\"", false}, {"\"over\"", false}, {"\"upcoming\"", false},
                          {"\"Results\"", false}, {"3", false},           {nullptr, false}};
    long serviceNow = now + 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase ? c.phase : "no phase");
        sprout::test::LogCapture log;
        bool given = false;
        ranking->getResult(1, [&given](int rank, const std::string&, int) { given = rank == 2; });
        const std::string phase = c.phase ? std::string(R"(,"phase":)") + c.phase : std::string();
        ++serviceNow;
        LobiNativeBridge::cbGetRankingList(LobiNativeBridge::getLastTicket(),
                                           R"({"now":")" + std::to_string(serviceNow) +
                                               R"(","rankings":[{"ranking":{"id":"lobi-one"},"order":{"rank":"2",)"
                                               R"("name":"n","score":"40"})" +
                                               phase + "}]}");
        EXPECT_EQ(given, c.result);
        if (!c.result) EXPECT_TRUE(log.contains("no result yet"));
        EXPECT_EQ(VDUtil::TimeUtil::getLastServerTime(), serviceNow);
    }
    // A clock that is no time is not kept.
    for (const char* bad : {R"("-5")", R"("12x")", R"("")", "null", R"("999999999999")"}) {
        LobiNativeBridge::cbSendRanking(LobiNativeBridge::getLastTicket(),
                                        std::string(R"({"result":"ok","now":)") + bad + "}");
        EXPECT_EQ(VDUtil::TimeUtil::getLastServerTime(), serviceNow) << bad;
    }
    // The place shown while the event runs does not wait for any phase.
    bool shown = false;
    ranking->getRank(1, [&shown](int, const std::string&, int) { shown = true; });
    LobiNativeBridge::cbGetRankingList(LobiNativeBridge::getLastTicket(),
                                       R"({"rankings":[{"ranking":{"id":"lobi-one"},"order":{"rank":"2",)"
                                       R"("name":"n","score":"40"}}]})");
    EXPECT_TRUE(shown);
}

TEST_F(RankingTest, RankingListMergesIntoTheLastList) {
    registerQueries();
    const auto detail = [](int rows, int offset) {
        std::string orders;
        for (int i = 0; i < rows; ++i) {
            if (i) orders += ",";
            orders += R"({"rank":")" + std::to_string(i + 1) + R"(","name":"p)" + std::to_string(i + offset) +
                      R"(","score":")" + std::to_string(1000 - i) + "\"}";
        }
        return R"({"ranking":{"id":"lobi-one"},"orders":[)" + orders + "]}";
    };
    RankingManager::RankingListMap received;
    ranking->getRankingList(1, [&received](RankingManager::RankingListMap list) { received = std::move(list); });
    LobiNativeBridge::cbGetRankingDetail(LobiNativeBridge::getLastTicket(), detail(100, 0));
    ASSERT_EQ(received.size(), 100u);
    ranking->getRankingList(1, [&received](RankingManager::RankingListMap list) { received = std::move(list); });
    LobiNativeBridge::cbGetRankingDetail(LobiNativeBridge::getLastTicket(), detail(50, 1000));
    ASSERT_EQ(received.size(), 100u);
    EXPECT_EQ(received[0].name, "p1000");
    EXPECT_EQ(received[49].name, "p1049");
    EXPECT_EQ(received[50].name, "p50");

    sprout::test::LogCapture log;
    const std::vector<std::string> ignored = {
        "{",
        R"({"ranking":{"id":"other"},"orders":[]})",
        R"({"ranking":{"id":"lobi-one"}})",
        R"({"ranking":{"id":"lobi-one"},"orders":[{"rank":"1","name":"a","score":"5"},{"rank":1.5}]})",
        R"({"ranking":{"id":"lobi-one"},"orders":"none"})",
    };
    for (const auto& answer : ignored) {
        bool called = false;
        ranking->getRankingList(1, [&called](RankingManager::RankingListMap) { called = true; });
        LobiNativeBridge::cbGetRankingDetail(LobiNativeBridge::getLastTicket(), answer);
        EXPECT_FALSE(called) << answer;
        EXPECT_EQ(ranking->getLastRankingList().at(0).name, "p1000") << answer;
    }
}

TEST_F(RankingTest, ServiceScoreRaisesTheLocalCountOnly) {
    ranking->addRankingPickCount(7);
    ranking->addRankingPickCount(7);
    // The local count is 2, so a service score of 1 changes nothing and returns false, while 5 is
    // taken over.
    EXPECT_FALSE(ranking->applyServiceScore(1, 1));
    EXPECT_EQ(pickCount(1), 2);
    EXPECT_TRUE(ranking->applyServiceScore(1, 5));
    EXPECT_EQ(pickCount(1), 5);
    // True only for the call that changes the mark.
    EXPECT_TRUE(ranking->markSeen(1));
    EXPECT_FALSE(ranking->markSeen(1));
}

TEST_F(RankingTest, RemainingTime) {
    // From 10 May 12:00 to 20 May 23:59:59 is ten days and almost twelve hours; only the largest
    // unit is shown.
    EXPECT_EQ(ranking->getRemainingTime(1), "10日");
    // 29 seconds are left, which takes the less-than-a-minute text.
    setClock(localTime(2024, 5, 20, 23, 59, 30));
    EXPECT_EQ(ranking->getRemainingTime(1), "1分未満");
}

TEST_F(RankingTest, ANewRequestReplacesThePendingCallback) {
    registerQueries();
    int first = 0, second = 0;
    ranking->getRankingList(1, [&first](RankingManager::RankingListMap) { ++first; });
    ranking->getRankingList(1, [&second](RankingManager::RankingListMap) { ++second; });
    LobiNativeBridge::cbGetRankingDetail(LobiNativeBridge::getLastTicket(),
                                         R"({"ranking":{"id":"lobi-one"},"orders":[]})");
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

}  // namespace
