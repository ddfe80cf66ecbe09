// MedalManager: evaluates the medal rules for one game event and queues the medals earned.
//
// A singleton for the process. The main scene reports every event with updateMedalResult; each medal (ascending
// medalId) is checked by the predicates of that event; an earned medal is recorded in the user medals through
// GameManager::addUserMedal (saved with the next save) and its id appended to the queue, from which the scene shows
// the medal toast. The counters below are per launch and never saved. Engine thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

    // Predicates, one per rule key, for an open medal of that key (updateMedalResult matches the key and skips
    // medals already earned). They only read: the state a rule keeps moves on in its advance step, once per event.
    bool canAcquireHundredPunchMedal(const MasterRecords::Medal& medal) const;
    bool canAcquireMultiFingerMedal(const MasterRecords::Medal& medal, float pullsInTouch) const;
    bool canAcquireTotalSproutPickCountMedal(const MasterRecords::Medal& medal) const;
    bool canAcquireFirstTimeConditionSproutMedal(const MasterRecords::Medal& medal) const;
    bool canAcquireSomeTimeConditionSproutMedal(const MasterRecords::Medal& medal) const;
    bool canAcquireAllTimeConditionSproutMedal(const MasterRecords::Medal& medal) const;
    bool canAcquireFirstDeviceConditionSproutMedal(const MasterRecords::Medal& medal) const;
    bool canAcquireSomeDeviceConditionSproutMedal(const MasterRecords::Medal& medal) const;
    bool canAcquireAllDeviceConditionSproutMedal(const MasterRecords::Medal& medal) const;
    bool canAcquireFirstUltraSpecialSproutMedal(const MasterRecords::Medal& medal) const;
    bool canAcquireAllUltraSpecialSproutMedal(const MasterRecords::Medal& medal) const;
    bool canAcquireContinuousHarvestMedal(const MasterRecords::Medal& medal) const;
    bool canAcquirePickCountOnTheDayMedal(const MasterRecords::Medal& medal) const;
    bool canAcquireSpeedyPickMedal(const MasterRecords::Medal& medal) const;
    bool canAcquirePickFromSameHoleMedal(const MasterRecords::Medal& medal) const;
    bool canAcquireHoldSproutMedal(const MasterRecords::Medal& medal) const;
    bool canAcquireExistingDifferentTypeSproutMedal(const MasterRecords::Medal& medal) const;
    bool canAcquireExistingSameTypeSproutMedal(const MasterRecords::Medal& medal) const;
    bool canAcquireExistingSpecifiedSproutMedal(const MasterRecords::Medal& medal) const;
    bool canAcquireTotalSprayPushCountMedal(const MasterRecords::Medal& medal) const;
    bool canAcquire337BeatMedal(const MasterRecords::Medal& medal) const;
    bool canAcquireOneSecondPushMedal(const MasterRecords::Medal& medal) const;
    bool canAcquireResearchSproutCountMedal(const MasterRecords::Medal& medal) const;
    bool canAcquireResearchSproutMaxRankMedal(const MasterRecords::Medal& medal) const;
    bool canAcquireResearchLaboGradeMedal(const MasterRecords::Medal& medal) const;
    bool canAcquireTotalFeverCountMedal(const MasterRecords::Medal& medal) const;
    bool canAcquireFirstShare(const MasterRecords::Medal& medal) const;
    bool canAcquireManyRetake(const MasterRecords::Medal& medal) const;
    bool canAcquireTutorialEndMedal(const MasterRecords::Medal& medal) const;

    // Back to the state of a fresh launch (tests).
    void reset();

private:
    MedalManager() = default;
    MedalManager(const MedalManager&) = delete;
    MedalManager& operator=(const MedalManager&) = delete;

    // A rule key's event, its predicate and, for a rule that keeps state, the step that moves the state on (value1
    // and value2 of the event passed on to both).
    struct Rule {
        std::string_view key;
        kMedalCheckType event;
        bool (*check)(const MedalManager& manager, const MasterRecords::Medal& medal, float value1, float value2);
        void (MedalManager::*advance)(const MasterRecords::Medal& medal, float value1, float value2) = nullptr;
    };
    // The rules an event tries, in order; none for a value outside the events.
    static std::span<const Rule> rulesOf(kMedalCheckType event);

    // The state steps of the rules that keep state.
    void advanceHundredPunch(const MasterRecords::Medal& medal, float holeIndex, float);
    void advanceSpeedyPick(const MasterRecords::Medal& medal, float, float);
    void advancePickFromSameHole(const MasterRecords::Medal& medal, float, float holeIndex);
    void advanceBeat337(const MasterRecords::Medal& medal, float, float);
    void advanceManyRetake(const MasterRecords::Medal& medal, float, float);

    // The master medals each event's rules look at, with the rule of each medal's key, in the medal table's order;
    // worked out again when the master data is loaded anew (GameManager::getMasterRevision) or the medal table gains
    // or loses rows.
    using EventMedals = std::vector<std::pair<const MasterRecords::Medal*, const Rule*>>;
    const EventMedals& medalsOf(kMedalCheckType event);
    struct EventMedalsKept {
        bool known = false;
        uint64_t revision = 0;
        const MasterRecords::MedalMap* table = nullptr;
        std::size_t rows = 0;
        EventMedals medals;
    };
    std::vector<EventMedalsKept> m_eventMedals;
    // The player's total pulls, counted once per event for every medal that asks (reset as each event begins).
    int totalPickCount() const;
    mutable std::optional<int> m_eventTotalPicks;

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
    bool retakeWindowRestarted = false;  // this share's close restarted the "manyRetake" window
    bool beat337Complete = false;        // this spray completed the "beat337" rhythm
};
