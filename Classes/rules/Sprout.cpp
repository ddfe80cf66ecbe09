#include "rules/Sprout.h"

#include <algorithm>

#include "rules/Catalogue.h"
#include "util/NumberUtil.h"

#include "engine/Clock.h"

// Whole seconds a full moisture level lasts; 0 for a level the master data does not have.
long Sprout::levelSeconds(int level) const {
    const auto& levels = m_context.master.humidities;
    const auto it = levels.find(level);
    return it == levels.end() ? 0 : it->second.runTime / 1000;
}

float Sprout::levelWater(const Rules::MasterTables& master, int level) {
    const auto& levels = master.humidities;
    const auto it = levels.find(level);
    return it == levels.end() ? 0.0f : it->second.water;
}

Sprout::Sprout(const Rules::Context& context) : m_context(context) {
    m_germinationWater = m_context.master.parameterInt("germinationWater");
    m_waterIntake = m_context.master.parameterInt("waterIntake");
    m_maxWater = static_cast<float>(generateMaxWater());
}

Sprout::~Sprout() = default;

int Sprout::generateMaxWater() {
    const int low = m_context.master.parameterInt("minGrowthWater");
    const int high = m_context.master.parameterInt("maxGrowthWater");
    const uint32_t random = m_context.env.random();
    if (high < low) return low;
    const auto span = static_cast<uint64_t>(static_cast<int64_t>(high) - low) + 1u;
    return static_cast<int>(low + static_cast<int64_t>(random % span));
}

bool Sprout::canSatisfyInterval(int sproutId, int intervalSeconds) const {
    const auto& sprouts = m_context.user.sprouts;
    const auto it = sprouts.find(sproutId);
    if (it == sprouts.end()) return true;
    return m_context.env.now() >= it->second.lastIntervalTime + static_cast<long>(intervalSeconds);
}

void Sprout::recordGrowingKind(int sproutId) {
    // A kind's first row starts at the rank of a kind not researched yet (its fixed or its minimum rank).
    auto& record = m_context.user.sprouts.edit(sproutId, [this](UserRecords::UserSprout& fresh) {
        fresh.rank = Rules::Catalogue::sproutRank(m_context.master, m_context.user, fresh.sproutId);
    });
    record.lastIntervalTime = m_context.env.now();
}

bool Sprout::growSprout(int level, float seconds, bool fever) {
    if (m_growth == kGrowthMature) return false;
    return grow(fever ? static_cast<float>(m_waterIntake) : levelWater(m_context.master, level), seconds, fever);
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
        if (m_observer) m_observer->onMatured();
        return true;
    }
    // During a fever a seed skips germination and matures directly.
    if (m_water > m_maxWater - static_cast<float>(m_germinationWater) && !fever && m_growth == kGrowthSeed) {
        m_growth = kGrowthSprouted;
        if (m_observer) m_observer->onGerminated();
    }
    return false;
}

bool Sprout::hasGrownIntoSkinnySprout() {
    const UserRecords::UserStatus& status = m_context.user.status;
    const long lastUpdate = status.lastUpdateTime;
    if (lastUpdate < 0) return false;
    long driedAt = lastUpdate;
    for (int level = status.moistLevel; level >= 2; --level) {
        const float share = level == status.moistLevel ? status.moistPercent / 100.0f : 1.0f;
        driedAt += VDUtil::NumberUtil::toInteger<long>(static_cast<double>(levelSeconds(level)) * share, 0,
                                                       static_cast<long>(engine::WallClock::kLatest));
    }
    const long elapsed = m_context.env.now() - driedAt;
    if (elapsed < 0) return false;
    const auto& rows = m_context.master.skinnySprouts;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (it->second.elapsedTime <= elapsed) return m_context.env.chance(it->second.probability);
    }
    return false;
}

void Sprout::setSkinnySprout() {
    m_growth = kGrowthMature;
    m_sproutId = m_context.master.parameterInt("skinnyBeanSproutId");
    recordGrowingKind(m_sproutId);
    if (m_observer) m_observer->onGrownSkinny();
}

void Sprout::applyBackgroundWater() {
    const UserRecords::UserStatus& status = m_context.user.status;
    const long lastUpdate = status.lastUpdateTime;
    if (lastUpdate < 0) return;
    long remaining = m_context.env.now() - lastUpdate;
    for (int level = status.moistLevel; level >= 2 && remaining > 0; --level) {
        const long seconds = levelSeconds(level);
        const float delay = static_cast<float>(m_context.env.random() % 100u) * 0.02f;
        const float credit = static_cast<float>(std::min(seconds, remaining));
        m_delayedCalls.add(delay, [this, level, credit] { growSprout(level, credit, false); });
        remaining -= seconds;
        // A level the master data lacks lasts no time; stop instead of looping on it.
        if (seconds <= 0) break;
    }
}

void Sprout::applyAbsence() {
    // This check may roll before any delay is drawn, so swapping the two would change the random
    // sequence.
    if (hasGrownIntoSkinnySprout()) {
        setSkinnySprout();
    } else {
        applyBackgroundWater();
    }
}

void Sprout::pull() {
    m_state = kStateIdle;
    m_growth = kGrowthSeed;
    m_water = 0.0f;
    m_maxWater = static_cast<float>(generateMaxWater());

    // Kinds on the field from the very start never went through the lottery and have no record yet.
    auto& record = m_context.user.sprouts.edit(m_sproutId, [this](UserRecords::UserSprout& fresh) {
        fresh.rank = Rules::Catalogue::sproutRank(m_context.master, m_context.user, fresh.sproutId);
    });
    if (record.count == 0) record.firstPickDate = m_context.env.now();
    record.count += 1;

    const int group = Rules::Catalogue::popupGroupOf(m_context.master, m_dateConditionId);
    if (group > 0) m_context.user.dateConditionSproutGroups.edit(group).count += 1;
}
