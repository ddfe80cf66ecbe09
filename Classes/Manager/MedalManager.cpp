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
#include "Manager/LaboUtil.h"
#include "util/MasterValues.h"
#include "Manager/SproutUtil.h"
#include "util/TimeUtil.h"
#include "Manager/TutorialUtil.h"
#include "util/NumberUtil.h"

namespace {

using Medal = MasterRecords::Medal;

int truncated(float value) { return VDUtil::NumberUtil::toInt(value); }

// A kind can have an entry with a count of 0, so finding it is not enough. find is used so that
// asking does not add an entry.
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
        // Rows are counted, not distinct kinds: two rows naming the same pulled kind add 2. That
        // keeps the first number comparable with the row total.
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
    retakeWindowRestarted = false;
    beat337Complete = false;
}

// Takes from the back, so medals come out in reverse order of earning: 3 and then 7 queued gives
// 7, 3 and then -1. The -1 means an empty queue, so no medal may use it as its id.
int MedalManager::popNewestMedal() {
    if (acquiredMedalQueue.empty()) return -1;
    const int id = acquiredMedalQueue.back();
    acquiredMedalQueue.pop_back();
    return id;
}

void MedalManager::acquireMedal(int medalId) { GameManager::getInstance()->addUserMedal(medalId); }

// A medal may have a user record without being earned, so the flag decides and not the mere
// presence of the entry.
bool MedalManager::hasAcquiredMedal(int medalId) const {
    auto& medals = GameManager::getInstance()->getUserMedalMap();
    const auto it = medals.find(medalId);
    return it != medals.end() && it->second.hasAcquired;
}

// The tolerance is a fraction of the reference, with both ends included: a reference of 0.5 and a
// tolerance of 0.2 accept about 0.4 to 0.6. Swapping the two intervals can therefore change the
// answer.
bool MedalManager::isSameInterval(float reference, float value, float tolerance) {
    return reference * (1.0f - tolerance) <= value && value <= reference * (1.0f + tolerance);
}

// Takes the hold time from the first medal of type holdSprout; 0 means that there is no such
// medal.
float MedalManager::getIntervalToHolde() const {
    for (const auto& [id, medal] : GameManager::getInstance()->getMedalMap()) {
        if (medal.type == "holdSprout") return medal.parameter1;
    }
    return 0.0f;
}

void MedalManager::updateMedalResult(kMedalCheckType type, float value1, float value2, float) {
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

    // The medals still open for this event's rules, each with the rule of its own key (its key is matched here
    // and nowhere else). A rule that keeps state (a streak, a time window, a rhythm) moves it on once per event
    // while a medal of its key is open, with that first open medal's parameters, however many medals share the
    // key; then every open medal is checked by its rule's predicate, which only reads. The medals are chosen
    // first: acquiring one touches only the user medals, but the loop must not depend on that.
    const std::span<const Rule> rules = rulesOf(type);
    m_eventTotalPicks.reset();
    std::vector<std::pair<const Medal*, const Rule*>> due;
    for (const auto& [medal, rule] : medalsOf(type)) {
        if (!hasAcquiredMedal(medal->medalId)) due.emplace_back(medal, rule);
    }
    for (const Rule& rule : rules) {
        if (!rule.advance) continue;
        for (const auto& [medal, itsRule] : due) {
            if (itsRule != &rule) continue;
            (this->*rule.advance)(*medal, value1, value2);
            break;
        }
    }
    for (const auto& [medal, rule] : due) {
        if (rule->check(*this, *medal, value1, value2)) {
            acquiredMedalQueue.push_back(medal->medalId);
            acquireMedal(medal->medalId);
        }
    }
}

const MedalManager::EventMedals& MedalManager::medalsOf(kMedalCheckType event) {
    static const EventMedals kNone;
    if (event < 0) return kNone;
    const auto index = static_cast<std::size_t>(event);
    if (index >= m_eventMedals.size()) m_eventMedals.resize(index + 1);
    EventMedalsKept& kept = m_eventMedals[index];
    GameManager* gm = GameManager::getInstance();
    const auto& table = gm->getMedalMap();
    if (kept.known && kept.revision == gm->getMasterRevision() && kept.table == &table && kept.rows == table.size())
        return kept.medals;
    const std::span<const Rule> rules = rulesOf(event);
    kept.medals.clear();
    for (const auto& [id, medal] : table) {
        for (const Rule& rule : rules) {
            if (medal.type != rule.key) continue;
            kept.medals.emplace_back(&medal, &rule);
            break;
        }
    }
    kept.known = true;
    kept.revision = gm->getMasterRevision();
    kept.table = &table;
    kept.rows = table.size();
    return kept.medals;
}

int MedalManager::totalPickCount() const {
    if (!m_eventTotalPicks) m_eventTotalPicks = VDUtil::SproutUtil::getTotalPickCount();
    return *m_eventTotalPicks;
}

std::span<const MedalManager::Rule> MedalManager::rulesOf(kMedalCheckType event) {
    // Each rule key with its event and its predicate, grouped by event in the order the event tries them.
    static const Rule kRules[] = {
        {"hundredPunch", kCheckTouchHole,
         [](const MedalManager& m, const Medal& medal, float, float) { return m.canAcquireHundredPunchMedal(medal); },
         &MedalManager::advanceHundredPunch},
        {"multiFinger", kCheckPick,
         [](const MedalManager& m, const Medal& medal, float v1, float) {
             return m.canAcquireMultiFingerMedal(medal, v1);
         }},
        {"totalSproutPickCount", kCheckPick,
         [](const MedalManager& m, const Medal& medal, float, float) {
             return m.canAcquireTotalSproutPickCountMedal(medal);
         }},
        {"firstTimeConditionSprout", kCheckPick,
         [](const MedalManager& m, const Medal& medal, float, float) {
             return m.canAcquireFirstTimeConditionSproutMedal(medal);
         }},
        {"someTimeConditionSprout", kCheckPick,
         [](const MedalManager& m, const Medal& medal, float, float) {
             return m.canAcquireSomeTimeConditionSproutMedal(medal);
         }},
        {"allTimeConditionSprout", kCheckPick,
         [](const MedalManager& m, const Medal& medal, float, float) {
             return m.canAcquireAllTimeConditionSproutMedal(medal);
         }},
        {"firstDeviceConditionSprout", kCheckPick,
         [](const MedalManager& m, const Medal& medal, float, float) {
             return m.canAcquireFirstDeviceConditionSproutMedal(medal);
         }},
        {"someDeviceConditionSprout", kCheckPick,
         [](const MedalManager& m, const Medal& medal, float, float) {
             return m.canAcquireSomeDeviceConditionSproutMedal(medal);
         }},
        {"allDeviceConditionSprout", kCheckPick,
         [](const MedalManager& m, const Medal& medal, float, float) {
             return m.canAcquireAllDeviceConditionSproutMedal(medal);
         }},
        {"firstUltraSpecialSprout", kCheckPick,
         [](const MedalManager& m, const Medal& medal, float, float) {
             return m.canAcquireFirstUltraSpecialSproutMedal(medal);
         }},
        {"allUltraSpecialSprout", kCheckPick,
         [](const MedalManager& m, const Medal& medal, float, float) {
             return m.canAcquireAllUltraSpecialSproutMedal(medal);
         }},
        {"continuousHarvest", kCheckPick,
         [](const MedalManager& m, const Medal& medal, float, float) {
             return m.canAcquireContinuousHarvestMedal(medal);
         }},
        {"pickCountOnTheDay", kCheckPick,
         [](const MedalManager& m, const Medal& medal, float, float) {
             return m.canAcquirePickCountOnTheDayMedal(medal);
         }},
        {"speedyPick", kCheckPick,
         [](const MedalManager& m, const Medal& medal, float, float) { return m.canAcquireSpeedyPickMedal(medal); },
         &MedalManager::advanceSpeedyPick},
        {"pickFromSameHole", kCheckPick,
         [](const MedalManager& m, const Medal& medal, float, float) {
             return m.canAcquirePickFromSameHoleMedal(medal);
         },
         &MedalManager::advancePickFromSameHole},
        {"holdSprout", kCheckHold,
         [](const MedalManager& m, const Medal& medal, float, float) { return m.canAcquireHoldSproutMedal(medal); }},
        {"existingDifferentTypeSprout", kCheckGrown,
         [](const MedalManager& m, const Medal& medal, float, float) {
             return m.canAcquireExistingDifferentTypeSproutMedal(medal);
         }},
        {"existingSameTypeSprout", kCheckGrown,
         [](const MedalManager& m, const Medal& medal, float, float) {
             return m.canAcquireExistingSameTypeSproutMedal(medal);
         }},
        {"existingSpecifiedTypeSprout", kCheckGrown,
         [](const MedalManager& m, const Medal& medal, float, float) {
             return m.canAcquireExistingSpecifiedSproutMedal(medal);
         }},
        {"totalSprayPushCount", kCheckSprayFired,
         [](const MedalManager& m, const Medal& medal, float, float) {
             return m.canAcquireTotalSprayPushCountMedal(medal);
         }},
        {"beat337", kCheckSprayFired,
         [](const MedalManager& m, const Medal& medal, float, float) { return m.canAcquire337BeatMedal(medal); },
         &MedalManager::advanceBeat337},
        {"oneSecondPush", kCheckSprayPushed,
         [](const MedalManager& m, const Medal& medal, float, float) { return m.canAcquireOneSecondPushMedal(medal); }},
        {"researchSproutCount", kCheckResearch,
         [](const MedalManager& m, const Medal& medal, float, float) {
             return m.canAcquireResearchSproutCountMedal(medal);
         }},
        {"researchSproutMaxRank", kCheckResearch,
         [](const MedalManager& m, const Medal& medal, float, float) {
             return m.canAcquireResearchSproutMaxRankMedal(medal);
         }},
        {"researchLaboGrade", kCheckLaboGrade,
         [](const MedalManager& m, const Medal& medal, float, float) {
             return m.canAcquireResearchLaboGradeMedal(medal);
         }},
        {"totalFeverCount", kCheckFever,
         [](const MedalManager& m, const Medal& medal, float, float) {
             return m.canAcquireTotalFeverCountMedal(medal);
         }},
        {"firstShare", kCheckShare,
         [](const MedalManager& m, const Medal& medal, float, float) { return m.canAcquireFirstShare(medal); }},
        {"manyRetake", kCheckShare,
         [](const MedalManager& m, const Medal& medal, float, float) { return m.canAcquireManyRetake(medal); },
         &MedalManager::advanceManyRetake},
        {"finishTutorial", kCheckTutorialEnd,
         [](const MedalManager& m, const Medal& medal, float, float) { return m.canAcquireTutorialEndMedal(medal); }},
    };
    const Rule* begin = std::begin(kRules);
    while (begin != std::end(kRules) && begin->event != event) ++begin;
    const Rule* end = begin;
    while (end != std::end(kRules) && end->event == event) ++end;
    return {begin, end};
}

void MedalManager::advanceHundredPunch(const MasterRecords::Medal&, float holeIndex, float) {
    const int hole = truncated(holeIndex);
    if (hole == lastTouchHoleIndex) {
        sameTouchHoleCount += 1;
    } else {
        lastTouchHoleIndex = hole;
        sameTouchHoleCount = 1;
    }
}

bool MedalManager::canAcquireHundredPunchMedal(const MasterRecords::Medal& medal) const {
    return sameTouchHoleCount >= truncated(medal.parameter1);
}

bool MedalManager::canAcquireMultiFingerMedal(const MasterRecords::Medal& medal, float pullsInTouch) const {
    return pullsInTouch >= static_cast<float>(truncated(medal.parameter1));
}

bool MedalManager::canAcquireTotalSproutPickCountMedal(const MasterRecords::Medal& medal) const {
    return totalPickCount() >= truncated(medal.parameter1);
}

bool MedalManager::canAcquireFirstTimeConditionSproutMedal(const MasterRecords::Medal&) const {
    return pulledRows(GameManager::getInstance()->getTimeConditionMap()).first > 0;
}

bool MedalManager::canAcquireSomeTimeConditionSproutMedal(const MasterRecords::Medal& medal) const {
    return pulledRows(GameManager::getInstance()->getTimeConditionMap()).first >= truncated(medal.parameter1);
}

bool MedalManager::canAcquireAllTimeConditionSproutMedal(const MasterRecords::Medal&) const {
    const auto [pulled, rows] = pulledRows(GameManager::getInstance()->getTimeConditionMap());
    return pulled == rows;
}

bool MedalManager::canAcquireFirstDeviceConditionSproutMedal(const MasterRecords::Medal&) const {
    return pulledRows(GameManager::getInstance()->getDeviceConditionMap()).first > 0;
}

bool MedalManager::canAcquireSomeDeviceConditionSproutMedal(const MasterRecords::Medal& medal) const {
    return pulledRows(GameManager::getInstance()->getDeviceConditionMap()).first >= truncated(medal.parameter1);
}

bool MedalManager::canAcquireAllDeviceConditionSproutMedal(const MasterRecords::Medal&) const {
    const auto [pulled, rows] = pulledRows(GameManager::getInstance()->getDeviceConditionMap());
    return pulled == rows;
}

bool MedalManager::canAcquireFirstUltraSpecialSproutMedal(const MasterRecords::Medal&) const {
    return pulledRows(GameManager::getInstance()->getExistingSproutConditionMap()).first > 0;
}

bool MedalManager::canAcquireAllUltraSpecialSproutMedal(const MasterRecords::Medal&) const {
    const auto [pulled, rows] = pulledRows(GameManager::getInstance()->getExistingSproutConditionMap());
    return pulled == rows;
}

bool MedalManager::canAcquireContinuousHarvestMedal(const MasterRecords::Medal& medal) const {
    return GameManager::getInstance()->getContinuousHarvestDates() >= truncated(medal.parameter1);
}

bool MedalManager::canAcquirePickCountOnTheDayMedal(const MasterRecords::Medal& medal) const {
    return GameManager::getInstance()->getPickCountOnTheDay() >= truncated(medal.parameter1);
}

void MedalManager::advanceSpeedyPick(const MasterRecords::Medal& medal, float, float) {
    const int64_t now = VDUtil::TimeUtil::getNow();
    if (speedyPickWindowStart + truncated(medal.parameter1) < now) {
        speedyPickWindowStart = now;
        speedyPickCount = 1;
    } else {
        speedyPickCount += 1;
    }
}

bool MedalManager::canAcquireSpeedyPickMedal(const MasterRecords::Medal& medal) const {
    return speedyPickCount >= truncated(medal.parameter2);
}

void MedalManager::advancePickFromSameHole(const MasterRecords::Medal&, float, float holeIndex) {
    const int hole = truncated(holeIndex);
    if (hole == lastPickHoleIndex) {
        samePickHoleCount += 1;
    } else {
        lastPickHoleIndex = hole;
        samePickHoleCount = 1;
    }
}

bool MedalManager::canAcquirePickFromSameHoleMedal(const MasterRecords::Medal& medal) const {
    return samePickHoleCount >= truncated(medal.parameter1);
}

bool MedalManager::canAcquireHoldSproutMedal(const MasterRecords::Medal&) const { return true; }

bool MedalManager::canAcquireExistingDifferentTypeSproutMedal(const MasterRecords::Medal&) const {
    auto& holes = GameManager::getInstance()->getUserFieldStatusMap();
    if (holes.empty()) return false;
    std::set<int> kinds;
    for (const auto& [id, hole] : holes) {
        if (hole.growth != Sprout::kGrowthMature || !kinds.insert(hole.sproutId).second) return false;
    }
    return true;
}

bool MedalManager::canAcquireExistingSameTypeSproutMedal(const MasterRecords::Medal&) const {
    auto& holes = GameManager::getInstance()->getUserFieldStatusMap();
    if (holes.empty()) return false;
    const int kind = holes.begin()->second.sproutId;
    for (const auto& [id, hole] : holes) {
        if (hole.growth != Sprout::kGrowthMature || hole.sproutId != kind) return false;
    }
    return kind != 1 && kind != 2;
}

bool MedalManager::canAcquireExistingSpecifiedSproutMedal(const MasterRecords::Medal& medal) const {
    std::map<int, int> grown;
    for (const auto& [id, hole] : GameManager::getInstance()->getUserFieldStatusMap()) {
        if (hole.growth == Sprout::kGrowthMature) grown[hole.sproutId] += 1;
    }
    const auto enough = [&grown](int sproutId, int needed) {
        const auto it = grown.find(sproutId);
        return it != grown.end() && it->second >= needed;
    };
    if (!enough(truncated(medal.parameter1), truncated(medal.parameter2))) return false;
    const int second = truncated(medal.parameter3);
    return second == 0 || enough(second, truncated(medal.parameter4));
}

bool MedalManager::canAcquireTotalSprayPushCountMedal(const MasterRecords::Medal& medal) const {
    return GameManager::getInstance()->getTotalSprayCount() >= truncated(medal.parameter1);
}

void MedalManager::advanceBeat337(const MasterRecords::Medal& medal, float, float) {
    beat337Complete = false;
    SceneFlags* sceneFlags = SceneFlags::getInstance();
    auto& beats = sceneFlags->getBeatIntervals();
    if (beats.empty()) return;
    const float tolerance = medal.parameter1;
    const float longest = medal.parameter2;
    const float shortest = medal.parameter3;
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
    beat337Complete = satisfied;
}

bool MedalManager::canAcquire337BeatMedal(const MasterRecords::Medal&) const { return beat337Complete; }

bool MedalManager::canAcquireOneSecondPushMedal(const MasterRecords::Medal& medal) const {
    const int n = truncated(medal.parameter1);
    auto& recent = SceneFlags::getInstance()->getRecentPushIntervals();
    if (static_cast<int>(recent.size()) < n) return false;
    float sum = 0.0f;
    for (int i = 0; i < n - 1; ++i) sum += recent[static_cast<size_t>(i)];
    return sum <= 1.0f;
}

bool MedalManager::canAcquireResearchSproutCountMedal(const MasterRecords::Medal& medal) const {
    GameManager* gm = GameManager::getInstance();
    auto& bases = gm->getBaseMap();
    int rankUps = 0;
    for (const auto& [id, sprout] : gm->getUserSproutMap()) {
        const auto base = bases.find(sprout.sproutId);
        if (base == bases.end() || base->second.fixRank > 0) continue;
        rankUps += sprout.rank - base->second.minimumRank;
    }
    return rankUps >= truncated(medal.parameter1);
}

bool MedalManager::canAcquireResearchSproutMaxRankMedal(const MasterRecords::Medal& medal) const {
    GameManager* gm = GameManager::getInstance();
    auto& bases = gm->getBaseMap();
    int atTop = 0;
    for (const auto& [id, sprout] : gm->getUserSproutMap()) {
        const auto base = bases.find(sprout.sproutId);
        if (base == bases.end() || base->second.fixRank > 0) continue;
        if (VDUtil::LaboUtil::researchOffer(sprout.sproutId).state == VDUtil::ResearchOffer::kState::kMaxRank) ++atTop;
    }
    return atTop >= truncated(medal.parameter1);
}

bool MedalManager::canAcquireResearchLaboGradeMedal(const MasterRecords::Medal& medal) const {
    return GameManager::getInstance()->getLaboratoryGrade() >= truncated(medal.parameter1);
}

bool MedalManager::canAcquireTotalFeverCountMedal(const MasterRecords::Medal& medal) const {
    return GameManager::getInstance()->getFeverCount() >= truncated(medal.parameter1);
}

bool MedalManager::canAcquireFirstShare(const MasterRecords::Medal&) const {
    return GameManager::getInstance()->getShareCount() > 0;
}

void MedalManager::advanceManyRetake(const MasterRecords::Medal& medal, float, float) {
    retakeWindowRestarted = retakeTimer >= static_cast<float>(truncated(medal.parameter2));
    if (!retakeWindowRestarted) return;
    retakeTimer = 0.0f;
    retakeCount = 1;
}

bool MedalManager::canAcquireManyRetake(const MasterRecords::Medal& medal) const {
    return !retakeWindowRestarted && retakeCount >= truncated(medal.parameter1);
}

bool MedalManager::canAcquireTutorialEndMedal(const MasterRecords::Medal&) const { return true; }
