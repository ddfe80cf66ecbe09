// The rewarded video in a window: the desktop's player shows the house video (the built clip, made from the game's
// own pictures) full screen over the game for the clip's length with its jingle at the game's music volume, and
// ends on the frame the game hears "finished" and "reward", the game's own track given back as the game left it;
// its close button stops it early without a reward. Malformed clip descriptions are refused with the fault named.
#include "../OverlayWindowTest.h"

#include "HouseVideo.h"
#include "RewardedVideoPlayer.h"
#include "ServiceThread.h"
#include "SproutSettings.h"

#include "engine/AudioEngine.h"
#include "engine/EngineThreadQueue.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

using host::HouseVideo;
using host::RewardedVideoPlayer;

class HouseVideoWindowTest : public sprout::test::OverlayWindowTest {
protected:
    void SetUp() override {
        OverlayWindowTest::SetUp();
        if (HasFatalFailure()) return;
        auto* files = engine::FileUtils::getInstance();
        files->setResourceRoots({SPROUT_BUILD_RESOURCES_DIR});
        files->setSearchPaths({"csb", "csb/android_share", "material", "houseWall", ""});
        clip = HouseVideo::load(std::string(SPROUT_BUILD_RESOURCES_DIR) + "/houseAds/house_video.json");
        ASSERT_TRUE(clip.has_value());
        overlay->setHouseVideo(*clip);
        thread = std::make_unique<host::ServiceThread>("test-video");
        player = std::make_unique<RewardedVideoPlayer>(
            *thread,
            [this](int code) {
                // As the game's native callback does: the code reaches the game on the engine thread.
                engine::EngineThreadQueue::getInstance().post([this, code] { codes.push_back(code); });
            },
            [] { return true; }, clip->seconds());
        player->setScreen(
            {[this](double) { overlay->playVideo([this] { player->cancel(); }); }, [this] { overlay->stopVideo(); }});
        audio = engine::AudioEngine::getInstance();
        audio->setDriver(engine::AudioEngine::kDriver::kSilent);
    }
    void TearDown() override {
        player.reset();
        thread.reset();
        audio->stopBackgroundMusic(true);
        OverlayWindowTest::TearDown();
    }
    // One frame of the executable's loop: the host's services and the overlay move on, then the game's frame
    // (which takes what the services answered) runs; shot() reads the picture of such a frame.
    void step() {
        thread->advance(kDt);
        thread->waitIdle();
        overlay->advance(kDt);
        engine::Director::getInstance()->mainLoop(kDt);
    }
    engine::Image shot() {
        thread->advance(kDt);
        thread->waitIdle();
        overlay->advance(kDt);
        return frame();
    }
    std::string caption() const {
        const auto* label = overlay->getHouseVideo()->getRoot()->getChildByName<engine::Label>(
            HouseVideo::kCaptionName);
        return label ? label->getString() : "";
    }
    // The game's field music at the player's volume, then muted for the video as the game does before asking.
    void gameAsksForTheVideo() {
        audio->playBackgroundMusic("sound/bgm/bgm_main.mp3", true);
        audio->setBackgroundMusicVolume(0.6f);
        step();
        audio->setBackgroundMusicVolume(0.0f);
        player->show();
    }

    static constexpr float kDt = 1.0f / 30.0f;
    std::optional<HouseVideo::Clip> clip;
    std::unique_ptr<host::ServiceThread> thread;
    std::unique_ptr<RewardedVideoPlayer> player;
    engine::AudioEngine* audio = nullptr;
    std::vector<int> codes;
};

TEST_F(HouseVideoWindowTest, PlaysTheHouseVideoForItsLengthThenGivesTheGameBack) {
    ASSERT_GE(clip->scenes.size(), 3u);
    EXPECT_DOUBLE_EQ(player->getPlaySeconds(), clip->seconds());
    EXPECT_GE(clip->seconds(), 5.0);
    gameAsksForTheVideo();
    ASSERT_TRUE(overlay->isVideoPlaying());
    const engine::Image first = shot();
    EXPECT_EQ(codes, (std::vector<int>{100, 102}));
    EXPECT_EQ(caption(), clip->scenes[0].caption);
    // The clip covers the game: nowhere is the game's ground left, and the picture is the clip's, not one colour.
    int ground = 0, light = 0;
    for (int y = 0; y < kHeight; y += 23) {
        for (int x = 0; x < kWidth; x += 23) {
            const engine::Color4B p = first.getPixel(x, y);
            ground += p == kGround;
            light += p.r + p.g + p.b > 600;
        }
    }
    EXPECT_EQ(ground, 0);
    EXPECT_GT(light, 20);
    // Its jingle on the music channel at the volume the player gave the game's music.
    EXPECT_EQ(audio->getMusicState().file, clip->music);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.6f);
    EXPECT_TRUE(gameKeys == 0 && gameTouches.empty());
    click(engine::Vec2(375.0f, 600.0f));
    EXPECT_TRUE(gameTouches.empty()) << "the video takes the touches";

    // Scene after scene for the clip's length; the end comes with the finish codes, not before.
    std::vector<std::string> captions{caption()};
    int frames = 1;
    while (overlay->isVideoPlaying() && frames < 30 * 20) {
        step();
        ++frames;
        if (caption() != captions.back() && overlay->isVideoPlaying()) captions.push_back(caption());
        if (overlay->isVideoPlaying()) EXPECT_EQ(codes.size(), 2u);
    }
    EXPECT_NEAR(frames * kDt, clip->seconds(), 0.1);
    EXPECT_EQ(captions.size(), clip->scenes.size());
    step();
    EXPECT_EQ(codes, (std::vector<int>{100, 102, 104, 105}));
    EXPECT_EQ(at(shot(), engine::Vec2(375.0f, 600.0f)), kGround) << "the game shows again";
    // The game's track back, muted as the game left it until it restores its volumes.
    EXPECT_EQ(audio->getMusicState().file, "sound/bgm/bgm_main.mp3");
    EXPECT_TRUE(audio->getMusicState().playing);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.0f);
}

TEST_F(HouseVideoWindowTest, TheCloseButtonStopsItEarlyWithoutAReward) {
    gameAsksForTheVideo();
    for (int i = 0; i < 30; ++i) step();
    ASSERT_TRUE(overlay->isVideoPlaying());
    const auto closeAt = overlay->findNodeCentre(HouseVideo::kCloseName);
    ASSERT_TRUE(closeAt.has_value());
    click(*closeAt);
    EXPECT_FALSE(overlay->isVideoPlaying());
    for (int i = 0; i < 30 * 12; ++i) step();
    EXPECT_EQ(codes, (std::vector<int>{100, 102, 106}));
    EXPECT_EQ(audio->getMusicState().file, "sound/bgm/bgm_main.mp3");
    EXPECT_TRUE(gameTouches.empty());
}

TEST(HouseVideoClipTest, MalformedDescriptionsAreRefused) {
    const char* good = R"({"title": "t", "music": "", "scenes": [{"seconds": 2, "picture": "a.png"}]})";
    ASSERT_TRUE(HouseVideo::parse(good, "good").has_value());
    EXPECT_DOUBLE_EQ(HouseVideo::parse(good, "good")->seconds(), 2.0);
    for (const char* bad : {
             "not json",
             R"({"scenes": []})",
             R"({"scenes": [{"seconds": 0, "picture": "a.png"}]})",
             R"({"scenes": [{"seconds": 2}]})",
             R"({"scenes": [{"seconds": 2, "picture": "a.png", "fit": "stretch"}]})",
             R"({"scenes": [{"seconds": 2, "picture": "a.png", "zoom": [1]}]})",
             R"({"scenes": [{"seconds": 2, "picture": "a.png", "sprouts": [1]}]})",
             R"({"scenes": [{"seconds": 61, "picture": "a.png"}]})",
             R"({"title": 3, "scenes": [{"seconds": 2, "picture": "a.png"}]})",
         })
        EXPECT_FALSE(HouseVideo::parse(bad, "bad").has_value()) << bad;
}

}  // namespace
