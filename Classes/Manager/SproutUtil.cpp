#include "Manager/SproutUtil.h"

#include "Manager/GameRules.h"
#include "rules/Catalogue.h"

// Each decision is the rules' (Rules::Catalogue), asked of the game's own state.
namespace VDUtil {
namespace {

using namespace Rules::Catalogue;

std::string overridden(int sproutId, int dateConditionId, std::string MasterRecords::DateCondition::*field,
                       std::string MasterRecords::Base::*baseField) {
    const Rules::Context context = GameRules::context();
    const auto* condition = findDateCondition(context.master, dateConditionId);
    if (condition != nullptr && !(condition->*field).empty()) return condition->*field;
    const auto* base = findBase(context.master, sproutId);
    return base == nullptr ? std::string() : base->*baseField;
}

}  // namespace

int SproutUtil::getRelativeFrequency(int sproutId) {
    const Rules::Context context = GameRules::context();
    return relativeFrequency(context.master, context.user, sproutId);
}

int SproutUtil::getSproutRank(int sproutId) {
    const Rules::Context context = GameRules::context();
    return sproutRank(context.master, context.user, sproutId);
}

uint64_t SproutUtil::getPrice(int sproutId, int rank) {
    const Rules::Context context = GameRules::context();
    return price(context.master, context.user, sproutId, rank);
}

uint64_t SproutUtil::getPrice(int sproutId) {
    const Rules::Context context = GameRules::context();
    return price(context.master, context.user, sproutId);
}

int SproutUtil::getTotalPickCount() { return totalPickCount(GameRules::context().user); }

bool SproutUtil::canSatisfyUnlockCondition(int sproutId) {
    const Rules::Context context = GameRules::context();
    return unlockConditionHolds(context.master, context.user, sproutId);
}

int SproutUtil::getMinLaboratoryGrade(int sproutId, int dateConditionId) {
    return minLaboratoryGrade(GameRules::context().master, sproutId, dateConditionId);
}

bool SproutUtil::canSatisfyMinLaboratoryGrade(int sproutId, int dateConditionId) {
    const Rules::Context context = GameRules::context();
    return context.user.status.laboratoryGrade >= minLaboratoryGrade(context.master, sproutId, dateConditionId);
}

bool SproutUtil::canSatisfyVersion(int sproutId) {
    const Rules::Context context = GameRules::context();
    return versionHolds(context.master, sproutId, context.env.appVersion());
}

bool SproutUtil::canBeDrawn(int sproutId, int dateConditionId) {
    const Rules::Context context = GameRules::context();
    return Rules::Catalogue::canBeDrawn(context.master, context.user, sproutId, dateConditionId,
                                        context.env.appVersion());
}

std::string SproutUtil::getDescription(int sproutId, int dateConditionId) {
    return overridden(sproutId, dateConditionId, &MasterRecords::DateCondition::overrideDescription,
                      &MasterRecords::Base::description);
}

std::string SproutUtil::getUrl(int sproutId, int dateConditionId) {
    return overridden(sproutId, dateConditionId, &MasterRecords::DateCondition::overrideUrl, &MasterRecords::Base::url);
}

std::string SproutUtil::getLinkButtonText(int sproutId, int dateConditionId) {
    return overridden(sproutId, dateConditionId, &MasterRecords::DateCondition::overrideLinkButtonText,
                      &MasterRecords::Base::linkButtonText);
}

int SproutUtil::getDateConditionSproutPopupGroupId(int dateConditionId) {
    return popupGroupOf(GameRules::context().master, dateConditionId);
}

}  // namespace VDUtil
