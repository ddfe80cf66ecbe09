#include "util/LaboUtil.h"

#include "Manager/GameManager.h"
#include "util/MasterValues.h"
#include "util/TutorialUtil.h"

#include "engine/Log.h"
#include "util/NumberUtil.h"

#include <set>
#include <utility>

namespace VDUtil {
namespace {

// A ceiling on top of each kind's own maximumRank. Lookups stop here, so a condition for rank 6 is
// never searched for or reported as missing.
constexpr int kTopRank = 5;

// Faults already logged: the header badge asks every frame a scene is built, one line per fault is enough.
std::set<std::pair<int, int>>& reportedFaults() {
    static std::set<std::pair<int, int>> faults;
    return faults;
}

// Asking also records the pair: insert reports true only for a new one, so the same fault answers
// true once and false afterwards.
bool isFirstReport(int what, int step) { return reportedFaults().insert({what, step}).second; }

// Points into GameManager's own map, so the rank and count read through it are the current ones;
// use it at once and do not keep it.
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

// The rank-up condition for `rank` of the kind, or nullptr (logged) when master data lacks it or gives a
// negative price or count.
const MasterRecords::RankUpCondition* findRankUpCondition(int sproutId, int rank) {
    auto& conditions = GameManager::getInstance()->getRankUpConditionMap();
    const auto kind = conditions.find(sproutId);
    if (kind != conditions.end()) {
        const auto entry = kind->second.find(rank);
        if (entry != kind->second.end()) {
            // Negative values must stop here, because the price is cast to unsigned later: -1
            // would become 18446744073709551615.
            if (entry->second.price >= 0 && entry->second.pickCount >= 0) return &entry->second;
            if (isFirstReport(sproutId, rank))
                engine::Log::error(
                    "LaboUtil: the rank-up condition of sprout %d for rank %d is negative; research is off", sproutId,
                    rank);
            return nullptr;
        }
    }
    if (isFirstReport(sproutId, rank))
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

// Counting records gives the top grade only while grades are numbered 1, 2, 3 and so on without a
// gap. With a gap, findLaboratory reports the missing grade when the player comes to it.
int LaboUtil::getMaxLaboratoryGrade() {
    return static_cast<int>(GameManager::getInstance()->getLaboratoryMap().size());
}

// The outputs are written only when the result is true, and either may be null. A sprout at rank 4
// gets the condition for rank 5; at rank 5 the answer is false without a log line.
bool LaboUtil::getNextRankUpCondition(int sproutId, uint64_t* price, int* pickCount) {
    const UserRecords::UserSprout* user = findUserSprout(sproutId);
    if (!user || user->rank >= kTopRank) return false;
    const MasterRecords::RankUpCondition* condition = findRankUpCondition(sproutId, user->rank + 1);
    if (!condition) return false;
    if (price) *price = static_cast<uint64_t>(condition->price);
    if (pickCount) *pickCount = condition->pickCount;
    return true;
}

bool LaboUtil::getNextGradeCost(uint64_t* cost) {
    const int grade = GameManager::getInstance()->getLaboratoryGrade();
    if (grade >= getMaxLaboratoryGrade()) return false;
    const MasterRecords::Laboratory* next = findLaboratory(grade + 1);
    if (!next) return false;
    if (cost) *cost = static_cast<uint64_t>(next->cost);
    return true;
}

// Covers the yen side alone: fixRank, maximumRank and the harvest count are left to
// canSatisfyRankUpConditionPickCount, so an offer needs a yes from both.
bool LaboUtil::canSatisfyRankUpConditionPrice(int sproutId) {
    uint64_t price = 0;
    if (!getNextRankUpCondition(sproutId, &price, nullptr)) return false;
    return GameManager::getInstance()->getYen() >= price;
}

bool LaboUtil::canSatisfyRankUpConditionPickCount(int sproutId) {
    const UserRecords::UserSprout* user = findUserSprout(sproutId);
    const MasterRecords::Base* base = findBase(sproutId);
    if (!user || !base || base->fixRank > 0 || user->rank >= base->maximumRank) return false;
    int pickCount = 0;
    if (!getNextRankUpCondition(sproutId, nullptr, &pickCount)) return false;
    return user->count >= pickCount;
}

bool LaboUtil::canUpgradeLabo() {
    // Tested first, so that no grade is looked up or reported before the tutorial step is done.
    if (!TutorialUtil::isFinishedTutorial("medal1")) return false;
    uint64_t cost = 0;
    if (!getNextGradeCost(&cost)) return false;
    return GameManager::getInstance()->getYen() >= cost;
}

LaboUtil::kPurchase LaboUtil::researchSprout(int sproutId, uint64_t* charged) {
    GameManager* gm = GameManager::getInstance();
    auto& sprouts = gm->getUserSproutMap();
    const auto user = sprouts.find(sproutId);
    const MasterRecords::Base* base = findBase(sproutId);
    if (user == sprouts.end() || !base || base->fixRank > 0 || user->second.rank >= base->maximumRank ||
        user->second.rank >= kTopRank) {
        engine::Log::warning("LaboUtil: sprout %d cannot be researched further", sproutId);
        return kPurchase::kNotOffered;
    }
    uint64_t price = 0;
    int pickCount = 0;
    if (!getNextRankUpCondition(sproutId, &price, &pickCount)) return kPurchase::kMasterDataError;
    if (user->second.count < pickCount) return kPurchase::kNotOffered;
    if (gm->getYen() < price) return kPurchase::kCannotPay;

    gm->setYen(NumberUtil::subtractYen(gm->getYen(), price));
    user->second.rank += 1;
    gm->enableUserDataSaveFlag(GameManager::kUserSprout, sproutId);
    if (!gm->saveData())
        engine::Log::error("LaboUtil: the research of sprout %d is not saved yet; it stays flagged", sproutId);
    if (charged) *charged = price;
    return kPurchase::kDone;
}

LaboUtil::kPurchase LaboUtil::upgradeLabo(uint64_t* charged) {
    GameManager* gm = GameManager::getInstance();
    if (gm->getLaboratoryGrade() >= getMaxLaboratoryGrade()) return kPurchase::kNotOffered;
    uint64_t cost = 0;
    if (!getNextGradeCost(&cost)) return kPurchase::kMasterDataError;
    if (gm->getYen() < cost) return kPurchase::kCannotPay;

    gm->setYen(NumberUtil::subtractYen(gm->getYen(), cost));
    gm->setLaboratoryGrade(gm->getLaboratoryGrade() + 1);
    gm->setSprayCount(MasterValues::parameterInt("maxSprayCount"));
    if (!gm->saveData()) engine::Log::error("LaboUtil: grade %d is not saved yet", gm->getLaboratoryGrade());
    if (charged) *charged = cost;
    return kPurchase::kDone;
}

void LaboUtil::resetReportedFaults() { reportedFaults().clear(); }

}  // namespace VDUtil
