// The device-clock check: a clock turned back before the last verified time, a time server's Date header (a real
// HTTP server on loopback), and the player's message.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "EngineQueuePump.h"
#include "HttpTestServer.h"
#include "Manager/SceneFlags.h"
#include "RulesFixture.h"
#include "SproutSettings.h"
#include "util/GameUtil.h"
#include "util/TimeUtil.h"

using namespace rulestest;
using VDUtil::TimeUtil;
using Response = sprout::test::HttpTestServer::Response;

namespace {

class TimeCheckTest : public RulesTest {
public:
    static std::string httpDate(long t) {
        const std::time_t value = t;
        std::tm utc{};
        gmtime_r(&value, &utc);
        char buffer[64];
        std::strftime(buffer, sizeof buffer, "%a, %d %b %Y %H:%M:%S GMT", &utc);
        return buffer;
    }
    void verifyAgainst(sprout::test::HttpTestServer& server, const std::string& path) {
        TimeUtil::setTimeServerUrl(server.url(path));
        TimeUtil::verifyTime();
        ASSERT_TRUE(sprout::test::pumpEngineQueueUntil([] { return !TimeUtil::isVerifying(); }));
    }
};

TEST_F(TimeCheckTest, AClockTurnedBackIsNotTrusted) {
    EXPECT_TRUE(TimeUtil::isConsistedWithTheTime());
    EXPECT_EQ(gm->getUserVerifiedTime().lastVerifiedTime, now);
    setClock(now + 86400);  // turned forward: nothing to tell yet
    EXPECT_TRUE(TimeUtil::isConsistedWithTheTime());
    setClock(now + 3600);  // and back
    EXPECT_FALSE(TimeUtil::isConsistedWithTheTime());
    EXPECT_FALSE(SceneFlags::getInstance()->getIsTimeConsistent());
    setClock(now + 86400 + 1);  // real time caught up
    EXPECT_TRUE(TimeUtil::isConsistedWithTheTime());
    TimeUtil::verifyTime();
    EXPECT_TRUE(gm->getVerifiedTimeResult());
}

// A run with the clock in 2030, then the right clock again: with no time server the clock is trusted again once it
// has stood behind for the grace, and what the future run stamped does not hold fevers back.
TEST_F(TimeCheckTest, AClockOnceAheadIsTrustedAgainAfterTheGraceWithoutAServer) {
    const long future = now + 6L * 365 * 86400;
    setClock(future);
    ASSERT_TRUE(TimeUtil::isConsistedWithTheTime());
    gm->setLastRandomFeverHappenedAt(future);

    setClock(now);
    EXPECT_FALSE(TimeUtil::isConsistedWithTheTime()) << "the clock moved back grants nothing at once";
    setClock(now - 600);  // turned back further: the grace starts again
    EXPECT_FALSE(TimeUtil::isConsistedWithTheTime());
    setClock(now - 600 + TimeUtil::kBehindGrace - 1);
    EXPECT_FALSE(TimeUtil::isConsistedWithTheTime());
    const long recovered = now - 600 + TimeUtil::kBehindGrace;
    setClock(recovered);
    EXPECT_TRUE(TimeUtil::isConsistedWithTheTime());
    EXPECT_EQ(gm->getUserVerifiedTime().lastVerifiedTime, recovered);
    EXPECT_EQ(gm->getLastRandomFeverHappenedAt(), recovered) << "the next random fever waits its interval from now";
    setClock(recovered - 60);
    EXPECT_FALSE(TimeUtil::isConsistedWithTheTime()) << "turning it back again is caught again";
}

// Once a server has vouched for a time, the grace of a clock behind the verified time is counted on the servers'
// clocks: moving the device clock a day on ends nothing, a server's answer a day later does.
TEST_F(TimeCheckTest, TheGraceIsCountedOnTheLastTimeAServerVouchedFor) {
    ASSERT_TRUE(TimeUtil::isConsistedWithTheTime());
    TimeUtil::noteServerTime(now);
    setClock(now - 2 * TimeUtil::kBehindGrace);  // turned back two days
    EXPECT_FALSE(TimeUtil::isConsistedWithTheTime());
    setClock(now - TimeUtil::kBehindGrace);  // and a day on again: by the device clock the grace would be over
    EXPECT_FALSE(TimeUtil::isConsistedWithTheTime());
    TimeUtil::noteServerTime(now + TimeUtil::kBehindGrace - 1);
    EXPECT_FALSE(TimeUtil::isConsistedWithTheTime());
    TimeUtil::noteServerTime(now + TimeUtil::kBehindGrace);
    EXPECT_TRUE(TimeUtil::isConsistedWithTheTime()) << "a server's day has passed";
    EXPECT_EQ(gm->getUserVerifiedTime().lastVerifiedTime, now - TimeUtil::kBehindGrace);
}

// With a time server configured, only its answer settles a clock behind the verified time; no grace.
TEST_F(TimeCheckTest, WithATimeServerOnlyItsAnswerForgivesAClockBehind) {
    TimeUtil::setTimeServerUrl("http://127.0.0.1:9/");
    gm->getUserVerifiedTime().lastVerifiedTime = now + 6L * 365 * 86400;
    EXPECT_FALSE(TimeUtil::isConsistedWithTheTime());
    setClock(now + 2 * TimeUtil::kBehindGrace);
    EXPECT_FALSE(TimeUtil::isConsistedWithTheTime());
    TimeUtil::applyServerTime(now + 2 * TimeUtil::kBehindGrace + 30);
    EXPECT_TRUE(TimeUtil::isConsistedWithTheTime());
    EXPECT_EQ(gm->getUserVerifiedTime().lastVerifiedTime, now + 2 * TimeUtil::kBehindGrace);
}

TEST_F(TimeCheckTest, HttpDates) {
    EXPECT_EQ(TimeUtil::parseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
    EXPECT_EQ(TimeUtil::parseHttpDate(httpDate(now)), now);
    for (const char* bad : {"", "yesterday", "Sun, 06 Nov 1994 08:49:37 PST", "Sun, 06 Foo 1994 08:49:37 GMT",
                            "Sun, 32 Nov 1994 08:49:37 GMT"}) {
        EXPECT_EQ(TimeUtil::parseHttpDate(bad), -1) << bad;
    }
}

TEST_F(TimeCheckTest, TheTimeServerSettlesTheCheck) {
    sprout::test::HttpTestServer server;
    server.setResponse("/agrees", Response::ok("{}").withHeader("Date", httpDate(now + 20)));
    server.setResponse("/disagrees", Response::withStatus(404).withHeader("Date", httpDate(now - 7200)));
    server.setResponse("/nodate", Response::ok("{}"));

    verifyAgainst(server, "/disagrees");
    EXPECT_EQ(gm->getUserVerifiedTime().timeDifference, 7200);
    EXPECT_FALSE(TimeUtil::isConsistedWithTheTime());
    EXPECT_FALSE(gm->getVerifiedTimeResult());
    EXPECT_TRUE(SceneFlags::getInstance()->getIsTimeVerified());

    // No usable answer keeps the verdict (the difference is stored and survives a restart).
    verifyAgainst(server, "/nodate");
    EXPECT_FALSE(TimeUtil::isConsistedWithTheTime());

    // The player fixed the clock: the server vouches for it, even below an earlier verified time.
    gm->getUserVerifiedTime().lastVerifiedTime = now + 5000;
    verifyAgainst(server, "/agrees");
    EXPECT_EQ(gm->getUserVerifiedTime().timeDifference, -20);
    EXPECT_TRUE(TimeUtil::isConsistedWithTheTime());
    EXPECT_TRUE(gm->getVerifiedTimeResult());
    EXPECT_EQ(server.requestedPaths(), (std::vector<std::string>{"/disagrees", "/nodate", "/agrees"}));
}

// A clock 2^32 + 20 s (136 years) ahead of its server: the difference is kept whole, so the next check does not
// take it for 20 s.
TEST_F(TimeCheckTest, ADifferenceBeyond32BitsIsKeptWhole) {
    const long server = now;
    setClock(server + 4294967296L + 20);
    TimeUtil::setTimeServerUrl("http://127.0.0.1:9/");
    TimeUtil::applyServerTime(server);
    EXPECT_EQ(gm->getUserVerifiedTime().timeDifference, 4294967316);
    EXPECT_FALSE(SceneFlags::getInstance()->getIsTimeConsistent());
    EXPECT_FALSE(TimeUtil::isConsistedWithTheTime());
}

TEST_F(TimeCheckTest, AnUnreachableServerChangesNothing) {
    sprout::test::HttpTestServer server;
    server.setResponse("/gone", Response::dropped());
    verifyAgainst(server, "/gone");
    EXPECT_TRUE(TimeUtil::isConsistedWithTheTime());
    EXPECT_FALSE(SceneFlags::getInstance()->getIsTimeVerified());
}

TEST_F(TimeCheckTest, ThePlayerIsToldOncePerUntrustedSpell) {
    std::vector<std::string> shown;
    VDUtil::GameUtil::setCheatPopupHandler([&shown](const std::string& message) { shown.push_back(message); });
    EXPECT_FALSE(VDUtil::GameUtil::showCheatPopupIfPossible());
    distrustClock();
    EXPECT_TRUE(VDUtil::GameUtil::showCheatPopupIfPossible());
    EXPECT_FALSE(VDUtil::GameUtil::showCheatPopupIfPossible());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], VDUtil::GameUtil::getCheatMessage());
    gm->getUserVerifiedTime().lastVerifiedTime = 0;
    EXPECT_FALSE(VDUtil::GameUtil::showCheatPopupIfPossible());
    distrustClock();
    // With no scene hook the host's message box says it.
    VDUtil::GameUtil::setCheatPopupHandler({});
    std::string hostText;
    engine::HostBridge::getInstance().registerMethod(SPROUT_HOST_CLASS, "showMsg", "(Ljava/lang/String;)V",
                                                     [&hostText](const engine::HostArgs& args) {
                                                         hostText = engine::HostBridge::asString(args.at(0));
                                                         return engine::HostValue{};
                                                     });
    EXPECT_TRUE(VDUtil::GameUtil::showCheatPopupIfPossible());
    EXPECT_EQ(hostText, VDUtil::GameUtil::getCheatMessage());
}

}  // namespace

namespace {

TEST_F(TimeCheckTest, DailyVideoAllowanceNeedsANewDayAndATrustedClock) {
    gm->setLastPlayedAt(localTime(2024, 5, 9, 23, 0));
    gm->setAvailableVideoCount(0);
    distrustClock();
    gm->recoverVideoCountIfPossible();
    EXPECT_EQ(gm->getAvailableVideoCount(), 0);
    gm->getUserVerifiedTime().lastVerifiedTime = 0;
    gm->recoverVideoCountIfPossible();
    EXPECT_EQ(gm->getAvailableVideoCount(), 3);
    gm->setAvailableVideoCount(0);
    gm->setLastPlayedAt(localTime(2024, 5, 10, 0, 1));
    gm->recoverVideoCountIfPossible();
    EXPECT_EQ(gm->getAvailableVideoCount(), 0);
}

}  // namespace
