// Drawing of particle nodes (kept apart from the simulation, which needs no renderer).
#include "engine/ParticleSystem.h"

#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

// An empty name is a valid choice and leaves the texture null without a log line. A found texture
// is retained, so the cache letting go of it cannot invalidate the pointer used by draw().
void ParticleSystem::loadTexture() {
    const std::string& file = m_emitter->getConfig().texture;
    if (file.empty()) return;
    m_texture = TextureCache::getInstance()->addImage(file);
    if (m_texture) {
        m_texture->retain();
    } else {
        Log::warning("ParticleSystem: texture \"%s\" not found; drawing squares", file.c_str());
    }
}

// Clearing the pointer makes a second call do nothing instead of releasing twice.
void ParticleSystem::releaseTexture() {
    if (m_texture) m_texture->release();
    m_texture = nullptr;
}

// Draws one square per visible particle, in list order. Particle positions are in node space, so
// only free particles need a correction before the node's transform is applied.
void ParticleSystem::draw(Renderer* renderer, const AffineTransform& transform, const DrawParams& params) {
    if (!renderer) return;
    const auto& particles = m_emitter->getParticles();
    if (particles.empty()) return;
    const bool free = m_emitter->getConfig().positionType == ParticleConfig::kPositionType::kFree;
    // Free particles keep the world place they were born at: shift each by where its spawn origin lies now.
    const AffineTransform worldToNode = free ? getWorldToNodeTransform() : AffineTransform::IDENTITY;
    const Vec2 originNow = free ? worldToNode.apply(convertToWorldSpace(Vec2::ZERO)) : Vec2::ZERO;
    const Rect source = m_texture ? Rect(0, 0, static_cast<float>(m_texture->getPixelsWide()),
                                         static_cast<float>(m_texture->getPixelsHigh()))
                                  : Rect();
    for (const Particle& p : particles) {
        if (p.size <= 0.0f || p.color.a <= 0.0f) continue;
        Vec2 centre = p.position;
        // The shift is the distance from the node's present origin to the spawn origin, in node
        // space. If an unrotated, unscaled node has moved 50 to the right since the birth, the
        // shift is -50 and the particle stays where it was in the world.
        if (free) centre += worldToNode.apply(p.spawnOrigin) - originNow;
        const float radians = -p.rotation * std::numbers::pi_v<float> / 180.0f;  // clockwise degrees
        const float c = std::cos(radians);
        const float s = std::sin(radians);
        const float half = p.size * 0.5f;
        // Square of side `size` centred on the particle, rotated about its centre.
        AffineTransform local;
        local.a = c;
        local.b = s;
        local.c = -s;
        local.d = c;
        // The square is drawn from its corner, so the rotated half diagonal is subtracted to put
        // its middle on the centre. Unrotated, size 20 at centre (100, 50) gives a corner at (90,
        // 40).
        local.tx = centre.x - (c * half - s * half);
        local.ty = centre.y - (s * half + c * half);
        const AffineTransform full = transform.concat(local);
        // Multiplies a 0 to 1 particle channel by the node's inherited 0 to 255 value, so 0.5
        // under 200 gives 100. Alpha is scaled by the inherited opacity, not by a colour channel.
        const auto channel = [](float v, uint8_t inherited) {
            return static_cast<uint8_t>(std::clamp(std::lround(v * inherited), 0L, 255L));
        };
        const Color4B tint(channel(p.color.r, params.color.r), channel(p.color.g, params.color.g),
                           channel(p.color.b, params.color.b), channel(p.color.a, params.opacity));
        if (m_texture) {
            renderer->drawTexture(m_texture, source, full, Size(p.size, p.size), tint);
        } else {
            renderer->drawSolidRect(full, Rect(0, 0, p.size, p.size), tint);
        }
    }
}

}  // namespace engine
