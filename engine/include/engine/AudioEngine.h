// AudioEngine: sound effects and the one background-music track, on SDL2_mixer.
//
// Owns every decoded sound (effects cached by file, with resampled copies per pitch) and the music data. Files are
// found through FileUtils' search paths; MP3, OGG and WAV are read.
//
// Two drivers share one model of what plays:
//  - kDevice plays through the sound device;
//  - kSilent (headless runs, tests, or when no device opens) plays nothing aloud but keeps the same bookkeeping:
//    an effect "plays" for its decoded length divided by its pitch, music for its length, advanced by `update(dt)`
//    with the frame's delta, so a test can step frames and ask what is playing and at which volume.
// The driver is chosen on first use: kSilent when SDL_AUDIODRIVER is "dummy" or setDriver(kSilent) was called
// before, kDevice otherwise (falling back to kSilent with a log line when the device cannot be opened).
//
// Volumes are 0.0 to 1.0. An effect sounds at gain × effects volume; music at the music volume.
// Sound ids start at 1; 0 means "nothing started" (empty name, missing or unreadable file).
//
// Engine thread only. Once something has started, the director's scheduler calls `update(dt)` every frame
// (tests without a frame loop may call it themselves).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class AudioEngine {
public:
    enum class kDriver { kDevice, kSilent };

    struct EffectState {
        unsigned id = 0;
        std::string file;  // as the caller named it
        float gain = 1.0f;
        float pitch = 1.0f;
        float pan = 0.0f;
        bool loop = false;
        bool paused = false;
        float volume = 1.0f;  // what it sounds at: gain × effects volume
    };

    struct MusicState {
        std::string file;  // empty when no track was started
        bool loop = false;
        bool playing = false;  // started, not finished, not paused
        bool paused = false;
        float volume = 1.0f;
    };

    static AudioEngine* getInstance();

    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Chooses the driver; takes effect at once (everything playing stops, loaded data is kept only when the
    // driver does not change).
    void setDriver(kDriver driver);
    kDriver getDriver();

    // ---- effects ----
    // Starts `file` once or looping. Pitch 1.0 is the recorded speed (0.25 to 4.0, done by resampling), pan -1
    // (left) to 1 (right), gain 0 to 1. Returns the sound id, 0 when nothing started.
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    void stopEffect(unsigned id);
    void pauseEffect(unsigned id);
    void resumeEffect(unsigned id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    // Decodes the file into memory so the first play does not wait; false when it cannot be read.
    bool preloadEffect(const std::string& file);
    // Stops the file's effects and frees its data.
    void unloadEffect(const std::string& file);
    bool isEffectLoaded(const std::string& file) const;
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return m_effectsVolume; }

    // ---- music ----
    bool preloadBackgroundMusic(const std::string& file);
    // Starts `file` from its beginning, replacing any track.
    void playBackgroundMusic(const std::string& file, bool loop);
    // Stops the track; its data stays loaded unless `releaseData`.
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying();
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return m_musicVolume; }

    // ---- what plays ----
    // Effects that have started and not finished or been stopped (paused ones included), in id order.
    std::vector<EffectState> getActiveEffects();
    std::optional<EffectState> getEffect(unsigned id);
    bool isEffectPlaying(unsigned id);
    MusicState getMusicState();
    // Every effect file started since the last clear, in order (what a player would have heard).
    const std::vector<std::string>& getEffectHistory() const { return m_history; }
    void clearEffectHistory() { m_history.clear(); }

    // Advances the silent driver's playback by `dt` seconds and forgets finished sounds (both drivers).
    void update(float dt);

    // Stops everything, frees all data and closes the device. The next call opens it again.
    void shutdown();

    struct Impl;

private:
    AudioEngine();
    ~AudioEngine();

    bool ensureOpen();
    // Has the director's scheduler call update(dt) every frame.
    void ensureTicking();
    void reap();

    std::unique_ptr<Impl> m_impl;
    std::optional<kDriver> m_requestedDriver;
    float m_effectsVolume = 1.0f;
    float m_musicVolume = 1.0f;
    std::vector<std::string> m_history;
};

}  // namespace engine
