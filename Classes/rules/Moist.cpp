#include "rules/Moist.h"

#include "engine/Log.h"

int Moist::getLevel() const { return m_context.user.status.moistLevel; }

float Moist::getPercent() const { return m_context.user.status.moistPercent; }

bool Moist::increaseMoist() {
    UserRecords::UserStatus& status = m_context.user.status;
    float threshold = m_context.master.parameter("humidityLevelUpThreshold");
    if (threshold <= 0.0f) threshold = 1.0f;
    const float step = 100.0f / threshold;
    if (status.moistLevel <= 1) {
        status.moistLevel = 2;
        status.moistPercent = step;
        return true;
    }
    const float percent = status.moistPercent + step;
    if (percent <= 100.0f) {
        status.moistPercent = percent;
        return false;
    }
    if (status.moistLevel >= 5) {
        status.moistPercent = 100.0f;
        return false;
    }
    status.moistLevel += 1;
    status.moistPercent = percent - 100.0f;
    return true;
}

bool Moist::decreaseMoist(float seconds) {
    UserRecords::UserStatus& status = m_context.user.status;
    bool changed = false;
    float rest = seconds;
    // Each pass empties what is left of the current level; a level reached from above starts full.
    while (status.moistLevel > 1) {
        const int level = status.moistLevel;
        const auto& levels = m_context.master.humidities;
        const auto it = levels.find(level);
        const long full = it == levels.end() ? 0 : it->second.runTime / 1000;
        if (full <= 0) {
            engine::Log::error("humidity level %d has no run time of a second or more; moisture stays", level);
            return changed;
        }
        const float left = static_cast<float>(full) * status.moistPercent / 100.0f;
        if (rest < left) {
            status.moistPercent = (left - rest) * 100.0f / static_cast<float>(full);
            return changed;
        }
        status.moistPercent = 100.0f;
        status.moistLevel = level - 1;
        rest -= left;
        changed = true;
    }
    return changed;
}

void Moist::applyBackgroundDecrease() {
    const long lastUpdate = m_context.user.status.lastUpdateTime;
    const long now = m_context.env.now();
    if (lastUpdate < 0 || now < lastUpdate) return;
    decreaseMoist(static_cast<float>(now - lastUpdate));
}
