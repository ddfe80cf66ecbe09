#include "Manager/MedalManager.h"

#include <map>
#include <set>
#include <iterator>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "Manager/GameManager.h"
#include "Manager/SceneFlags.h"
#include "rules/Sprout.h"
#include "util/MasterValues.h"
#include "util/SproutUtil.h"
#include "util/TimeUtil.h"
#include "util/TutorialUtil.h"
#include "util/NumberUtil.h"

namespace {

int truncated(float value) { return VDUtil::NumberUtil::toInt(value); }

bool hasPulled(int sproutId) {
    auto& sprouts = GameManager::getInstance()->getUserSproutMap();
    const auto it = sprouts.find(sproutId);
    return it != sprouts.end() && it->second.count > 0;
}

// How many rows of a condition table name a kind the player has pulled, and how many rows there are.
template <class Map>
std::pair<int, int> pulledRows(const Map& rows) {
    int pulled = 0;
    for (const auto& [key, row] : rows) {
        if (hasPulled(row.sproutId)) ++pulled;
    }
    return {pulled, static_cast<int>(rows.size())};
}

}  // namespace

MedalManager* MedalManager::m_mySingleton = nullptr;

MedalManager* MedalManager::getInstance() {
    if (m_mySingleton == nullptr) m_mySingleton = new MedalManager();
    return m_mySingleton;
}

void MedalManager::reset() {
    lastPickHoleIndex = 0;
    samePickHoleCount = 0;
    lastTouchHoleIndex = 0;
    sameTouchHoleCount = 0;
    acquiredMedalQueue.clear();
    speedyPickWindowStart = 0;
    speedyPickCount = 0;
    retakeCount = 0;
    retakeTimer = 0.0f;
}

int MedalManager::popNewestMedal() {
    if (acquiredMedalQueue.empty()) return -1;
    const int id = acquiredMedalQueue.back();
    acquiredMedalQueue.pop_back();
    return id;
}

void MedalManager::acquireMedal(int medalId) { GameManager::getInstance()->addUserMedal(medalId); }

bool MedalManager::hasAcquiredMedal(int medalId) const {
    auto& medals = GameManager::getInstance()->getUserMedalMap();
    const auto it = medals.find(medalId);
    return it != medals.end() && it->second.hasAcquired;
}

bool MedalManager::isSameInterval(float reference, float value, float tolerance) {
    return reference * (1.0f - tolerance) <= value && value <= reference * (1.0f + tolerance);
}

float MedalManager::getIntervalToHolde() const {
    for (const auto& [id, medal] : GameManager::getInstance()->getMedalMap()) {
        if (medal.type == "holdSprout") return medal.parameter1;
    }
    return 0.0f;
}

const MasterRecords::Medal* MedalManager::open(int medalId, const char* ruleKey) const {
    auto& medals = GameManager::getInstance()->getMedalMap();
    const auto it = medals.find(medalId);
    if (it == medals.end() || it->second.type != ruleKey || hasAcquiredMedal(medalId)) return nullptr;
    return &it->second;
}

void MedalManager::updateMedalResult(kMedalCheckType type, float value1, float value2, float) {
    GameManager* gm = GameManager::getInstance();
    SceneFlags* sceneFlags = SceneFlags::getInstance();
    if (type != kCheckFever && !VDUtil::TutorialUtil::isFinishedTutorial("medal1")) return;
    if (type == kCheckSprayPushed) {
        auto& recent = sceneFlags->getRecentPushIntervals();
        recent.insert(recent.begin(), value1);
        const int keep = VDUtil::MasterValues::parameterInt("maxSprayCount");
        if (static_cast<int>(recent.size()) > keep && !recent.empty()) recent.pop_back();
    } else if (type == kCheckSprayFired) {
        sceneFlags->getBeatIntervals().push_back(value1);
    }

    // Every predicate rejects a medal of another rule key or one already earned, so each open medal is checked
    // only by the predicate of its own key, when that key is one of this event's: the same result as trying the
    // event's predicates in turn, without a lookup and a string comparison per predicate on every pull. The medals
    // are chosen first: acquiring one touches only the user medals, but the loop must not depend on that.
    const std::span<const Rule> rules = rulesOf(type);
    std::vector<std::pair<int, const Rule*>> due;
    for (const auto& [id, medal] : gm->getMedalMap()) {
        for (const Rule& rule : rules) {
            if (medal.type != rule.key) continue;
            if (!hasAcquiredMedal(id)) due.emplace_back(id, &rule);
            break;
        }
    }
    for (const auto& [id, rule] : due) {
        if (rule->check(*this, id, value1, value2)) {
            acquiredMedalQueue.push_back(id);
            acquireMedal(id);
        }
    }
}

std::span<const MedalManager::Rule> MedalManager::rulesOf(kMedalCheckType event) {
    // Each rule key with its event and its predicate, grouped by event in the order the event tries them.
    static const Rule kRules[] = {
        {"hundredPunch", kCheckTouchHole,
         [](MedalManager& m, int id, float v1, float) { return m.canAcquireHundredPunchMedal(id, v1); }},
        {"multiFinger", kCheckPick,
         [](MedalManager& m, int id, float v1, float) { return m.canAcquireMultiFingerMedal(id, v1); }},
        {"totalSproutPickCount", kCheckPick,
         [](MedalManager& m, int id, float, float) { return m.canAcquireTotalSproutPickCountMedal(id); }},
        {"firstTimeConditionSprout", kCheckPick,
         [](MedalManager& m, int id, float, float) { return m.canAcquireFirstTimeConditionSproutMedal(id); }},
        {"someTimeConditionSprout", kCheckPick,
         [](MedalManager& m, int id, float, float) { return m.canAcquireSomeTimeConditionSproutMedal(id); }},
        {"allTimeConditionSprout", kCheckPick,
         [](MedalManager& m, int id, float, float) { return m.canAcquireAllTimeConditionSproutMedal(id); }},
        {"firstDeviceConditionSprout", kCheckPick,
         [](MedalManager& m, int id, float, float) { return m.canAcquireFirstDeviceConditionSproutMedal(id); }},
        {"someDeviceConditionSprout", kCheckPick,
         [](MedalManager& m, int id, float, float) { return m.canAcquireSomeDeviceConditionSproutMedal(id); }},
        {"allDeviceConditionSprout", kCheckPick,
         [](MedalManager& m, int id, float, float) { return m.canAcquireAllDeviceConditionSproutMedal(id); }},
        {"firstUltraSpecialSprout", kCheckPick,
         [](MedalManager& m, int id, float, float) { return m.canAcquireFirstUltraSpecialSproutMedal(id); }},
        {"allUltraSpecialSprout", kCheckPick,
         [](MedalManager& m, int id, float, float) { return m.canAcquireAllUltraSpecialSproutMedal(id); }},
        {"continuousHarvest", kCheckPick,
         [](MedalManager& m, int id, float, float) { return m.canAcquireContinuousHarvestMedal(id); }},
        {"pickCountOnTheDay", kCheckPick,
         [](MedalManager& m, int id, float, float) { return m.canAcquirePickCountOnTheDayMedal(id); }},
        {"speedyPick", kCheckPick,
         [](MedalManager& m, int id, float, float) { return m.canAcquireSpeedyPickMedal(id); }},
        {"pickFromSameHole", kCheckPick,
         [](MedalManager& m, int id, float, float v2) { return m.canAcquirePickFromSameHoleMedal(id, v2); }},
        {"holdSprout", kCheckHold,
         [](MedalManager& m, int id, float, float) { return m.canAcquireHoldSproutMedal(id); }},
        {"existingDifferentTypeSprout", kCheckGrown,
         [](MedalManager& m, int id, float, float) { return m.canAcquireExistingDifferentTypeSproutMedal(id); }},
        {"existingSameTypeSprout", kCheckGrown,
         [](MedalManager& m, int id, float, float) { return m.canAcquireExistingSameTypeSproutMedal(id); }},
        {"existingSpecifiedTypeSprout", kCheckGrown,
         [](MedalManager& m, int id, float, float) { return m.canAcquireExistingSpecifiedSproutMedal(id); }},
        {"totalSprayPushCount", kCheckSprayFired,
         [](MedalManager& m, int id, float, float) { return m.canAcquireTotalSprayPushCountMedal(id); }},
        {"beat337", kCheckSprayFired,
         [](MedalManager& m, int id, float, float) { return m.canAcquire337BeatMedal(id); }},
        {"oneSecondPush", kCheckSprayPushed,
         [](MedalManager& m, int id, float, float) { return m.canAcquireOneSecondPushMedal(id); }},
        {"researchSproutCount", kCheckResearch,
         [](MedalManager& m, int id, float, float) { return m.canAcquireResearchSproutCountMedal(id); }},
        {"researchSproutMaxRank", kCheckResearch,
         [](MedalManager& m, int id, float, float) { return m.canAcquireResearchSproutMaxRankMedal(id); }},
        {"researchLaboGrade", kCheckLaboGrade,
         [](MedalManager& m, int id, float, float) { return m.canAcquireResearchLaboGradeMedal(id); }},
        {"totalFeverCount", kCheckFever,
         [](MedalManager& m, int id, float, float) { return m.canAcquireTotalFeverCountMedal(id); }},
        {"firstShare", kCheckShare, [](MedalManager& m, int id, float, float) { return m.canAcquireFirstShare(id); }},
        {"manyRetake", kCheckShare, [](MedalManager& m, int id, float, float) { return m.canAcquireManyRetake(id); }},
        {"finishTutorial", kCheckTutorialEnd,
         [](MedalManager& m, int id, float, float) { return m.canAcquireTutorialEndMedal(id); }},
    };
    const Rule* begin = std::begin(kRules);
    while (begin != std::end(kRules) && begin->event != event) ++begin;
    const Rule* end = begin;
    while (end != std::end(kRules) && end->event == event) ++end;
    return {begin, end};
}

bool MedalManager::canAcquireHundredPunchMedal(int medalId, float holeIndex) {
    const auto* medal = open(medalId, "hundredPunch");
    if (medal == nullptr) return false;
    const int hole = truncated(holeIndex);
    if (hole == lastTouchHoleIndex) {
        sameTouchHoleCount += 1;
    } else {
        lastTouchHoleIndex = hole;
        sameTouchHoleCount = 1;
    }
    return sameTouchHoleCount >= truncated(medal->parameter1);
}

bool MedalManager::canAcquireMultiFingerMedal(int medalId, float pullsInTouch) {
    const auto* medal = open(medalId, "multiFinger");
    return medal != nullptr && pullsInTouch >= static_cast<float>(truncated(medal->parameter1));
}

bool MedalManager::canAcquireTotalSproutPickCountMedal(int medalId) {
    const auto* medal = open(medalId, "totalSproutPickCount");
    return medal != nullptr && VDUtil::SproutUtil::getTotalPickCount() >= truncated(medal->parameter1);
}

bool MedalManager::canAcquireFirstTimeConditionSproutMedal(int medalId) {
    if (open(medalId, "firstTimeConditionSprout") == nullptr) return false;
    return pulledRows(GameManager::getInstance()->getTimeConditionMap()).first > 0;
}

bool MedalManager::canAcquireSomeTimeConditionSproutMedal(int medalId) {
    const auto* medal = open(medalId, "someTimeConditionSprout");
    if (medal == nullptr) return false;
    return pulledRows(GameManager::getInstance()->getTimeConditionMap()).first >= truncated(medal->parameter1);
}

bool MedalManager::canAcquireAllTimeConditionSproutMedal(int medalId) {
    if (open(medalId, "allTimeConditionSprout") == nullptr) return false;
    const auto [pulled, rows] = pulledRows(GameManager::getInstance()->getTimeConditionMap());
    return pulled == rows;
}

bool MedalManager::canAcquireFirstDeviceConditionSproutMedal(int medalId) {
    if (open(medalId, "firstDeviceConditionSprout") == nullptr) return false;
    return pulledRows(GameManager::getInstance()->getDeviceConditionMap()).first > 0;
}

bool MedalManager::canAcquireSomeDeviceConditionSproutMedal(int medalId) {
    const auto* medal = open(medalId, "someDeviceConditionSprout");
    if (medal == nullptr) return false;
    return pulledRows(GameManager::getInstance()->getDeviceConditionMap()).first >= truncated(medal->parameter1);
}

bool MedalManager::canAcquireAllDeviceConditionSproutMedal(int medalId) {
    if (open(medalId, "allDeviceConditionSprout") == nullptr) return false;
    const auto [pulled, rows] = pulledRows(GameManager::getInstance()->getDeviceConditionMap());
    return pulled == rows;
}

bool MedalManager::canAcquireFirstUltraSpecialSproutMedal(int medalId) {
    if (open(medalId, "firstUltraSpecialSprout") == nullptr) return false;
    return pulledRows(GameManager::getInstance()->getExistingSproutConditionMap()).first > 0;
}

bool MedalManager::canAcquireAllUltraSpecialSproutMedal(int medalId) {
    if (open(medalId, "allUltraSpecialSprout") == nullptr) return false;
    const auto [pulled, rows] = pulledRows(GameManager::getInstance()->getExistingSproutConditionMap());
    return pulled == rows;
}

bool MedalManager::canAcquireContinuousHarvestMedal(int medalId) {
    const auto* medal = open(medalId, "continuousHarvest");
    return medal != nullptr && GameManager::getInstance()->getContinuousHarvestDates() >= truncated(medal->parameter1);
}

bool MedalManager::canAcquirePickCountOnTheDayMedal(int medalId) {
    const auto* medal = open(medalId, "pickCountOnTheDay");
    return medal != nullptr && GameManager::getInstance()->getPickCountOnTheDay() >= truncated(medal->parameter1);
}

bool MedalManager::canAcquireSpeedyPickMedal(int medalId) {
    const auto* medal = open(medalId, "speedyPick");
    if (medal == nullptr) return false;
    const int64_t now = VDUtil::TimeUtil::getNow();
    if (speedyPickWindowStart + truncated(medal->parameter1) < now) {
        speedyPickWindowStart = now;
        speedyPickCount = 1;
    } else {
        speedyPickCount += 1;
    }
    return speedyPickCount >= truncated(medal->parameter2);
}

bool MedalManager::canAcquirePickFromSameHoleMedal(int medalId, float holeIndex) {
    const auto* medal = open(medalId, "pickFromSameHole");
    if (medal == nullptr) return false;
    const int hole = truncated(holeIndex);
    if (hole == lastPickHoleIndex) {
        samePickHoleCount += 1;
    } else {
        lastPickHoleIndex = hole;
        samePickHoleCount = 1;
    }
    return samePickHoleCount >= truncated(medal->parameter1);
}

bool MedalManager::canAcquireHoldSproutMedal(int medalId) { return open(medalId, "holdSprout") != nullptr; }

bool MedalManager::canAcquireExistingDifferentTypeSproutMedal(int medalId) {
    if (open(medalId, "existingDifferentTypeSprout") == nullptr) return false;
    auto& holes = GameManager::getInstance()->getUserFieldStatusMap();
    if (holes.empty()) return false;
    std::set<int> kinds;
    for (const auto& [id, hole] : holes) {
        if (hole.growth != Sprout::kGrowthMature || !kinds.insert(hole.sproutId).second) return false;
    }
    return true;
}

bool MedalManager::canAcquireExistingSameTypeSproutMedal(int medalId) {
    if (open(medalId, "existingSameTypeSprout") == nullptr) return false;
    auto& holes = GameManager::getInstance()->getUserFieldStatusMap();
    if (holes.empty()) return false;
    const int kind = holes.begin()->second.sproutId;
    for (const auto& [id, hole] : holes) {
        if (hole.growth != Sprout::kGrowthMature || hole.sproutId != kind) return false;
    }
    return kind != 1 && kind != 2;
}

bool MedalManager::canAcquireExistingSpecifiedSproutMedal(int medalId) {
    const auto* medal = open(medalId, "existingSpecifiedTypeSprout");
    if (medal == nullptr) return false;
    std::map<int, int> grown;
    for (const auto& [id, hole] : GameManager::getInstance()->getUserFieldStatusMap()) {
        if (hole.growth == Sprout::kGrowthMature) grown[hole.sproutId] += 1;
    }
    const auto enough = [&grown](int sproutId, int needed) {
        const auto it = grown.find(sproutId);
        return it != grown.end() && it->second >= needed;
    };
    if (!enough(truncated(medal->parameter1), truncated(medal->parameter2))) return false;
    const int second = truncated(medal->parameter3);
    return second == 0 || enough(second, truncated(medal->parameter4));
}

bool MedalManager::canAcquireTotalSprayPushCountMedal(int medalId) {
    const auto* medal = open(medalId, "totalSprayPushCount");
    return medal != nullptr && GameManager::getInstance()->getTotalSprayCount() >= truncated(medal->parameter1);
}

bool MedalManager::canAcquire337BeatMedal(int medalId) {
    const auto* medal = open(medalId, "beat337");
    if (medal == nullptr) return false;
    SceneFlags* sceneFlags = SceneFlags::getInstance();
    auto& beats = sceneFlags->getBeatIntervals();
    if (beats.empty()) return false;
    const float tolerance = medal->parameter1;
    const float longest = medal->parameter2;
    const float shortest = medal->parameter3;
    const float newest = beats.back();
    if ((newest > longest && beats.size() >= 2) || newest < shortest) beats.assign(1, newest);

    // The rhythm T T 2T T T 2T T T T T T: a 2T rest follows the 2nd and the 5th interval of the attempt.
    bool matching = sceneFlags->getBeatMatching();
    bool satisfied = false;
    for (size_t k = 1; k < beats.size(); ++k) {
        const float e = beats[k - 1];
        const float f = beats[k];
        if (k == 1) {
            matching = true;
        } else if (k == 2 || k == 5 || (k >= 8 && k <= 11)) {
            matching = isSameInterval(e, f, tolerance);
        } else if (k == 3 || k == 6) {
            matching = isSameInterval(e, f * 0.5f, tolerance);
        } else if (k == 4 || k == 7) {
            matching = isSameInterval(e * 0.5f, f, tolerance);
        } else {
            matching = false;
            satisfied = true;
        }
        if (!matching) break;
    }
    sceneFlags->setBeatMatching(matching);
    if (!matching && beats.size() >= 2) beats.clear();
    return satisfied;
}

bool MedalManager::canAcquireOneSecondPushMedal(int medalId) {
    const auto* medal = open(medalId, "oneSecondPush");
    if (medal == nullptr) return false;
    const int n = truncated(medal->parameter1);
    auto& recent = SceneFlags::getInstance()->getRecentPushIntervals();
    if (static_cast<int>(recent.size()) < n) return false;
    float sum = 0.0f;
    for (int i = 0; i < n - 1; ++i) sum += recent[static_cast<size_t>(i)];
    return sum <= 1.0f;
}

bool MedalManager::canAcquireResearchSproutCountMedal(int medalId) {
    const auto* medal = open(medalId, "researchSproutCount");
    if (medal == nullptr) return false;
    GameManager* gm = GameManager::getInstance();
    auto& bases = gm->getBaseMap();
    int rankUps = 0;
    for (const auto& [id, sprout] : gm->getUserSproutMap()) {
        const auto base = bases.find(sprout.sproutId);
        if (base == bases.end() || base->second.fixRank > 0) continue;
        rankUps += sprout.rank - base->second.minimumRank;
    }
    return rankUps >= truncated(medal->parameter1);
}

bool MedalManager::canAcquireResearchSproutMaxRankMedal(int medalId) {
    const auto* medal = open(medalId, "researchSproutMaxRank");
    if (medal == nullptr) return false;
    GameManager* gm = GameManager::getInstance();
    auto& bases = gm->getBaseMap();
    int atTop = 0;
    for (const auto& [id, sprout] : gm->getUserSproutMap()) {
        const auto base = bases.find(sprout.sproutId);
        if (base == bases.end() || base->second.fixRank > 0) continue;
        if (sprout.rank == base->second.maximumRank) ++atTop;
    }
    return atTop >= truncated(medal->parameter1);
}

bool MedalManager::canAcquireResearchLaboGradeMedal(int medalId) {
    const auto* medal = open(medalId, "researchLaboGrade");
    return medal != nullptr && GameManager::getInstance()->getLaboratoryGrade() >= truncated(medal->parameter1);
}

bool MedalManager::canAcquireTotalFeverCountMedal(int medalId) {
    const auto* medal = open(medalId, "totalFeverCount");
    return medal != nullptr && GameManager::getInstance()->getFeverCount() >= truncated(medal->parameter1);
}

bool MedalManager::canAcquireFirstShare(int medalId) {
    return open(medalId, "firstShare") != nullptr && GameManager::getInstance()->getShareCount() > 0;
}

bool MedalManager::canAcquireManyRetake(int medalId) {
    const auto* medal = open(medalId, "manyRetake");
    if (medal == nullptr) return false;
    if (retakeTimer >= static_cast<float>(truncated(medal->parameter2))) {
        retakeTimer = 0.0f;
        retakeCount = 1;
        return false;
    }
    return retakeCount >= truncated(medal->parameter1);
}

bool MedalManager::canAcquireTutorialEndMedal(int medalId) { return open(medalId, "finishTutorial") != nullptr; }
