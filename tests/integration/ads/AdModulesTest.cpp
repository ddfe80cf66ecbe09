// The game's ad modules against a recording host: what launch registers and in which order, the loading scene's
// two ads in their places, malformed ids stopped with an error, and a run without any ad method that is otherwise
// the same run. The game is launched in this process on a temporary data directory and the build's published
// master data, and stepped to the field.
#include "GameApplication.h"
#include "Manager/GameManager.h"
#include "Manager/MedalManager.h"
#include "ad/AMoAd.h"
#include "ad/IMobile.h"
#include "database/sqliteDAO.h"
#include "master/LoadingScene.h"
#include "scene/MainScene.h"

#include "DesktopHost.h"
#include "LogCapture.h"
#include "SproutSettings.h"
#include "InProcessGame.h"
#include "TempDir.h"

#include "engine/AudioEngine.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/EngineThreadQueue.h"
#include "engine/FileUtils.h"
#include "engine/HostBridge.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

using sprout::test::LogCapture;
using sprout::test::TempDir;

namespace {

constexpr float kFrame = 1.0f / 30.0f;
const std::string kInterstitial = SPROUT_AMOAD_INTERSTITIAL_SID;
const std::string kInline = SPROUT_AMOAD_INLINE_SID;
const std::string kPublisher = SPROUT_IMOBILE_PUBLISHER_ID;
const std::string kMedia = SPROUT_IMOBILE_MEDIA_ID;
const std::string kSpot1 = SPROUT_IMOBILE_SPOT_ID_1;
const std::string kSpot2 = SPROUT_IMOBILE_SPOT_ID_2;

bool isAdMethod(const std::string& name) { return name.rfind("amoad", 0) == 0 || name.rfind("imobile", 0) == 0; }

template <class T>
T* runningChild() {
    auto* running = engine::Director::getInstance()->getRunningScene();
    if (!running) return nullptr;
    for (auto* child : running->getChildren())
        if (auto* found = dynamic_cast<T*>(child)) return found;
    return nullptr;
}

std::string describe(const std::string& name, const engine::HostArgs& args) {
    std::string text = name + "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) text += ",";
        if (std::holds_alternative<std::string>(args[i])) {
            text += std::get<std::string>(args[i]);
        } else if (std::holds_alternative<double>(args[i]) || std::holds_alternative<float>(args[i])) {
            text += std::to_string(engine::HostBridge::asDouble(args[i]));
        } else {
            text += std::to_string(engine::HostBridge::asInt64(args[i]));
        }
    }
    return text + ")";
}

// Every host method the desktop answers, recorded in call order with its arguments; each answers its zero value.
// The ad methods can be left out.
struct RecordingHost {
    std::vector<std::string> calls;
    // Whether the loading scene was still the running one when each call came.
    std::vector<bool> duringLoading;

    void install(bool withAds) {
        auto& bridge = engine::HostBridge::getInstance();
        bridge.unregisterAll();
        for (const auto& m : host::DesktopHost::getMethods()) {
            if (!withAds && isAdMethod(m.name)) continue;
            bridge.registerMethod(SPROUT_HOST_CLASS, m.name, m.signature,
                                  [this, name = m.name](const engine::HostArgs& args) {
                                      calls.push_back(describe(name, args));
                                      duringLoading.push_back(runningChild<LoadingScene>() != nullptr);
                                      return engine::HostValue();
                                  });
        }
    }
    std::vector<std::string> adCalls() const {
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (isAdMethod(c.substr(0, c.find('(')))) out.push_back(c);
        return out;
    }
    // The other calls, each once, in the order they first came (how often a per-frame call comes depends on how
    // many frames the documents take to read).
    std::vector<std::string> otherCallsFirstSeen() const {
        std::vector<std::string> out;
        std::set<std::string> seen;
        for (const auto& c : calls)
            if (!isAdMethod(c.substr(0, c.find('('))) && seen.insert(c).second) out.push_back(c);
        return out;
    }
    std::size_t indexOf(const std::string& call) const {
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i] == call) return i;
        return calls.size();
    }
};

struct AdLaunch : ::testing::Test {
    void SetUp() override {
        engine::Log::setStderrEnabled(false);
        engine::EngineThreadQueue::getInstance().setEngineThread(std::this_thread::get_id());
        engine::AudioEngine::getInstance()->setDriver(engine::AudioEngine::kDriver::kSilent);
        engine::FileUtils::getInstance()->setResourceRoots({SPROUT_BUILD_RESOURCES_DIR});
        GameApplication::setMasterUrl("");
    }
    void TearDown() override { sprout::test::finishInProcessGame(); }

    // Launches a fresh game in its own data directory and steps it to the field; then a background save.
    void runToField(RecordingHost& host, bool withAds, std::size_t* callsAtLaunch = nullptr) {
        auto dir = std::make_unique<TempDir>();
        engine::Director::getInstance()->reset();
        engine::FileUtils::getInstance()->setWritablePath(dir->path());
        sqliteDAO::setDatabasePath(dir->file("sprout.db"));
        engine::WallClock::setFixed(1700000000.0);
        engine::Random::seed(5);
        GameManager::resetForTesting();
        MedalManager::getInstance()->getAcquiredMedalQueue().clear();
        host.install(withAds);

        auto app = std::make_unique<GameApplication>();
        app->setFixedDelta(kFrame);
        ASSERT_TRUE(app->launch());
        if (callsAtLaunch) *callsAtLaunch = host.calls.size();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!runningChild<MainScene>() && std::chrono::steady_clock::now() < deadline) {
            app->stepFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_NE(runningChild<MainScene>(), nullptr) << "the field never came";
        for (int i = 0; i < 3; ++i) app->stepFrame();
        app->enterBackground();
        EXPECT_FALSE(GameManager::isFirstGame());
        engine::Director::getInstance()->reset();
        m_dirs.push_back(std::move(dir));
    }

    std::vector<std::unique_ptr<TempDir>> m_dirs;
};

}  // namespace

TEST_F(AdLaunch, LaunchRegistersInOrderAndTheLoadingSceneShowsTheBannerAndTheSecondSpot) {
    RecordingHost host;
    std::size_t atLaunch = 0;
    runToField(host, true, &atLaunch);

    const std::string banner = "amoadShow(" + kInline + ")";
    const std::vector<std::string> expected = {
        "amoadRegisterInterstitialAd(" + kInterstitial + ")",
        "amoadRegisterInlineAd(" + kInline + ",0,2,3,1,0,0)",
        "imobileRegisterSpotFullScreen(" + kPublisher + "," + kMedia + "," + kSpot1 + ")",
        "imobileRegisterSpotFullScreen(" + kPublisher + "," + kMedia + "," + kSpot2 + ")",
        banner,
        "imobileShow(" + kSpot2 + ")",
    };
    EXPECT_EQ(host.adCalls(), expected);

    // The registrations and the banner belong to the launch, the banner before the loading screen's own report.
    const std::size_t bannerAt = host.indexOf(banner);
    ASSERT_LT(bannerAt, atLaunch);
    EXPECT_LT(bannerAt, host.indexOf("sendScreen(LoadingScene)"));
    EXPECT_LT(host.indexOf("sendScreen(LoadingScene)"), atLaunch);
    // The spot comes at the end of loading, while the loading screen still runs, and only once.
    const std::size_t spotAt = host.indexOf("imobileShow(" + kSpot2 + ")");
    ASSERT_LT(spotAt, host.calls.size());
    EXPECT_GE(spotAt, atLaunch);
    EXPECT_TRUE(host.duringLoading[spotAt]);
}

TEST_F(AdLaunch, WithoutAnyAdMethodTheRunIsOtherwiseTheSame) {
    RecordingHost withAds;
    runToField(withAds, true);
    ASSERT_FALSE(withAds.adCalls().empty());

    RecordingHost without;
    runToField(without, false);
    EXPECT_TRUE(without.adCalls().empty());
    EXPECT_EQ(without.otherCallsFirstSeen(), withAds.otherCallsFirstSeen());
}

TEST(AdModules, MalformedIdsAreLoggedAndNotPassedOn) {
    engine::HostBridge::getInstance().unregisterAll();
    RecordingHost host;
    host.install(true);
    const std::string upper = "3F9A1C0D2E4B5A6978C1D0E2F3A4B5C6D7E8F90112233445566778899AABBCCD";
    const std::string shortId = kInterstitial.substr(1);
    const std::string notHex = std::string(63, 'a') + "g";

    struct Case {
        std::function<void()> call;
        std::string id;  // what the error line names
    };
    const std::vector<Case> cases = {
        {[&] { AMoAd::registerInterstitialAd(upper); }, upper},
        {[&] { AMoAd::registerInterstitialAd(shortId); }, shortId},
        {[&] { AMoAd::registerInlineAd(notHex, 0, 2, 3, 1, 0, 0); }, notHex},
        {[&] { AMoAd::show(""); }, "\"\""},
        {[&] { AMoAd::showInterstitialAd(kInterstitial + "0"); }, kInterstitial + "0"},
        {[&] { IMobile::registerSpotFullScreen("3481", kMedia, kSpot1); }, "3481"},
        {[&] { IMobile::registerSpotFullScreen(kPublisher, "21673a", kSpot1); }, "21673a"},
        {[&] { IMobile::registerSpotFullScreen(kPublisher, kMedia, "5590811"); }, "5590811"},
        {[&] { IMobile::show(" 559082"); }, " 559082"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        c.call();
        EXPECT_TRUE(host.calls.empty()) << c.id << ": " << host.calls.front();
        ASSERT_EQ(log.lines().size(), 1u) << c.id;
        EXPECT_NE(log.lines()[0].find(c.id), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find("ignored"), std::string::npos) << log.lines()[0];
        host.calls.clear();
    }

    // Well-formed ids pass, with a leading zero kept.
    LogCapture log;
    AMoAd::showInterstitialAd(kInterstitial);
    IMobile::registerSpotFullScreen("01234", "000001", "099999");
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(host.calls, (std::vector<std::string>{"amoadShowInterstitialAd(" + kInterstitial + ")",
                                                    "imobileRegisterSpotFullScreen(01234,000001,099999)"}));
    engine::HostBridge::getInstance().unregisterAll();
}

TEST(AdModules, ReachTheDesktopAdServiceByTheirNamesAndSignatures) {
    TempDir dir;
    engine::HostBridge::getInstance().unregisterAll();
    host::DesktopHost::Config config;
    config.writableDir = dir.path();
    config.opener = {"true"};
    config.sysRoot = dir.file("no-sys");
    host::DesktopHost desktop(config);
    desktop.registerAll();
    auto& ads = desktop.getAds();

    AMoAd::registerInterstitialAd(kInterstitial);
    AMoAd::registerInlineAd(kInline, 0, 2, 3, 1, 0, 0);
    IMobile::registerSpotFullScreen(kPublisher, kMedia, kSpot1);
    AMoAd::show(kInline);
    IMobile::show(kSpot1);
    AMoAd::showInterstitialAd(kInterstitial);

    EXPECT_TRUE(ads.isInterstitialRegistered(kInterstitial));
    ASSERT_TRUE(ads.getInlineAd().has_value());
    EXPECT_EQ(ads.getInlineAd()->verticalAlign, 3);
    EXPECT_EQ(ads.getInlineAd()->adjustMode, 1);
    ASSERT_TRUE(ads.getSpot(kSpot1).has_value());
    EXPECT_EQ(ads.getSpot(kSpot1)->publisherId, kPublisher);
    EXPECT_TRUE(ads.isInlineShown());
    // Headless nothing stays on screen and nothing waits.
    EXPECT_FALSE(ads.isFullScreenOpen());
    desktop.unregisterAll();
}
