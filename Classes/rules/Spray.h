// Spray: the stock of sprays — use, timed and video recovery, recovery after an absence.
//
// The stock is the status row's sprayCount (its context's); the only own state is buttonPushed, set
// when a spray is used and consumed by the field scene's next frame. Parameters: "maxSprayCount" (ceiling),
// "sprayRecoveryInterval" (milliseconds per spray), "videoRecoveryCount". Engine thread only.
#pragma once

#include "rules/RulesContext.h"

class Spray {
public:
    explicit Spray(const Rules::Context& context) : m_context(context) {}
    Spray(const Spray&) = delete;
    Spray& operator=(const Spray&) = delete;

    virtual ~Spray() = default;
    virtual bool getButtonPushed() const { return m_buttonPushed; }
    virtual void setButtonPushed(bool value) { m_buttonPushed = value; }

    int getCount() const;
    // Uses one spray (counting it in totalSprayCount); false and nothing changed when the stock is empty.
    bool decreaseCount();
    // One spray back; false at the ceiling.
    bool increaseCount();
    // Stock = "maxSprayCount".
    void resetSprayCount();
    // Stock + "videoRecoveryCount", capped at the ceiling.
    void recoverSprayCountByVideo();
    // Whole minutes until the stock is full (negative above the ceiling).
    int getTimeRemainingToFullRecovery() const;
    // The sprays recovered while away: one per whole interval since lastUpdateTime, less one.
    void applyBackgroundRecovery();

private:
    Rules::Context m_context;
    bool m_buttonPushed = false;
};
