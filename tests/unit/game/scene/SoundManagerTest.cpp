// SoundManager: the stored switch, names to files, the effect gain, and the fixed-step fades on the running scene.
#include "SceneFixture.h"

#include "Manager/SoundManager.h"

#include <cmath>
#include <filesystem>

using scenetest::SceneTest;

namespace {
// Tests SoundManager against the silent audio driver by reading back what the audio engine was
// told to play and at which volume. The manager is a singleton that outlives a case, so SetUp
// restores its effect volume after the base fixture has reset the engine, the stored switch and
// the director. The fade cases start an empty scene first, because a fade advances with the frames
// of the running scene.
class SoundManagerTest : public SceneTest {
public:
    SoundManager* sound = SoundManager::getInstance();
    void SetUp() override {
        SceneTest::SetUp();
        sound->setVolumeSE(1.0f);
    }
};
}  // namespace

TEST_F(SoundManagerTest, SwitchOffStartsNothingButStillPreloads) {
    // The switch is stored in this case's own settings file, a real one that exists while the case runs.
    auto* settings = engine::UserDefault::getInstance();
    EXPECT_EQ(settings->getFilePath(), dir.file(engine::UserDefault::kFileName));
    ASSERT_TRUE(settings->setBoolForKey("SOUND_SWITCH", false));
    EXPECT_TRUE(std::filesystem::exists(dir.file(engine::UserDefault::kFileName)));
    // An id of 0 means that nothing was started; an empty name gives the same result in the next
    // case.
    EXPECT_EQ(sound->playSE("se_button"), 0u);
    sound->playBackgroundMusic("bgm_main", true);
    EXPECT_FALSE(sound->isBackgroundMusic());
    EXPECT_TRUE(audio->getEffectHistory().empty());
    sound->preloadEffect("se_coin");
    EXPECT_TRUE(audio->isEffectLoaded("sound/se/se_coin.mp3"));
}

TEST_F(SoundManagerTest, NamesBecomeFilesAndTheGainIsPassedOn) {
    sound->setVolumeSE(0.4f);
    const unsigned id = sound->playSE("se_medal");
    ASSERT_NE(id, 0u);
    auto effect = audio->getEffect(id);
    ASSERT_TRUE(effect.has_value());
    EXPECT_EQ(effect->file, "sound/se/se_medal.mp3");
    // The manager's volume reaches the effect as its own gain, apart from the engine's overall
    // effects volume, which the fixture leaves at 1.
    EXPECT_FLOAT_EQ(effect->gain, 0.4f);
    EXPECT_FALSE(effect->loop);
    EXPECT_EQ(sound->playSE(""), 0u);
    // The same name plays as an effect but not as a voice, so the two kinds are looked up
    // separately.
    EXPECT_EQ(sound->playVoice("se_medal"), 0u);

    sound->playBackgroundMusic("bgm_main", true);
    EXPECT_TRUE(sound->isBackgroundMusic());
    EXPECT_EQ(audio->getMusicState().file, "sound/bgm/bgm_main.mp3");
    EXPECT_TRUE(audio->getMusicState().loop);
}

TEST_F(SoundManagerTest, StopAndResumeFollowTheSwitch) {
    sound->stopBackgroundMusic();  // nothing plays: nothing happens
    EXPECT_FALSE(sound->isBackgroundMusic());
    sound->playBackgroundMusic("bgm_main", true);
    sound->pauseBackGroundMusic();
    EXPECT_FALSE(sound->isBackgroundMusic());
    // Resuming with the switch off stays silent but does not lose the paused track: once the
    // switch is on again, a second resume brings it back.
    engine::UserDefault::getInstance()->setBoolForKey("SOUND_SWITCH", false);
    sound->resumeBackgroundMusic();
    EXPECT_FALSE(sound->isBackgroundMusic());
    engine::UserDefault::getInstance()->setBoolForKey("SOUND_SWITCH", true);
    sound->resumeBackgroundMusic();
    EXPECT_TRUE(sound->isBackgroundMusic());
}

TEST_F(SoundManagerTest, FadeInStopsAtTheTargetOrWhenTheWindowCloses) {
    struct Case {
        float target;
        float low, high;
    };
    // With target 0.3 the fade gets there and may overshoot by up to 0.05. With target 0.9 its
    // time runs out first, so the volume stays between 0.70 and 0.80.
    for (const Case& c : {Case{0.3f, 0.3f, 0.35f}, Case{0.9f, 0.70f, 0.80f}}) {
        // A fresh director and scene for each round keep the first fade from running on into the
        // second.
        engine::Director::getInstance()->reset();
        runEmptyScene();
        sound->fadeInBackgroundMusic("bgm_main", true, 0.0f, c.target);
        EXPECT_TRUE(sound->isBackgroundMusic());
        EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.0f);
        seconds(3.0f);
        const float v = audio->getBackgroundMusicVolume();
        EXPECT_GE(v, c.low - 1e-4f) << "target " << c.target;
        EXPECT_LE(v, c.high + 1e-4f) << "target " << c.target;
        // An unchanged volume two seconds later shows that the fade has ended and was not just
        // passing through the range.
        seconds(2.0f);
        EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), v) << "the fade must have ended";
    }
}

TEST_F(SoundManagerTest, FadeOutRunsItsCallbackAfterTheWindowUnlessTheSceneIsReplaced) {
    runEmptyScene();
    audio->setBackgroundMusicVolume(0.6f);
    int calls = 0;
    sound->fadeOutBackgroundMusic([&] { ++calls; }, 0.0f);
    seconds(1.0f);
    EXPECT_EQ(calls, 0);
    EXPECT_LT(audio->getBackgroundMusicVolume(), 0.6f);
    seconds(1.0f);
    EXPECT_EQ(calls, 1);
    // The last step may leave up to 0.05 of volume, hence the tolerance.
    EXPECT_NEAR(audio->getBackgroundMusicVolume(), 0.0f, 0.051f);

    audio->setBackgroundMusicVolume(0.6f);
    sound->fadeOutBackgroundMusic([&] { ++calls; }, 0.0f);
    // The fade ends with the scene it started on, so its callback is lost and calls stays at 1.
    // Work that must happen after a scene change cannot depend on this callback.
    engine::Director::getInstance()->replaceScene(engine::Scene::create());
    seconds(2.0f);
    EXPECT_EQ(calls, 1);
}
