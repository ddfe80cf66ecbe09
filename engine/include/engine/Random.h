// The one random source of the game: uniform 32-bit numbers from a seedable generator.
//
// Seeded from the system's entropy at start unless `seed` is called (`--seed N`, tests); with a fixed seed the
// sequence is the same on every machine (the generator is fully specified, not implementation-defined).
// Engine thread only.
#pragma once

#include <cstdint>

namespace engine {

class Random {
public:
    static uint32_t next32();
    static void seed(uint64_t value);
    // Seeds from the system's entropy again.
    static void reseedFromEntropy();
};

}  // namespace engine
