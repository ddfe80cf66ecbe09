#include "engine/Random.h"

#include <random>

namespace engine {
namespace {
// mt19937's output sequence is fixed by the C++ standard, so a seed gives the same numbers everywhere.
std::mt19937& generator() {
    static std::mt19937 gen{std::random_device{}()};
    return gen;
}
}  // namespace

uint32_t Random::next32() { return static_cast<uint32_t>(generator()()); }

void Random::seed(uint64_t value) {
    std::seed_seq seq{static_cast<uint32_t>(value & 0xffffffffu), static_cast<uint32_t>(value >> 32)};
    generator().seed(seq);
}

void Random::reseedFromEntropy() {
    std::random_device device;
    std::seed_seq seq{device(), device(), device(), device()};
    generator().seed(seq);
}

}  // namespace engine
