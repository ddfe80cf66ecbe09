// Drains the engine's run-on-engine-thread queue on the calling thread, which it makes the engine thread, until
// a condition holds or a time limit passes. For tests that wait on real I/O (HTTP against HttpTestServer): the
// wait is for another thread's work, never for simulated time, which tests step with fixed frame deltas.
// Header-only: it needs engine/EngineThreadQueue.h, which only test programs linking the engine have.
#pragma once

#include "engine/EngineThreadQueue.h"

#include <chrono>
#include <functional>
#include <thread>

namespace sprout::test {

// True when `done()` became true within `limit`.
inline bool pumpEngineQueueUntil(const std::function<bool()>& done,
                                 std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    auto& queue = engine::EngineThreadQueue::getInstance();
    queue.setEngineThread(std::this_thread::get_id());
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        queue.drain();
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace sprout::test
