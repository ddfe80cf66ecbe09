#include "rules/Sprout.h"

#include <algorithm>

#include "Manager/GameManager.h"
#include "util/MasterValues.h"
#include "util/ProbabilityUtil.h"
#include "util/SproutUtil.h"
#include "util/TimeUtil.h"
#include "engine/Clock.h"
#include "util/NumberUtil.h"

using VDUtil::MasterValues;
using VDUtil::ProbabilityUtil;
using VDUtil::SproutUtil;
using VDUtil::TimeUtil;

namespace {

// Whole seconds a full moisture level lasts; 0 for a level the master data does not have.
long levelSeconds(int level) {
    auto& levels = GameManager::getInstance()->getHumidityMap();
    const auto it = levels.find(level);
    return it == levels.end() ? 0 : it->second.runTime / 1000;
}

}  // namespace

Sprout::Sprout() {
    m_germinationWater = MasterValues::parameterInt("germinationWater");
    m_waterIntake = MasterValues::parameterInt("waterIntake");
    m_maxWater = static_cast<float>(generateMaxWater());
}

Sprout::~Sprout() = default;

int Sprout::generateMaxWater() {
    const int low = MasterValues::parameterInt("minGrowthWater");
    const int high = MasterValues::parameterInt("maxGrowthWater");
    const uint32_t random = ProbabilityUtil::getRandom();
    if (high < low) return low;
    const auto span = static_cast<uint64_t>(static_cast<int64_t>(high) - low) + 1u;
    return static_cast<int>(low + static_cast<int64_t>(random % span));
}

bool Sprout::canSatisfyInterval(int sproutId, int intervalSeconds) {
    auto& sprouts = GameManager::getInstance()->getUserSproutMap();
    const auto it = sprouts.find(sproutId);
    if (it == sprouts.end()) return true;
    return TimeUtil::getNow() >= it->second.lastIntervalTime + static_cast<long>(intervalSeconds);
}

void Sprout::recordGrowingKind(int sproutId) {
    // A kind's first row starts at the rank of a kind not researched yet (its fixed or its minimum rank).
    auto& record = GameManager::getInstance()->getUserSproutMap().edit(
        sproutId, [](UserRecords::UserSprout& fresh) { fresh.rank = SproutUtil::getSproutRank(fresh.sproutId); });
    record.lastIntervalTime = TimeUtil::getNow();
}

float Sprout::levelWater(int level) {
    auto& levels = GameManager::getInstance()->getHumidityMap();
    const auto it = levels.find(level);
    return it == levels.end() ? 0.0f : it->second.water;
}

bool Sprout::growSprout(int level, float seconds, bool fever) {
    if (m_growth == kGrowthMature) return false;
    return grow(fever ? static_cast<float>(m_waterIntake) : levelWater(level), seconds, fever);
}

bool Sprout::growSproutWith(float levelWater, float seconds) {
    if (m_growth == kGrowthMature) return false;
    return grow(levelWater, seconds, false);
}

bool Sprout::grow(float rate, float seconds, bool fever) {
    m_water += seconds * rate / m_minuteLength;

    if (m_water > m_maxWater) {
        // Mature and touchable at once; a node still busy with another animation shows it when that one ends.
        m_water = m_maxWater;
        m_state = kStateIdle;
        m_growth = kGrowthMature;
        // With nothing to draw the hole keeps its previous kind, mature, without sound or animation.
        const SproutIdInformation drawn = drawLots();
        if (drawn.sproutId == -1) return false;
        m_sproutId = drawn.sproutId;
        m_dateConditionId = drawn.dateConditionId;
        recordGrowingKind(drawn.sproutId);
        onMatured();
        return true;
    }
    // During a fever a seed skips germination and matures directly.
    if (m_water > m_maxWater - static_cast<float>(m_germinationWater) && !fever && m_growth == kGrowthSeed) {
        m_growth = kGrowthSprouted;
        onGerminated();
    }
    return false;
}

bool Sprout::hasGrownIntoSkinnySprout() {
    GameManager* gm = GameManager::getInstance();
    const long lastUpdate = gm->getLastUpdateTime();
    if (lastUpdate < 0) return false;
    long driedAt = lastUpdate;
    for (int level = gm->getMoistLevel(); level >= 2; --level) {
        const float share = level == gm->getMoistLevel() ? gm->getMoistPercent() / 100.0f : 1.0f;
        driedAt += VDUtil::NumberUtil::toInteger<long>(static_cast<double>(levelSeconds(level)) * share, 0,
                                                       static_cast<long>(engine::WallClock::kLatest));
    }
    const long elapsed = TimeUtil::getNow() - driedAt;
    if (elapsed < 0) return false;
    auto& rows = gm->getSkinnySproutMap();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (it->second.elapsedTime <= elapsed) return ProbabilityUtil::canSatisfyProbability(it->second.probability);
    }
    return false;
}

void Sprout::setSkinnySprout() {
    m_growth = kGrowthMature;
    m_sproutId = MasterValues::parameterInt("skinnyBeanSproutId");
    recordGrowingKind(m_sproutId);
    onGrownSkinny();
}

void Sprout::applyBackgroundWater() {
    GameManager* gm = GameManager::getInstance();
    const long lastUpdate = gm->getLastUpdateTime();
    if (lastUpdate < 0) return;
    long remaining = TimeUtil::getNow() - lastUpdate;
    for (int level = gm->getMoistLevel(); level >= 2 && remaining > 0; --level) {
        const long seconds = levelSeconds(level);
        const float delay = static_cast<float>(ProbabilityUtil::getRandom() % 100u) * 0.02f;
        const float credit = static_cast<float>(std::min(seconds, remaining));
        m_delayedCalls.add(delay, [this, level, credit] { growSprout(level, credit, false); });
        remaining -= seconds;
        // A level the master data lacks lasts no time; stop instead of looping on it.
        if (seconds <= 0) break;
    }
}

void Sprout::applyAbsence() {
    if (hasGrownIntoSkinnySprout()) {
        setSkinnySprout();
    } else {
        applyBackgroundWater();
    }
}

void Sprout::pull() {
    GameManager* gm = GameManager::getInstance();
    m_state = kStateIdle;
    m_growth = kGrowthSeed;
    m_water = 0.0f;
    m_maxWater = static_cast<float>(generateMaxWater());

    // Kinds on the field from the very start never went through the lottery and have no record yet.
    auto& record = gm->getUserSproutMap().edit(
        m_sproutId, [](UserRecords::UserSprout& fresh) { fresh.rank = SproutUtil::getSproutRank(fresh.sproutId); });
    if (record.count == 0) record.firstPickDate = TimeUtil::getNow();
    record.count += 1;

    const int group = SproutUtil::getDateConditionSproutPopupGroupId(m_dateConditionId);
    if (group > 0) gm->getUserDateConditionSproutGroupMap().edit(group).count += 1;
}
