// Sprout: the model of one hole of the field — what grows there, how much water it has drunk, the lottery that
// decides the kind when it matures, the catch-up after an absence and the effects of a pull on the user records.
//
// The sprout keeps its own state (kind, growth, water, idle or held); everything it changes beyond that is in the
// records of its context (rules/RulesContext.h), and each changed row goes to the context's sink for the next save.
// Every change of state happens here and in Field, at the same moment whether a node shows the sprout or not, so a
// headless field and the field scene draw the same random numbers in the same order. Presentation is reached
// through an Observer: the field scene's node (scene/SproutNode) observes its hole's sprout to play sounds and
// animations, and never changes it. Delayed calls wait in the sprout's own queue, which the field advances every
// frame (advanceDelayedCalls).
//
// Random numbers and time come only from the context's environment, so a fixed seed and clock give the same field
// every time. Engine thread only.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "rules/DelayedCalls.h"
#include "rules/RulesContext.h"

class Sprout {
public:
    // The lottery's result and an entry of the new-sprout queue.
    struct SproutIdInformation {
        int sproutId = -1;
        int dateConditionId = -1;
        bool operator==(const SproutIdInformation&) const = default;
    };

    // What a finger does with the sprout. Held only while mature; a pull makes it an idle seed again.
    enum kState { kStateIdle = 0, kStateHeld = 2 };
    // Growth stages, as the field records store them.
    enum kGrowth { kGrowthSeed = 0, kGrowthSprouted = 1, kGrowthMature = 2 };

    // How a sprout is shown: told after the change happened, the sprout already in its new state (touchable once
    // mature). An observer never changes the sprout.
    class Observer {
    public:
        virtual ~Observer() = default;
        // The sprout this observer shows, told once before anything else; it lives as long as its field.
        virtual void observe(const Sprout& sprout) = 0;
        // Germination (growth 1): the node plays sound "se_pirrin_grow01" and animation "grow_1".
        virtual void onGerminated() = 0;
        // Maturing with a drawn kind: the node plays sound "se_pirrin_grow02", shows the new picture and "grow_2".
        virtual void onMatured() = 0;
        // Grown skinny during an absence: the node shows the new picture and "grow_2".
        virtual void onGrownSkinny() = 0;
    };

    explicit Sprout(const Rules::Context& context);
    ~Sprout();
    Sprout(const Sprout&) = delete;
    Sprout& operator=(const Sprout&) = delete;

    // The one observer told of growth changes (none: nothing is told); it must outlive the sprout or be removed.
    void setObserver(Observer* observer) { m_observer = observer; }

    int getSproutId() const { return m_sproutId; }
    void setSproutId(int value) { m_sproutId = value; }
    int getDateConditionId() const { return m_dateConditionId; }
    void setDateConditionId(int value) { m_dateConditionId = value; }
    int getState() const { return m_state; }
    void setState(int value) { m_state = value; }
    float getWater() const { return m_water; }
    void setWater(float value) { m_water = value; }
    float getMaxWater() const { return m_maxWater; }
    void setMaxWater(float value) { m_maxWater = value; }
    int getGrowth() const { return m_growth; }
    void setGrowth(int value) { m_growth = value; }

    // A whole number from "minGrowthWater" to "maxGrowthWater", both included.
    int generateMaxWater();
    // Drinks `seconds` of water at moisture `level` (or at the fever rate); true when the sprout matured now.
    bool growSprout(int level, float seconds, bool fever);
    // The same outside a fever, with the water a second of the level gives (levelWater) found by the caller: the
    // field grows every hole at one level on every frame and looks it up once.
    bool growSproutWith(float levelWater, float seconds);
    // The water a second of a moisture level gives (0 for a level the master data lacks).
    static float levelWater(const Rules::MasterTables& master, int level);
    // The lottery: date, time-of-day, existing-sprout and device conditions, the review bonus, then the weighted
    // draw. (-1, -1) when nothing can be drawn.
    SproutIdInformation drawLots();
    // True without a user record of the kind, or when `intervalSeconds` have passed since it last started growing.
    bool canSatisfyInterval(int sproutId, int intervalSeconds) const;

    // Absence catch-up for a restored hole: the skinny chance, else the background water.
    void applyAbsence();
    bool hasGrownIntoSkinnySprout();
    void setSkinnySprout();
    void applyBackgroundWater();

    // The model side of a pull: back to an idle seed with a new water need, the kind counted in the user records.
    // sproutId and dateConditionId keep the pulled kind until the next maturing.
    void pull();
    // Mature and not held: a finger may grab it.
    bool isTouchable() const { return getState() == kStateIdle && getGrowth() == kGrowthMature; }
    bool isHeld() const { return getState() == kStateHeld && getGrowth() == kGrowthMature; }

    // Runs the delayed calls whose time has come; `seconds` is the time since the last call.
    void advanceDelayedCalls(float seconds) { m_delayedCalls.advance(seconds); }
    // Runs every waiting delayed call in time order.
    void flushDelayedCalls() { m_delayedCalls.flush(); }
    bool hasDelayedCalls() const { return !m_delayedCalls.empty(); }

private:
    void recordGrowingKind(int sproutId);
    long levelSeconds(int level) const;
    // Drinks `seconds` of water at `rate` a minute's length (a growing sprout); true when it matured now.
    bool grow(float rate, float seconds, bool fever);
    // The device's own requirement of a device-condition row (the lottery's fourth source).
    bool deviceRequirementHolds(const MasterRecords::DeviceCondition& row) const;

    Rules::Context m_context;
    Observer* m_observer = nullptr;

    int m_sproutId = 1;
    int m_dateConditionId = -1;
    int m_state = kStateIdle;
    float m_water = 0.0f;
    float m_maxWater = 0.0f;
    int m_growth = kGrowthSeed;
    int m_germinationWater = 0;
    int m_waterIntake = 0;
    float m_minuteLength = 60.0f;

    DelayedCalls m_delayedCalls;
};
