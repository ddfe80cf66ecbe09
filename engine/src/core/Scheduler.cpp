/*
 * Runs per-frame callbacks and keyed timers for opaque target pointers. Each entry is shared
 * between a run list, m_updates or m_timers, and its target's state in m_targets, which also holds
 * the pause flag. Removal marks the entry and unlinks it from the target at once; compact() takes
 * it off the run lists outside update(). update() walks snapshots, per-frame callbacks first and
 * timers second, so callbacks may schedule and remove freely.
 */
#include "engine/Scheduler.h"

#include "engine/Assert.h"
#include "engine/Log.h"

#include <algorithm>

namespace engine {

namespace {
// A timer with a tiny interval and a huge delta would otherwise call back without end; past this many calls in one
// update the rest of the delta is dropped.
constexpr int kMaxCatchUpCalls = 1000;
// Float frame deltas summed in doubles fall a hair short of round intervals; this much counts as there.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

struct Scheduler::Entry {
    void* target = nullptr;
    TargetState* state = nullptr;  // valid while !removed
    std::string key;
    Callback callback;
    bool isUpdate = false;
    int priority = 0;
    // Breaks ties between per-frame callbacks of equal priority: the one scheduled earlier runs
    // first.
    uint64_t sequence = 0;
    float interval = 0.0f;
    unsigned repeat = 0;
    // Scaled time gathered since scheduling, not counting updates spent paused; nextFire and
    // lastFire are on the same clock.
    double time = 0.0;
    double nextFire = 0.0;
    double lastFire = 0.0;
    unsigned calls = 0;
    bool removed = false;
};

struct Scheduler::TargetState {
    bool paused = false;
    std::vector<std::shared_ptr<Entry>> timers;
    std::shared_ptr<Entry> update;
};

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
    for (auto& entry : m_timers) entry->removed = true;
    for (auto& entry : m_updates) entry->removed = true;
}

// The paused argument counts only for a target not yet known. A known one keeps its own flag, so
// scheduling one more timer does not wake a paused target.
Scheduler::TargetState& Scheduler::stateFor(void* target, bool paused) {
    auto it = m_targets.find(target);
    if (it != m_targets.end()) return it->second;
    TargetState& state = m_targets[target];
    state.paused = paused;
    return state;
}

void Scheduler::schedule(Callback callback, void* target, float interval, unsigned repeat, float delay, bool paused,
                         const std::string& key) {
    SPROUT_ASSERT_ENGINE_THREAD();
    if (!callback) {
        Log::error("Scheduler::schedule: empty callback for key \"%s\"", key.c_str());
        return;
    }
    if (key.empty()) {
        Log::error("Scheduler::schedule: a timer needs a key");
        return;
    }
    TargetState& state = stateFor(target, paused);
    // A key is unique per target, so the old timer gives way and the new one counts from zero. It
    // is unlinked by hand because removeEntry() could erase the target's state, leaving the
    // reference above dangling.
    for (auto it = state.timers.begin(); it != state.timers.end(); ++it) {
        if ((*it)->key == key) {
            (*it)->removed = true;
            state.timers.erase(it);
            m_needsCompact = true;
            break;
        }
    }
    auto entry = std::make_shared<Entry>();
    entry->target = target;
    entry->state = &state;
    entry->key = key;
    entry->callback = std::move(callback);
    // Negative intervals become zero, which means a call on every update.
    entry->interval = std::max(0.0f, interval);
    entry->repeat = repeat;
    entry->sequence = m_nextSequence++;
    // Interval 1 with delay 3 fires at 3, 4, 5; without a delay it fires at 1, 2, 3.
    entry->nextFire = delay > 0.0f ? delay : entry->interval;
    state.timers.push_back(entry);
    m_timers.push_back(std::move(entry));
    if (!m_updating) compact();
}

void Scheduler::removeEntry(const std::shared_ptr<Entry>& entry) {
    if (entry->removed) return;
    entry->removed = true;
    TargetState* state = entry->state;
    if (entry->isUpdate) {
        if (state->update == entry) state->update.reset();
    } else {
        auto& timers = state->timers;
        timers.erase(std::remove(timers.begin(), timers.end(), entry), timers.end());
    }
    m_needsCompact = true;
    // May erase the state that entry->state points to, so it comes last and the entry is already
    // marked as removed by then.
    dropTargetIfEmpty(entry->target);
}

// The pause flag goes with the state; the next scheduling call for this target supplies it anew.
void Scheduler::dropTargetIfEmpty(void* target) {
    auto it = m_targets.find(target);
    if (it == m_targets.end()) return;
    if (it->second.timers.empty() && !it->second.update) m_targets.erase(it);
}

void Scheduler::unschedule(const std::string& key, void* target) {
    auto it = m_targets.find(target);
    if (it == m_targets.end()) return;
    for (auto& entry : it->second.timers) {
        if (entry->key == key) {
            // Passes its own copy, since the loop variable refers into the vector that
            // removeEntry() changes. The loop must stop afterwards because that vector may be
            // gone.
            removeEntry(std::shared_ptr<Entry>(entry));
            break;
        }
    }
    if (!m_updating) compact();
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
    auto it = m_targets.find(target);
    if (it == m_targets.end()) return false;
    for (const auto& entry : it->second.timers)
        if (entry->key == key) return true;
    return false;
}

void Scheduler::scheduleUpdate(Callback callback, void* target, int priority, bool paused) {
    SPROUT_ASSERT_ENGINE_THREAD();
    if (!callback) return;
    TargetState& state = stateFor(target, paused);
    // A target has one per-frame callback at most; a new one replaces it. As in schedule(), the
    // state itself must stay.
    if (state.update) {
        state.update->removed = true;
        state.update.reset();
        m_needsCompact = true;
    }
    auto entry = std::make_shared<Entry>();
    entry->target = target;
    entry->state = &state;
    entry->callback = std::move(callback);
    entry->isUpdate = true;
    entry->priority = priority;
    entry->sequence = m_nextSequence++;
    state.update = entry;
    // Keeps m_updates sorted by priority, lower first. The new sequence is the highest so far, so
    // the entry lands behind its equals.
    auto pos = std::upper_bound(m_updates.begin(), m_updates.end(), entry,
                                [](const std::shared_ptr<Entry>& a, const std::shared_ptr<Entry>& b) {
                                    if (a->priority != b->priority) return a->priority < b->priority;
                                    return a->sequence < b->sequence;
                                });
    m_updates.insert(pos, std::move(entry));
    if (!m_updating) compact();
}

void Scheduler::unscheduleUpdate(void* target) {
    auto it = m_targets.find(target);
    if (it == m_targets.end() || !it->second.update) return;
    removeEntry(std::shared_ptr<Entry>(it->second.update));
    if (!m_updating) compact();
}

bool Scheduler::isUpdateScheduled(void* target) const {
    auto it = m_targets.find(target);
    return it != m_targets.end() && it->second.update;
}

void Scheduler::unscheduleAllForTarget(void* target) {
    auto it = m_targets.find(target);
    if (it == m_targets.end()) return;
    // The marks must be set before the state is erased: update() reads entry->state for unmarked
    // entries, and snapshots can still hold these.
    for (auto& entry : it->second.timers) entry->removed = true;
    if (it->second.update) it->second.update->removed = true;
    m_targets.erase(it);
    m_needsCompact = true;
    if (!m_updating) compact();
}

void Scheduler::unscheduleAll() {
    for (auto& entry : m_timers) entry->removed = true;
    for (auto& entry : m_updates) entry->removed = true;
    m_targets.clear();
    m_needsCompact = true;
    if (!m_updating) compact();
}

void Scheduler::pauseTarget(void* target) {
    auto it = m_targets.find(target);
    if (it != m_targets.end()) it->second.paused = true;
}

void Scheduler::resumeTarget(void* target) {
    auto it = m_targets.find(target);
    if (it != m_targets.end()) it->second.paused = false;
}

bool Scheduler::isTargetPaused(void* target) const {
    auto it = m_targets.find(target);
    return it != m_targets.end() && it->second.paused;
}

// Counts timers but not per-frame callbacks, and leaves out removed entries still waiting for
// compact().
std::size_t Scheduler::getTimerCount() const {
    std::size_t count = 0;
    for (const auto& entry : m_timers)
        if (!entry->removed) ++count;
    return count;
}

// Removal keeps the relative order, which the binary search in scheduleUpdate() needs.
void Scheduler::compact() {
    if (!m_needsCompact) return;
    auto dead = [](const std::shared_ptr<Entry>& e) { return e->removed; };
    m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(), dead), m_timers.end());
    m_updates.erase(std::remove_if(m_updates.begin(), m_updates.end(), dead), m_updates.end());
    m_needsCompact = false;
}

void Scheduler::update(float dt) {
    SPROUT_ASSERT_ENGINE_THREAD();
    if (m_updating) {
        Log::error("Scheduler::update called from inside a scheduler callback; ignored");
        return;
    }
    dt *= m_timeScale;
    m_updating = true;

    // Snapshots keep every entry alive while its callback runs, whatever the callback removes.
    m_snapshot.assign(m_updates.begin(), m_updates.end());
    for (const auto& entry : m_snapshot) {
        // The removed flag is tested first because the state may no longer exist for a removed
        // entry.
        if (entry->removed || entry->state->paused) continue;
        entry->callback(dt);
    }

    // Taken after the per-frame callbacks, so a timer they schedule already receives this delta.
    // One scheduled by a timer callback waits for the next update.
    m_snapshot.assign(m_timers.begin(), m_timers.end());
    for (const auto& entry : m_snapshot) {
        if (entry->removed || entry->state->paused) continue;
        entry->time += dt;
        int calls = 0;
        // Catches up on missed calls: interval 0.5 and a delta of 1.25 give calls for 0.5 and 1.0,
        // and the next is due at 1.5.
        while (!entry->removed && entry->time + kTimeEpsilon >= entry->nextFire) {
            const bool everyUpdate = entry->interval <= 0.0f;
            const double fireAt = everyUpdate ? entry->time : entry->nextFire;
            // A timer with an interval reports that interval; one without reports the time since
            // its last call. Its first call therefore includes the delay: due at 1, with deltas of
            // 0.4, it gets about 1.2.
            const float fireDt = everyUpdate ? static_cast<float>(fireAt - entry->lastFire) : entry->interval;
            entry->lastFire = fireAt;
            // Counts from the due time, not from the current time, so late frames do not add up to
            // drift.
            entry->nextFire = fireAt + entry->interval;
            ++entry->calls;
            // With repeat 2 the third call is the last, as 3 > 2.
            const bool last = entry->repeat != REPEAT_FOREVER && entry->calls > entry->repeat;
            // Hold our own reference: the callback may replace or remove this very entry.
            std::shared_ptr<Entry> hold = entry;
            // Removed before its final call, so the callback finds the key free and can schedule
            // it again.
            if (last) removeEntry(hold);
            hold->callback(fireDt);
            // The order of the tests matters: after the last call or a removal the state may be
            // erased, so paused is read at the end.
            if (last || everyUpdate || hold->removed || hold->state->paused) break;
            if (++calls >= kMaxCatchUpCalls) {
                // Drops the backlog and makes the next call due one interval from now.
                hold->nextFire = hold->time + hold->interval;
                break;
            }
        }
    }
    m_snapshot.clear();
    m_updating = false;
    compact();
}

}  // namespace engine
