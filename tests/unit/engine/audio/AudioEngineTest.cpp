// The audio engine on its silent driver: what plays, at which volume, for how long, stepped by fixed frames.
#include "engine/AudioEngine.h"
#include "engine/Director.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using engine::AudioEngine;

// The trailing '/' survives lexically_normal, so file names can be appended directly.
const std::string kFixtures = (std::filesystem::path(SPROUT_TEST_FIXTURES_DIR) / "audio/").lexically_normal().string();

// A mono 16-bit WAV of `seconds` of a square wave.
void writeWav(const std::string& path, double seconds, int rate = 22050) {
    const auto frames = static_cast<uint32_t>(seconds * rate);
    std::vector<int16_t> samples(frames);
    // The sign flips every 50 samples, so one period is 100 samples, or 220.5 Hz at the default
    // rate.
    for (uint32_t i = 0; i < frames; ++i) samples[i] = (i / 50) % 2 ? 8000 : -8000;
    auto u32 = [](std::ofstream& out, uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& out, uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream out(path, std::ios::binary);
    const uint32_t dataBytes = frames * 2;
    out.write("RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file: 36 header bytes plus the samples, so
    // 22086 for the half-second file.
    u32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    // The format chunk is 16 bytes long: PCM, one channel, the rate, bytes per second, bytes per
    // frame (2) and bits per sample. A change to the sample type must change the last three
    // together with dataBytes.
    u32(out, 16);
    u16(out, 1);
    u16(out, 1);
    u32(out, rate);
    u32(out, rate * 2);
    u16(out, 2);
    u16(out, 16);
    out.write("data", 4);
    u32(out, dataBytes);
    out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
}

class AudioEngineTest : public ::testing::Test {
protected:
    // The engine comes from a static accessor and outlives the fixture, so volumes and history are
    // put back to known values before each test. Without this, a test that lowers a volume would
    // change the numbers the next one expects.
    void SetUp() override {
        audio = AudioEngine::getInstance();
        audio->setDriver(AudioEngine::kDriver::kSilent);
        audio->shutdown();
        audio->setEffectsVolume(1.0f);
        audio->setBackgroundMusicVolume(1.0f);
        audio->clearEffectHistory();
        halfSecond = dir.file("half.wav");
        writeWav(halfSecond, 0.5);
    }
    // Runs before the fixture's members are destroyed, so the engine is shut down while the sound
    // files still exist.
    void TearDown() override { audio->shutdown(); }

    // Time moves only through these calls. At 30 frames a second the half-second file lasts 15
    // frames, so the tests check at 14 and 16 and stay clear of rounding at the exact end.
    void step(int frames, float dt = 1.0f / 30.0f) {
        for (int i = 0; i < frames; ++i) audio->update(dt);
    }

    sprout::test::TempDir dir;
    AudioEngine* audio = nullptr;
    std::string halfSecond;
};

TEST_F(AudioEngineTest, SilentDriverIsChosenAndEffectPlaysForItsLength) {
    EXPECT_EQ(audio->getDriver(), AudioEngine::kDriver::kSilent);
    const unsigned id = audio->playEffect(halfSecond, false, 1.0f, 0.0f, 0.6f);
    ASSERT_NE(id, 0u);
    auto effect = audio->getEffect(id);
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->file, halfSecond);
    EXPECT_FLOAT_EQ(effect->gain, 0.6f);
    // The volume is the effect's gain times the effects volume: 0.6 * 1.0 here.
    EXPECT_FLOAT_EQ(effect->volume, 0.6f);
    EXPECT_FALSE(effect->loop);

    step(14);  // 0.467 s
    EXPECT_TRUE(audio->isEffectPlaying(id));
    step(2);  // 0.533 s
    EXPECT_FALSE(audio->isEffectPlaying(id));
    EXPECT_TRUE(audio->getActiveEffects().empty());
    // The history still names the effect after it has ended and left the active list.
    EXPECT_EQ(audio->getEffectHistory(), std::vector<std::string>{halfSecond});
}

TEST_F(AudioEngineTest, PitchChangesHowLongAnEffectLasts) {
    // Pitch divides the length: 0.5 s lasts 0.25 s at pitch 2 and 1.0 s at pitch 0.5.
    const unsigned fast = audio->playEffect(halfSecond, false, 2.0f);
    const unsigned slow = audio->playEffect(halfSecond, false, 0.5f);
    step(9);  // 0.3 s: the fast copy (0.25 s) is over
    EXPECT_FALSE(audio->isEffectPlaying(fast));
    EXPECT_TRUE(audio->isEffectPlaying(slow));
    step(21);  // 1.0 s
    EXPECT_FALSE(audio->isEffectPlaying(slow));
}

TEST_F(AudioEngineTest, LoopPauseResumeAndStop) {
    const unsigned looping = audio->playEffect(halfSecond, true);
    const unsigned once = audio->playEffect(halfSecond);
    audio->pauseEffect(once);
    // Two seconds is four lengths of the file, so only looping can keep the first effect alive and
    // only the pause can keep the second.
    step(60);
    EXPECT_TRUE(audio->isEffectPlaying(looping));
    ASSERT_TRUE(audio->getEffect(once));
    EXPECT_TRUE(audio->getEffect(once)->paused);  // paused time does not count
    audio->resumeEffect(once);
    // The effect was paused before any step, so its whole 0.5 s is still to come; 16 frames give
    // 0.533 s.
    step(16);
    EXPECT_FALSE(audio->getEffect(once));
    audio->stopEffect(looping);
    EXPECT_FALSE(audio->isEffectPlaying(looping));

    audio->playEffect(halfSecond, true);
    audio->playEffect(halfSecond, true);
    audio->stopAllEffects();
    EXPECT_TRUE(audio->getActiveEffects().empty());
}

TEST_F(AudioEngineTest, EffectsVolumeScalesEveryEffect) {
    const unsigned id = audio->playEffect(halfSecond, true, 1.0f, 0.0f, 0.5f);
    audio->setEffectsVolume(0.4f);
    // A change of the effects volume reaches an effect that is already playing: 0.5 * 0.4 = 0.2.
    // One started later gets it too: 1.0 * 0.4.
    EXPECT_FLOAT_EQ(audio->getEffect(id)->volume, 0.2f);
    const unsigned later = audio->playEffect(halfSecond, true, 1.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(audio->getEffect(later)->volume, 0.4f);
    // Values above the range are clamped to 1, not refused.
    audio->setEffectsVolume(7.0f);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 1.0f);
}

TEST_F(AudioEngineTest, NothingStartsForEmptyMissingOrBrokenFiles) {
    const std::string broken = dir.file("broken.mp3");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // engine opens the file.
    std::ofstream(broken) << "not a sound";
    // An id of 0 means nothing was started. Such attempts must stay out of the history as well.
    EXPECT_EQ(audio->playEffect(""), 0u);
    EXPECT_EQ(audio->playEffect(dir.file("absent.mp3")), 0u);
    EXPECT_EQ(audio->playEffect(broken), 0u);
    EXPECT_FALSE(audio->preloadEffect(broken));
    EXPECT_TRUE(audio->getEffectHistory().empty());
    audio->playBackgroundMusic(dir.file("absent.mp3"), true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

TEST_F(AudioEngineTest, Mp3OggAndWavDecodeAndPreload) {
    for (const std::string& file : {kFixtures + "tone_250ms.mp3", kFixtures + "tone_250ms.ogg", halfSecond}) {
        SCOPED_TRACE(file);
        EXPECT_FALSE(audio->isEffectLoaded(file));
        EXPECT_TRUE(audio->preloadEffect(file));
        EXPECT_TRUE(audio->isEffectLoaded(file));
    }
    const unsigned id = audio->playEffect(kFixtures + "tone_250ms.ogg");
    // The tone lasts 0.25 s: 6 frames stop short of it, and 9 frames (0.3 s) pass it.
    step(6);  // 0.2 s
    EXPECT_TRUE(audio->isEffectPlaying(id));
    step(3);
    EXPECT_FALSE(audio->isEffectPlaying(id));
    audio->unloadEffect(halfSecond);
    EXPECT_FALSE(audio->isEffectLoaded(halfSecond));
}

TEST_F(AudioEngineTest, MusicTrackLoopPauseResumeStopAndVolume) {
    audio->stopBackgroundMusic();  // nothing plays: no effect
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());

    audio->playBackgroundMusic(halfSecond, true);
    audio->setBackgroundMusicVolume(0.3f);
    // Three seconds is six lengths of the file, so the track must have looped to be playing still.
    step(90);
    auto music = audio->getMusicState();
    EXPECT_TRUE(music.playing);
    EXPECT_TRUE(music.loop);
    EXPECT_EQ(music.file, halfSecond);
    EXPECT_FLOAT_EQ(music.volume, 0.3f);

    audio->pauseBackgroundMusic();
    // A paused track counts as not playing; the paused flag of the music state tells it apart from
    // a stopped one.
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(audio->getMusicState().paused);
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();  // a stopped track does not come back
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());

    audio->playBackgroundMusic(kFixtures + "tone_250ms.mp3", false);  // once: ends with its length
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    step(12);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

TEST_F(AudioEngineTest, TheFrameLoopAdvancesPlayback) {
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    const unsigned id = audio->playEffect(halfSecond);
    // No call to update() here: the director's own loop must advance the audio, with the same 14
    // and 16 frame limits as above.
    for (int i = 0; i < 14; ++i) director->mainLoop(1.0f / 30.0f);
    EXPECT_TRUE(audio->isEffectPlaying(id));
    for (int i = 0; i < 2; ++i) director->mainLoop(1.0f / 30.0f);
    EXPECT_FALSE(audio->isEffectPlaying(id));
    director->reset();
}

}  // namespace

namespace {

// The device driver on SDL's dummy device: channels are really mixed (so pitch copies and panning run), and the
// bookkeeping follows the mixer's channels.
TEST(AudioEngineDeviceTest, DeviceDriverTracksChannels) {
    // Must come before the device driver is chosen, since SDL reads this variable when it opens
    // its audio.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    sprout::test::TempDir dir;
    const std::string file = dir.file("long.wav");
    // Long enough not to end during the checks, which do not step time: even at pitch 1.5 it lasts
    // over 3 s.
    writeWav(file, 5.0);
    AudioEngine* audio = AudioEngine::getInstance();
    audio->setDriver(AudioEngine::kDriver::kDevice);
    ASSERT_EQ(audio->getDriver(), AudioEngine::kDriver::kDevice);
    const unsigned shifted = audio->playEffect(file, false, 1.5f, -0.5f, 0.8f);
    const unsigned looping = audio->playEffect(file, true);
    ASSERT_NE(shifted, 0u);
    EXPECT_TRUE(audio->isEffectPlaying(shifted));
    EXPECT_TRUE(audio->isEffectPlaying(looping));
    audio->stopEffect(shifted);
    EXPECT_FALSE(audio->isEffectPlaying(shifted));
    EXPECT_TRUE(audio->isEffectPlaying(looping));
    audio->playBackgroundMusic(file, true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    // The engine is shared with other tests, so the device is closed and the silent driver put
    // back.
    audio->shutdown();
    audio->setDriver(AudioEngine::kDriver::kSilent);
}

}  // namespace
