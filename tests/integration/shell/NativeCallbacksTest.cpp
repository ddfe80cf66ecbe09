#include "DesktopHost.h"
#include "HostMethods.h"
#include "NativeCallbacks.h"
#include "native/AdNativeBridge.h"
#include "native/CommonNativeBridge.h"
#include "native/LobiNativeBridge.h"
#include "native/NotificationNativeBridge.h"
#include "native/SensorNativeBridge.h"
#include "native/ShareNativeBridge.h"

#include "SproutSettings.h"
#include "TempDir.h"

#include "engine/EngineThreadQueue.h"
#include "engine/HostBridge.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

using sprout::test::TempDir;

namespace {

struct Fixture : ::testing::Test {
    void SetUp() override {
        engine::EngineThreadQueue::getInstance().setEngineThread(std::this_thread::get_id());
        engine::EngineThreadQueue::getInstance().drain();
        engine::HostBridge::getInstance().unregisterAll();
    }
    void TearDown() override {
        NativeExt::LobiNativeBridge::clearPending();
        NativeExt::AdNativeBridge::setAdCallBack(nullptr);
        NativeExt::ShareNativeBridge::setCallFunc(nullptr);
        engine::HostBridge::getInstance().unregisterAll();
        engine::EngineThreadQueue::getInstance().drain();
    }
};

// `true` is the Unix command that does nothing and succeeds, so no test starts a real browser.
// Tests declare the TempDir before the host, so that the host is destroyed first.
host::DesktopHost::Config configFor(const TempDir& dir) {
    host::DesktopHost::Config config;
    config.writableDir = dir.path();
    config.opener = {"true"};
    return config;
}

using NativeCallbacksTest = Fixture;
using DesktopHostTest = Fixture;

}  // namespace

TEST_F(NativeCallbacksTest, AnswersFromManyThreadsReachTheBridgesOnlyOnTheEngineThread) {
    const auto engineThread = std::this_thread::get_id();
    std::vector<int> codes;
    std::vector<int> shares;
    bool offThread = false;
    NativeExt::AdNativeBridge::setAdCallBack([&](int code) {
        offThread |= std::this_thread::get_id() != engineThread;
        codes.push_back(code);
    });

    constexpr int kThreads = 8;
    // 8 threads with 200 rounds give 1600 ad codes and 1600 share codes, 3200 queued answers in
    // all.
    constexpr int kEach = 200;
    std::atomic<int> shareCallbacks{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) {
                // Codes stay within 100 to 106: thread 1 in its first round sends 100 + 200 % 7 =
                // 104.
                NativeCallbacks::cbAd(100 + (t * kEach + i) % 7);
                NativeCallbacks::cbShare(t);
            }
        });
    }
    // Drain while the host threads are still answering: nothing runs anywhere but here.
    std::size_t drained = 0;
    // Relies on drain() counting one per answer; the loop ends only when all 3200 have been
    // counted.
    while (drained < kThreads * kEach * 2) {
        // The share bridge keeps one pending callback; set a new one before each drain as the popup would (the
        // host threads may have posted everything before the first drain).
        NativeExt::ShareNativeBridge::setCallFunc([&, engineThread](int r) {
            // A plain bool and unlocked vectors are enough here because the callbacks are expected
            // on this one thread.
            offThread |= std::this_thread::get_id() != engineThread;
            shares.push_back(r);
            ++shareCallbacks;
        });
        drained += engine::EngineThreadQueue::getInstance().drain();
    }
    // Joining has to come before the vector is destroyed, since destroying a joinable std::thread
    // terminates the program.
    for (auto& th : threads) th.join();
    drained += engine::EngineThreadQueue::getInstance().drain();

    EXPECT_FALSE(offThread);
    EXPECT_EQ(codes.size(), static_cast<std::size_t>(kThreads * kEach));
    // Only a lower bound can be checked: one drain may take many share codes, but the first uses
    // up the pending callback and the others find none.
    EXPECT_GE(shareCallbacks.load(), 1);
    for (int c : codes) {
        EXPECT_GE(c, 100);
        EXPECT_LE(c, 106);
    }
}

TEST_F(NativeCallbacksTest, NothingArrivesBeforeTheEngineThreadDrains) {
    int seen = 0;
    NativeExt::AdNativeBridge::setAdCallBack([&](int) { ++seen; });
    // Joining first makes sure the code was already posted, so the zero below shows that it waits
    // in the queue and not that the thread was late.
    std::thread([] { NativeCallbacks::cbAd(105); }).join();
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(engine::EngineThreadQueue::getInstance().drain(), 1u);
    EXPECT_EQ(seen, 1);
}

TEST_F(NativeCallbacksTest, ShareCallbackRunsOnceAndCodesBeforeACallbackAreIgnored) {
    // Depends on TearDown of the earlier tests having cleared the ad callback, as SetUp does not
    // do it.
    NativeExt::AdNativeBridge::cbAd(100);  // no callback yet: ignored
    int result = -1;
    int calls = 0;
    NativeExt::ShareNativeBridge::setCallFunc([&](int r) {
        result = r;
        ++calls;
    });
    // Called on the bridge directly and not through NativeCallbacks, so the callback runs at once
    // without a drain. Code 7 uses the callback up and 8 finds none.
    NativeExt::ShareNativeBridge::cbShare(7);
    NativeExt::ShareNativeBridge::cbShare(8);
    EXPECT_EQ(result, 7);
    EXPECT_EQ(calls, 1);
}

TEST_F(DesktopHostTest, RegistersEveryHostMethodUnderTheHostClass) {
    TempDir dir;
    host::DesktopHost desktop(configFor(dir));
    desktop.registerAll();
    auto& bridge = engine::HostBridge::getInstance();
    EXPECT_EQ(host::DesktopHost::getMethods().size(), 40u);
    for (const auto& m : host::DesktopHost::getMethods())
        EXPECT_TRUE(bridge.hasMethod(SPROUT_HOST_CLASS, m.name, m.signature)) << m.name << m.signature;
    desktop.unregisterAll();
    for (const auto& m : host::DesktopHost::getMethods())
        EXPECT_FALSE(bridge.hasMethod(SPROUT_HOST_CLASS, m.name, m.signature)) << m.name;
}

TEST_F(DesktopHostTest, GameBridgesReachTheDesktopServices) {
    TempDir dir;
    host::DesktopHost desktop(configFor(dir));
    desktop.registerAll();

    NativeExt::CommonNativeBridge::initTextField(20, 80, 200, 150, "タップしてテキストを入力...");
    NativeExt::CommonNativeBridge::setTextFieldVisible(true);
    EXPECT_TRUE(desktop.getTextField().isVisible());
    NativeExt::CommonNativeBridge::setTextFieldString("もやし");
    desktop.getTextField().typeText("🌱");
    EXPECT_EQ(NativeExt::CommonNativeBridge::getTextFieldString(), "もやし🌱");
    desktop.getTextField().backspace();
    EXPECT_EQ(NativeExt::CommonNativeBridge::getTextFieldString(), "もやし");
    NativeExt::CommonNativeBridge::setTextFieldFrame(30, 90, 210, 140);
    EXPECT_EQ(desktop.getTextField().getFrame().y, 90.0f);
    EXPECT_EQ(desktop.getTextField().getText(), "もやし") << "moving the field keeps its text";
    EXPECT_TRUE(desktop.getTextField().hasKeyboard());
    NativeExt::CommonNativeBridge::deleteKeyboard();
    EXPECT_FALSE(desktop.getTextField().hasKeyboard());

    EXPECT_EQ(NativeExt::CommonNativeBridge::getAppVersion(), SPROUT_VERSION);
    NativeExt::CommonNativeBridge::sendEvent("Grade Up", "2", "", 99);
    std::ifstream in(dir.file("analytics.jsonl"));
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    // The event's category, action and label are kept; its value (99) is not (the line's time may hold a 99).
    const auto event = nlohmann::json::parse(line, nullptr, false);
    ASSERT_TRUE(event.is_object()) << line;
    EXPECT_EQ(event.value("category", ""), "Grade Up");
    EXPECT_EQ(event.value("action", ""), "2");
    for (const auto& [key, value] : event.items()) {
        if (key != "time") {
            EXPECT_NE(value.dump(), "99") << key;
        }
    }

    NativeExt::NotificationNativeBridge::initNotification();
    NativeExt::NotificationNativeBridge::registerNotificationOnce(30.0, "水やり", 1);
    NativeExt::NotificationNativeBridge::registerNotificationOnce(60.0, "収穫", 7);
    EXPECT_EQ(desktop.getNotifications().getEntries().size(), 2u);
    // Master data with one record now (ids 0 and 1 by count), yet the sparse id 7 scheduled earlier goes too.
    NativeExt::NotificationNativeBridge::cancelAll(1);
    EXPECT_TRUE(desktop.getNotifications().getEntries().empty());

    desktop.getSensors().setState(host::DeviceSensors::kState::kReversed, true);
    EXPECT_TRUE(NativeExt::SensorNativeBridge::isDeviceReversed(0.8f));
    desktop.getSensors().setState(host::DeviceSensors::kState::kBatteryLow, true);
    EXPECT_LT(NativeExt::SensorNativeBridge::getBatteryLevel().value_or(1.0f), 0.1f);
    NativeExt::SensorNativeBridge::startAccelerometer();
    EXPECT_TRUE(desktop.getSensors().isAccelerometerStarted());
}

TEST_F(DesktopHostTest, VideoCodesFromTheServiceThreadReachTheAdCallbackOnTheEngineThread) {
    TempDir dir;
    host::DesktopHost desktop(configFor(dir));
    desktop.registerAll();
    const auto engineThread = std::this_thread::get_id();
    std::vector<int> codes;
    NativeExt::AdNativeBridge::setAdCallBack([&](int code) {
        EXPECT_EQ(std::this_thread::get_id(), engineThread);
        codes.push_back(code);
    });
    NativeExt::AdNativeBridge::showAdstirVideo();
    // The video lasts as long as the house video's clip; frame by frame, as the executable's loop does it.
    ASSERT_TRUE(desktop.getHouseVideo().has_value());
    EXPECT_DOUBLE_EQ(desktop.getVideo().getPlaySeconds(), desktop.getHouseVideo()->seconds());
    const int frames = static_cast<int>(desktop.getVideo().getPlaySeconds() * 30.0) + 5;
    for (int frame = 0; frame < frames; ++frame) {
        engine::EngineThreadQueue::getInstance().drain();
        desktop.advance(1.0 / 30.0);
        desktop.waitIdle();
    }
    engine::EngineThreadQueue::getInstance().drain();
    EXPECT_EQ(codes, (std::vector<int>{100, 102, 104, 105}));
}

TEST_F(DesktopHostTest, RemovedMethodsYieldZeroValues) {
    TempDir dir;
    host::DesktopHost desktop(configFor(dir));
    desktop.registerAll();
    auto& bridge = engine::HostBridge::getInstance();
    bridge.unregisterMethod(SPROUT_HOST_CLASS, "getTextFieldString", "()Ljava/lang/String;");
    bridge.unregisterMethod(SPROUT_HOST_CLASS, "getBatteryLevel", "()F");
    bridge.unregisterMethod(SPROUT_HOST_CLASS, "isDeviceReversed", "(F)Z");
    bridge.unregisterMethod(SPROUT_HOST_CLASS, "getVerString", "()Ljava/lang/String;");
    desktop.getSensors().setState(host::DeviceSensors::kState::kReversed, true);
    NativeExt::CommonNativeBridge::setTextFieldString("kept by the host");
    EXPECT_EQ(NativeExt::CommonNativeBridge::getTextFieldString(), "");
    EXPECT_EQ(NativeExt::SensorNativeBridge::getBatteryLevel(), std::nullopt) << "no reading, not a dead battery";
    EXPECT_FALSE(NativeExt::SensorNativeBridge::isDeviceReversed(0.5f));
    EXPECT_EQ(NativeExt::CommonNativeBridge::getAppVersion(), "");
    // Calls of removed void methods are quiet no-ops.
    bridge.unregisterMethod(SPROUT_HOST_CLASS, "showAdstirVideo", "()V");
    NativeExt::AdNativeBridge::showAdstirVideo();
    desktop.advance(10.0);
    desktop.waitIdle();
    EXPECT_EQ(engine::EngineThreadQueue::getInstance().pending(), 0u);
}

// Several ranking requests of a kind out at once (a send per running event, the screen's own): each answer comes
// back to the caller that asked, once, whatever asked after it.
TEST_F(DesktopHostTest, EachRankingRequestIsAnsweredToItsOwnCaller) {
    TempDir dir;
    host::DesktopHost desktop(configFor(dir));
    desktop.registerAll();
    using NativeExt::LobiNativeBridge;
    std::vector<std::string> sends, details;
    for (const char* id : {"ev-a", "ev-b", "ev-c"}) {
        LobiNativeBridge::sendRanking(id, 5, [&sends, id](const std::string& text) {
            sends.push_back(std::string(id) + " " + nlohmann::json::parse(text)["ranking"]["id"].get<std::string>());
        });
    }
    for (const char* id : {"ev-b", "ev-a"}) {
        LobiNativeBridge::getRankingDetail(id, 10, [&details, id](const std::string& text) {
            details.push_back(std::string(id) + " " + nlohmann::json::parse(text)["ranking"]["id"].get<std::string>());
        });
    }
    desktop.waitIdle();
    engine::EngineThreadQueue::getInstance().drain();
    EXPECT_EQ(sends, (std::vector<std::string>{"ev-a ev-a", "ev-b ev-b", "ev-c ev-c"}));
    EXPECT_EQ(details, (std::vector<std::string>{"ev-b ev-b", "ev-a ev-a"}));
    EXPECT_FALSE(LobiNativeBridge::hasPendingSendRanking());
    EXPECT_FALSE(LobiNativeBridge::hasPendingGetRankingDetail());

    // Answers in another order than the requests (the service for many players answers as its replies come), a
    // repeated one and one for a ticket never handed out: each caller once, with its own text.
    std::vector<std::string> got;
    const auto first = LobiNativeBridge::getRankingList([&got](const std::string& t) { got.push_back("1:" + t); });
    const auto second = LobiNativeBridge::getRankingList([&got](const std::string& t) { got.push_back("2:" + t); });
    desktop.waitIdle();
    engine::EngineThreadQueue::getInstance().discard();  // the local service's own answers, dropped
    LobiNativeBridge::cbGetRankingList(second, "b");
    LobiNativeBridge::cbGetRankingList(first, "a");
    LobiNativeBridge::cbGetRankingList(first, "again");
    LobiNativeBridge::cbGetRankingList(second + 100, "stranger");
    EXPECT_EQ(got, (std::vector<std::string>{"2:b", "1:a"}));
}

// An answer reaches the engine thread once: one made on another thread waits for the next drain, one made on the
// engine thread (an HTTP completion of the ranking service for many players) is handed on at once, not queued for
// a second trip.
TEST_F(NativeCallbacksTest, AnAnswerMadeOnTheEngineThreadIsNotQueuedAgain) {
    using NativeExt::LobiNativeBridge;
    HostMethods::sendRanking.registerBody([](int64_t, const std::string&, int64_t) {});
    std::vector<std::string> got;
    const auto fromWorker = LobiNativeBridge::sendRanking("ev", 1, [&got](const std::string& t) { got.push_back(t); });
    const auto onEngine = LobiNativeBridge::sendRanking("ev", 2, [&got](const std::string& t) { got.push_back(t); });
    std::thread([fromWorker] { NativeCallbacks::cbSendRanking(fromWorker, "worker"); }).join();
    NativeCallbacks::cbSendRanking(onEngine, "engine");
    EXPECT_EQ(got, (std::vector<std::string>{"engine"}));
    EXPECT_EQ(engine::EngineThreadQueue::getInstance().drain(), 1u);
    EXPECT_EQ(got, (std::vector<std::string>{"engine", "worker"}));
}
