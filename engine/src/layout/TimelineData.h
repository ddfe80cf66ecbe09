// The parsed, read-only form of a layout's timeline, shared by every Timeline made from one file.
// Built by the layout parser (LayoutDocument.cpp); the format is in LAYOUT_FORMAT.md. Engine thread only.
#pragma once

#include "engine/Easing.h"
#include "engine/Timeline.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine::layout {

enum class kTrackProperty { kPosition, kScale, kRotation, kOpacity, kColor, kVisible, kSpriteFrame, kInnerAction };

// A keyframe's ease (engine/Easing.h) shapes the segment it starts, up to the next keyframe.
using engine::kEase;

struct InnerAction {
    std::string animation;  // empty: the frame range below
    int startFrame = 0;
    int endFrame = -1;  // -1: the embedded timeline's last frame
    bool loop = true;
};

struct Keyframe {
    int frame = 0;
    kEase ease = kEase::kLinear;
    float values[3] = {0, 0, 0};  // position/scale x,y; rotation; opacity; colour r,g,b; visible 0/1
    std::string text;             // sprite frame
    InnerAction inner;
};

struct Track {
    std::vector<std::string> path;  // names from the root; empty = the root
    std::string pathText;           // as written, for log lines
    kTrackProperty property = kTrackProperty::kPosition;
    std::vector<Keyframe> keyframes;  // ascending frames
    // Per keyframe: whether the track shows that keyframe's values all the way to the next one (the last keyframe,
    // a property that does not interpolate, or a next keyframe with the same values), filled by finishTrack.
    std::vector<uint8_t> holds;
};

// Fills the track's `holds` from its keyframes.
inline void finishTrack(Track& track) {
    const bool interpolates = track.property != kTrackProperty::kVisible &&
                              track.property != kTrackProperty::kSpriteFrame &&
                              track.property != kTrackProperty::kInnerAction;
    const auto& keys = track.keyframes;
    track.holds.assign(keys.size(), 1);
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        const float* a = keys[i].values;
        const float* b = keys[i + 1].values;
        if (interpolates && !(a[0] == b[0] && a[1] == b[1] && a[2] == b[2])) track.holds[i] = 0;
    }
}

struct TimelineData {
    std::string fileName;
    float frameRate = 30.0f;
    int endFrame = 0;
    std::vector<Timeline::AnimationInfo> animations;
    std::vector<Track> tracks;
};

}  // namespace engine::layout
