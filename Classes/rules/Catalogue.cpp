#include "rules/Catalogue.h"

#include "util/GameUtil.h"
#include "util/NumberUtil.h"

namespace Rules::Catalogue {
namespace {

const std::string& androidVersionOf(const MasterRecords::Base* base) {
    static const std::string kNoVersion;
    return base == nullptr ? kNoVersion : base->androidVersion;
}

int minLaboratoryGradeOf(const MasterTables& master, const MasterRecords::Base* base, int dateConditionId) {
    const auto* condition = findDateCondition(master, dateConditionId);
    if (condition != nullptr && condition->overrideMinLaboratoryGrade > 0) return condition->overrideMinLaboratoryGrade;
    return base == nullptr ? 0 : base->minLaboratoryGrade;
}

}  // namespace

const MasterRecords::Base* findBase(const MasterTables& master, int sproutId) {
    const auto it = master.bases.find(sproutId);
    return it == master.bases.end() ? nullptr : &it->second;
}

const MasterRecords::DateCondition* findDateCondition(const MasterTables& master, int dateConditionId) {
    if (dateConditionId <= 0) return nullptr;
    const auto it = master.dateConditions.find(dateConditionId);
    return it == master.dateConditions.end() ? nullptr : &it->second;
}

int relativeFrequency(const MasterTables& master, const UserTables& user, int sproutId) {
    const auto it = master.relativeFrequencies.find(sproutId);
    if (it == master.relativeFrequencies.end()) return 0;
    return it->second.getGrade(user.status.laboratoryGrade);
}

int sproutRank(const MasterTables& master, const UserTables& user, int sproutId) {
    const auto* base = findBase(master, sproutId);
    if (base != nullptr && base->fixRank > 0) return base->fixRank;
    const auto it = user.sprouts.find(sproutId);
    if (it != user.sprouts.end() && it->second.rank > 0) return it->second.rank;
    return base == nullptr ? 0 : base->minimumRank;
}

uint64_t price(const MasterTables& master, const UserTables& user, int sproutId, int rank) {
    const auto* base = findBase(master, sproutId);
    if (base != nullptr && base->ratioSellingPrice > 0) {
        const auto lab = master.laboratories.find(user.status.laboratoryGrade);
        const double basePrice = lab == master.laboratories.end() ? 0.0
                                                                  : static_cast<double>(lab->second.baseSellingPrice);
        return VDUtil::NumberUtil::toInteger<uint64_t>(basePrice * static_cast<double>(base->ratioSellingPrice));
    }
    const auto kind = master.prices.find(sproutId);
    if (kind == master.prices.end()) return 0;
    const auto entry = kind->second.find(rank);
    if (entry == kind->second.end() || entry->second < 0) return 0;
    return static_cast<uint64_t>(entry->second);
}

uint64_t price(const MasterTables& master, const UserTables& user, int sproutId) {
    return price(master, user, sproutId, sproutRank(master, user, sproutId));
}

int totalPickCount(const UserTables& user) {
    int total = 0;
    for (const auto& [id, sprout] : user.sprouts) total += sprout.count;
    return total;
}

bool unlockConditionHolds(const MasterTables& master, const UserTables& user, int sproutId) {
    const auto it = master.unlockConditions.find(sproutId);
    if (it == master.unlockConditions.end()) return true;
    const auto target = user.sprouts.find(it->second.targetSproutId);
    if (target == user.sprouts.end()) return false;
    return target->second.count >= it->second.pickCount;
}

int minLaboratoryGrade(const MasterTables& master, int sproutId, int dateConditionId) {
    return minLaboratoryGradeOf(master, findBase(master, sproutId), dateConditionId);
}

bool versionHolds(const MasterTables& master, int sproutId, const std::string& appVersion) {
    return VDUtil::GameUtil::isValidVersion(androidVersionOf(findBase(master, sproutId)), appVersion);
}

bool canBeDrawn(const MasterTables& master, const UserTables& user, int sproutId, int dateConditionId,
                const std::string& appVersion) {
    if (!unlockConditionHolds(master, user, sproutId)) return false;
    const auto* base = findBase(master, sproutId);
    if (user.status.laboratoryGrade < minLaboratoryGradeOf(master, base, dateConditionId)) return false;
    return VDUtil::GameUtil::isValidVersion(androidVersionOf(base), appVersion);
}

int popupGroupOf(const MasterTables& master, int dateConditionId) {
    const auto* condition = findDateCondition(master, dateConditionId);
    if (condition != nullptr && condition->newSproutPopupGroupId > 0) return condition->newSproutPopupGroupId;
    return -1;
}

int tutorialStepOf(const MasterTables& master, const std::string& key) {
    // The steps are kept by their key: the field asks this on every frame.
    const auto& steps = master.tutorials;
    if (const auto it = steps.find(key); it != steps.end() && it->second.key == key) return it->second.id;
    for (const auto& [name, step] : steps) {
        if (step.key == key) return step.id;
    }
    return -1;
}

bool tutorialDue(const MasterTables& master, const UserTables& user, const std::string& key) {
    return tutorialStepOf(master, key) == user.status.tutorialStep + 1;
}

bool tutorialFinished(const MasterTables& master, const UserTables& user, const std::string& key) {
    return user.status.tutorialStep >= tutorialStepOf(master, key);
}

}  // namespace Rules::Catalogue
