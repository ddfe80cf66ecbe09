// RulesContext: what the rules of the field are handed by whoever runs them (the field scene, a headless field,
// the balance simulator, a test), and the sink they tell what happened.
//
// The rules read and change the game's state only through the context: the master tables (never changed), the
// player's records and status row as the game holds them, the fever flags the scenes share, the clock, the random
// source and the device's sensors. What the rest of the game must act on goes out through the sink: medal events,
// a pull's one result, something to keep by the end of the frame. A changed row needs no telling: its table marks
// it for the save. The
// rules never include a manager, a scene, a popup, a bridge or an ad: the one adapter beside GameManager
// (Manager/GameRules.h) builds the context over the game's state and implements the environment and the sink.
//
// A context holds references: it is valid while the state it was built over lives (GameManager::resetForTesting
// ends it). Engine thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "database/MasterRecords.h"
#include "database/Table.h"
#include "database/UserRecords.h"

namespace Rules {

// The holes of the field, and so the most field records a save holds.
inline constexpr int kFieldHoleCount = 17;

// The master tables the rules read, with the one lookup of a tuning parameter.
struct MasterTables {
    const MasterRecords::ParameterMap& parameters;
    const MasterRecords::BaseMap& bases;
    const MasterRecords::DateConditionMap& dateConditions;
    const MasterRecords::DeviceConditionMap& deviceConditions;
    const MasterRecords::ExistingSproutConditionMap& existingSproutConditions;
    const MasterRecords::FeverConditionMap& feverConditions;
    const MasterRecords::HumidityMap& humidities;
    const MasterRecords::LaboratoryMap& laboratories;
    const MasterRecords::PriceMap& prices;
    const MasterRecords::RelativeFrequencyMap& relativeFrequencies;
    const MasterRecords::SkinnySproutMap& skinnySprouts;
    const MasterRecords::TimeConditionMap& timeConditions;
    const MasterRecords::TutorialMap& tutorials;
    const MasterRecords::UnlockConditionMap& unlockConditions;
    // Changes whenever the tables may have been filled anew, never repeating a value: what is worked out once from
    // them is kept while it stays.
    const uint64_t& revision;

    // The parameter of that key; 0 and a warning line when the master data lacks it (a master-data fault).
    float parameter(const std::string& key) const;
    // The parameter truncated toward zero and held to what an int holds, as the rules read counts and intervals.
    int parameterInt(const std::string& key) const;
};

// The player's records the rules read and change, as the game holds them (a row changes through edit(id), which
// marks it for the save), and the status row.
struct UserTables {
    UserRecords::UserStatus& status;
    Table<UserRecords::UserFieldStatus>& fields;
    Table<UserRecords::UserSprout>& sprouts;
    Table<UserRecords::UserDateConditionSprout>& dateConditionSprouts;
    Table<UserRecords::UserDateConditionSproutGroup>& dateConditionSproutGroups;
};

// A fever given and not begun yet, as the scenes and the save see it: held (a pull won it and its delay runs),
// requested (the next frame of the field starts it), reserved (a share's reward, waiting for its popup to close).
struct FeverFlags {
    bool held = false;
    bool requested = false;
    bool reserved = false;
};

// The game events the medal rules are checked at.
enum MedalCheck {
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

// What one pull did, all of it: what was pulled, the yen, a new kind, a fever won, the pick medals' values and the
// kind the ranking events count. The field hands it to the sink once (the managers act on it) and returns it to
// the caller once (the field scene presents it).
struct Pull {
    bool pulled = false;
    int holeIndex = -1;
    int sproutId = -1;
    int dateConditionId = -1;
    // The kind's price, added to the yen and the total yen.
    uint64_t price = 0;
    // The first of its kind or of its date group: kept by the end of the frame.
    bool newKind = false;
    // The field will announce the kind (a new kind, or the review-bonus kind) in the new-sprout queue.
    bool announced = false;
    // The pull won a fever: its request comes "delayStartFever" seconds later.
    bool feverTriggered = false;
    // The pick medals are checked with the pulls of this touch and the hole.
    int pullsInThisTouch = 0;
    // The kind the running ranking events count; -1 for none.
    int rankingSproutId = -1;
};

// The clock, the random source and the device, as the caller reads them.
class Environment {
public:
    virtual ~Environment() = default;
    // Whole seconds since the epoch.
    virtual long now() = 0;
    // The device clock agrees with the last verified time and the time server (a dated rule needs it).
    virtual bool clockTrusted() = 0;
    // A fresh uniform 32-bit number of the rules' random stream.
    virtual uint32_t random() = 0;
    // True when a fresh number of the same stream modulo 100 is below `percent`.
    virtual bool chance(int percent) = 0;
    // The version of the application the player runs (a kind may need a newer one).
    virtual const std::string& appVersion() = 0;

    // The device's sensors, read when a rule asks (plain values; none where the device has no such sensor).
    virtual bool deviceReversed(float threshold) = 0;
    virtual std::optional<float> batteryLevel() = 0;
    virtual bool networkNotReachable() = 0;
    virtual std::optional<float> brightnessLevel() = 0;
    virtual bool soundVolumeMax() = 0;
    // One frame of shake recognition with the "deviceShaked" condition's thresholds; the gesture, once made, stays
    // until a draw uses it (takeShake).
    virtual void watchShake(float seconds, float samplesNeeded, float windowSeconds, float sampleThreshold) = 0;
    virtual bool shaken() = 0;
    virtual void takeShake() = 0;
};

// What the rules tell the rest of the game; the managers act on it.
class Sink {
public:
    virtual ~Sink() = default;
    // A medal event with its values (a hole, a count, a time), checked against the medal rules at once.
    virtual void medalEvent(MedalCheck check, float value1, float value2) = 0;
    // Field time passes (the medal rules that count presses within a time).
    virtual void medalClock(float seconds) = 0;
    // A pull, once: its pick medals are checked and its kind counts for the running ranking events (which may
    // send the score).
    virtual void pulled(const Pull& pull) = 0;
    // Something a player would hate to lose was given or done (`what`, for the log): kept by the end of the frame.
    virtual void keepSoon(const char* what) = 0;
    // The field opened or came back: the day's video allowance comes back on a new day.
    virtual void videoDayCheck() = 0;
};

// Everything a rule is handed. Copied freely (references only).
struct Context {
    const MasterTables& master;
    UserTables& user;
    FeverFlags& fever;
    Environment& env;
    Sink& sink;
};

}  // namespace Rules
