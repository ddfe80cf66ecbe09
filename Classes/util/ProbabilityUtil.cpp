#include "util/ProbabilityUtil.h"

#include "engine/Random.h"

namespace VDUtil {

bool ProbabilityUtil::canSatisfyProbability(int percent) {
    // The number is drawn even for 0 and 100 so that a row's roll always advances the sequence the same way.
    const uint32_t roll = engine::Random::next32() % 100u;
    return static_cast<int64_t>(roll) < static_cast<int64_t>(percent);
}

uint32_t ProbabilityUtil::getRandom() { return engine::Random::next32(); }

}  // namespace VDUtil
