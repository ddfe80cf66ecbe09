// SoundManager: the game's one entry point for sound. Maps short names to files ("se_button" plays
// "sound/se/se_button.mp3", music "bgm_main" plays "sound/bgm/bgm_main.mp3"), honours the stored switch
// "SOUND_SWITCH" (true when absent; when false nothing new starts: no effect, no music, no resume), applies the
// effect gain and fades the music with keyed timers on the running scene.
//
// A never-destroyed singleton on the engine's AudioEngine. Callers turn the player's 0-100 volumes into engine
// volumes (volume × "maxBgmVolume" or "maxSeVolume" ÷ 100) and hand them to setBackgroundMusicVolume and
// setEffectVolume; this class only passes them on. Engine thread only.
#pragma once

#include <functional>
#include <string>

class SoundManager {
public:
    static constexpr const char* kSoundSwitchKey = "SOUND_SWITCH";
    static constexpr const char* kFadeInKey = "fade_in_scheduler";
    static constexpr const char* kFadeOutKey = "fade_out_scheduler";
    static constexpr const char* kFadeEndKey = "offFadeOutScheduler";
    static constexpr float kFadeStep = 0.05f;
    static constexpr float kFadeInterval = 0.1f;
    static constexpr float kFadeWindow = 1.5f;

    static SoundManager* getInstance();

    // Effects. Each returns the engine's sound id, 0 when nothing started (switch off, empty name, missing file).
    virtual unsigned playEffect(const std::string& name);
    virtual unsigned playEffect(const std::string& name, float gain);
    unsigned playSE(const std::string& name);
    void preloadEffect(const std::string& name);
    void stopEffect(unsigned id);
    void pauseEffect(unsigned id);
    void resumeEffect(unsigned id);
    void stopAllEffect();

    // Music.
    void preloadBackgroundMusic(const std::string& name);
    void playBackgroundMusic(const std::string& name, bool loop);
    void stopBackgroundMusic();
    void pauseBackGroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusic();
    void fadeInBackgroundMusic(const std::string& name, bool loop, float startVolume, float targetVolume);
    void fadeOutBackgroundMusic(std::function<void()> callback, float targetVolume);

    // Engine-wide volumes, 0.0 to 1.0.
    void setBackgroundMusicVolume(float volume);
    void setEffectVolume(float volume);

    void setVolumeSE(float volume) { m_volumeSE = volume; }
    float getVolumeSE() const { return m_volumeSE; }
    void setVolumeVoice(float volume) { m_volumeVoice = volume; }
    float getVolumeVoice() const { return m_volumeVoice; }
    // There are no voices in this game.
    unsigned playVoice(const std::string& name);

    // Whether the stored switch lets sound start.
    static bool isSoundOn();
    std::string effectFile(const std::string& name) const { return m_seDirectory + name + ".mp3"; }
    std::string musicFile(const std::string& name) const { return m_bgmDirectory + name + ".mp3"; }

    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

protected:
    SoundManager() = default;
    virtual ~SoundManager() = default;

private:
    static SoundManager* m_mySingleton;

    float m_volumeSE = 1.0f;
    float m_volumeVoice = 1.0f;
    std::string m_seDirectory = "sound/se/";
    std::string m_bgmDirectory = "sound/bgm/";
};
