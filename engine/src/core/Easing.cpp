/*
 * Turns linear progress into eased progress for animations, and turns easing names into their enum
 * values. applyEase is a pure function of the curve and t, where t is meant to run from 0 to 1 and
 * is not clamped, so values beyond that range carry on along most curves.
 */
#include "engine/Easing.h"

#include <cmath>
#include <map>
#include <numbers>

namespace engine {

namespace {

// Four pieces of one parabola, each shifted so that it meets its neighbour. For t = 0.5 the second
// piece applies: t becomes about -0.045, and 7.5625 * t * t + 0.75 gives about 0.766.
float bounceOut(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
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

float applyEase(kEase ease, float t) {
    constexpr float pi = std::numbers::pi_v<float>;
    constexpr float back = 1.70158f;
    switch (ease) {
        case kEase::kLinear: return t;
        // Stays at the start value for all t, even at t = 1, so the caller must set the end value
        // itself.
        case kEase::kConstant: return 0.0f;
        case kEase::kQuadIn: return t * t;
        case kEase::kQuadOut: return t * (2 - t);
        case kEase::kQuadInOut: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case kEase::kCubicIn: return t * t * t;
        case kEase::kCubicOut: {
            const float u = t - 1;
            return u * u * u + 1;
        }
        case kEase::kCubicInOut: {
            if (t < 0.5f) return 4 * t * t * t;
            const float u = 2 * t - 2;
            return 0.5f * u * u * u + 1;
        }
        case kEase::kSineIn: return 1 - std::cos(t * pi / 2);
        case kEase::kSineOut: return std::sin(t * pi / 2);
        // The formula alone reaches only about 0.999 at t = 1, so the end is set exactly.
        case kEase::kExponentialOut: return t >= 1 ? 1.0f : 1 - std::pow(2.0f, -10 * t);
        case kEase::kSineInOut: return -0.5f * (std::cos(pi * t) - 1);
        // Dips below zero before rising, about -0.088 at t = 0.5, so results may leave the range 0
        // to 1.
        case kEase::kBackIn: return t * t * ((back + 1) * t - back);
        case kEase::kBackOut: {
            const float u = t - 1;
            return u * u * ((back + 1) * u + back) + 1;
        }
        case kEase::kBackInOut: {
            const float s = back * 1.525f;
            float u = t * 2;
            if (u < 1) return 0.5f * (u * u * ((s + 1) * u - s));
            // Shifts the second half to run from -1 to 0, mirroring the first half so that both
            // meet at 0.5.
            u -= 2;
            return 0.5f * (u * u * ((s + 1) * u + s) + 2);
        }
        case kEase::kBounceOut: return bounceOut(t);
        case kEase::kElasticOut: {
            // Pins both ends. At t = 1 the wave would otherwise still be about 0.0005 too high.
            if (t <= 0 || t >= 1) return t;
            const float period = 0.3f;
            return std::pow(2.0f, -10 * t) * std::sin((t - period / 4) * (2 * pi) / period) + 1;
        }
    }
    return t;
}

// Names must match exactly, including case. On an unknown name it returns false and leaves *ease
// untouched, so a caller can preset a default.
bool easeFromName(const std::string& name, kEase* ease) {
    static const std::map<std::string, kEase> names = {
        {"linear", kEase::kLinear},
        {"constant", kEase::kConstant},
        {"quadIn", kEase::kQuadIn},
        {"quadOut", kEase::kQuadOut},
        {"quadInOut", kEase::kQuadInOut},
        {"cubicIn", kEase::kCubicIn},
        {"cubicOut", kEase::kCubicOut},
        {"cubicInOut", kEase::kCubicInOut},
        {"sineIn", kEase::kSineIn},
        {"sineOut", kEase::kSineOut},
        {"sineInOut", kEase::kSineInOut},
        {"backIn", kEase::kBackIn},
        {"backOut", kEase::kBackOut},
        {"backInOut", kEase::kBackInOut},
        {"bounceOut", kEase::kBounceOut},
        {"elasticOut", kEase::kElasticOut},
        {"exponentialOut", kEase::kExponentialOut},
    };
    auto found = names.find(name);
    if (found == names.end()) return false;
    *ease = found->second;
    return true;
}

}  // namespace engine
