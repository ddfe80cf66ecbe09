#include "util/SproutUtil.h"

#include "Manager/GameManager.h"
#include "util/GameUtil.h"
#include "util/NumberUtil.h"

namespace VDUtil {
namespace {

// The pointer refers into GameManager's own map, so use it at once and don't hold it across a
// change to that map.
const MasterRecords::Base* findBase(int sproutId) {
    auto& bases = GameManager::getInstance()->getBaseMap();
    const auto it = bases.find(sproutId);
    return it == bases.end() ? nullptr : &it->second;
}

const MasterRecords::DateCondition* findDateCondition(int dateConditionId) {
    // Ids of 0 and below stand for no date condition, so callers may pass them unchecked and get
    // the base values.
    if (dateConditionId <= 0) return nullptr;
    auto& conditions = GameManager::getInstance()->getDateConditionMap();
    const auto it = conditions.find(dateConditionId);
    return it == conditions.end() ? nullptr : &it->second;
}

// The two member pointers pick the text column, so one fallback rule serves every overridable
// text. An empty override counts as not set, which means a condition cannot blank out a base text.
std::string overridden(int sproutId, int dateConditionId, std::string MasterRecords::DateCondition::*field,
                       std::string MasterRecords::Base::*baseField) {
    const auto* condition = findDateCondition(dateConditionId);
    if (condition != nullptr && !(condition->*field).empty()) return condition->*field;
    const auto* base = findBase(sproutId);
    return base == nullptr ? std::string() : base->*baseField;
}

}  // namespace

int SproutUtil::getRelativeFrequency(int sproutId) {
    GameManager* gm = GameManager::getInstance();
    auto& rows = gm->getRelativeFrequencyMap();
    const auto it = rows.find(sproutId);
    if (it == rows.end()) return 0;
    return it->second.getGrade(gm->getLaboratoryGrade());
}

int SproutUtil::getSproutRank(int sproutId) {
    const auto* base = findBase(sproutId);
    // A fixed rank hides the player's row: fixRank 3 with a researched rank of 5 gives 3.
    if (base != nullptr && base->fixRank > 0) return base->fixRank;
    auto& sprouts = GameManager::getInstance()->getUserSproutMap();
    const auto it = sprouts.find(sproutId);
    if (it != sprouts.end() && it->second.rank > 0) return it->second.rank;
    return base == nullptr ? 0 : base->minimumRank;
}

uint64_t SproutUtil::getPrice(int sproutId, int rank) {
    GameManager* gm = GameManager::getInstance();
    const auto* base = findBase(sproutId);
    if (base != nullptr && base->ratioSellingPrice > 0) {
        auto& labs = gm->getLaboratoryMap();
        const auto lab = labs.find(gm->getLaboratoryGrade());
        const double basePrice = lab == labs.end() ? 0.0 : static_cast<double>(lab->second.baseSellingPrice);
        return NumberUtil::toInteger<uint64_t>(basePrice * static_cast<double>(base->ratioSellingPrice));
    }
    auto& prices = gm->getPriceMap();
    const auto kind = prices.find(sproutId);
    if (kind == prices.end()) return 0;
    const auto entry = kind->second.find(rank);
    if (entry == kind->second.end() || entry->second < 0) return 0;
    return static_cast<uint64_t>(entry->second);
}

uint64_t SproutUtil::getPrice(int sproutId) { return getPrice(sproutId, getSproutRank(sproutId)); }

int SproutUtil::getTotalPickCount() {
    int total = 0;
    for (const auto& [id, sprout] : GameManager::getInstance()->getUserSproutMap()) total += sprout.count;
    return total;
}

bool SproutUtil::canSatisfyUnlockCondition(int sproutId) {
    GameManager* gm = GameManager::getInstance();
    auto& conditions = gm->getUnlockConditionMap();
    const auto it = conditions.find(sproutId);
    if (it == conditions.end()) return true;
    auto& sprouts = gm->getUserSproutMap();
    const auto target = sprouts.find(it->second.targetSproutId);
    // A target the player has no row for fails even when pickCount is 0, as the comparison below
    // is not reached.
    if (target == sprouts.end()) return false;
    return target->second.count >= it->second.pickCount;
}

namespace {

int minLaboratoryGradeOf(const MasterRecords::Base* base, int dateConditionId) {
    const auto* condition = findDateCondition(dateConditionId);
    if (condition != nullptr && condition->overrideMinLaboratoryGrade > 0) return condition->overrideMinLaboratoryGrade;
    return base == nullptr ? 0 : base->minLaboratoryGrade;
}

const std::string& androidVersionOf(const MasterRecords::Base* base) {
    static const std::string kNoVersion;
    return base == nullptr ? kNoVersion : base->androidVersion;
}

}  // namespace

int SproutUtil::getMinLaboratoryGrade(int sproutId, int dateConditionId) {
    return minLaboratoryGradeOf(findBase(sproutId), dateConditionId);
}

bool SproutUtil::canSatisfyMinLaboratoryGrade(int sproutId, int dateConditionId) {
    return GameManager::getInstance()->getLaboratoryGrade() >= getMinLaboratoryGrade(sproutId, dateConditionId);
}

bool SproutUtil::canSatisfyVersion(int sproutId) {
    return GameUtil::isValidVersion(androidVersionOf(findBase(sproutId)));
}

bool SproutUtil::canBeDrawn(int sproutId, int dateConditionId) {
    if (!canSatisfyUnlockCondition(sproutId)) return false;
    const auto* base = findBase(sproutId);
    if (GameManager::getInstance()->getLaboratoryGrade() < minLaboratoryGradeOf(base, dateConditionId)) return false;
    return GameUtil::isValidVersion(androidVersionOf(base));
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
    const auto* condition = findDateCondition(dateConditionId);
    if (condition != nullptr && condition->newSproutPopupGroupId > 0) return condition->newSproutPopupGroupId;
    return -1;
}

}  // namespace VDUtil
