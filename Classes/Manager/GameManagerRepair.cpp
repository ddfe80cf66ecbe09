// GameManager::repairUserData: the save's values brought back within what the rules can use, once per launch after
// the master data is loaded (the ceilings come from it). A bad catalogue published once, a hand-edited file or an
// older build may have left a value no rule can work with (a spray stock of -2^31 refills for thousands of years);
// each one found is set to the nearest value in its range, logged, and saved with the next save.
//
// The ranges, and why:
// - moistLevel 1 to 5 (the moisture levels), moistPercent 0 to 100 (a percent within the level);
// - sprayCount 0 to the larger of "maxSprayCount" and a first game's stock (a new player starts above the ceiling);
// - laboratoryGrade 1 to the laboratory's grades; availableVideoCount -1 ("not yet given today") to the largest
//   allowance the master data gives; bgmVolume and seVolume 0 to 100 (percent);
// - counters (total sprays, fevers, shares, harvest days, pulls of the day, a kind's pulls, the display counts of
//   dated kinds) from 0;
// - a kind's rank 0 (not researched yet) to its maximum rank; a hole's growth 0 to 2, its water from 0.
#include <algorithm>
#include <limits>
#include <string>

#include "Manager/GameManager.h"
#include "database/DatabaseSchema.h"
#include "engine/Log.h"
#include "master/MasterRules.h"
#include "util/NumberUtil.h"

namespace {

// The value held to [low, high]; true (and a log line naming it) when it had to move.
template <class T>
bool keepWithin(const std::string& what, T& value, T low, T high) {
    if (value >= low && value <= high) return false;
    const T repaired = value < low ? low : high;
    engine::Log::warning("save: %s %s is outside %s..%s; set to %s", what.c_str(), std::to_string(value).c_str(),
                         std::to_string(low).c_str(), std::to_string(high).c_str(), std::to_string(repaired).c_str());
    value = repaired;
    return true;
}

// A float from the save: NaN counts as outside every range.
bool keepWithin(const std::string& what, float& value, float low, float high) {
    if (value != value) value = high + 1.0f;
    return keepWithin<float>(what, value, low, high);
}

constexpr int kLargestCounter = std::numeric_limits<int>::max();

}  // namespace

void GameManager::repairUserData() {
    auto& s = m_status;
    keepWithin("moistLevel", s.moistLevel, 1, 5);
    keepWithin("moistPercent", s.moistPercent, 0.0f, 100.0f);

    const int firstStock = DatabaseSchema::firstRecord<UserRecords::UserStatus>(
                               *DatabaseSchema::findTable(DatabaseSchema::kUserStatus), 0)
                               .sprayCount;
    const int sprayCeiling = std::max(VDUtil::NumberUtil::toInt(getParameter("maxSprayCount")), firstStock);
    keepWithin("sprayCount", s.sprayCount, 0, std::max(sprayCeiling, 0));

    if (!m_laboratoryMap.empty())
        keepWithin("laboratoryGrade", s.laboratoryGrade, 1,
                   std::min(static_cast<int>(m_laboratoryMap.size()), MasterRules::kLargestGrade));

    int allowance = VDUtil::NumberUtil::toInt(getParameter("maxDailyPlayVideoAdCount"));
    for (const auto& [id, condition] : m_videoCountConditionMap) {
        (void)id;
        allowance = std::max(allowance, condition.count);
    }
    keepWithin("availableVideoCount", s.availableVideoCount, -1, std::max(allowance, -1));
    keepWithin("bgmVolume", s.bgmVolume, 0, 100);
    keepWithin("seVolume", s.seVolume, 0, 100);
    keepWithin("totalSprayCount", s.totalSprayCount, 0, kLargestCounter);
    keepWithin("feverCount", s.feverCount, 0, kLargestCounter);
    keepWithin("shareCount", s.shareCount, 0, kLargestCounter);
    keepWithin("continuousHarvestDates", s.continuousHarvestDates, 0, kLargestCounter);
    keepWithin("pickCountOnTheDay", s.pickCountOnTheDay, 0, kLargestCounter);
    keepWithin("tutorialStep", s.tutorialStep, 0, kLargestCounter);

    // A row is changed (and marked for the save) only when one of its values had to move.
    for (const auto& [id, saved] : m_userSproutMap) {
        UserRecords::UserSprout sprout = saved;
        const std::string name = "userSprout " + std::to_string(id);
        bool moved = keepWithin(name + " count", sprout.count, 0, kLargestCounter);
        const auto base = m_baseMap.find(sprout.sproutId);
        const int top = base == m_baseMap.end() ? MasterRules::kLargestRank
                                                : std::clamp(base->second.maximumRank, 1, MasterRules::kLargestRank);
        moved = keepWithin(name + " rank", sprout.rank, 0, top) || moved;
        if (moved) m_userSproutMap.edit(id) = sprout;
    }
    for (const auto& [id, saved] : m_userFieldStatusMap) {
        UserRecords::UserFieldStatus hole = saved;
        const std::string name = "userFieldStatus " + std::to_string(id);
        bool moved = keepWithin(name + " growth", hole.growth, 0, 2);
        moved = keepWithin(name + " water", hole.water, 0.0f, std::numeric_limits<float>::max()) || moved;
        moved = keepWithin(name + " maxWater", hole.maxWater, 0.0f, std::numeric_limits<float>::max()) || moved;
        if (moved) m_userFieldStatusMap.edit(id) = hole;
    }
    for (const auto& [id, saved] : m_userDateConditionSproutMap) {
        int displayCount = saved.displayCount;
        if (keepWithin("userDateConditionSprout " + std::to_string(id) + " displayCount", displayCount, 0,
                       kLargestCounter))
            m_userDateConditionSproutMap.edit(id).displayCount = displayCount;
    }
    for (const auto& [id, saved] : m_userDateConditionSproutGroupMap) {
        int count = saved.count;
        if (keepWithin("userDateConditionSproutGroup " + std::to_string(id) + " count", count, 0, kLargestCounter))
            m_userDateConditionSproutGroupMap.edit(id).count = count;
    }
}
