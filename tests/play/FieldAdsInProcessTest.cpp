// The field's ads, with the whole game run in this process headless: the video offer (accepted with the desktop's
// own video player, declined, and offline, where the player's failure makes the next offer say so) and the
// moments of the full-screen interstitial as a table of game states.
#include "GameApplication.h"
#include "Manager/GameManager.h"
#include "Manager/SceneFlags.h"
#include "NativeCallbacks.h"
#include "popup/PopupVideo.h"
#include "rules/Field.h"
#include "rules/Spray.h"
#include "scene/MainScene.h"
#include "util/MasterValues.h"

#include "InProcessGame.h"
#include "LaunchedGame.h"
#include "RewardedVideoPlayer.h"
#include "ServiceThread.h"
#include "SproutSettings.h"
#include "TempDir.h"

#include "engine/Clock.h"
#include "engine/HostBridge.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using sprout::test::TempDir;

namespace {

using Touch = engine::ui::Widget::kTouchEventType;

struct FieldAds : playtest::LaunchedGame {
    std::unique_ptr<host::ServiceThread> thread;
    std::unique_ptr<host::RewardedVideoPlayer> video;
    // Atomic because the player's callback may read it on another thread while a test changes it.
    // It is read at each call, so a change made after launch still counts.
    std::atomic<bool> online{true};
    int videoRequests = 0;
    std::vector<std::string> messages;
    std::vector<std::string> interstitials;

    uint64_t seed() const override { return 5; }
    void beforeLaunch() override {
        thread = std::make_unique<host::ServiceThread>("test-video");
        video = std::make_unique<host::RewardedVideoPlayer>(
            *thread, [](int code) { NativeCallbacks::cbAd(code); }, [this] { return online.load(); }, 0.5);
    }
    // Host methods after launch (the launch clears nothing, but the loading scene registers its own ads).
    void afterLaunch() override {
        auto& bridge = engine::HostBridge::getInstance();
        // The request is counted before the player starts, so a video that then fails still counts
        // as asked for.
        bridge.registerMethod(SPROUT_HOST_CLASS, "showAdstirVideo", "()V", [this](const engine::HostArgs&) {
            ++videoRequests;
            video->show();
            return engine::HostValue{};
        });
        bridge.registerMethod(SPROUT_HOST_CLASS, "showMsg", "(Ljava/lang/String;)V", [this](const engine::HostArgs& a) {
            messages.push_back(engine::HostBridge::asString(a.at(0)));
            return engine::HostValue{};
        });
        bridge.registerMethod(SPROUT_HOST_CLASS, "amoadShowInterstitialAd", "(Ljava/lang/String;)V",
                              [this](const engine::HostArgs& a) {
                                  interstitials.push_back(engine::HostBridge::asString(a.at(0)));
                                  return engine::HostValue{};
                              });
    }
    void afterFrame() override {
        // The video's time advances by the same kFrame as the game. Waiting for idle afterwards
        // finishes the work that has come due before the next frame, so results don't depend on
        // thread scheduling.
        thread->advance(kFrame);
        thread->waitIdle();
    }
    void TearDown() override {
        // The player was built on the thread, so it goes first. Both go before the game is taken
        // down, because the player reports into it.
        video.reset();
        thread.reset();
        LaunchedGame::TearDown();
    }

    PopupVideo* offer() {
        for (auto* child : scene->getChildren())
            if (auto* popup = dynamic_cast<PopupVideo*>(child)) return popup;
        return nullptr;
    }
    // Presses the video button's offer open and answers it with OK (true) or close.
    void answerOffer(bool ok) {
        scene->getFooterController()->showPopupVideo();
        PopupVideo* popup = offer();
        ASSERT_NE(popup, nullptr) << "the video button opens the offer";
        EXPECT_TRUE(popup->isCsbVisible());
        seconds(0.6f);
        if (ok) popup->pushStart(nullptr, Touch::kEnded);
        else popup->pushClose(nullptr, Touch::kEnded);
        seconds(0.6f);
        EXPECT_EQ(offer(), nullptr) << "the offer is gone once answered";
    }
    int sprays() { return scene->getField()->getSpray().getCount(); }
    bool recoveryBalloonShown() {
        engine::Node* balloon = scene->getFooter()->getChildByName("recovery_balloon");
        return balloon && balloon->isVisible();
    }
};

TEST_F(FieldAds, AcceptedOfferPlaysTheVideoAndItsRewardRefillsSpraysAndUsesOneVideo) {
    gm->setAvailableVideoCount(3);
    gm->setSprayCount(0);
    scene->getFooterController()->updateFooterSpray();
    answerOffer(true);
    EXPECT_EQ(videoRequests, 1);
    EXPECT_EQ(sprays(), 0) << "nothing before the video has finished";
    seconds(1.0f);
    EXPECT_GT(sprays(), 0);
    EXPECT_EQ(gm->getAvailableVideoCount(), 2);
    EXPECT_TRUE(recoveryBalloonShown());
    EXPECT_TRUE(messages.empty());
}

TEST_F(FieldAds, DeclinedOfferAsksForNoVideoAndChangesNothing) {
    gm->setAvailableVideoCount(3);
    gm->setSprayCount(1);
    scene->getFooterController()->updateFooterSpray();
    answerOffer(false);
    seconds(1.0f);
    EXPECT_EQ(videoRequests, 0);
    EXPECT_EQ(sprays(), 1);
    EXPECT_EQ(gm->getAvailableVideoCount(), 3);
    EXPECT_FALSE(recoveryBalloonShown());
}

TEST_F(FieldAds, OfferWithNoVideoLeftTodayOnlyCloses) {
    gm->setAvailableVideoCount(0);
    // The offer is accepted, not closed, so only the count of zero can hold back the request.
    answerOffer(true);
    seconds(1.0f);
    EXPECT_EQ(videoRequests, 0);
}

TEST_F(FieldAds, OfflineTheVideoFailsWithoutRewardAndTheNextOfferSaysSoInsteadOfAsking) {
    online = false;
    gm->setAvailableVideoCount(3);
    gm->setSprayCount(0);
    scene->getFooterController()->updateFooterSpray();
    answerOffer(true);
    seconds(1.0f);
    EXPECT_EQ(videoRequests, 1);
    EXPECT_TRUE(SceneFlags::getInstance()->getIsVideoError());
    EXPECT_EQ(sprays(), 0);
    EXPECT_EQ(gm->getAvailableVideoCount(), 3);

    answerOffer(true);
    seconds(1.0f);
    EXPECT_EQ(videoRequests, 1) << "a known failure is not asked again";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], gm->getWord("videoFailed"));
}

TEST_F(FieldAds, InterstitialShowsOnlyAtItsMomentsAndIntervals) {
    const int interval = VDUtil::MasterValues::parameterInt("interstitialAdInterval");
    const int minGrade = VDUtil::MasterValues::parameterInt("minInterstitialAdLaboratoryGrade");
    ASSERT_GT(minGrade, 1);
    const long now = static_cast<long>(engine::WallClock::nowSeconds());
    // A running event the player has a record of, seen or not yet seen.
    auto& ranking = gm->getRankingMap().begin()->second;
    const int rankingId = ranking.id;
    enum kEvent { kNoEvent, kUnseen, kSeen };
    struct Case {
        const char* what;
        int grade;
        long sinceLast;
        bool gradeUpPending, videoPlaying;
        kEvent event;
        bool shown;
    };
    const Case cases[] = {
        {"at the minimum grade after the interval", minGrade, interval + 1, false, false, kNoEvent, true},
        {"above it", minGrade + 3, interval + 100, false, false, kNoEvent, true},
        {"below the minimum grade", minGrade - 1, interval + 1, false, false, kNoEvent, false},
        {"exactly the interval after the last", minGrade, interval, false, false, kNoEvent, false},
        {"within the interval", minGrade, interval / 2, false, false, kNoEvent, false},
        {"grade-up greeting due", minGrade, interval + 1, true, false, kNoEvent, false},
        {"during a video", minGrade, interval + 1, false, true, kNoEvent, false},
        {"running event not yet seen", minGrade, interval + 1, false, false, kUnseen, false},
        {"running event seen", minGrade, interval + 1, false, false, kSeen, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gm->setLaboratoryGrade(c.grade);
        SceneFlags::getInstance()->setLastInterstitialTime(now - c.sinceLast);
        SceneFlags::getInstance()->setLaboGradeUpPending(c.gradeUpPending);
        SceneFlags::getInstance()->setIsVideoPlaying(c.videoPlaying);
        gm->getUserRankingMap().erase(rankingId);
        if (c.event == kNoEvent) {
            ranking.start = "2000-01-01 00:00:00";
            ranking.end = "2000-01-02 00:00:00";
        } else {
            ranking.start = "2000-01-01 00:00:00";
            ranking.end = "2099-01-01 00:00:00";
            ranking.androidVersion = "0.0.1";
            gm->getUserRankingMap().edit(rankingId).hasSeen = c.event == kSeen;
        }
        interstitials.clear();
        scene->getAdSpot()->checkInterstitial();
        EXPECT_EQ(interstitials.size(), c.shown ? 1u : 0u);
        if (c.shown) {
            EXPECT_EQ(interstitials[0], SPROUT_AMOAD_INTERSTITIAL_SID);
            EXPECT_EQ(SceneFlags::getInstance()->getLastInterstitialTime(), now);
        } else {
            EXPECT_EQ(SceneFlags::getInstance()->getLastInterstitialTime(), now - c.sinceLast)
                << "the clock of the last ad stays";
        }
    }
}

TEST_F(FieldAds, ReturningToTheForegroundIsAnInterstitialMoment) {
    gm->setLaboratoryGrade(VDUtil::MasterValues::parameterInt("minInterstitialAdLaboratoryGrade"));
    // Zero puts the last ad far in the past, so the interval cannot block the first return.
    SceneFlags::getInstance()->setLastInterstitialTime(0);
    SceneFlags::getInstance()->setLaboGradeUpPending(false);
    app.applicationDidEnterBackground();
    engine::WallClock::advance(60);
    app.applicationWillEnterForeground();
    frames(3);
    EXPECT_EQ(interstitials.size(), 1u);
    // A second return within the interval shows nothing more.
    app.applicationDidEnterBackground();
    // The ad shown at the first return restarted the interval, and only about 60 more seconds pass
    // here. The list isn't cleared, so a size of 1 means nothing was added.
    engine::WallClock::advance(60);
    app.applicationWillEnterForeground();
    frames(3);
    EXPECT_EQ(interstitials.size(), 1u);
}

}  // namespace
