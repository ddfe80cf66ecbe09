#include "rules/DelayedCalls.h"

#include <algorithm>

void DelayedCalls::advance(float seconds) {
    if (m_calls.empty()) return;
    bool anyDue = false;
    for (auto& entry : m_calls) {
        entry.first -= seconds;
        anyDue = anyDue || entry.first <= 0.0f;
    }
    if (!anyDue) return;  // most frames: nothing to move
    std::vector<std::pair<float, std::function<void()>>> due;
    std::vector<std::pair<float, std::function<void()>>> waiting;
    for (auto& entry : m_calls) (entry.first <= 0.0f ? due : waiting).push_back(std::move(entry));
    m_calls = std::move(waiting);
    std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& entry : due) entry.second();
}

void DelayedCalls::flush() {
    while (!m_calls.empty()) {
        float soonest = m_calls.front().first;
        for (const auto& entry : m_calls) soonest = std::min(soonest, entry.first);
        advance(std::max(soonest, 0.0f));
    }
}
