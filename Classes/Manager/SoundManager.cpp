/*
 * Turns short sound names into file paths and drives the engine's audio through one object made on
 * first use. Playing and resuming first read the stored switch; stopping, pausing, preloading and
 * volume changes go through whatever it says. The fades step the engine's own music volume from a
 * repeating timer, so they overwrite what setBackgroundMusicVolume last set. What is currently
 * playing is not recorded here; the engine is asked instead.
 */
#include "Manager/SoundManager.h"

#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"

SoundManager* SoundManager::m_mySingleton = nullptr;

namespace {
engine::AudioEngine* audio() { return engine::AudioEngine::getInstance(); }
}  // namespace

SoundManager* SoundManager::getInstance() {
    if (!m_mySingleton) m_mySingleton = new SoundManager();
    return m_mySingleton;
}

// The switch is read from storage at each call, so a change takes effect at the next start or
// resume; sound already playing is not stopped by it.
bool SoundManager::isSoundOn() { return engine::UserDefault::getInstance()->getBoolForKey(kSoundSwitchKey, true); }

// Both shorter forms end in the virtual two-argument playEffect, so an override of that one
// changes them too. With m_volumeSE at 0.5, the effect starts with gain 0.5.
unsigned SoundManager::playSE(const std::string& name) { return playEffect(name, m_volumeSE); }

unsigned SoundManager::playEffect(const std::string& name) { return playEffect(name, 1.0f); }

unsigned SoundManager::playEffect(const std::string& name, float gain) {
    if (name.empty() || !isSoundOn()) return 0;
    return audio()->playEffect(effectFile(name), false, 1.0f, 0.0f, gain);
}

void SoundManager::preloadEffect(const std::string& name) {
    if (!name.empty()) audio()->preloadEffect(effectFile(name));
}

void SoundManager::stopEffect(unsigned id) { audio()->stopEffect(id); }

void SoundManager::pauseEffect(unsigned id) { audio()->pauseEffect(id); }

// Pausing needs no switch test, but resuming does: otherwise a paused effect would sound again
// after the player switched sound off.
void SoundManager::resumeEffect(unsigned id) {
    if (isSoundOn()) audio()->resumeEffect(id);
}

void SoundManager::stopAllEffect() { audio()->stopAllEffects(); }

void SoundManager::preloadBackgroundMusic(const std::string& name) {
    if (!name.empty()) audio()->preloadBackgroundMusic(musicFile(name));
}

void SoundManager::playBackgroundMusic(const std::string& name, bool loop) {
    if (name.empty() || !isSoundOn()) return;
    audio()->playBackgroundMusic(musicFile(name), loop);
}

void SoundManager::stopBackgroundMusic() {
    if (audio()->isBackgroundMusicPlaying()) audio()->stopBackgroundMusic(false);
}

void SoundManager::pauseBackGroundMusic() {
    if (audio()->isBackgroundMusicPlaying()) audio()->pauseBackgroundMusic();
}

void SoundManager::resumeBackgroundMusic() {
    if (isSoundOn()) audio()->resumeBackgroundMusic();
}

void SoundManager::rewindBackgroundMusic() { audio()->rewindBackgroundMusic(); }

bool SoundManager::isBackgroundMusic() { return audio()->isBackgroundMusicPlaying(); }

void SoundManager::setBackgroundMusicVolume(float volume) { audio()->setBackgroundMusicVolume(volume); }

void SoundManager::setEffectVolume(float volume) { audio()->setEffectsVolume(volume); }

unsigned SoundManager::playVoice(const std::string&) { return 0; }

// The start volume is set before playback, so the track does not begin at the old level. Only a
// startVolume of exactly 0 starts the track; with another value the current music is ramped, and
// name and loop go unused.
void SoundManager::fadeInBackgroundMusic(const std::string& name, bool loop, float startVolume, float targetVolume) {
    setBackgroundMusicVolume(startVolume);
    if (startVolume == 0.0f) playBackgroundMusic(name, loop);
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return;
    scene->schedule(
        [targetVolume](float) {
            const float v = audio()->getBackgroundMusicVolume();
            if (v < targetVolume) audio()->setBackgroundMusicVolume(v + kFadeStep);
        },
        kFadeInterval, kFadeInKey);
    // The window of 1.5 s holds about 15 ticks of 0.1 s, so a fade covers at most about 0.75 of
    // volume. From 0 to 0.5 takes about ten ticks.
    scene->scheduleOnce([scene](float) { scene->unschedule(kFadeInKey); }, kFadeWindow, kFadeEndKey);
}

void SoundManager::fadeOutBackgroundMusic(std::function<void()> callback, float targetVolume) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) {
        // Without a running scene there is no timer to step the fade: land on the target at once.
        setBackgroundMusicVolume(targetVolume);
        if (callback) callback();
        return;
    }
    scene->schedule(
        [targetVolume](float) {
            const float v = audio()->getBackgroundMusicVolume();
            if (v > targetVolume) audio()->setBackgroundMusicVolume(v - kFadeStep);
        },
        kFadeInterval, kFadeOutKey);
    // The callback runs when the window ends, not when the target is reached. The stepping timer
    // is removed first, so a new fade-out started inside the callback keeps its own timer.
    scene->scheduleOnce(
        [scene, callback = std::move(callback)](float) {
            scene->unschedule(kFadeOutKey);
            if (callback) callback();
        },
        kFadeWindow, kFadeEndKey);
}
