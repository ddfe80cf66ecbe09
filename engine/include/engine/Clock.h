// The wall clock every part of the game reads: seconds since the epoch.
//
// By default it follows the system clock. A fixed clock (`--clock EPOCH`, tests) starts at a given time and moves
// only when the director advances it by each frame's fixed delta, or when a script jumps it forward, so a run
// with a fixed clock and a fixed seed is repeatable. No code reads time() or std::chrono's system clock for game
// decisions; it asks WallClock.
//
// Engine thread for setting; now() may be read from any thread.
#pragma once

#include <cstdint>

namespace engine {

class WallClock {
public:
    // The times the game can keep: from the epoch to the last second of the year 9999 (UTC). A fixed clock never
    // leaves this range, so no time arithmetic downstream can overflow.
    static constexpr double kEarliest = 0.0;
    static constexpr double kLatest = 253402300799.0;
    static bool isKeepable(double epochSeconds) { return epochSeconds >= kEarliest && epochSeconds <= kLatest; }

    // Seconds since the epoch, with the fraction.
    static double now();
    // Whole seconds since the epoch.
    static int64_t nowSeconds();

    // Switch to a fixed clock that starts at `epochSeconds` (held within kEarliest..kLatest).
    static void setFixed(double epochSeconds);
    // Back to the system clock.
    static void useSystem();
    static bool isFixed();
    // Moves a fixed clock forward (a frame's delta, or time away), stopping at kLatest. No effect on the system
    // clock.
    static void advance(double seconds);
};

}  // namespace engine
