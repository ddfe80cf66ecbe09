// DelayedCalls: the rules' own queue of calls that run a number of seconds later (a pull's fever request, a
// new-sprout announcement, a hole's staggered catch-up). The rules run the same headless and in the scene, so they
// wait here rather than on the engine's scheduler; the owner advances the queue from its per-frame update.
//
// Owned by value by Field and by each Sprout. Engine thread only. A call may add further calls while it runs: they
// wait for the next advance.
#pragma once

#include <functional>
#include <utility>
#include <vector>

class DelayedCalls {
public:
    void add(float seconds, std::function<void()> call) { m_calls.emplace_back(seconds, std::move(call)); }
    // Runs the calls whose time has come; `seconds` is the time since the last advance. Calls due in the same
    // advance run in the order of their remaining time (the earliest first, ties in the order they were added),
    // as timers of one frame would.
    void advance(float seconds);
    // Runs every waiting call in time order, including those the calls themselves add.
    void flush();
    bool empty() const { return m_calls.empty(); }

private:
    // Seconds left, in the order the calls were asked for.
    std::vector<std::pair<float, std::function<void()>>> m_calls;
};
