/*
 * Turns sprays and elapsed seconds into changes of moisture level and percent, both read from and
 * written to GameManager. A spray raises the percent and carries a surplus into the next level;
 * elapsed time drains the current level and works downward until level 1. The time since
 * lastUpdateTime goes through the same drain in one call.
 */
#include "rules/Moist.h"

#include "Manager/GameManager.h"
#include "engine/Log.h"
#include "util/MasterValues.h"
#include "util/TimeUtil.h"

int Moist::getLevel() const { return GameManager::getInstance()->getMoistLevel(); }

float Moist::getPercent() const { return GameManager::getInstance()->getMoistPercent(); }

bool Moist::increaseMoist() {
    GameManager* gm = GameManager::getInstance();
    float threshold = VDUtil::MasterValues::parameter("humidityLevelUpThreshold");
    if (threshold <= 0.0f) threshold = 1.0f;
    const float step = 100.0f / threshold;
    if (gm->getMoistLevel() <= 1) {
        gm->setMoistLevel(2);
        gm->setMoistPercent(step);
        return true;
    }
    // With a threshold of 20 a spray adds 5 percent: 95 becomes exactly 100 and stays in its
    // level, while 98 becomes 103, which is the next level at 3 percent.
    const float percent = gm->getMoistPercent() + step;
    if (percent <= 100.0f) {
        gm->setMoistPercent(percent);
        return false;
    }
    if (gm->getMoistLevel() >= 5) {
        gm->setMoistPercent(100.0f);
        return false;
    }
    gm->setMoistLevel(gm->getMoistLevel() + 1);
    gm->setMoistPercent(percent - 100.0f);
    return true;
}

bool Moist::decreaseMoist(float seconds) {
    GameManager* gm = GameManager::getInstance();
    bool changed = false;
    float rest = seconds;
    // Each pass empties what is left of the current level; a level reached from above starts full.
    while (gm->getMoistLevel() > 1) {
        const int level = gm->getMoistLevel();
        auto& levels = gm->getHumidityMap();
        const auto it = levels.find(level);
        const long full = it == levels.end() ? 0 : it->second.runTime / 1000;
        if (full <= 0) {
            engine::Log::error("humidity level %d has no run time of a second or more; moisture stays", level);
            return changed;
        }
        // If a full level lasts 600 s, 50 percent leaves 300 s. Draining 120 s leaves 180 s, or 30
        // percent; draining 400 s drops a level and takes the other 100 s from there.
        const float left = static_cast<float>(full) * gm->getMoistPercent() / 100.0f;
        if (rest < left) {
            gm->setMoistPercent((left - rest) * 100.0f / static_cast<float>(full));
            return changed;
        }
        gm->setMoistPercent(100.0f);
        gm->setMoistLevel(level - 1);
        rest -= left;
        changed = true;
    }
    return changed;
}

// Must run after the sprouts' catch-up, which works out the drying from the level and percent the
// player left.
void Moist::applyBackgroundDecrease() {
    GameManager* gm = GameManager::getInstance();
    const long lastUpdate = gm->getLastUpdateTime();
    const long now = VDUtil::TimeUtil::getNow();
    if (lastUpdate < 0 || now < lastUpdate) return;
    decreaseMoist(static_cast<float>(now - lastUpdate));
}
