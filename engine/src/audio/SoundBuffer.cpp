/*
 * Decodes a sound file into memory in the mixer's own format and makes resampled copies of it for
 * other pitches, since a mixer channel plays at one fixed rate. The mixer must be open before
 * load(), because its format decides both the decoding and the duration. Each copy is built on
 * first request and kept until the buffer is destroyed.
 */
#include "audio/SoundBuffer.h"

#include "engine/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine::audio {

double mixerBytesPerSecond() {
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) == 0) return 0.0;
    // For 44100 Hz stereo with 16-bit samples this is 44100 * 2 * 2 = 176400.
    return static_cast<double>(frequency) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
}

std::unique_ptr<SoundBuffer> SoundBuffer::load(const std::string& fullPath) {
    // The stream is ours to close: SDL_mixer's own closing (Mix_LoadWAV) leaks it when the file is empty.
    SDL_RWops* stream = SDL_RWFromFile(fullPath.c_str(), "rb");
    if (!stream) {
        Log::warning("AudioEngine: cannot open \"%s\": %s", fullPath.c_str(), SDL_GetError());
        return nullptr;
    }
    Mix_Chunk* chunk = Mix_LoadWAV_RW(stream, 0);
    SDL_RWclose(stream);
    if (!chunk) {
        Log::warning("AudioEngine: cannot decode \"%s\": %s", fullPath.c_str(), Mix_GetError());
        return nullptr;
    }
    return std::unique_ptr<SoundBuffer>(new SoundBuffer(chunk));
}

SoundBuffer::SoundBuffer(Mix_Chunk* chunk) : m_chunk(chunk) {
    const double bytesPerSecond = mixerBytesPerSecond();
    // The samples are already converted to the mixer's format, so their byte count gives the time:
    // 352800 bytes at 176400 per second last 2 seconds.
    m_duration = bytesPerSecond > 0 ? chunk->alen / bytesPerSecond : 0.0;
}

SoundBuffer::~SoundBuffer() {
    // Frees only the chunk headers of the copies; their sample bytes belong to the map entries and
    // go with them afterwards.
    for (auto& [key, copy] : m_resampled) Mix_FreeChunk(copy.chunk);
    Mix_FreeChunk(m_chunk);
}

Mix_Chunk* SoundBuffer::chunkForPitch(float pitch) {
    // Pitches are cached in hundredths, so 1.004 shares key 100 and gets the original. The
    // returned chunk stays owned by this buffer.
    const int key = static_cast<int>(std::lround(std::clamp(pitch, 0.25f, 4.0f) * 100.0f));
    if (key == 100) return m_chunk;
    auto found = m_resampled.find(key);
    if (found != m_resampled.end()) return found->second.chunk;

    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    if (format != AUDIO_S16SYS || channels <= 0) {
        Log::warning("AudioEngine: pitch needs 16-bit samples; playing at the recorded speed");
        return m_chunk;
    }
    // Linear interpolation over frames: playing the copy at the device rate raises the pitch by `step`.
    const double step = key / 100.0;
    const auto* source = reinterpret_cast<const int16_t*>(m_chunk->abuf);
    const std::size_t sourceFrames = m_chunk->alen / (sizeof(int16_t) * channels);
    if (sourceFrames < 2) return m_chunk;
    // With 101 frames, a step of 2 gives 100 / 2 + 1 = 51 frames, and the last one reads position
    // 100, the final source frame.
    const auto targetFrames = static_cast<std::size_t>((sourceFrames - 1) / step) + 1;
    Resampled copy;
    copy.samples.resize(targetFrames * channels * sizeof(int16_t));
    auto* target = reinterpret_cast<int16_t*>(copy.samples.data());
    for (std::size_t i = 0; i < targetFrames; ++i) {
        const double position = i * step;
        // Stopping at the second to last frame keeps left + 1 inside the source; at position 100
        // of 101 frames, left is 99 and t is 1.
        const std::size_t left = std::min(static_cast<std::size_t>(position), sourceFrames - 2);
        const double t = position - left;
        for (int c = 0; c < channels; ++c) {
            const double a = source[left * channels + c];
            const double b = source[(left + 1) * channels + c];
            target[i * channels + c] = static_cast<int16_t>(std::lround(a + (b - a) * t));
        }
    }
    // The chunk points at these bytes without copying them, so they must keep their address and
    // outlive it; that is why both are stored together.
    copy.chunk = Mix_QuickLoad_RAW(copy.samples.data(), static_cast<Uint32>(copy.samples.size()));
    if (!copy.chunk) return m_chunk;
    Mix_Chunk* chunk = copy.chunk;
    m_resampled.emplace(key, std::move(copy));
    return chunk;
}

}  // namespace engine::audio
