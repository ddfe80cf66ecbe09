// ServiceThread: one of the desktop host's own threads, like the service threads of the phone app. Tasks posted
// to it run there in order of their due time; due times are counted in host time, which the frame loop moves
// forward with each frame's delta, so a "video" that lasts three seconds lasts three seconds of game time, also
// headless where frames run as fast as they can.
//
// Owns its thread (joined on destruction; tasks not yet due are dropped). Any thread may post; the frame loop
// (engine thread) calls advance() and waitIdle(). Tasks must never touch game state: they answer through the
// game's native callbacks, which move the answer to the engine thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace host {

class ServiceThread {
public:
    explicit ServiceThread(std::string name);
    ~ServiceThread();
    ServiceThread(const ServiceThread&) = delete;
    ServiceThread& operator=(const ServiceThread&) = delete;

    // Runs `task` on this thread once `delaySeconds` of host time have passed (0: as soon as possible).
    void post(std::function<void()> task, double delaySeconds = 0.0);
    // Moves host time forward; tasks that fall due start running.
    void advance(double seconds);
    double getHostTime() const;
    // Blocks until no task is due and none is running, so what a frame asked for has been answered before the
    // next frame starts (this keeps scripted runs repeatable).
    void waitIdle();
    // Whether tasks are waiting for a later host time.
    bool hasScheduled() const;

private:
    void run();
    bool hasDueLocked() const;

    std::string m_name;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::multimap<std::pair<double, uint64_t>, std::function<void()>> m_tasks;
    uint64_t m_sequence = 0;
    double m_now = 0.0;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace host
