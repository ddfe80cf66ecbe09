// ParticleSystem: a node that runs a ParticleEmitter and draws its particles (textured squares, tinted, rotated).
//
// Owns its emitter and retains its texture. Made from a particle file (engine/src/layout/LAYOUT_FORMAT.md,
// section "Particles") or from a parsed config; layouts place one with the node type "Particle". It advances
// with the scheduler's per-frame update while it is in the running scene, so a fixed frame delta gives fixed
// particles for a fixed engine::Random seed.
//
// Free particles (the default) stay where they were born when the node moves; relative ones move with it.
// With auto-remove on, the node removes itself from its parent once the emitter has finished.
//
// Engine thread only.
#pragma once

#include "engine/Node.h"
#include "engine/ParticleEmitter.h"

#include <memory>
#include <string>

namespace engine {

class Texture;

class ParticleSystem : public Node {
public:
    // nullptr (and a log line naming the file and the fault) when the file is missing or wrong.
    static ParticleSystem* create(const std::string& particleFile);
    static ParticleSystem* createWithConfig(const ParticleConfig& config);

    // Clears the particles and starts emitting again (the "restart" of an effect).
    void resetSystem();
    // Stops emitting; the live particles finish.
    void stopSystem();
    void setEmissionEnabled(bool enabled) { m_emitter->setEmissionEnabled(enabled); }
    bool isEmissionEnabled() const { return m_emitter->isEmissionEnabled(); }
    bool isActive() const { return m_emitter->isActive(); }
    std::size_t getParticleCount() const { return m_emitter->getParticles().size(); }
    void setAutoRemoveOnFinish(bool remove) { m_autoRemove = remove; }
    bool isAutoRemoveOnFinish() const { return m_autoRemove; }
    const ParticleEmitter& getEmitter() const { return *m_emitter; }
    const std::string& getFileName() const { return m_fileName; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(Renderer* renderer, const AffineTransform& transform, const DrawParams& params) override;

protected:
    ParticleSystem() = default;
    ~ParticleSystem() override;
    bool initWithConfig(const ParticleConfig& config);

private:
    // The texture named by the config, retained; none (plain squares) when it cannot be loaded.
    void loadTexture();
    void releaseTexture();

    std::unique_ptr<ParticleEmitter> m_emitter;
    std::string m_fileName;
    Texture* m_texture = nullptr;
    bool m_autoRemove = false;
};

}  // namespace engine
