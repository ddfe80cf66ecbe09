#include "Manager/LaboUtil.h"

#include "Manager/GameManager.h"
#include "util/MasterValues.h"
#include "Manager/TutorialUtil.h"

#include "engine/Log.h"
#include "util/NumberUtil.h"

#include <set>
#include <utility>

namespace VDUtil {
namespace {

constexpr int kTopRank = 5;

// Faults already logged: the header badge asks every frame a scene is built, one line per fault is enough.
std::set<std::pair<int, int>>& reportedFaults() {
    static std::set<std::pair<int, int>> faults;
    return faults;
}

bool isFirstReport(int what, int step) { return reportedFaults().insert({what, step}).second; }

const UserRecords::UserSprout* findUserSprout(int sproutId) {
    auto& sprouts = GameManager::getInstance()->getUserSproutMap();
    const auto it = sprouts.find(sproutId);
    return it == sprouts.end() ? nullptr : &it->second;
}

const MasterRecords::Base* findBase(int sproutId) {
    auto& bases = GameManager::getInstance()->getBaseMap();
    const auto it = bases.find(sproutId);
    return it == bases.end() ? nullptr : &it->second;
}

// The rank-up condition for `rank` of the kind, or nullptr when master data lacks it or gives a negative price or
// count; logged (once) when `fault`, that is when the kind could otherwise be researched.
const MasterRecords::RankUpCondition* findRankUpCondition(int sproutId, int rank, bool fault) {
    auto& conditions = GameManager::getInstance()->getRankUpConditionMap();
    const auto kind = conditions.find(sproutId);
    if (kind != conditions.end()) {
        const auto entry = kind->second.find(rank);
        if (entry != kind->second.end()) {
            if (entry->second.price >= 0 && entry->second.pickCount >= 0) return &entry->second;
            if (fault && isFirstReport(sproutId, rank))
                engine::Log::error(
                    "LaboUtil: the rank-up condition of sprout %d for rank %d is negative; research is off", sproutId,
                    rank);
            return nullptr;
        }
    }
    if (fault && isFirstReport(sproutId, rank))
        engine::Log::error("LaboUtil: sprout %d has no rank-up condition for rank %d; research is off", sproutId, rank);
    return nullptr;
}

const MasterRecords::Laboratory* findLaboratory(int grade) {
    auto& labs = GameManager::getInstance()->getLaboratoryMap();
    const auto it = labs.find(grade);
    if (it != labs.end() && it->second.cost >= 0) return &it->second;
    // Grades are remembered under the sprout key -1, apart from the sprouts.
    if (isFirstReport(-1, grade))
        engine::Log::error("LaboUtil: laboratory grade %d has %s; the grade cannot be bought", grade,
                           it == labs.end() ? "no record" : "a negative cost");
    return nullptr;
}

}  // namespace

int LaboUtil::getMaxLaboratoryGrade() {
    return static_cast<int>(GameManager::getInstance()->getLaboratoryMap().size());
}

ResearchOffer LaboUtil::researchOffer(int sproutId) {
    using kState = ResearchOffer::kState;
    ResearchOffer offer;
    const UserRecords::UserSprout* user = findUserSprout(sproutId);
    if (!user) return offer;
    offer.rank = user->rank;
    offer.count = user->count;
    const MasterRecords::Base* base = findBase(sproutId);
    if (!base) {
        offer.state = kState::kNotFound;
    } else if (base->fixRank > 0) {
        offer.state = kState::kFixedRank;
    } else if (user->rank >= base->maximumRank || user->rank >= kTopRank) {
        offer.state = kState::kMaxRank;
    } else {
        offer.state = kState::kNoCondition;
    }
    // The price is known below rank 5 whatever the catalogue says of the kind; a missing condition is a fault only
    // where the kind could be researched.
    if (user->rank < kTopRank) {
        if (const auto* condition = findRankUpCondition(sproutId, user->rank + 1,
                                                        offer.state == kState::kNoCondition)) {
            offer.hasCondition = true;
            offer.price = static_cast<uint64_t>(condition->price);
            offer.pickCount = condition->pickCount;
            offer.enoughYen = GameManager::getInstance()->getYen() >= offer.price;
        }
    }
    if (offer.state == kState::kNoCondition && offer.hasCondition) {
        if (offer.count < offer.pickCount) {
            offer.state = kState::kNeedsHarvests;
        } else {
            offer.state = offer.enoughYen ? kState::kOpen : kState::kCannotPay;
        }
    }
    return offer;
}

GradeOffer LaboUtil::gradeOffer() {
    using kState = GradeOffer::kState;
    GameManager* gm = GameManager::getInstance();
    GradeOffer offer;
    offer.grade = gm->getLaboratoryGrade() + 1;
    if (offer.grade > getMaxLaboratoryGrade()) return offer;
    const MasterRecords::Laboratory* next = findLaboratory(offer.grade);
    if (!next) {
        offer.state = kState::kNoRecord;
        return offer;
    }
    offer.cost = static_cast<uint64_t>(next->cost);
    if (gm->getYen() < offer.cost) {
        offer.state = kState::kCannotPay;
    } else {
        offer.state = TutorialUtil::isFinishedTutorial("medal1") ? kState::kOpen : kState::kLocked;
    }
    return offer;
}

namespace {

// What a purchase answers for an offer that is not open.
LaboUtil::kPurchase refusal(bool cannotPay, bool masterDataFault) {
    if (masterDataFault) return LaboUtil::kPurchase::kMasterDataError;
    return cannotPay ? LaboUtil::kPurchase::kCannotPay : LaboUtil::kPurchase::kNotOffered;
}

}  // namespace

LaboUtil::kPurchase LaboUtil::researchSprout(int sproutId, uint64_t* charged) {
    using kState = ResearchOffer::kState;
    const ResearchOffer offer = researchOffer(sproutId);
    if (!offer.isOpen()) {
        if (offer.state <= kState::kMaxRank)
            engine::Log::warning("LaboUtil: sprout %d cannot be researched further", sproutId);
        return refusal(offer.state == kState::kCannotPay, offer.state == kState::kNoCondition);
    }
    GameManager* gm = GameManager::getInstance();
    gm->setYen(NumberUtil::subtractYen(gm->getYen(), offer.price));
    gm->getUserSproutMap().edit(sproutId).rank = offer.rank + 1;
    if (!gm->saveData())
        engine::Log::error("LaboUtil: the research of sprout %d is not saved yet; it stays marked", sproutId);
    if (charged) *charged = offer.price;
    return kPurchase::kDone;
}

LaboUtil::kPurchase LaboUtil::upgradeLabo(uint64_t* charged) {
    using kState = GradeOffer::kState;
    const GradeOffer offer = gradeOffer();
    if (!offer.isOpen()) return refusal(offer.state == kState::kCannotPay, offer.state == kState::kNoRecord);
    GameManager* gm = GameManager::getInstance();
    gm->setYen(NumberUtil::subtractYen(gm->getYen(), offer.cost));
    gm->setLaboratoryGrade(offer.grade);
    gm->setSprayCount(MasterValues::parameterInt("maxSprayCount"));
    if (!gm->saveData()) engine::Log::error("LaboUtil: grade %d is not saved yet", gm->getLaboratoryGrade());
    if (charged) *charged = offer.cost;
    return kPurchase::kDone;
}

void LaboUtil::resetReportedFaults() { reportedFaults().clear(); }

}  // namespace VDUtil
