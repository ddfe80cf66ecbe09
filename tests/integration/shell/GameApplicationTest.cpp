#include "GameApplication.h"
#include "HostMethods.h"
#include "Manager/GameManager.h"
#include "Manager/SceneFlags.h"
#include "database/sqliteDAO.h"
#include "native/AdNativeBridge.h"

#include "SproutSettings.h"
#include "InProcessGame.h"
#include "TempDir.h"

#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/EngineThreadQueue.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/HostBridge.h"
#include "engine/Log.h"
#include "engine/Random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

using sprout::test::TempDir;

namespace {

// Local time of the test: a zone without daylight saving, so the edge times are exact.
struct TokyoTime {
    // The old value is copied before setenv, which may invalidate the pointer getenv returned;
    // m_had tells an unset TZ from an empty one.
    TokyoTime() {
        const char* old = std::getenv("TZ");
        if (old) m_old = old;
        m_had = old != nullptr;
        setenv("TZ", "Asia/Tokyo", 1);
        tzset();
    }
    // Removes TZ if it was unset before, since an empty value would mean UTC and not the system's
    // default zone.
    ~TokyoTime() {
        if (m_had) setenv("TZ", m_old.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    // Seconds since the epoch of a Tokyo wall time.
    static int64_t at(int year, int month, int day, int hour, int minute, int second) {
        // Right only while a TokyoTime is alive, because mktime reads the fields as local time.
        // Years count from 1900 and months from 0, so May 2024 goes in as 124 and 4.
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_sec = second;
        t.tm_isdst = -1;
        return static_cast<int64_t>(std::mktime(&t));
    }
    std::string m_old;
    bool m_had = false;
};

// A missing target is reported and gives -1.0, which no expected delay equals, so the test goes on
// without reading an empty optional.
double delayAt(int64_t now, const std::string& pushTime, int waitHour) {
    auto target = GameApplication::pushTargetFor(now, pushTime);
    EXPECT_TRUE(target.has_value()) << pushTime;
    return target ? GameApplication::pushDelayFor(*target, now, waitHour) : -1.0;
}

// What the host was asked, in order.
struct HostCalls {
    std::vector<std::string> calls;
    std::vector<double> delays;
    std::vector<std::string> texts;
    std::vector<int> ids;
    // Sampled inside the cancel callback: true if the player's state was already stored when the
    // host was asked to cancel.
    std::vector<bool> savedBeforeCancel;
    // Stays -1 until a cancel arrives, so a missing call can't pass for a count of 0.
    int cancelCount = -1;
};

void recordNotifications(HostCalls& host) {
    auto& bridge = engine::HostBridge::getInstance();
    bridge.registerMethod(SPROUT_HOST_CLASS, "onCancelAll", "(I)V", [&host](const engine::HostArgs& a) {
        host.calls.push_back("cancel");
        host.cancelCount = engine::HostBridge::asInt(a.at(0));
        host.savedBeforeCancel.push_back(!GameManager::isFirstGame());
        return engine::HostValue();
    });
    bridge.registerMethod(SPROUT_HOST_CLASS, "onRegisterNotificationOnce", "(DLjava/lang/String;I)V",
                          [&host](const engine::HostArgs& a) {
                              host.calls.push_back("register");
                              host.delays.push_back(engine::HostBridge::asDouble(a.at(0)));
                              host.texts.push_back(engine::HostBridge::asString(a.at(1)));
                              host.ids.push_back(engine::HostBridge::asInt(a.at(2)));
                              return engine::HostValue();
                          });
    HostMethods::sendRanking.registerBody(
        [&host](int64_t, const std::string&, int64_t) { host.calls.push_back("sendRanking"); });
}

// A launched game in a fresh data directory.
struct LaunchedGame : ::testing::Test {
    TempDir dir;
    GameApplication app;
    void SetUp() override {
        // Half a minute before 21:00 Tokyo time, so a 21:00 push is due in exactly 30 seconds. The
        // fixture's tokyo member is already constructed when SetUp runs, so at() sees the right
        // zone.
        sprout::test::prepareInProcessGame(dir, 7, static_cast<double>(TokyoTime::at(2024, 5, 1, 20, 59, 30)));
    }
    void TearDown() override { sprout::test::finishInProcessGame(); }
    TokyoTime tokyo;
};

// The sink is registered with a null context pointer, so the messages go to a global that the test
// clears before each case.
std::vector<std::string> g_logErrors;
void collectErrors(engine::LogLevel level, std::string_view message, void*) {
    if (level == engine::LogLevel::Error) g_logErrors.emplace_back(message);
}

}  // namespace

TEST(LocalPushDelay, EdgeTimesInLocalTime) {
    TokyoTime tokyo;
    EXPECT_DOUBLE_EQ(delayAt(TokyoTime::at(2024, 5, 1, 20, 59, 30), "21:00", 0), 30.0);
    // 21:00 passed 30 seconds ago, so the target is tomorrow: 86400 - 30 = 86370.
    EXPECT_DOUBLE_EQ(delayAt(TokyoTime::at(2024, 5, 1, 21, 0, 30), "21:00", 0), 86370.0);
    // The exact minute still counts as today and gives no delay.
    EXPECT_DOUBLE_EQ(delayAt(TokyoTime::at(2024, 5, 1, 21, 0, 0), "21:00", 0), 0.0);
    // waitHour 24: always a day or more, even when 9:05 is still ahead today.
    EXPECT_DOUBLE_EQ(delayAt(TokyoTime::at(2024, 5, 1, 8, 0, 0), "9:05", 24), 86400.0 + 3900.0);
    // The next 9:05 is 83100 seconds away, less than the 24 hours required, so a further day is
    // added: 169500.
    EXPECT_DOUBLE_EQ(delayAt(TokyoTime::at(2024, 5, 1, 10, 0, 0), "9:05", 24), 2 * 86400.0 - 3300.0);
    EXPECT_DOUBLE_EQ(delayAt(TokyoTime::at(2024, 5, 1, 9, 5, 0), "09:05", 24), 86400.0);
    // waitHour 3 at 20:00 for 21:00: an hour is too soon, so tomorrow.
    EXPECT_DOUBLE_EQ(delayAt(TokyoTime::at(2024, 5, 1, 20, 0, 0), "21:00", 3), 90000.0);
    // The whole local day moves with the zone: 21:00 Tokyo is 12:00 UTC.
    EXPECT_EQ(*GameApplication::pushTargetFor(TokyoTime::at(2024, 5, 1, 3, 0, 0), "21:00") % 86400, 12 * 3600);
    // A time without a colon gives no target.
    EXPECT_FALSE(GameApplication::pushTargetFor(0, "2100").has_value());
}

TEST_F(LaunchedGame, RewardedVideoCodesBecomeEventsAndFlags) {
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    SceneFlags* sceneFlags = SceneFlags::getInstance();
    auto* events = engine::Director::getInstance()->getEventDispatcher();
    std::vector<std::string> seen;
    const char* names[] = {"adstirVideoOnLoad",          "adstirVideoOnFailed",   "adstirVideoOnStart",
                           "adstirVideoOnStartFailed",   "adstirVideoOnFinished", "adstirVideoOnReward",
                           "adstirVideoOnRewardCanceled"};
    for (const char* n : names)
        events->addCustomEventListener(n, [&seen, n](engine::EventCustom*) { seen.push_back(n); });
    const int errorSink = engine::Log::addSink(collectErrors, nullptr);

    // One ad code with its expected outcome; the two int fields use -1 for "keeps its starting
    // value", 0 for false and 1 for true.
    struct Case {
        int code;
        const char* event;  // nullptr: none
        int loadFinished;   // -1 unchanged
        int error;
    };
    // Codes 100 to 103 change flags and send an event, while 104 to 106 only send one. Neither 200
    // nor 99 sends anything, but 99 is also logged as an error.
    const Case cases[] = {
        {100, "adstirVideoOnLoad", 1, 0},
        {101, "adstirVideoOnFailed", 1, 1},
        {102, "adstirVideoOnStart", -1, 0},
        {103, "adstirVideoOnStartFailed", -1, 1},
        {104, "adstirVideoOnFinished", -1, -1},
        {105, "adstirVideoOnReward", -1, -1},
        {106, "adstirVideoOnRewardCanceled", -1, -1},
        {200, nullptr, -1, -1},
        {99, nullptr, -1, -1},
    };
    for (const auto& c : cases) {
        // Both starting values are needed to tell "unchanged" from "set": code 102 must leave a
        // true load flag true, yet turn a true error flag false.
        for (bool start : {false, true}) {
            sceneFlags->setIsVideoLoadFinished(start);
            sceneFlags->setIsVideoError(start);
            seen.clear();
            g_logErrors.clear();
            // The results are read straight after the call with no frame in between, so the event
            // must be dispatched synchronously.
            NativeExt::AdNativeBridge::cbAd(c.code);
            EXPECT_EQ(sceneFlags->getIsVideoLoadFinished(), c.loadFinished < 0 ? start : c.loadFinished == 1) << c.code;
            EXPECT_EQ(sceneFlags->getIsVideoError(), c.error < 0 ? start : c.error == 1) << c.code;
            if (c.event) {
                EXPECT_EQ(seen, std::vector<std::string>{c.event}) << c.code;
            } else {
                EXPECT_TRUE(seen.empty()) << c.code;
            }
            EXPECT_EQ(g_logErrors.size(), c.code == 99 ? 1u : 0u) << c.code;
        }
    }
    // The sink is global to the log and would go on collecting the errors of later tests.
    engine::Log::removeSink(errorSink);
}

TEST_F(LaunchedGame, BackgroundSavesBeforeNotificationsAndTheRankingSend) {
    HostCalls host;
    recordNotifications(host);
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    // Without this the savedBeforeCancel check would prove nothing, as an existing save would make
    // it true anyway.
    ASSERT_TRUE(GameManager::isFirstGame());
    auto* game = GameManager::getInstance();
    game->setSettingNotification(true);
    // Three rows: one due today, one that must wait at least a day, and one whose time can't be
    // parsed.
    game->getLocalNotificationMap()[1] = {1, "21:00", 0, "水をあげよう", "", "もやしが待っています"};
    game->getLocalNotificationMap()[2] = {2, "9:05", 24, "a", "b", "c"};
    game->getLocalNotificationMap()[3] = {3, "noon", 0, "x", "y", "z"};
    // A ranking event runs, so there is a score to send.
    MasterRecords::Ranking event;
    event.id = 1;
    event.lobiId = "ev_may";
    event.start = "2024-04-30 00:00:00";
    event.end = "2024-05-31 00:00:00";
    game->getRankingMap()[1] = event;

    app.applicationDidEnterBackground();
    EXPECT_FALSE(engine::Director::getInstance()->isAnimating());
    ASSERT_FALSE(host.calls.empty());
    EXPECT_EQ(host.calls.front(), "cancel");
    // Exactly one element: one cancel in all, launch included, and it came after the save.
    EXPECT_EQ(host.savedBeforeCancel, std::vector<bool>{true});
    EXPECT_EQ(host.cancelCount, 4);
    ASSERT_EQ(host.ids, (std::vector<int>{1, 2}));  // "noon" has no hour:minute and is skipped
    EXPECT_DOUBLE_EQ(host.delays[0], 30.0);
    // From 20:59:30 the next 9:05 is only about twelve hours off, so the 24-hour wait moves it to
    // the day after. Only the lower bound is checked.
    EXPECT_GE(host.delays[1], 86400.0);
    // Any of the row's three texts may be picked, so each is accepted.
    for (std::size_t i = 0; i < host.texts.size(); ++i) {
        const auto& r = game->getLocalNotificationMap()[host.ids[i]];
        EXPECT_TRUE(host.texts[i] == r.text1 || host.texts[i] == r.text2 || host.texts[i] == r.text3);
    }
    // The score goes last, once, after the save and the notifications.
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "sendRanking"), 1);
    EXPECT_EQ(host.calls.back(), "sendRanking");

    // Foreground: the frame loop runs again and the main scene hears of it.
    int told = 0;
    engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        GameApplication::kForegroundEvent, [&told](engine::EventCustom*) { ++told; });
    app.applicationWillEnterForeground();
    EXPECT_TRUE(engine::Director::getInstance()->isAnimating());
    EXPECT_EQ(told, 1);

    // Notifications switched off: the next backgrounding cancels everything and registers nothing.
    game->setSettingNotification(false);
    // Assigning to the same object empties the record while the references held by the lambdas
    // stay valid.
    host = HostCalls{};
    app.applicationDidEnterBackground();
    EXPECT_EQ(host.calls.front(), "cancel");
    EXPECT_TRUE(host.ids.empty());
}

// With no host method registered by the test, calls to the host must fail softly; the save is
// still expected on backgrounding.
TEST_F(LaunchedGame, WithoutAnyHostMethodTheGameStillLaunchesAndSaves) {
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    ASSERT_NE(engine::Director::getInstance()->getRunningScene(), nullptr);
    // Thirty frames of 1/30 second, about one second of game time.
    for (int i = 0; i < 30; ++i) engine::Director::getInstance()->mainLoop(1.0f / 30.0f);
    app.applicationDidEnterBackground();
    EXPECT_FALSE(GameManager::isFirstGame());
    app.applicationWillEnterForeground();
    engine::Director::getInstance()->mainLoop(1.0f / 30.0f);
}
