// Sprout::drawLots, the lottery that decides the kind of a maturing sprout.
//
// Sources are tried in a fixed order and the first hit wins: date conditions, time-of-day conditions,
// existing-sprout conditions, device conditions, the review bonus, then the weighted draw by laboratory grade.
// Within a condition the checks run in their written order and stop at the first failure, so a probability is
// rolled only when the checks before it passed (device conditions are the exception: every row rolls). The order
// of rolls is part of the game's determinism; keep it. (The unlock, grade and version checks roll nothing, so they
// are asked together.)
#include <cstdint>
#include <utility>
#include <vector>

#include "Manager/GameManager.h"
#include "Manager/SensorManager.h"
#include "native/SensorNativeBridge.h"
#include "rules/Sprout.h"
#include "util/MasterValues.h"
#include "util/ProbabilityUtil.h"
#include "util/SproutUtil.h"
#include "util/TimeUtil.h"

using VDUtil::MasterValues;
using VDUtil::ProbabilityUtil;
using VDUtil::SproutUtil;
using VDUtil::TimeUtil;

namespace {

bool isDateConditionInPeriod(const MasterRecords::DateCondition& row) {
    if (row.start.empty() && row.end.empty()) return true;
    if (row.start.empty() || row.end.empty()) return false;
    return TimeUtil::isDuringTheMasterTerm(row.start, row.end);
}

int displayCountOf(int dateConditionId) {
    auto& counters = GameManager::getInstance()->getUserDateConditionSproutMap();
    const auto it = counters.find(dateConditionId);
    return it == counters.end() ? 0 : it->second.displayCount;
}

// The device's own requirement of a device-condition row; the shake flag is consumed by the caller on a hit.
bool deviceRequirementHolds(const MasterRecords::DeviceCondition& row) {
    const std::string& kind = row.deviceConditionId;
    if (kind == "deviceReversed") return NativeExt::SensorNativeBridge::isDeviceReversed(row.parameter1);
    if (kind == "deviceShaked") return SensorManager::getInstance()->getIsDeviceShaked();
    if (kind == "lowBattery" || kind == "upperBattery") {
        const std::optional<float> level = NativeExt::SensorNativeBridge::getBatteryLevel();
        if (!level) return false;
        return kind == "lowBattery" ? *level <= row.parameter1 / 100.0f : *level >= row.parameter1 / 100.0f;
    }
    if (kind == "networkNotReachable") return NativeExt::SensorNativeBridge::isNetworkNotReachable();
    if (kind == "lowBrightness") {
        const std::optional<float> level = NativeExt::SensorNativeBridge::getBrightnessLevel();
        return level && *level <= row.parameter2;
    }
    if (kind == "maxVolume") return NativeExt::SensorNativeBridge::isSoundVolumeMax();
    return false;
}

}  // namespace

Sprout::SproutIdInformation Sprout::drawLots() {
    GameManager* gm = GameManager::getInstance();
    const bool clockTrusted = TimeUtil::isConsistedWithTheTime();

    // 1. Date conditions.
    for (const auto& [id, row] : gm->getDateConditionMap()) {
        const int sproutId = row.sproutId;
        if (!SproutUtil::canBeDrawn(sproutId, id)) continue;
        if (!isDateConditionInPeriod(row)) continue;
        if (!canSatisfyInterval(sproutId, row.nextGrowIntervalTime)) continue;
        if (!ProbabilityUtil::canSatisfyProbability(row.probability)) continue;
        if (row.maxPickCount > 0 && displayCountOf(id) >= row.maxPickCount) continue;
        if (!clockTrusted) continue;
        if (row.maxPickCount > 0) {
            auto& counter = gm->getUserDateConditionSproutMap()[id];
            counter.id = id;
            counter.displayCount += 1;
            gm->enableUserDataSaveFlag(GameManager::kUserDateConditionSprout, id);
        }
        return {sproutId, id};
    }

    // 2. Time-of-day conditions.
    for (const auto& [sproutId, row] : gm->getTimeConditionMap()) {
        if (!SproutUtil::canBeDrawn(sproutId, -1)) continue;
        if (!TimeUtil::isDuringTheTime(row.start, row.end)) continue;
        if (!canSatisfyInterval(sproutId, row.nextGrowIntervalTime)) continue;
        if (!ProbabilityUtil::canSatisfyProbability(row.probability)) continue;
        if (!clockTrusted) continue;
        return {sproutId, -1};
    }

    // 3. Existing-sprout conditions: enough grown sprouts of the target kind on the field.
    for (const auto& [sproutId, row] : gm->getExistingSproutConditionMap()) {
        int standing = 0;
        for (const auto& [hole, field] : gm->getUserFieldStatusMap()) {
            if (field.growth == Sprout::kGrowthMature && field.sproutId == row.targetSproutId) ++standing;
        }
        if (!SproutUtil::canBeDrawn(sproutId, -1)) continue;
        if (!canSatisfyInterval(sproutId, row.nextGrowIntervalTime)) continue;
        if (!ProbabilityUtil::canSatisfyProbability(row.probability)) continue;
        if (standing < row.existingCount) continue;
        if (!clockTrusted) continue;
        return {sproutId, -1};
    }

    // 4. Device conditions, by kind name. All five common checks run for every row.
    for (const auto& [kind, row] : gm->getDeviceConditionMap()) {
        const int sproutId = row.sproutId;
        const bool interval = canSatisfyInterval(sproutId, row.nextGrowIntervalTime);
        const bool chance = ProbabilityUtil::canSatisfyProbability(row.probability);
        const bool drawable = SproutUtil::canBeDrawn(sproutId, -1);
        if (!(interval && chance && drawable)) continue;
        if (!deviceRequirementHolds(row)) continue;
        if (kind != "networkNotReachable" && !clockTrusted) continue;
        if (kind == "deviceShaked") SensorManager::getInstance()->setIsDeviceShaked(false);
        return {sproutId, -1};
    }

    // 5. Review bonus: once per application version, as soon as the grade allows it.
    const int bonus = MasterValues::parameterInt("reviewBonusBeanSproutId");
    if (gm->getReviewVersion() != gm->getAppVersion() &&
        gm->getLaboratoryGrade() >= SproutUtil::getMinLaboratoryGrade(bonus, -1)) {
        gm->setReviewVersion(gm->getAppVersion());
        return {bonus, -1};
    }

    // 6. Weighted draw over the kinds the player may grow at this grade.
    std::vector<std::pair<int, int>> candidates;
    int64_t total = 0;
    for (const auto& [sproutId, row] : gm->getRelativeFrequencyMap()) {
        if (!SproutUtil::canBeDrawn(sproutId, -1)) continue;
        const int weight = row.getGrade(gm->getLaboratoryGrade());
        if (weight <= 0) continue;
        candidates.emplace_back(sproutId, weight);
        total += weight;
    }
    int64_t h = total > 0 ? static_cast<int64_t>(ProbabilityUtil::getRandom() % static_cast<uint64_t>(total)) + 1 : 1;
    for (const auto& [sproutId, weight] : candidates) {
        h -= weight;
        if (h < 1) return {sproutId, -1};
    }
    return {-1, -1};
}
