// The easing curves of the engine, shared by the ease actions (ActionEase.h) and layout timelines, so a curve
// named in a layout file moves exactly like the action of the same name. Pure functions; any thread.
#pragma once

#include <string>

namespace engine {

enum class kEase {
    kLinear,
    kConstant,
    kQuadIn,
    kQuadOut,
    kQuadInOut,
    kCubicIn,
    kCubicOut,
    kCubicInOut,
    kSineIn,
    kSineOut,
    kSineInOut,
    kBackIn,
    kBackOut,
    kBackInOut,
    kBounceOut,
    kElasticOut,
    kExponentialOut,
};

// Progress t in [0, 1] through the curve (0 -> 0, 1 -> 1, except kConstant which holds 0; may overshoot between).
float applyEase(kEase ease, float t);
// The curve of a layout file's name ("sineOut", ...); false when the name is unknown.
bool easeFromName(const std::string& name, kEase* ease);

}  // namespace engine
