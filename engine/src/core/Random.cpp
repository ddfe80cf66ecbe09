#include "engine/Random.h"

#include "engine/Assert.h"

#include <random>

namespace engine {
namespace {
// mt19937's output sequence is fixed by the C++ standard, so a seed gives the same numbers everywhere.
std::mt19937& generator() {
    static std::mt19937 gen{std::random_device{}()};
    return gen;
}
std::mt19937& effectsGenerator() {
    static std::mt19937 gen{std::random_device{}()};
    return gen;
}
// The effects' seed words: the game's, marked so the two streams differ.
constexpr uint32_t kEffectsMark = 0x5eff3c75u;
}  // namespace

uint32_t Random::next32() {
    SPROUT_ASSERT_ENGINE_THREAD();
    return static_cast<uint32_t>(generator()());
}

uint32_t Random::nextForEffects32() {
    SPROUT_ASSERT_ENGINE_THREAD();
    return static_cast<uint32_t>(effectsGenerator()());
}

void Random::seed(uint64_t value) {
    const uint32_t low = static_cast<uint32_t>(value & 0xffffffffu), high = static_cast<uint32_t>(value >> 32);
    std::seed_seq seq{low, high};
    generator().seed(seq);
    std::seed_seq effects{low, high, kEffectsMark};
    effectsGenerator().seed(effects);
}

void Random::reseedFromEntropy() {
    std::random_device device;
    std::seed_seq seq{device(), device(), device(), device()};
    generator().seed(seq);
    std::seed_seq effects{device(), device(), device(), device()};
    effectsGenerator().seed(effects);
}

}  // namespace engine
