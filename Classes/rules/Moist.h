// Moist: the field's moisture, a level from 1 (dry) to 5 with a percentage within the level.
//
// Holds no state: level and percent are the status row's moistLevel / moistPercent (its context's), so they persist
// with it. The field keeps one for its lifetime. Parameters: "humidityLevelUpThreshold" (sprays per level);
// each level's runTime (milliseconds a full level lasts) from the humidity table. Engine thread only.
#pragma once

#include "rules/RulesContext.h"

class Moist {
public:
    explicit Moist(const Rules::Context& context) : m_context(context) {}
    Moist(const Moist&) = delete;
    Moist& operator=(const Moist&) = delete;

    int getLevel() const;
    float getPercent() const;
    // One spray's worth; true when the level changed.
    bool increaseMoist();
    // Lets moisture run down for `seconds`; true when the level changed.
    bool decreaseMoist(float seconds);
    // The run-down for the time since lastUpdateTime (nothing when never saved or when the clock went back).
    void applyBackgroundDecrease();

private:
    Rules::Context m_context;
};
