// The timeline player. The format it plays is described in LAYOUT_FORMAT.md next to this file.
#include "engine/Timeline.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "layout/NodeHooks.h"
#include "layout/TimelineData.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

using layout::kTrackProperty;

Node* resolvePath(Node* root, const layout::Track& track) {
    Node* node = root;
    for (const std::string& name : track.path) {
        if (!node) return nullptr;
        node = node->getChildByName(name);
    }
    return node;
}

// Index of the keyframe in effect at `frame`: the last one at or before it, 0 before the first.
std::size_t keyframeAt(const std::vector<layout::Keyframe>& keys, double frame) {
    // The search relies on keyframes sorted by frame. With keys at 0, 10 and 20, both frame 10 and
    // frame 15 give index 1.
    auto after = std::upper_bound(keys.begin(), keys.end(), frame,
                                  [](double f, const layout::Keyframe& k) { return f < k.frame; });
    return after == keys.begin() ? 0 : static_cast<std::size_t>(after - keys.begin() - 1);
}

// Clamped before narrowing, since 260 would otherwise wrap to 4.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// Sets a track's property on its node: values between keyframes, or a keyframe's own.
inline void applyValues(Node* node, kTrackProperty property, const float* v) {
    switch (property) {
        case kTrackProperty::kPosition: node->setPosition(Vec2(v[0], v[1])); break;
        case kTrackProperty::kScale:
            node->setScaleX(v[0]);
            node->setScaleY(v[1]);
            break;
        case kTrackProperty::kRotation: node->setRotation(v[0]); break;
        case kTrackProperty::kOpacity: node->setOpacity(toByte(v[0])); break;
        case kTrackProperty::kColor: node->setColor(Color3B(toByte(v[0]), toByte(v[1]), toByte(v[2]))); break;
        case kTrackProperty::kVisible: node->setVisible(v[0] > 0.5f); break;
        case kTrackProperty::kSpriteFrame:
        case kTrackProperty::kInnerAction: break;
    }
}

// Shows a keyframe's own values; false when the node already shows them, and no setter was called.
inline bool applyHeld(Node* node, kTrackProperty property, const layout::Keyframe& key) {
    // A setter given the value the node already has changes nothing, so it is not called.
    const float* v = key.values;
    switch (property) {
        case kTrackProperty::kPosition:
            if (node->getPosition().x == v[0] && node->getPosition().y == v[1]) return false;
            break;
        case kTrackProperty::kScale:
            if (node->getScaleX() == v[0] && node->getScaleY() == v[1]) return false;
            break;
        case kTrackProperty::kRotation:
            if (node->getRotation() == v[0]) return false;
            break;
        case kTrackProperty::kOpacity:
            if (node->getOpacity() == toByte(v[0])) return false;
            break;
        case kTrackProperty::kVisible:
            if (node->isVisible() == (v[0] > 0.5f)) return false;
            break;
        case kTrackProperty::kSpriteFrame: layout::applySpriteFrame(node, key.text); return true;
        case kTrackProperty::kColor:
        case kTrackProperty::kInnerAction: break;
    }
    applyValues(node, property, v);
    return true;
}

}  // namespace

Timeline* Timeline::create(std::shared_ptr<const layout::TimelineData> data) {
    // The constructor reads the data at once, so null has to be refused first.
    if (!data) return nullptr;
    return finishCreate(new Timeline(std::move(data)));
}

// An embedded timeline is an action on its node under a reserved tag. A null node is accepted, so
// the result of resolve() can be passed straight in.
Timeline* Timeline::getEmbedded(Node* node) {
    return node ? dynamic_cast<Timeline*>(node->getActionByTag(kEmbeddedTag)) : nullptr;
}

Timeline::Timeline(std::shared_ptr<const layout::TimelineData> data) : m_data(std::move(data)) {
    m_endFrame = m_data->endFrame;
    m_hasInnerActions = std::any_of(m_data->tracks.begin(), m_data->tracks.end(), [](const layout::Track& track) {
        return track.property == kTrackProperty::kInnerAction;
    });
}

// The copy shares the read-only data and takes over speed and tag. Position, range and callbacks
// are not carried over.
Timeline* Timeline::clone() const {
    auto* copy = Timeline::create(m_data);
    copy->m_speed = m_speed;
    copy->setTag(getTag());
    return copy;
}

inline const std::vector<Node*>& Timeline::trackNodes() {
    // Found again only when some tree changed since: a steady field applies its loops without a name lookup.
    if (m_resolvedTarget != m_target || m_resolvedVersion != Node::getTreeVersion()) {
        m_trackNodes.clear();
        m_trackNodes.reserve(m_data->tracks.size());
        for (const layout::Track& track : m_data->tracks) m_trackNodes.push_back(resolvePath(m_target, track));
        m_resolvedTarget = m_target;
        m_resolvedVersion = Node::getTreeVersion();
        // The tracks that set a property, each with the node found and no keyframe known yet.
        m_plays.clear();
        for (std::size_t i = 0; i < m_data->tracks.size(); ++i) {
            const layout::Track& track = m_data->tracks[i];
            if (track.property == kTrackProperty::kInnerAction || track.keyframes.empty() || !m_trackNodes[i]) continue;
            m_plays.push_back(TrackPlay{&track, m_trackNodes[i], 1.0, 0.0, 0, false});
        }
    }
    return m_trackNodes;
}

void Timeline::TrackPlay::locate(double frame) {
    const auto& keys = track->keyframes;
    // The keyframe in effect: most often the one after the keyframe of the frame before.
    if (segStart <= segEnd && key + 2 < keys.size() && keys[key + 1].frame <= frame && frame < keys[key + 2].frame)
        ++key;
    else key = static_cast<uint32_t>(keyframeAt(keys, frame));
    // Before the first keyframe it is in effect too; after the last, the last one.
    segStart = key == 0 ? -std::numeric_limits<double>::infinity() : double(keys[key].frame);
    segEnd = key + 1 < keys.size() ? double(keys[key + 1].frame) : std::numeric_limits<double>::infinity();
    holds = track->holds.size() == keys.size()
                ? track->holds[key] != 0
                : key + 1 == keys.size() || track->property == kTrackProperty::kVisible ||
                      track->property == kTrackProperty::kSpriteFrame ||
                      std::equal(keys[key].values, keys[key].values + 3, keys[key + 1].values);
}

void Timeline::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    // A play started before the timeline was run shows its frame now.
    if (m_playing) apply(m_time);
}

int Timeline::getDuration() const { return m_data->endFrame; }
float Timeline::getFrameRate() const { return m_data->frameRate; }

bool Timeline::isAnimationInfoExists(const std::string& name) const {
    return std::any_of(m_data->animations.begin(), m_data->animations.end(),
                       [&](const AnimationInfo& info) { return info.name == name; });
}

// An unknown name gives the range 0 to 0, which looks like a real one-frame animation;
// isAnimationInfoExists() tells them apart.
Timeline::AnimationInfo Timeline::getAnimationInfo(const std::string& name) const {
    for (const AnimationInfo& info : m_data->animations) {
        if (info.name == name) return info;
    }
    return AnimationInfo{name, 0, 0};
}

std::vector<Timeline::AnimationInfo> Timeline::getAnimationInfos() const { return m_data->animations; }

bool Timeline::play(const std::string& animationName, bool loop, std::function<void()> onLastFrame) {
    for (const AnimationInfo& info : m_data->animations) {
        if (info.name == animationName) {
            startRange(info.startFrame, info.endFrame, loop, std::move(onLastFrame));
            // Set after startRange(), which clears the name. An unknown animation never gets this
            // far, so the current play goes on undisturbed.
            m_animationName = animationName;
            return true;
        }
    }
    Log::warning("Timeline: %s has no animation \"%s\"", m_data->fileName.c_str(), animationName.c_str());
    return false;
}

void Timeline::gotoFrameAndPlay(int startFrame, int endFrame, bool loop, std::function<void()> onLastFrame) {
    startRange(startFrame, endFrame, loop, std::move(onLastFrame));
}

void Timeline::gotoFrameAndPlay(int startFrame, bool loop) { startRange(startFrame, m_data->endFrame, loop, nullptr); }

// Drops the play callback without calling it and fires no inner actions. The range of the last
// play is kept, so resume() continues from this frame to that range's end.
void Timeline::gotoFrameAndPause(int frame) {
    ++m_generation;
    m_playCallback = nullptr;
    m_animationName.clear();
    m_time = std::clamp(frame, 0, m_data->endFrame);
    m_playing = false;
    apply(m_time);
}

void Timeline::pause() { m_playing = false; }

void Timeline::resume() {
    // A finished play that does not loop has no frames left, so it stays stopped.
    if (m_time < m_endFrame || m_loop) m_playing = true;
}

// Both ends are clamped into the file and the end never falls before the start: with 60 frames, a
// request for 50 to 20 becomes 50 to 50. The new generation number tells a step() or callback in
// progress that its play has been replaced.
void Timeline::startRange(int startFrame, int endFrame, bool loop, std::function<void()> onLastFrame) {
    ++m_generation;
    m_startFrame = std::clamp(startFrame, 0, m_data->endFrame);
    m_endFrame = std::clamp(endFrame, m_startFrame, m_data->endFrame);
    m_loop = loop;
    m_playCallback = std::move(onLastFrame);
    m_animationName.clear();
    m_time = m_startFrame;
    m_playing = true;
    apply(m_time);
    fireInnerActions(m_time, m_time, true);
}

void Timeline::step(float dt) {
    if (!m_playing || !m_target || !(dt > 0)) return;
    RefPtr<Timeline> keepAlive(this);  // a callback may stop the node's actions
    const unsigned generation = m_generation;
    const double previous = m_time;
    m_time += static_cast<double>(dt) * m_data->frameRate * m_speed;
    if (m_time + 1e-6 < m_endFrame) {
        apply(m_time);
        if (m_hasInnerActions) fireInnerActions(previous, m_time, false);
        return;
    }
    const double length = m_endFrame - m_startFrame;
    if (m_loop && length > 0) {
        double over = m_time - m_endFrame;
        fireInnerActions(previous, m_endFrame, false);
        for (;;) {
            reachedEnd();
            if (generation != m_generation || !m_target) return;
            if (over + 1e-6 < length) break;
            over -= length;
        }
        m_time = m_startFrame + std::max(0.0, over);
        apply(m_time);
        fireInnerActions(m_startFrame, m_time, true);
        return;
    }
    m_time = m_endFrame;
    m_playing = false;
    apply(m_time);
    fireInnerActions(previous, m_time, false);
    reachedEnd();
}

void Timeline::reachedEnd() {
    const unsigned generation = m_generation;
    if (m_playCallback) {
        auto callback = m_playCallback;  // the callback may replace itself
        callback();
    }
    // The callback of this play runs first. If it started or paused something else, the general
    // one is skipped, as the end it would report belongs to the old play.
    if (generation == m_generation && m_lastFrameCallback) {
        auto callback = m_lastFrameCallback;
        callback();
    }
}

void Timeline::apply(double frame) {
    if (!m_target) return;
    if (m_resolvedTarget != m_target || m_resolvedVersion != Node::getTreeVersion()) trackNodes();
    std::size_t p = 0;
    while (p < m_plays.size()) {
        TrackPlay& play = m_plays[p++];
        if (!(play.segStart <= frame && frame < play.segEnd)) play.locate(frame);
        const layout::Keyframe& from = play.track->keyframes[play.key];
        bool setterCalled = true;
        if (play.holds || frame <= from.frame) {
            // The keyframe's own values, which a node showing them already keeps: most tracks of a steady field.
            setterCalled = applyHeld(play.node, play.track->property, from);
        } else {
            const layout::Keyframe& to = play.track->keyframes[play.key + 1];
            const float t = std::clamp(static_cast<float>((frame - from.frame) / (to.frame - from.frame)), 0.0f, 1.0f);
            const float e = from.ease == kEase::kLinear ? t : applyEase(from.ease, t);
            float v[3];
            for (int k = 0; k < 3; ++k) v[k] = from.values[k] + (to.values[k] - from.values[k]) * e;
            applyValues(play.node, play.track->property, v);
        }
        // A node's own setter may change a tree: the nodes of the tracks after this one are found again.
        if (setterCalled && m_resolvedVersion != Node::getTreeVersion()) {
            const layout::Track* done = play.track;
            trackNodes();
            p = 0;
            while (p < m_plays.size() && m_plays[p].track <= done) ++p;
        }
    }
}

void Timeline::fireInnerActions(double from, double to, bool includeFrom) {
    if (!m_target || !m_hasInnerActions) return;
    const unsigned generation = m_generation;
    for (std::size_t i = 0; i < m_data->tracks.size(); ++i) {
        const layout::Track& track = m_data->tracks[i];
        if (track.property != kTrackProperty::kInnerAction) continue;
        const layout::Keyframe* chosen = nullptr;
        for (const layout::Keyframe& key : track.keyframes) {
            const bool inside = (includeFrom ? key.frame >= from - 1e-6 : key.frame > from + 1e-6) &&
                                key.frame <= to + 1e-6;
            if (inside) chosen = &key;
        }
        // A play that starts between keyframes picks up the one in effect.
        if (!chosen && includeFrom && from == to) {
            const std::size_t index = keyframeAt(track.keyframes, from);
            if (track.keyframes[index].frame <= from + 1e-6) chosen = &track.keyframes[index];
        }
        if (!chosen) continue;
        // Looked up afresh: an inner play started above may have changed the tree.
        Timeline* inner = getEmbedded(trackNodes()[i]);
        if (!inner) continue;
        if (chosen->inner.animation.empty()) {
            const int end = chosen->inner.endFrame < 0 ? inner->getDuration() : chosen->inner.endFrame;
            inner->gotoFrameAndPlay(chosen->inner.startFrame, end, chosen->inner.loop);
        } else {
            inner->play(chosen->inner.animation, chosen->inner.loop);
        }
        if (generation != m_generation) return;
    }
}

}  // namespace engine
