/*
 * Plays sound effects and one background music through SDL_mixer, or, with the silent driver, only
 * counts down how long they would last. Nothing is opened until a call needs it: ensureOpen()
 * builds the shared Impl state, and shutdown() drops it together with everything decoded or
 * playing. A play call resolves the name to a full path, decodes the file once into a cache,
 * starts it and records it under an id or as the music. Ended sounds are noticed in two ways:
 * update() runs the silent clock, while reap() asks the mixer on a real device, so the queries
 * about what plays call reap() first.
 */
#include "engine/AudioEngine.h"

#include "audio/SoundBuffer.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Scheduler.h"
#include "engine/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

namespace engine {

namespace {

constexpr int kChannelCount = 32;

// Maps 0..1 onto the mixer's integer scale, whose MIX_MAX_VOLUME is 128: 0.5 becomes 64, and
// values outside the range are clamped first.
int toMixVolume(float volume) { return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

bool environmentAsksForSilence() {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    return driver && std::strcmp(driver, "dummy") == 0;
}

// Owns one Mix_Music.
class MusicTrack {
public:
    // Takes ownership of the music. The duration is read once here, since both the silent clock
    // and rewinding need it later.
    explicit MusicTrack(Mix_Music* music) : m_music(music) { m_duration = Mix_MusicDuration(music); }
    ~MusicTrack() { Mix_FreeMusic(m_music); }
    MusicTrack(const MusicTrack&) = delete;
    MusicTrack& operator=(const MusicTrack&) = delete;
    MusicTrack(MusicTrack&&) = delete;
    MusicTrack& operator=(MusicTrack&&) = delete;

    Mix_Music* get() const { return m_music; }
    // Seconds; not positive when the decoder cannot tell.
    double getDuration() const { return m_duration; }

private:
    Mix_Music* m_music;
    double m_duration = 0.0;
};

}  // namespace

// Exists only while the engine is open, so a null m_impl means closed and most methods then return
// at once. Volumes and the requested driver live outside it and survive a shutdown; ids do not, as
// nextId starts at 1 again.
struct AudioEngine::Impl {
    kDriver driver = kDriver::kSilent;
    bool sdlAudioOurs = false;
    // Kept apart from the driver because the silent driver opens the mixer too; closing and
    // decoding depend on this flag, not on the driver.
    bool mixerOpen = false;

    std::map<std::string, std::unique_ptr<audio::SoundBuffer>> buffers;  // by full path

    struct Playing {
        EffectState state;
        std::string fullPath;
        int channel = -1;        // device driver
        double remaining = 0.0;  // silent driver, seconds; ignored while looping
    };
    // Ordered by id, so walking it gives the effects in the order they were started. Ids start at
    // 1 because playEffect() returns 0 for failure.
    std::map<unsigned, Playing> effects;
    unsigned nextId = 1;

    std::map<std::string, std::unique_ptr<MusicTrack>> tracks;  // by full path
    MusicState music;
    std::string musicFullPath;
    double musicRemaining = 0.0;  // silent driver; negative when the length is unknown

    // Returns the cached sound or decodes it now. The map keeps ownership, so the pointer holds
    // until unloadEffect() or shutdown(). A failed load leaves no entry, and the next request
    // tries the file again.
    audio::SoundBuffer* buffer(const std::string& fullPath) {
        auto found = buffers.find(fullPath);
        if (found != buffers.end()) return found->second.get();
        if (!mixerOpen) return nullptr;
        auto loaded = audio::SoundBuffer::load(fullPath);
        if (!loaded) return nullptr;
        return buffers.emplace(fullPath, std::move(loaded)).first->second.get();
    }

    // Same caching as buffer(), for music; the pointer holds until the track is released by
    // stopBackgroundMusic(true) or shutdown().
    MusicTrack* track(const std::string& fullPath) {
        auto found = tracks.find(fullPath);
        if (found != tracks.end()) return found->second.get();
        if (!mixerOpen) return nullptr;
        Mix_Music* loaded = Mix_LoadMUS(fullPath.c_str());
        if (!loaded) {
            Log::warning("AudioEngine: cannot decode music \"%s\": %s", fullPath.c_str(), Mix_GetError());
            return nullptr;
        }
        return tracks.emplace(fullPath, std::make_unique<MusicTrack>(loaded)).first->second.get();
    }
};

AudioEngine* AudioEngine::getInstance() {
    // Never destroyed: sounds may still be asked for while other singletons shut down.
    static AudioEngine* instance = new AudioEngine();
    return instance;
}

AudioEngine::AudioEngine() = default;
AudioEngine::~AudioEngine() { shutdown(); }

void AudioEngine::setDriver(kDriver driver) {
    // Compared with the driver in use, not the one last requested. If the device could not be
    // opened and the engine fell back to silent, asking for the device again closes it, and the
    // next use makes a new attempt. Closing ends all sounds.
    if (m_impl && m_impl->driver != driver) shutdown();
    m_requestedDriver = driver;
}

AudioEngine::kDriver AudioEngine::getDriver() {
    ensureOpen();
    return m_impl->driver;
}

bool AudioEngine::ensureOpen() {
    if (m_impl) return true;
    m_impl = std::make_unique<Impl>();
    // An explicit setDriver() choice wins over the environment variable.
    const kDriver wanted = m_requestedDriver.value_or(environmentAsksForSilence() ? kDriver::kSilent
                                                                                  : kDriver::kDevice);

    // The silent driver still opens the mixer, on SDL's dummy device, because decoding needs an open mixer; the
    // dummy device mixes nothing since the silent driver never starts a channel.
    if (wanted == kDriver::kSilent) {
        // SDL reads this hint when the audio subsystem starts, so it must be set before
        // SDL_InitSubSystem below. Override priority makes it win over an SDL_AUDIODRIVER
        // environment variable.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    } else {
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
    // Audio that the host program has already started is used as it is and not marked as ours, so
    // shutdown() leaves it running.
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            m_impl->sdlAudioOurs = true;
        } else {
            Log::warning("AudioEngine: no audio subsystem: %s", SDL_GetError());
        }
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (SDL_WasInit(SDL_INIT_AUDIO) && Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0) {
        m_impl->mixerOpen = true;
        Mix_AllocateChannels(kChannelCount);
        // A volume set while the engine was closed was only stored; it reaches the mixer here.
        Mix_VolumeMusic(toMixVolume(m_musicVolume));
    } else {
        Log::warning("AudioEngine: cannot open the mixer: %s", Mix_GetError());
    }

    m_impl->driver = wanted;
    if (wanted == kDriver::kDevice && !m_impl->mixerOpen) {
        Log::warning("AudioEngine: no sound device; sounds are tracked silently");
        m_impl->driver = kDriver::kSilent;
    }
    Log::info("AudioEngine: %s driver", m_impl->driver == kDriver::kDevice ? "device" : "silent");
    return true;
}

void AudioEngine::shutdown() {
    if (!m_impl) return;
    // The order matters: playback halts first, because channels read the decoded samples; then the
    // caches free them while the mixer is still open; the mixer, its decoders and the subsystem
    // close last.
    if (m_impl->mixerOpen) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
    }
    m_impl->effects.clear();
    m_impl->buffers.clear();
    m_impl->tracks.clear();
    if (m_impl->mixerOpen) Mix_CloseAudio();
    Mix_Quit();
    if (m_impl->sdlAudioOurs) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    m_impl.reset();
}

// ---- effects ----

void AudioEngine::ensureTicking() {
    // The director's reset forgets every entry, so this is asked again whenever something starts.
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    // Checked first so that repeated plays do not add a second tick, which would run the silent
    // clock twice as fast.
    if (scheduler && !scheduler->isUpdateScheduled(this)) {
        scheduler->scheduleUpdate([this](float dt) { update(dt); }, this, -1000, false);
    }
}

unsigned AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    if (file.empty()) return 0;
    ensureOpen();
    ensureTicking();
    reap();
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(file);
    if (fullPath.empty()) {
        Log::warning("AudioEngine: no sound file \"%s\"", file.c_str());
        return 0;
    }
    audio::SoundBuffer* buffer = m_impl->buffer(fullPath);
    if (!buffer) return 0;

    // A value that is not finite falls back to neutral before clamping, because std::clamp passes
    // NaN through. Pitch stays within two octaves either way, 0.25 to 4.
    pitch = std::clamp(std::isfinite(pitch) ? pitch : 1.0f, 0.25f, 4.0f);
    pan = std::clamp(std::isfinite(pan) ? pan : 0.0f, -1.0f, 1.0f);
    gain = std::clamp(std::isfinite(gain) ? gain : 1.0f, 0.0f, 1.0f);

    Impl::Playing playing;
    playing.fullPath = fullPath;
    playing.state.file = file;
    playing.state.gain = gain;
    playing.state.pitch = pitch;
    playing.state.pan = pan;
    playing.state.loop = loop;
    // The gain is stored beside the product so that setEffectsVolume() can compute it afresh: gain
    // 0.5 under an effects volume of 0.5 plays at 0.25.
    playing.state.volume = gain * m_effectsVolume;
    // A higher pitch also plays faster: a 2 second sound at pitch 2 lasts 1 second.
    playing.remaining = buffer->getDuration() / pitch;

    if (m_impl->driver == kDriver::kDevice) {
        // Channel -1 asks for the first free one. The last argument counts repeats after the first
        // play, so 0 plays once and -1 repeats forever.
        const int channel = Mix_PlayChannel(-1, buffer->chunkForPitch(pitch), loop ? -1 : 0);
        if (channel < 0) {
            Log::warning("AudioEngine: no free channel for \"%s\"", file.c_str());
            return 0;
        }
        // A channel handed out again means the effect that had it has ended.
        std::erase_if(m_impl->effects, [channel](const auto& entry) { return entry.second.channel == channel; });
        playing.channel = channel;
        Mix_Volume(channel, toMixVolume(playing.state.volume));
        // Splits 255 between the two sides: pan -1 gives left 255 and right 0, pan 0 gives 127 and
        // 128, pan 1 gives 0 and 255.
        const auto right = static_cast<Uint8>(std::lround(127.5f * (1.0f + pan)));
        Mix_SetPanning(channel, static_cast<Uint8>(255 - right), right);
    }
    const unsigned id = m_impl->nextId++;
    playing.state.id = id;
    m_impl->effects.emplace(id, std::move(playing));
    m_history.push_back(file);
    return id;
}

void AudioEngine::stopEffect(unsigned id) {
    if (!m_impl) return;
    auto found = m_impl->effects.find(id);
    if (found == m_impl->effects.end()) return;
    // The channel is -1 under the silent driver, where erasing the entry is all there is to stop.
    if (found->second.channel >= 0) Mix_HaltChannel(found->second.channel);
    m_impl->effects.erase(found);
}

void AudioEngine::pauseEffect(unsigned id) {
    if (!m_impl) return;
    auto found = m_impl->effects.find(id);
    if (found == m_impl->effects.end()) return;
    found->second.state.paused = true;
    if (found->second.channel >= 0) Mix_Pause(found->second.channel);
}

void AudioEngine::resumeEffect(unsigned id) {
    if (!m_impl) return;
    auto found = m_impl->effects.find(id);
    if (found == m_impl->effects.end()) return;
    found->second.state.paused = false;
    if (found->second.channel >= 0) Mix_Resume(found->second.channel);
}

void AudioEngine::stopAllEffects() {
    if (!m_impl) return;
    if (m_impl->mixerOpen && m_impl->driver == kDriver::kDevice) Mix_HaltChannel(-1);
    m_impl->effects.clear();
}

void AudioEngine::pauseAllEffects() {
    if (!m_impl) return;
    // pauseEffect() looks the entry up again but neither adds nor removes one, so the loop's
    // iterator stays valid. stopEffect() could not be called this way.
    for (auto& [id, playing] : m_impl->effects) pauseEffect(id);
}

void AudioEngine::resumeAllEffects() {
    if (!m_impl) return;
    for (auto& [id, playing] : m_impl->effects) resumeEffect(id);
}

bool AudioEngine::preloadEffect(const std::string& file) {
    if (file.empty()) return false;
    ensureOpen();
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(file);
    if (fullPath.empty()) {
        Log::warning("AudioEngine: no sound file \"%s\"", file.c_str());
        return false;
    }
    return m_impl->buffer(fullPath) != nullptr;
}

void AudioEngine::unloadEffect(const std::string& file) {
    if (!m_impl || file.empty()) return;
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(file);
    if (fullPath.empty()) return;
    // Channels playing this sound must halt before its samples are freed below. Matching by full
    // path also finds effects that were started under another name for the same file.
    for (auto it = m_impl->effects.begin(); it != m_impl->effects.end();) {
        if (it->second.fullPath == fullPath) {
            if (it->second.channel >= 0) Mix_HaltChannel(it->second.channel);
            it = m_impl->effects.erase(it);
        } else {
            ++it;
        }
    }
    m_impl->buffers.erase(fullPath);
}

bool AudioEngine::isEffectLoaded(const std::string& file) const {
    if (!m_impl || file.empty()) return false;
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(file);
    return !fullPath.empty() && m_impl->buffers.count(fullPath) != 0;
}

void AudioEngine::setEffectsVolume(float volume) {
    m_effectsVolume = std::clamp(std::isfinite(volume) ? volume : 1.0f, 0.0f, 1.0f);
    if (!m_impl) return;
    for (auto& [id, playing] : m_impl->effects) {
        // Sounds already playing follow the new volume at once, paused ones included.
        playing.state.volume = playing.state.gain * m_effectsVolume;
        if (playing.channel >= 0) Mix_Volume(playing.channel, toMixVolume(playing.state.volume));
    }
}

// ---- music ----

bool AudioEngine::preloadBackgroundMusic(const std::string& file) {
    if (file.empty()) return false;
    ensureOpen();
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(file);
    if (fullPath.empty()) {
        Log::warning("AudioEngine: no music file \"%s\"", file.c_str());
        return false;
    }
    return m_impl->track(fullPath) != nullptr;
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    if (file.empty()) return;
    ensureOpen();
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(file);
    if (fullPath.empty()) {
        Log::warning("AudioEngine: no music file \"%s\"", file.c_str());
        return;
    }
    MusicTrack* track = m_impl->track(fullPath);
    if (!track) return;
    ensureTicking();
    if (m_impl->driver == kDriver::kDevice) {
        // Unlike the repeats counted for effects, this argument counts plays: 1 plays the music
        // once, -1 forever.
        if (Mix_PlayMusic(track->get(), loop ? -1 : 1) != 0) {
            Log::warning("AudioEngine: cannot play music \"%s\": %s", file.c_str(), Mix_GetError());
            return;
        }
        Mix_VolumeMusic(toMixVolume(m_musicVolume));
    }
    m_impl->music.file = file;
    m_impl->music.loop = loop;
    m_impl->music.playing = true;
    m_impl->music.paused = false;
    m_impl->musicFullPath = fullPath;
    // An unknown length becomes -1, which update() does not count down, so under the silent driver
    // such music plays until it is stopped.
    m_impl->musicRemaining = track->getDuration() > 0 ? track->getDuration() : -1.0;
}

void AudioEngine::stopBackgroundMusic(bool releaseData) {
    if (!m_impl) return;
    if (m_impl->driver == kDriver::kDevice) Mix_HaltMusic();
    m_impl->music.playing = false;
    m_impl->music.paused = false;
    // Playback has been halted by now, so the track can be freed. Without releaseData it stays
    // cached, and playing it again needs no decoding.
    if (releaseData && !m_impl->musicFullPath.empty()) {
        m_impl->tracks.erase(m_impl->musicFullPath);
        m_impl->musicFullPath.clear();
    }
}

void AudioEngine::pauseBackgroundMusic() {
    if (!m_impl || !m_impl->music.playing) return;
    if (m_impl->driver == kDriver::kDevice) Mix_PauseMusic();
    m_impl->music.playing = false;
    m_impl->music.paused = true;
}

void AudioEngine::resumeBackgroundMusic() {
    if (!m_impl || !m_impl->music.paused) return;
    if (m_impl->driver == kDriver::kDevice) Mix_ResumeMusic();
    m_impl->music.playing = true;
    m_impl->music.paused = false;
}

void AudioEngine::rewindBackgroundMusic() {
    // Only playing or paused music can be rewound; after a stop the path may still be set, but
    // there is nothing to restart.
    if (!m_impl || m_impl->musicFullPath.empty() || (!m_impl->music.playing && !m_impl->music.paused)) return;
    if (m_impl->driver == kDriver::kDevice) Mix_RewindMusic();
    auto found = m_impl->tracks.find(m_impl->musicFullPath);
    if (found != m_impl->tracks.end() && found->second->getDuration() > 0) {
        m_impl->musicRemaining = found->second->getDuration();
    }
}

bool AudioEngine::isBackgroundMusicPlaying() {
    reap();
    return m_impl && m_impl->music.playing;
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    m_musicVolume = std::clamp(std::isfinite(volume) ? volume : 1.0f, 0.0f, 1.0f);
    if (m_impl && m_impl->mixerOpen && m_impl->driver == kDriver::kDevice) Mix_VolumeMusic(toMixVolume(m_musicVolume));
}

// ---- what plays ----

std::vector<AudioEngine::EffectState> AudioEngine::getActiveEffects() {
    reap();
    std::vector<EffectState> result;
    if (!m_impl) return result;
    for (const auto& [id, playing] : m_impl->effects) result.push_back(playing.state);
    return result;
}

std::optional<AudioEngine::EffectState> AudioEngine::getEffect(unsigned id) {
    reap();
    if (!m_impl) return std::nullopt;
    auto found = m_impl->effects.find(id);
    if (found == m_impl->effects.end()) return std::nullopt;
    return found->second.state;
}

bool AudioEngine::isEffectPlaying(unsigned id) {
    auto effect = getEffect(id);
    return effect && !effect->paused;
}

AudioEngine::MusicState AudioEngine::getMusicState() {
    reap();
    MusicState state;
    if (m_impl) state = m_impl->music;
    state.volume = m_musicVolume;
    return state;
}

void AudioEngine::update(float dt) {
    // shutdown() does not remove the scheduled tick, so it can still arrive while the engine is
    // closed.
    if (!m_impl) return;
    if (m_impl->driver == kDriver::kSilent && dt > 0) {
        for (auto it = m_impl->effects.begin(); it != m_impl->effects.end();) {
            Impl::Playing& playing = it->second;
            if (!playing.state.paused && !playing.state.loop) {
                playing.remaining -= dt;
                // erase() returns the next entry, so the continue skips the increment, which would
                // otherwise jump over an effect.
                if (playing.remaining <= 0) {
                    it = m_impl->effects.erase(it);
                    continue;
                }
            }
            ++it;
        }
        if (m_impl->music.playing && m_impl->musicRemaining > 0) {
            m_impl->musicRemaining -= dt;
            if (m_impl->musicRemaining <= 0) {
                auto found = m_impl->tracks.find(m_impl->musicFullPath);
                if (m_impl->music.loop && found != m_impl->tracks.end()) {
                    const double length = found->second->getDuration();
                    while (m_impl->musicRemaining <= 0) m_impl->musicRemaining += length;
                } else {
                    m_impl->music.playing = false;
                }
            }
        }
    }
    reap();
}

void AudioEngine::reap() {
    if (!m_impl || m_impl->driver != kDriver::kDevice) return;
    // Mix_Playing also reports a paused channel as playing, so paused effects keep their entries.
    // Under the silent driver update() ends sounds instead.
    std::erase_if(m_impl->effects,
                  [](const auto& entry) { return entry.second.channel >= 0 && !Mix_Playing(entry.second.channel); });
    if (m_impl->music.playing && !Mix_PlayingMusic()) m_impl->music.playing = false;
}

}  // namespace engine
