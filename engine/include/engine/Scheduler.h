// Scheduler: per-frame updates and keyed timers, grouped by target (any address: a node, a manager).
//
// What fires, and in which order, within Scheduler::update(dt):
//  1. per-frame updates, lowest priority first, then in the order they were scheduled;
//  2. timers, in the order they were scheduled (a replaced key goes to the back).
// Entries added during an update first run in the next one. Entries removed during an update (even the one that
// is running, even by deleting its target) never run again; removal is always safe.
//
// A paused target keeps its entries but they do not advance. The pause state lives with the target's entries: a
// target with nothing scheduled has none, so the first schedule call says whether it starts paused. The scheduler does not own or retain targets: whoever
// schedules for a target unschedules everything for it before the target goes away (Node does so in cleanup()
// and in its destructor).
//
// Timing of a timer: with `delay` > 0 the first call is after `delay` seconds, otherwise after `interval`; then
// every `interval` seconds. A large frame delta catches up (several calls in one update, each handed `interval`).
// An interval of 0 means once per update, handed the frame's delta. `repeat` counts the calls after the first.
//
// Owned by the director. Engine thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Scheduler {
public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned REPEAT_FOREVER = 0xffffffffu;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs one frame of timers and updates.
    void update(float dt);

    // A repeating or one-shot timer keyed by `key` on `target`; the same key on the same target replaces it.
    // `paused` applies when the target has no entry yet; otherwise the target's current state wins.
    void schedule(Callback callback, void* target, float interval, unsigned repeat, float delay, bool paused,
                  const std::string& key);
    void scheduleOnce(Callback callback, void* target, float delay, bool paused, const std::string& key) {
        schedule(std::move(callback), target, 0.0f, 0, delay, paused, key);
    }
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, void* target) const;

    // The target's per-frame update (one per target; scheduling again changes the priority and callback).
    void scheduleUpdate(Callback callback, void* target, int priority, bool paused);
    void unscheduleUpdate(void* target);
    bool isUpdateScheduled(void* target) const;

    // Timers and update of the target.
    void unscheduleAllForTarget(void* target);
    // Everything, for every target.
    void unscheduleAll();

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // Multiplies every delta (1 by default).
    void setTimeScale(float scale) { m_timeScale = scale; }
    float getTimeScale() const { return m_timeScale; }

    std::size_t getTimerCount() const;

private:
    struct Entry;
    struct TargetState;
    TargetState& stateFor(void* target, bool paused);
    void removeEntry(const std::shared_ptr<Entry>& entry);
    void compact();
    void dropTargetIfEmpty(void* target);

    std::unordered_map<void*, TargetState> m_targets;
    std::vector<std::shared_ptr<Entry>> m_timers;   // scheduling order
    std::vector<std::shared_ptr<Entry>> m_updates;  // priority order
    std::vector<std::shared_ptr<Entry>> m_snapshot;
    uint64_t m_nextSequence = 0;
    bool m_updating = false;
    bool m_needsCompact = false;
    float m_timeScale = 1.0f;
};

}  // namespace engine
