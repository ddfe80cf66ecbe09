/*
 * Gives wall-clock time in seconds since the epoch, read from the system clock or from a fixed
 * value that callers set and advance by hand.
 */
#include "engine/Clock.h"

#include <atomic>
#include <chrono>
#include <cmath>

namespace engine {
namespace {
std::atomic<bool> g_fixed{false};
std::atomic<double> g_fixedNow{0.0};

double keepable(double seconds) {
    if (!(seconds >= WallClock::kEarliest)) return WallClock::kEarliest;  // NaN too
    return seconds > WallClock::kLatest ? WallClock::kLatest : seconds;
}
}  // namespace

double WallClock::now() {
    if (g_fixed.load(std::memory_order_acquire)) return g_fixedNow.load(std::memory_order_acquire);
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

// Rounds down, not toward zero: -0.5 gives -1, where a bare cast would give 0.
int64_t WallClock::nowSeconds() { return static_cast<int64_t>(std::floor(now())); }

void WallClock::setFixed(double epochSeconds) {
    // The value is stored before the flag, so a thread that sees the flag set also sees the value.
    g_fixedNow.store(keepable(epochSeconds), std::memory_order_release);
    g_fixed.store(true, std::memory_order_release);
}

void WallClock::useSystem() { g_fixed.store(false, std::memory_order_release); }

bool WallClock::isFixed() { return g_fixed.load(std::memory_order_acquire); }

// Has no effect while the system clock is in use.
void WallClock::advance(double seconds) {
    if (!isFixed()) return;
    g_fixedNow.store(keepable(g_fixedNow.load(std::memory_order_acquire) + seconds), std::memory_order_release);
}

}  // namespace engine
