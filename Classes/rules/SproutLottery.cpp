// Sprout::drawLots, the lottery that decides the kind of a maturing sprout.
//
// Sources are tried in a fixed order and the first hit wins: date conditions, time-of-day conditions,
// existing-sprout conditions, device conditions, the review bonus, then the weighted draw by laboratory grade.
// Within a condition the checks run in their written order and stop at the first failure, so a probability is
// rolled only when the checks before it passed (device conditions are the exception: every row rolls). The order
// of rolls is part of the game's determinism; keep it. (The unlock, grade and version checks roll nothing, so they
// are asked together.)
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Manager/GameManager.h"
#include "Manager/SensorManager.h"
#include "native/SensorNativeBridge.h"
#include "rules/Sprout.h"
#include "util/GameUtil.h"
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

// The weighted draw's table: every kind of the lottery's weights in the catalogue's order, with its master rows
// found once, so that a draw walks a list and asks each kind only what can change between draws (its unlock, which
// pulls change, the player's grade, its weight there) instead of looking up its rows and comparing its version
// text. Made again when the master maps are filled anew, gain or lose rows, or the application's version changes;
// a row edited in place is read as it stands, and a kind's version is judged again when its text changes.
struct WeightedKind {
    int sproutId = 0;
    const MasterRecords::RelativeFrequency* weights = nullptr;
    const MasterRecords::Base* base = nullptr;               // null: no base row (grade 0, no version asked)
    const MasterRecords::UnlockCondition* unlock = nullptr;  // null: never locked
    std::string version;                                     // the version text the verdict is for
    bool versionOk = false;
};

struct WeightedTable {
    uint64_t revision = 0;
    std::size_t weightRows = 0, baseRows = 0, unlockRows = 0;
    std::string application;
    std::vector<WeightedKind> kinds;
};

const std::string& versionOf(const MasterRecords::Base* base) {
    static const std::string kNoVersion;
    return base == nullptr ? kNoVersion : base->androidVersion;
}

std::vector<WeightedKind>& weightedKinds(GameManager* gm) {
    static WeightedTable table;
    auto& weights = gm->getRelativeFrequencyMap();
    auto& bases = gm->getBaseMap();
    auto& unlocks = gm->getUnlockConditionMap();
    std::string application = gm->getAppVersion();
    if (table.revision == gm->getMasterRevision() && table.weightRows == weights.size() &&
        table.baseRows == bases.size() && table.unlockRows == unlocks.size() && table.application == application)
        return table.kinds;
    table = WeightedTable{gm->getMasterRevision(), weights.size(),         bases.size(),
                          unlocks.size(),          std::move(application), {}};
    for (const auto& [sproutId, row] : weights) {
        WeightedKind kind;
        kind.sproutId = sproutId;
        kind.weights = &row;
        if (const auto base = bases.find(sproutId); base != bases.end()) kind.base = &base->second;
        if (const auto unlock = unlocks.find(sproutId); unlock != unlocks.end()) kind.unlock = &unlock->second;
        kind.version = versionOf(kind.base);
        kind.versionOk = VDUtil::GameUtil::isValidVersion(kind.version);
        table.kinds.push_back(std::move(kind));
    }
    return table.kinds;
}

// SproutUtil::canBeDrawn(sproutId, -1) for a kind of the table.
bool canBeDrawn(WeightedKind& kind, GameManager* gm) {
    if (kind.unlock != nullptr) {
        auto& sprouts = gm->getUserSproutMap();
        const auto target = sprouts.find(kind.unlock->targetSproutId);
        if (target == sprouts.end() || target->second.count < kind.unlock->pickCount) return false;
    }
    if (gm->getLaboratoryGrade() < (kind.base == nullptr ? 0 : kind.base->minLaboratoryGrade)) return false;
    if (const std::string& version = versionOf(kind.base); version != kind.version) {
        kind.version = version;
        kind.versionOk = VDUtil::GameUtil::isValidVersion(version);
    }
    return kind.versionOk;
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
            gm->getUserDateConditionSproutMap().edit(id).displayCount += 1;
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
    const int grade = gm->getLaboratoryGrade();
    for (WeightedKind& kind : weightedKinds(gm)) {
        const int weight = kind.weights->getGrade(grade);
        if (weight <= 0 || !canBeDrawn(kind, gm)) continue;
        candidates.emplace_back(kind.sproutId, weight);
        total += weight;
    }
    int64_t h = total > 0 ? static_cast<int64_t>(ProbabilityUtil::getRandom() % static_cast<uint64_t>(total)) + 1 : 1;
    for (const auto& [sproutId, weight] : candidates) {
        h -= weight;
        if (h < 1) return {sproutId, -1};
    }
    return {-1, -1};
}
