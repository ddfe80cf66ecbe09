/*
 * Wraps an interval action and bends its progress: the wrapper keeps the time, and update() passes
 * each value through ease() on to the inner action's update(). The inner action is started and
 * stopped together with the wrapper, but its step() is not called here, so its own clock plays no
 * part. Each class supplies one curve, and two macros write the create() and clone() pairs.
 */
#include "engine/ActionEase.h"

#include "engine/Easing.h"
#include "engine/Log.h"

#include <cmath>

namespace engine {

ActionEase::~ActionEase() {
    if (m_inner) m_inner->release();
}

// The retain is undone in the destructor. The duration is read once, here, so a later change to
// the inner action's duration does not reach the wrapper.
bool ActionEase::initWithAction(ActionInterval* action) {
    if (!action) {
        Log::error("Ease: null action to wrap");
        return false;
    }
    action->retain();
    m_inner = action;
    initWithDuration(action->getDuration());
    return true;
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void ActionEase::stop() {
    m_inner->stop();
    ActionInterval::stop();
}

// The end bypasses the curve, so the inner action receives exactly 1 even where the curve's own
// result is off by rounding.
void ActionEase::update(float t) { m_inner->update(t >= 1.0f ? 1.0f : ease(t)); }

// The clone wraps a clone of the inner action, not the same one, because an action holds the state
// of its current run and cannot serve two wrappers at once.
#define SPROUT_EASE_CREATE(Name)                 \
    Name* Name::create(ActionInterval* action) { \
        auto* ease = new Name();                 \
        if (!ease->initWithAction(action)) {     \
            ease->release();                     \
            return nullptr;                      \
        }                                        \
        ease->autorelease();                     \
        return ease;                             \
    }                                            \
    Name* Name::clone() const { return create(static_cast<ActionInterval*>(m_inner->clone())); }

#define SPROUT_RATE_EASE_CREATE(Name)                        \
    Name* Name::create(ActionInterval* action, float rate) { \
        auto* ease = new Name();                             \
        if (!ease->initWithAction(action)) {                 \
            ease->release();                                 \
            return nullptr;                                  \
        }                                                    \
        ease->m_rate = rate;                                 \
        ease->autorelease();                                 \
        return ease;                                         \
    }                                                        \
    Name* Name::clone() const { return create(static_cast<ActionInterval*>(m_inner->clone()), m_rate); }

SPROUT_RATE_EASE_CREATE(EaseIn)
SPROUT_RATE_EASE_CREATE(EaseOut)
SPROUT_RATE_EASE_CREATE(EaseInOut)
SPROUT_EASE_CREATE(EaseSineIn)
SPROUT_EASE_CREATE(EaseSineOut)
SPROUT_EASE_CREATE(EaseSineInOut)
SPROUT_EASE_CREATE(EaseBackIn)
SPROUT_EASE_CREATE(EaseBackOut)
SPROUT_EASE_CREATE(EaseBounceOut)
SPROUT_EASE_CREATE(EaseElasticOut)
SPROUT_EASE_CREATE(EaseExponentialOut)

#undef SPROUT_RATE_EASE_CREATE
#undef SPROUT_EASE_CREATE

float EaseIn::ease(float t) const { return std::pow(t, m_rate); }

// EaseIn mirrored: at rate 2, t = 0.5 gives 0.75 here and 0.25 there.
float EaseOut::ease(float t) const { return 1.0f - std::pow(1.0f - t, m_rate); }

// Two mirrored halves that meet at 0.5: at rate 2, t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
float EaseInOut::ease(float t) const {
    if (t < 0.5f) return 0.5f * std::pow(2.0f * t, m_rate);
    return 1.0f - 0.5f * std::pow(2.0f * (1.0f - t), m_rate);
}

float EaseSineIn::ease(float t) const { return applyEase(kEase::kSineIn, t); }

float EaseSineOut::ease(float t) const { return applyEase(kEase::kSineOut, t); }

float EaseExponentialOut::ease(float t) const { return applyEase(kEase::kExponentialOut, t); }

float EaseSineInOut::ease(float t) const { return applyEase(kEase::kSineInOut, t); }

float EaseBackIn::ease(float t) const { return applyEase(kEase::kBackIn, t); }

float EaseBackOut::ease(float t) const { return applyEase(kEase::kBackOut, t); }

float EaseBounceOut::ease(float t) const { return applyEase(kEase::kBounceOut, t); }

float EaseElasticOut::ease(float t) const { return applyEase(kEase::kElasticOut, t); }

}  // namespace engine
