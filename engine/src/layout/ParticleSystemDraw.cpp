// Drawing of particle nodes (kept apart from the simulation, which needs no renderer).
#include "engine/ParticleSystem.h"

namespace engine {

void ParticleSystem::loadTexture() {}
void ParticleSystem::releaseTexture() {}

void ParticleSystem::draw(Renderer* renderer, const AffineTransform& transform, const DrawParams& params) {
    (void)renderer;
    (void)transform;
    (void)params;
}

}  // namespace engine
