#include "engine/EngineThreadQueue.h"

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
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_engineThread == std::thread::id()) m_engineThread = std::this_thread::get_id();
        tasks.swap(m_tasks);
    }
    for (auto& task : tasks) task();
    return tasks.size();
}

std::size_t EngineThreadQueue::discard() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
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

}  // namespace engine
