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

#include <string>

#include "rules/Catalogue.h"
#include "rules/Sprout.h"
#include "util/GameUtil.h"
#include "util/TimeUtil.h"

namespace {

// A dated row's period as instants, with the texts and the master data's zone they were read from: a draw asks it
// of every dated row, and a row whose texts or zone differ is read again, so a row edited in place counts as it
// stands.
struct DatedPeriod {
    std::string start, end;
    int zone = 0;
    long from = 0, to = 0;
    bool known = false;
};

bool isDateConditionInPeriod(const MasterRecords::DateCondition& row, int zone, long now, DatedPeriod& period) {
    if (row.start.empty() && row.end.empty()) return true;
    if (row.start.empty() || row.end.empty()) return false;
    if (!period.known || period.zone != zone || period.start != row.start || period.end != row.end) {
        using VDUtil::TimeUtil;
        period = DatedPeriod{row.start,
                             row.end,
                             zone,
                             TimeUtil::convertDate(TimeUtil::applyTimezone(row.start, zone)),
                             TimeUtil::convertDate(TimeUtil::applyTimezone(row.end, zone)),
                             true};
    }
    return period.from <= now && now <= period.to;
}

int displayCountOf(const Rules::UserTables& user, int dateConditionId) {
    const auto it = user.dateConditionSprouts.find(dateConditionId);
    return it == user.dateConditionSprouts.end() ? 0 : it->second.displayCount;
}

// The weighted draw's table: every kind of the lottery's weights in the catalogue's order, with its master rows
// found once, so that a draw walks a list and asks each kind only what can change between draws (its unlock, which
// pulls change, the player's grade, its weight there) instead of looking up its rows and comparing its version
// text. Made again for other tables, when the master tables are filled anew, gain or lose rows, or the
// application's version changes; a row edited in place is read as it stands, and a kind's version is judged again
// when its text changes.
struct WeightedKind {
    int sproutId = 0;
    const MasterRecords::RelativeFrequency* weights = nullptr;
    const MasterRecords::Base* base = nullptr;               // null: no base row (grade 0, no version asked)
    const MasterRecords::UnlockCondition* unlock = nullptr;  // null: never locked
    std::string version;                                     // the version text the verdict is for
    bool versionOk = false;
};

struct WeightedTable {
    const MasterRecords::RelativeFrequencyMap* weightsOf = nullptr;
    uint64_t revision = 0;
    std::size_t weightRows = 0, baseRows = 0, unlockRows = 0;
    std::string application;
    std::vector<WeightedKind> kinds;
};

const std::string& versionOf(const MasterRecords::Base* base) {
    static const std::string kNoVersion;
    return base == nullptr ? kNoVersion : base->androidVersion;
}

std::vector<WeightedKind>& weightedKinds(const Rules::MasterTables& master, const std::string& application) {
    static WeightedTable table;
    const auto& weights = master.relativeFrequencies;
    const auto& bases = master.bases;
    const auto& unlocks = master.unlockConditions;
    if (table.weightsOf == &weights && table.revision == master.revision && table.weightRows == weights.size() &&
        table.baseRows == bases.size() && table.unlockRows == unlocks.size() && table.application == application)
        return table.kinds;
    table = WeightedTable{&weights, master.revision, weights.size(), bases.size(), unlocks.size(), application, {}};
    for (const auto& [sproutId, row] : weights) {
        WeightedKind kind;
        kind.sproutId = sproutId;
        kind.weights = &row;
        if (const auto base = bases.find(sproutId); base != bases.end()) kind.base = &base->second;
        if (const auto unlock = unlocks.find(sproutId); unlock != unlocks.end()) kind.unlock = &unlock->second;
        kind.version = versionOf(kind.base);
        kind.versionOk = VDUtil::GameUtil::isValidVersion(kind.version, application);
        table.kinds.push_back(std::move(kind));
    }
    return table.kinds;
}

// Catalogue::canBeDrawn(sproutId, -1) for a kind of the table.
bool canBeDrawn(WeightedKind& kind, const Rules::UserTables& user, const std::string& application) {
    if (kind.unlock != nullptr) {
        const auto target = user.sprouts.find(kind.unlock->targetSproutId);
        if (target == user.sprouts.end() || target->second.count < kind.unlock->pickCount) return false;
    }
    if (user.status.laboratoryGrade < (kind.base == nullptr ? 0 : kind.base->minLaboratoryGrade)) return false;
    if (const std::string& version = versionOf(kind.base); version != kind.version) {
        kind.version = version;
        kind.versionOk = VDUtil::GameUtil::isValidVersion(version, application);
    }
    return kind.versionOk;
}

}  // namespace

// The shake flag is consumed by the draw on a hit.
bool Sprout::deviceRequirementHolds(const MasterRecords::DeviceCondition& row) const {
    Rules::Environment& env = m_context.env;
    const std::string& kind = row.deviceConditionId;
    if (kind == "deviceReversed") return env.deviceReversed(row.parameter1);
    if (kind == "deviceShaked") return env.shaken();
    if (kind == "lowBattery" || kind == "upperBattery") {
        const std::optional<float> level = env.batteryLevel();
        if (!level) return false;
        return kind == "lowBattery" ? *level <= row.parameter1 / 100.0f : *level >= row.parameter1 / 100.0f;
    }
    if (kind == "networkNotReachable") return env.networkNotReachable();
    if (kind == "lowBrightness") {
        const std::optional<float> level = env.brightnessLevel();
        return level && *level <= row.parameter2;
    }
    if (kind == "maxVolume") return env.soundVolumeMax();
    return false;
}

Sprout::SproutIdInformation Sprout::drawLots() {
    using Rules::Catalogue::canBeDrawn;
    const Rules::MasterTables& master = m_context.master;
    Rules::UserTables& user = m_context.user;
    Rules::Environment& env = m_context.env;
    const std::string& appVersion = env.appVersion();
    const bool clockTrusted = env.clockTrusted();

    // 1. Date conditions. The master data's zone and the clock are read once for every row.
    const int zone = master.dateConditions.empty() ? 0 : master.parameterInt("timezone");
    const long now = env.now();
    static std::vector<DatedPeriod> periods;  // by the row's place in the table
    if (periods.size() != master.dateConditions.size()) periods.resize(master.dateConditions.size());
    std::size_t place = 0;
    for (const auto& [id, row] : master.dateConditions) {
        DatedPeriod& period = periods[place++];
        const int sproutId = row.sproutId;
        if (!canBeDrawn(master, user, sproutId, id, appVersion)) continue;
        if (!isDateConditionInPeriod(row, zone, now, period)) continue;
        if (!canSatisfyInterval(sproutId, row.nextGrowIntervalTime)) continue;
        if (!env.chance(row.probability)) continue;
        if (row.maxPickCount > 0 && displayCountOf(user, id) >= row.maxPickCount) continue;
        if (!clockTrusted) continue;
        if (row.maxPickCount > 0) user.dateConditionSprouts.edit(id).displayCount += 1;
        return {sproutId, id};
    }

    // 2. Time-of-day conditions, against the local time of day read once.
    const int hourMinute = master.timeConditions.empty() ? 0 : VDUtil::TimeUtil::localHourMinute(now);
    for (const auto& [sproutId, row] : master.timeConditions) {
        if (!canBeDrawn(master, user, sproutId, -1, appVersion)) continue;
        if (!VDUtil::TimeUtil::isDuringTheTimeOfDay(row.start, row.end, hourMinute)) continue;
        if (!canSatisfyInterval(sproutId, row.nextGrowIntervalTime)) continue;
        if (!env.chance(row.probability)) continue;
        if (!clockTrusted) continue;
        return {sproutId, -1};
    }

    // 3. Existing-sprout conditions: enough grown sprouts of the target kind on the field.
    for (const auto& [sproutId, row] : master.existingSproutConditions) {
        int standing = 0;
        for (const auto& [hole, field] : user.fields) {
            if (field.growth == Sprout::kGrowthMature && field.sproutId == row.targetSproutId) ++standing;
        }
        if (!canBeDrawn(master, user, sproutId, -1, appVersion)) continue;
        if (!canSatisfyInterval(sproutId, row.nextGrowIntervalTime)) continue;
        if (!env.chance(row.probability)) continue;
        if (standing < row.existingCount) continue;
        if (!clockTrusted) continue;
        return {sproutId, -1};
    }

    // 4. Device conditions, by kind name. All five common checks run for every row.
    for (const auto& [kind, row] : master.deviceConditions) {
        const int sproutId = row.sproutId;
        const bool interval = canSatisfyInterval(sproutId, row.nextGrowIntervalTime);
        const bool chance = env.chance(row.probability);
        const bool drawable = canBeDrawn(master, user, sproutId, -1, appVersion);
        if (!(interval && chance && drawable)) continue;
        if (!deviceRequirementHolds(row)) continue;
        if (kind != "networkNotReachable" && !clockTrusted) continue;
        if (kind == "deviceShaked") env.takeShake();
        return {sproutId, -1};
    }

    // 5. Review bonus: once per application version, as soon as the grade allows it.
    const int bonus = master.parameterInt("reviewBonusBeanSproutId");
    UserRecords::UserStatus& status = user.status;
    if (status.reviewVersion != appVersion &&
        status.laboratoryGrade >= Rules::Catalogue::minLaboratoryGrade(master, bonus, -1)) {
        status.reviewVersion = appVersion;
        return {bonus, -1};
    }

    // 6. Weighted draw over the kinds the player may grow at this grade.
    std::vector<std::pair<int, int>> candidates;
    int64_t total = 0;
    const int grade = status.laboratoryGrade;
    for (WeightedKind& kind : weightedKinds(master, appVersion)) {
        const int weight = kind.weights->getGrade(grade);
        if (weight <= 0 || !canBeDrawn(kind, user, appVersion)) continue;
        candidates.emplace_back(kind.sproutId, weight);
        total += weight;
    }
    int64_t h = total > 0 ? static_cast<int64_t>(env.random() % static_cast<uint64_t>(total)) + 1 : 1;
    for (const auto& [sproutId, weight] : candidates) {
        h -= weight;
        if (h < 1) return {sproutId, -1};
    }
    return {-1, -1};
}
