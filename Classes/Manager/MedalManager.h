// MedalManager: evaluates the medal rules for one game event and queues the medals earned.
//
// A singleton for the process. The main scene reports every event with updateMedalResult; each medal (ascending
// medalId) is checked by the predicates of that event; an earned medal is recorded in the user medals through
// GameManager::addUserMedal (saved with the next save) and its id appended to the queue, from which the scene shows
// the medal toast. The counters below are per launch and never saved. Engine thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>

#include "database/MasterRecords.h"

class MedalManager {
public:
    enum kMedalCheckType {
        kCheckTouchHole = 0,
        kCheckPick = 1,
        kCheckHold = 2,
        kCheckGrown = 3,
        kCheckSprayFired = 4,
        kCheckSprayPushed = 5,
        kCheckResearch = 6,
        kCheckLaboGrade = 7,
        kCheckFever = 8,
        kCheckShare = 9,
        kCheckTutorialEnd = 10,
    };

    static MedalManager* getInstance();

    void updateMedalResult(kMedalCheckType type, float value1, float value2, float value3);
    void acquireMedal(int medalId);
    bool hasAcquiredMedal(int medalId) const;
    static bool isSameInterval(float reference, float value, float tolerance);
    // parameter1 of the first "holdSprout" medal: the hold time the main scene waits for; 0 without one.
    float getIntervalToHolde() const;

    // Ids earned and not yet shown, oldest first. The scene shows the newest and removes it.
    std::deque<int>& getAcquiredMedalQueue() { return acquiredMedalQueue; }
    bool hasQueuedMedal() const { return !acquiredMedalQueue.empty(); }
    // Takes the newest queued id; -1 when the queue is empty.
    int popNewestMedal();

    // The camera-press window of "manyRetake": the main scene counts presses and adds frame time.
    void addRetakeCount() { ++retakeCount; }
    void addRetakeTimer(float seconds) { retakeTimer += seconds; }
    int getRetakeCount() const { return retakeCount; }
    float getRetakeTimer() const { return retakeTimer; }

    // Predicates, one per rule key; each is false for a medal of another type or one already earned.
    bool canAcquireHundredPunchMedal(int medalId, float holeIndex);
    bool canAcquireMultiFingerMedal(int medalId, float pullsInTouch);
    bool canAcquireTotalSproutPickCountMedal(int medalId);
    bool canAcquireFirstTimeConditionSproutMedal(int medalId);
    bool canAcquireSomeTimeConditionSproutMedal(int medalId);
    bool canAcquireAllTimeConditionSproutMedal(int medalId);
    bool canAcquireFirstDeviceConditionSproutMedal(int medalId);
    bool canAcquireSomeDeviceConditionSproutMedal(int medalId);
    bool canAcquireAllDeviceConditionSproutMedal(int medalId);
    bool canAcquireFirstUltraSpecialSproutMedal(int medalId);
    bool canAcquireAllUltraSpecialSproutMedal(int medalId);
    bool canAcquireContinuousHarvestMedal(int medalId);
    bool canAcquirePickCountOnTheDayMedal(int medalId);
    bool canAcquireSpeedyPickMedal(int medalId);
    bool canAcquirePickFromSameHoleMedal(int medalId, float holeIndex);
    bool canAcquireHoldSproutMedal(int medalId);
    bool canAcquireExistingDifferentTypeSproutMedal(int medalId);
    bool canAcquireExistingSameTypeSproutMedal(int medalId);
    bool canAcquireExistingSpecifiedSproutMedal(int medalId);
    bool canAcquireTotalSprayPushCountMedal(int medalId);
    bool canAcquire337BeatMedal(int medalId);
    bool canAcquireOneSecondPushMedal(int medalId);
    bool canAcquireResearchSproutCountMedal(int medalId);
    bool canAcquireResearchSproutMaxRankMedal(int medalId);
    bool canAcquireResearchLaboGradeMedal(int medalId);
    bool canAcquireTotalFeverCountMedal(int medalId);
    bool canAcquireFirstShare(int medalId);
    bool canAcquireManyRetake(int medalId);
    bool canAcquireTutorialEndMedal(int medalId);

    // Back to the state of a fresh launch (tests).
    void reset();

private:
    MedalManager() = default;
    MedalManager(const MedalManager&) = delete;
    MedalManager& operator=(const MedalManager&) = delete;

    // A rule key's event and predicate (value1 and value2 of the event passed on).
    struct Rule {
        std::string_view key;
        kMedalCheckType event;
        bool (*check)(MedalManager& manager, int medalId, float value1, float value2);
    };
    // The rules an event tries, in order; none for a value outside the events.
    static std::span<const Rule> rulesOf(kMedalCheckType event);

    // The medal when it has this rule key and is not earned yet; null otherwise.
    const MasterRecords::Medal* open(int medalId, const char* ruleKey) const;

    static MedalManager* m_mySingleton;

    int lastPickHoleIndex = 0;
    int samePickHoleCount = 0;
    int lastTouchHoleIndex = 0;
    int sameTouchHoleCount = 0;
    std::deque<int> acquiredMedalQueue;
    int64_t speedyPickWindowStart = 0;  // seconds since the epoch, 64-bit like every time of the game
    int speedyPickCount = 0;
    int retakeCount = 0;
    float retakeTimer = 0.0f;
};
