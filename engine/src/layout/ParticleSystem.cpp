// Particle nodes. The particle format is described in LAYOUT_FORMAT.md next to this file (section "Particles").
#include "engine/ParticleSystem.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Ref.h"

namespace engine {

// Reads and parses the file, then hands over to createWithConfig(). An unreadable file or a bad
// field is logged and gives null. The file name is recorded only on this path, not for nodes made
// directly from a config.
ParticleSystem* ParticleSystem::create(const std::string& particleFile) {
    auto text = FileUtils::getInstance()->getStringFromFile(particleFile);
    if (!text) {
        Log::error("ParticleSystem: particle file \"%s\" not found", particleFile.c_str());
        return nullptr;
    }
    std::string error;
    auto config = ParticleConfig::parse(*text, particleFile, &error);
    if (!config) {
        Log::error("ParticleSystem: %s", error.c_str());
        return nullptr;
    }
    ParticleSystem* system = createWithConfig(*config);
    if (system) system->m_fileName = particleFile;
    return system;
}

// Until autorelease() nothing else manages the new object, so a failed init has to delete it here.
ParticleSystem* ParticleSystem::createWithConfig(const ParticleConfig& config) {
    auto* system = new ParticleSystem();
    if (!system->initWithConfig(config)) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

bool ParticleSystem::initWithConfig(const ParticleConfig& config) {
    if (!Node::init()) return false;
    // The emitter must exist before loadTexture(), which takes the texture name from its config. A
    // missing texture does not fail the init.
    m_emitter = std::make_unique<ParticleEmitter>(config);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    loadTexture();
    return true;
}

ParticleSystem::~ParticleSystem() { releaseTexture(); }

void ParticleSystem::resetSystem() { m_emitter->reset(); }

void ParticleSystem::stopSystem() { m_emitter->stop(); }

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void ParticleSystem::update(float dt) {
    // The node's origin is converted on each step, so a particle spawned while the node moves
    // records where the node was at that moment.
    m_emitter->update(dt, convertToWorldSpace(Vec2::ZERO));
    // Removal comes last because it may release the final reference to this node; no member may be
    // touched after it.
    if (m_autoRemove && m_emitter->isFinished() && getParent()) {
        removeFromParent();
    }
}

}  // namespace engine
