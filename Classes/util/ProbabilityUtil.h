// VDUtil::ProbabilityUtil: the one chance test of the rules and the game's access to random numbers.
//
// Every random decision of the rules goes through here, and from here only to engine::Random, so a fixed seed
// replays a session exactly. Engine thread only (engine::Random is engine-thread state).
#pragma once

#include <cstdint>

namespace VDUtil {

class ProbabilityUtil {
public:
    // True when a fresh uniform 32-bit number modulo 100 is below `percent` (0 never, 100 always).
    static bool canSatisfyProbability(int percent);
    // A fresh uniform 32-bit number.
    static uint32_t getRandom();
};

}  // namespace VDUtil
