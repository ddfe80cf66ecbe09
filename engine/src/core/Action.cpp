/*
 * Turns frame deltas into progress for actions: an interval adds up the time and passes update() a
 * value from 0 to 1, while an instant passes 1 in a single step.
 */
#include "engine/Action.h"

#include <algorithm>

namespace engine {

namespace {
// Float deltas summed over many frames fall a hair short of round durations; this much counts as there.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

void Action::startWithTarget(Node* target) {
    m_originalTarget = target;
    m_target = target;
}

void Action::stop() { m_target = nullptr; }

void Action::update(float) {}

bool Action::isDone() const { return true; }

bool ActionInterval::initWithDuration(float seconds) {
    setDuration(seconds);
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_elapsed = 0.0;
    m_firstTick = true;
}

// The first step drops its dt and shows the start: a 1 s action stepped by 0.5 gets 0, 0.5, 1.
void ActionInterval::step(float dt) {
    if (m_firstTick) {
        m_firstTick = false;
        m_elapsed = 0.0;
    } else {
        m_elapsed += dt;
    }
    float t = 1.0f;
    if (m_duration > 0.0f) {
        t = m_elapsed + kTimeEpsilon >= m_duration ? 1.0f : static_cast<float>(m_elapsed / m_duration);
        t = std::clamp(t, 0.0f, 1.0f);
    }
    update(t);
}

// Without the m_firstTick test, a zero-duration action would count as done before its first step.
bool ActionInterval::isDone() const { return !m_firstTick && m_elapsed + kTimeEpsilon >= m_duration; }

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_done = false;
}

void ActionInstant::step(float) {
    m_done = true;
    update(1.0f);
}

}  // namespace engine
