#include "engine/ActionEase.h"

#include "engine/Log.h"

#include <cmath>

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979323846f;

float bounceOut(float t) {
    if (t < 1.0f / 2.75f) return 7.5625f * t * t;
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
}  // namespace

ActionEase::~ActionEase() {
    if (m_inner) m_inner->release();
}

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

void ActionEase::update(float t) { m_inner->update(t >= 1.0f ? 1.0f : ease(t)); }

#define SPROUT_EASE_CREATE(Name)                                                     \
    Name* Name::create(ActionInterval* action) {                                     \
        auto* ease = new Name();                                                     \
        if (!ease->initWithAction(action)) {                                         \
            ease->release();                                                         \
            return nullptr;                                                          \
        }                                                                            \
        ease->autorelease();                                                         \
        return ease;                                                                 \
    }                                                                                \
    Name* Name::clone() const { return create(static_cast<ActionInterval*>(m_inner->clone())); }

#define SPROUT_RATE_EASE_CREATE(Name)                                                          \
    Name* Name::create(ActionInterval* action, float rate) {                                   \
        auto* ease = new Name();                                                               \
        if (!ease->initWithAction(action)) {                                                   \
            ease->release();                                                                   \
            return nullptr;                                                                    \
        }                                                                                      \
        ease->m_rate = rate;                                                                   \
        ease->autorelease();                                                                   \
        return ease;                                                                           \
    }                                                                                          \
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

#undef SPROUT_RATE_EASE_CREATE
#undef SPROUT_EASE_CREATE

float EaseIn::ease(float t) const { return std::pow(t, m_rate); }

float EaseOut::ease(float t) const { return 1.0f - std::pow(1.0f - t, m_rate); }

float EaseInOut::ease(float t) const {
    if (t < 0.5f) return 0.5f * std::pow(2.0f * t, m_rate);
    return 1.0f - 0.5f * std::pow(2.0f * (1.0f - t), m_rate);
}

float EaseSineIn::ease(float t) const { return 1.0f - std::cos(t * kPi / 2.0f); }

float EaseSineOut::ease(float t) const { return std::sin(t * kPi / 2.0f); }

float EaseSineInOut::ease(float t) const { return -0.5f * (std::cos(kPi * t) - 1.0f); }

namespace {
constexpr float kBackOvershoot = 1.70158f;
}

float EaseBackIn::ease(float t) const { return t * t * ((kBackOvershoot + 1.0f) * t - kBackOvershoot); }

float EaseBackOut::ease(float t) const {
    const float u = t - 1.0f;
    return u * u * ((kBackOvershoot + 1.0f) * u + kBackOvershoot) + 1.0f;
}

float EaseBounceOut::ease(float t) const { return bounceOut(t); }

float EaseElasticOut::ease(float t) const {
    if (t <= 0.0f || t >= 1.0f) return t;
    const float period = 0.3f;
    return std::pow(2.0f, -10.0f * t) * std::sin((t - period / 4.0f) * (2.0f * kPi) / period) + 1.0f;
}

}  // namespace engine
