// The one random source of the game: uniform 32-bit numbers from a seedable generator.
//
// Seeded from the system's entropy at start unless `seed` is called (`--seed N`, tests); with a fixed seed the
// sequence is the same on every machine (the generator is fully specified, not implementation-defined).
//
// Effects (particles) draw from a second stream, seeded with the first: how many particles a frame emits never
// shifts the numbers the game's rules draw, so the rules play the same with or without their presentation (the
// field scene and a headless simulation of it draw the same lottery). Engine thread only.
#pragma once

#include <cstdint>

namespace engine {

class Random {
public:
    static uint32_t next32();
    // The effects' stream.
    static uint32_t nextForEffects32();
    static void seed(uint64_t value);
    // Seeds from the system's entropy again.
    static void reseedFromEntropy();
};

}  // namespace engine
