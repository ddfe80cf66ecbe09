// Sprout: the model of one hole of the field — what grows there, how much water it has drunk, the lottery that
// decides the kind when it matures, the catch-up after an absence and the effects of a pull on the user records.
//
// The sprout keeps its own state (kind, growth, water); everything it changes beyond that goes to GameManager and
// is flagged for the next save. Presentation is reached through the protected hooks: the field scene's node
// derives from this class and overrides them (animation gate, sounds, images, delayed calls). Without a node the
// hooks are headless: growth is never postponed, delayed calls wait in a queue that advanceDelayedCalls runs.
//
// Random numbers come only from VDUtil::ProbabilityUtil, time only from VDUtil::TimeUtil::getNow, so a fixed seed
// and clock give the same field every time. Engine thread only.
#pragma once

#include <functional>
#include <utility>
#include <vector>

class Sprout {
public:
    // The lottery's result and an entry of the new-sprout queue.
    struct SproutIdInformation {
        int sproutId = -1;
        int dateConditionId = -1;
        bool operator==(const SproutIdInformation&) const = default;
    };

    Sprout();
    virtual ~Sprout();
    Sprout(const Sprout&) = delete;
    Sprout& operator=(const Sprout&) = delete;

    virtual int getSproutId() const { return m_sproutId; }
    virtual void setSproutId(int value) { m_sproutId = value; }
    virtual int getDateConditionId() const { return m_dateConditionId; }
    virtual void setDateConditionId(int value) { m_dateConditionId = value; }
    virtual int getState() const { return m_state; }
    virtual void setState(int value) { m_state = value; }
    virtual float getWater() const { return m_water; }
    virtual void setWater(float value) { m_water = value; }
    virtual float getMaxWater() const { return m_maxWater; }
    virtual void setMaxWater(float value) { m_maxWater = value; }
    virtual int getGrowth() const { return m_growth; }
    virtual void setGrowth(int value) { m_growth = value; }

    // A whole number from "minGrowthWater" to "maxGrowthWater", both included.
    int generateMaxWater();
    // Drinks `seconds` of water at moisture `level` (or at the fever rate); true when the sprout matured now.
    bool growSprout(int level, float seconds, bool fever);
    // The lottery: date, time-of-day, existing-sprout and device conditions, the review bonus, then the weighted
    // draw. (-1, -1) when nothing can be drawn.
    SproutIdInformation drawLots();
    // True without a user record of the kind, or when `intervalSeconds` have passed since it last started growing.
    static bool canSatisfyInterval(int sproutId, int intervalSeconds);

    // Absence catch-up for a restored hole: the skinny chance, else the background water.
    void applyAbsence();
    bool hasGrownIntoSkinnySprout();
    void setSkinnySprout();
    void applyBackgroundWater();

    // The model side of a pull: back to a seed with a new water need, the kind counted in the user records.
    void pull();

    // Runs the headless delayed calls whose time has come; `seconds` is the time since the last call.
    void advanceDelayedCalls(float seconds);
    // Runs every waiting delayed call in time order.
    void flushDelayedCalls();
    bool hasDelayedCalls() const { return !m_delayedCalls.empty(); }

protected:
    // Whether the body shows the idle animation of the current growth; growth changes wait for it.
    virtual bool isInWaitAnimation() const { return true; }
    // Germination (growth 1): sound "se_pirrin_grow01", animation "grow_1".
    virtual void onGerminated() {}
    // Maturing with a drawn kind: sound "se_pirrin_grow02", new image, animation "grow_2"; the node makes the
    // sprout touchable when "grow_2" ends. Headless there is no animation: the sprout is touchable at once.
    virtual void onMatured() { setState(0); }
    // Grown skinny during an absence: new image, animation "grow_2".
    virtual void onGrownSkinny() {}
    // Runs `call` after `delay` seconds (the node uses an action on itself).
    virtual void runDelayed(float delay, std::function<void()> call);

private:
    void recordGrowingKind(int sproutId);

    int m_sproutId = 1;
    int m_dateConditionId = -1;
    int m_state = 0;
    float m_water = 0.0f;
    float m_maxWater = 0.0f;
    int m_growth = 0;
    int m_germinationWater = 0;
    int m_waterIntake = 0;
    float m_minuteLength = 60.0f;

    // Headless delayed calls: seconds left, in the order they were asked for.
    std::vector<std::pair<float, std::function<void()>>> m_delayedCalls;
};
