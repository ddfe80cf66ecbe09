/*
 * Runs posted tasks one at a time on a worker thread, against a clock that moves only through
 * advance(). One mutex guards the task map, the clock and both flags; m_wake tells run() to look
 * for due work or stop, and m_idle tells waitIdle() to check again.
 */
#include "ServiceThread.h"

namespace host {

// m_thread is declared last, so the mutex, conditions and map exist before run() touches them.
ServiceThread::ServiceThread(std::string name) : m_name(std::move(name)), m_thread([this] { run(); }) {}

ServiceThread::~ServiceThread() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void ServiceThread::post(std::function<void()> task, double delaySeconds) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const double due = m_now + (delaySeconds > 0.0 ? delaySeconds : 0.0);
        // Equal due times keep posting order: two one-second delays posted at 2.0 get keys (3.0,
        // 0) and (3.0, 1).
        m_tasks.emplace(std::make_pair(due, m_sequence++), std::move(task));
    }
    m_wake.notify_all();
}

void ServiceThread::advance(double seconds) {
    if (seconds <= 0.0) return;
    bool due = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_now += seconds;
        due = hasDueLocked();
    }
    // Woken only when a task came due: every frame moves the time, and a wake-up for nothing is a thread switch.
    if (due) m_wake.notify_all();
}

double ServiceThread::getHostTime() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_now;
}

bool ServiceThread::hasDueLocked() const { return !m_tasks.empty() && m_tasks.begin()->first.first <= m_now; }

void ServiceThread::waitIdle() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_idle.wait(lock, [this] { return m_stop || (!m_busy && !hasDueLocked()); });
}

bool ServiceThread::hasScheduled() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_tasks.empty();
}

void ServiceThread::run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || hasDueLocked(); });
        if (m_stop) break;
        auto it = m_tasks.begin();
        auto task = std::move(it->second);
        m_tasks.erase(it);
        // Set before unlocking, so waitIdle() cannot slip in between removal and running; the
        // unlock lets the task itself call post().
        m_busy = true;
        lock.unlock();
        task();
        lock.lock();
        m_busy = false;
        m_idle.notify_all();
    }
    m_busy = false;
    m_idle.notify_all();
}

}  // namespace host
