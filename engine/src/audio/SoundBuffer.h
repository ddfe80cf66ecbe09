// SoundBuffer: one decoded effect in the device's sample format, plus copies resampled for other pitches.
//
// Owns its Mix_Chunk and every resampled copy (freed with the buffer). Created and used by AudioEngine only,
// on the engine thread, while the mixer is open.
#pragma once

#include <SDL_mixer.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine::audio {

class SoundBuffer {
public:
    // Decodes `fullPath`; nullptr (and a log line) when it cannot be read.
    static std::unique_ptr<SoundBuffer> load(const std::string& fullPath);
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;
    SoundBuffer(SoundBuffer&&) = delete;
    SoundBuffer& operator=(SoundBuffer&&) = delete;

    // The chunk to play at `pitch` (1.0 = as decoded). Pitches are kept to two decimals, so a handful of
    // copies exist at most.
    Mix_Chunk* chunkForPitch(float pitch);
    // Length at pitch 1.0, in seconds.
    double getDuration() const { return m_duration; }

private:
    explicit SoundBuffer(Mix_Chunk* chunk);

    struct Resampled {
        std::vector<uint8_t> samples;
        Mix_Chunk* chunk = nullptr;
    };

    Mix_Chunk* m_chunk;
    double m_duration = 0.0;
    std::map<int, Resampled> m_resampled;  // keyed by pitch × 100
};

// Bytes per second of the open mixer, 0 when it is not open.
double mixerBytesPerSecond();

}  // namespace engine::audio
