// The run-on-engine-thread queue. Any thread may post a closure; the director drains the queue at the start of
// every frame on the engine thread, in posting order. This is the only way other threads (HTTP workers, the
// desktop host's service threads) reach nodes or game state.
//
// Answer sources: whatever does work for the engine thread elsewhere (the HTTP client, a host's service thread)
// registers how to wait for it. settleAnswers() blocks until every source has put the answers to what was asked
// of it so far into the queue. A headless frame settles before it drains (Application::stepFrame), so an answer
// lands on the frame after the one that asked for it however fast or slow the machine runs, and a run with a fixed
// clock and seed plays the same everywhere. A frame in a window never waits: there answers land when they come.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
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
    // Also true while no thread is named (a test that never drains): what SPROUT_ASSERT_ENGINE_THREAD checks.
    bool isEngineThreadOrUnset() const;

    // Blocks until the source's answers to everything asked of it so far are posted, at most `maxSeconds`; false
    // when time ran out first.
    using Settle = std::function<bool(double maxSeconds)>;
    // Sources settle in ascending `order`, then in registration order: one whose work can start work elsewhere
    // (a host task that sends a request) comes before the one it starts (the HTTP client, kSettleLast).
    static constexpr int kSettleLast = 100;
    // Any thread; the id is for removeAnswerSource. The source must stay valid until it is removed.
    uint64_t addAnswerSource(std::string name, Settle settle, int order = 0);
    void removeAnswerSource(uint64_t id);
    // Engine thread. Settles every source in turn, each for at most `maxSeconds` (the sources' own time limits,
    // such as a request's timeout, come first); a source still busy then is named in a warning and the frame goes
    // on. True when every source settled.
    bool settleAnswers(double maxSeconds);

private:
    struct Source {
        uint64_t id;
        std::string name;
        Settle settle;
        int order;
    };

    mutable std::mutex m_mutex;
    std::vector<std::function<void()>> m_tasks;
    std::thread::id m_engineThread;
    // Guarded by its own mutex: a source settling may post to the queue meanwhile.
    std::mutex m_sourcesMutex;
    std::vector<Source> m_sources;
    uint64_t m_nextSourceId = 1;
};

}  // namespace engine
