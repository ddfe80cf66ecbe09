// The run-on-engine-thread queue. Any thread may post a closure; the director drains the queue at the start of
// every frame on the engine thread, in posting order. This is the only way other threads (HTTP workers, the
// desktop host's service threads) reach nodes or game state.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class EngineThreadQueue {
public:
    static EngineThreadQueue& getInstance();

    // Thread-safe.
    void post(std::function<void()> task);
    // Engine thread: runs every task posted before the call; tasks posted while draining wait for the next drain.
    // Returns how many ran.
    std::size_t drain();
    // Engine thread, at quit: drops every waiting task without running it, here, so that what the tasks hold (a
    // scene kept for a queued call) goes with the scenes. Returns how many were dropped.
    std::size_t discard();
    std::size_t pending() const;

    // The thread that drains. Set by the application at start (and by tests); defaults to the first drainer.
    void setEngineThread(std::thread::id id);
    bool isEngineThread() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::function<void()>> m_tasks;
    std::thread::id m_engineThread;
};

}  // namespace engine
