// ParticleConfig and ParticleEmitter: the particle format and the simulation behind ParticleSystem.
//
// The format is our own small JSON document (engine/src/layout/LAYOUT_FORMAT.md, section "Particles"); files keep whatever name the
// game gives them (".plist", ".json"). ParticleConfig::parse checks every field and names the first fault.
//
// The emitter owns its particles and nothing else; it knows no nodes, textures or time source. Randomness comes
// from engine::Random, so a run with a fixed seed and fixed steps gives the same particles on every machine.
// Positions are in the emitter's own space, origin at the emitter.
//
// Engine thread only (it draws from engine::Random).
#pragma once

#include "engine/Types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ParticleColor {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;  // 0..1
};

struct ParticleConfig {
    enum class kPositionType { kFree, kRelative };
    enum class kBlend { kNormal, kAdditive };

    std::string texture;                        // image file; empty draws plain squares
    unsigned maxParticles = 100;                // live particles at most
    float duration = -1.0f;                     // seconds of emission; negative = endless
    float rate = 10.0f;                         // particles per second
    unsigned burst = 0;                         // particles emitted at once when the system starts
    float life = 1.0f, lifeVariance = 0.0f;     // seconds
    float speed = 0.0f, speedVariance = 0.0f;   // points per second
    float angle = 90.0f, angleVariance = 0.0f;  // degrees, 0 = right, 90 = up
    Vec2 gravity;                               // points per second²
    Vec2 positionVariance;                      // spawn area half-extents
    ParticleColor startColor, startColorVariance{0, 0, 0, 0};
    ParticleColor endColor, endColorVariance{0, 0, 0, 0};
    float startSize = 8.0f, startSizeVariance = 0.0f;  // points
    float endSize = -1.0f, endSizeVariance = 0.0f;     // negative endSize: keep the start size
    float startSpin = 0.0f, startSpinVariance = 0.0f;  // degrees, clockwise
    float endSpin = 0.0f, endSpinVariance = 0.0f;
    kPositionType positionType = kPositionType::kFree;
    kBlend blend = kBlend::kNormal;

    // Parses a document; nullopt with the fault in `error` ("particle_star.plist: unknown field \"sped\"").
    static std::optional<ParticleConfig> parse(std::string_view json, const std::string& fileName, std::string* error);
};

struct Particle {
    Vec2 position;  // emitter space
    Vec2 velocity;
    Vec2 spawnOrigin;  // the emitter's world position at spawn (free particles stay where they were born)
    ParticleColor color, colorDelta;  // per second
    float size = 0.0f, sizeDelta = 0.0f;
    float rotation = 0.0f, rotationDelta = 0.0f;
    float timeToLive = 0.0f;
    float age = 0.0f;
};

class ParticleEmitter {
public:
    explicit ParticleEmitter(ParticleConfig config);

    // Clears the particles and starts emitting from the beginning (burst, then the rate, for the duration).
    void reset();
    // Stops emitting; live particles finish their lives.
    void stop();
    // Turns emission off and on without touching the particles or the elapsed duration.
    void setEmissionEnabled(bool enabled) { m_emissionEnabled = enabled; }
    bool isEmissionEnabled() const { return m_emissionEnabled; }

    // Advances by `dt` seconds. `worldOrigin` is the emitter's position in world space now.
    void update(float dt, const Vec2& worldOrigin = Vec2::ZERO);

    // Emitting: started, not stopped, duration not over.
    bool isActive() const { return m_active; }
    // Not active and no particle left.
    bool isFinished() const { return !m_active && m_particles.empty(); }
    float getElapsed() const { return m_elapsed; }
    const std::vector<Particle>& getParticles() const { return m_particles; }
    const ParticleConfig& getConfig() const { return m_config; }
    void setRate(float rate) { m_config.rate = rate < 0 ? 0 : rate; }

private:
    void spawn(const Vec2& worldOrigin);

    ParticleConfig m_config;
    std::vector<Particle> m_particles;
    float m_elapsed = 0.0f;
    float m_emitDebt = 0.0f;
    bool m_active = false;
    bool m_emissionEnabled = true;
    bool m_burstPending = false;
};

}  // namespace engine
