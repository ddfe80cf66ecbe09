/*
 * Carries work from other threads to the engine thread. post appends tasks under a mutex, and
 * drain runs them in the order they were posted. A separate list of answer sources, under its own
 * mutex, lets the engine thread wait for outstanding answers through settleAnswers.
 */
#include "engine/EngineThreadQueue.h"

#include "engine/Assert.h"
#include "engine/Log.h"

#include <algorithm>

namespace engine {

EngineThreadQueue& EngineThreadQueue::getInstance() {
    static EngineThreadQueue queue;
    return queue;
}

void EngineThreadQueue::post(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tasks.push_back(std::move(task));
}

std::size_t EngineThreadQueue::drain() {
    SPROUT_ASSERT_ENGINE_THREAD();
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // If no engine thread was set, the first thread to drain becomes it.
        if (m_engineThread == std::thread::id()) m_engineThread = std::this_thread::get_id();
        // The swap empties the queue under the lock and the tasks run after it is released. A task
        // can therefore post another without deadlock, and that one waits for the next drain.
        tasks.swap(m_tasks);
    }
    for (auto& task : tasks) task();
    return tasks.size();
}

std::size_t EngineThreadQueue::discard() {
    SPROUT_ASSERT_ENGINE_THREAD();
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Swapped out so that the tasks are destroyed, unrun, only after the lock is gone;
        // destroying their captures may call back into this queue.
        tasks.swap(m_tasks);
    }
    return tasks.size();
}

std::size_t EngineThreadQueue::pending() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tasks.size();
}

void EngineThreadQueue::setEngineThread(std::thread::id id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_engineThread = id;
}

bool EngineThreadQueue::isEngineThread() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_engineThread == std::this_thread::get_id();
}

bool EngineThreadQueue::isEngineThreadOrUnset() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_engineThread == std::thread::id() || m_engineThread == std::this_thread::get_id();
}

uint64_t EngineThreadQueue::addAnswerSource(std::string name, Settle settle, int order) {
    std::lock_guard<std::mutex> lock(m_sourcesMutex);
    const uint64_t id = m_nextSourceId++;
    Source source{id, std::move(name), std::move(settle), order};
    // Kept sorted: by order, then by registration.
    const auto at = std::upper_bound(m_sources.begin(), m_sources.end(), order,
                                     [](int o, const Source& s) { return o < s.order; });
    m_sources.insert(at, std::move(source));
    return id;
}

void EngineThreadQueue::removeAnswerSource(uint64_t id) {
    std::lock_guard<std::mutex> lock(m_sourcesMutex);
    std::erase_if(m_sources, [id](const Source& s) { return s.id == id; });
}

bool EngineThreadQueue::settleAnswers(double maxSeconds) {
    SPROUT_ASSERT_ENGINE_THREAD();
    // The lock is held while the sources settle, so a settle callback must not add or remove
    // sources.
    std::lock_guard<std::mutex> lock(m_sourcesMutex);
    bool settled = true;
    for (const Source& source : m_sources) {
        // A source without a callback counts as settled. Each source is given the full maxSeconds,
        // and one that fails does not stop the others from being asked.
        if (!source.settle || source.settle(maxSeconds)) continue;
        Log::warning("%s: answers still on their way after %.0f s; the frame goes on without them", source.name.c_str(),
                     maxSeconds);
        settled = false;
    }
    return settled;
}

}  // namespace engine
