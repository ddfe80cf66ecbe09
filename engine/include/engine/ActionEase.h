// Easing: wraps a timed action and bends its progress curve. The wrapped action is retained and driven by the
// wrapper; run the wrapper, not the inner action. See Action.h for timing and ownership. Engine thread only.
#pragma once

#include "engine/Action.h"

namespace engine {

class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return m_inner; }

    // The curve: progress in [0, 1] to eased progress (0 -> 0, 1 -> 1; may overshoot in between).
    virtual float ease(float t) const = 0;

protected:
    bool initWithAction(ActionInterval* action);
    ActionInterval* m_inner = nullptr;  // retained
};

// t^rate, 1 - (1 - t)^rate, and the two halves joined.
class EaseIn : public ActionEase {
public:
    static EaseIn* create(ActionInterval* action, float rate);
    EaseIn* clone() const override;
    float ease(float t) const override;

private:
    float m_rate = 2.0f;
};

class EaseOut : public ActionEase {
public:
    static EaseOut* create(ActionInterval* action, float rate);
    EaseOut* clone() const override;
    float ease(float t) const override;

private:
    float m_rate = 2.0f;
};

class EaseInOut : public ActionEase {
public:
    static EaseInOut* create(ActionInterval* action, float rate);
    EaseInOut* clone() const override;
    float ease(float t) const override;

private:
    float m_rate = 2.0f;
};

#define SPROUT_SIMPLE_EASE(Name)                     \
    class Name : public ActionEase {                 \
    public:                                          \
        static Name* create(ActionInterval* action); \
        Name* clone() const override;                \
        float ease(float t) const override;          \
    };

SPROUT_SIMPLE_EASE(EaseSineIn)
SPROUT_SIMPLE_EASE(EaseSineOut)
SPROUT_SIMPLE_EASE(EaseSineInOut)
// Pulls back a little before moving (In) or overshoots and settles (Out).
SPROUT_SIMPLE_EASE(EaseBackIn)
SPROUT_SIMPLE_EASE(EaseBackOut)
SPROUT_SIMPLE_EASE(EaseBounceOut)
SPROUT_SIMPLE_EASE(EaseElasticOut)
// Fast at first, slowing sharply towards the end (sliding panels).
SPROUT_SIMPLE_EASE(EaseExponentialOut)

#undef SPROUT_SIMPLE_EASE

}  // namespace engine
