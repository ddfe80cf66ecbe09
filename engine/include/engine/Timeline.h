// Timeline: the player of a layout's timeline (its named animations and keyframed tracks), run on a node tree as
// an action. The format is in engine/src/layout/LAYOUT_FORMAT.md.
//
// Make one with LayoutLoader::createTimeline(file) and run it on the root of a tree built from the same file (or
// a tree that has the same node names), then play:
//     auto* timeline = LayoutLoader::createTimeline("popup_setting.csb");
//     csb->runAction(timeline);
//     timeline->play("show", false, [=] { timeline->play("loop", true); });
// Tracks name their node by its path from the root ("" the root itself, "setting_bg/btn_close"). The nodes found
// are kept only while no tree changes (Node::getTreeVersion) and looked up again after any change, so a removed
// node is simply skipped and never kept alive, and a node added under a track's name is played from then on.
//
// Timing: play() and the goto functions apply their first frame at once. Every later action step moves the
// playhead by dt × frame rate × speed frames: at 30 frames per second with a 1/30 s frame delta, the current frame
// after N steps is start + N. An animation played once stops at its end frame; one played in a loop wraps from
// its end frame back to its start (the end frame is shown as the start of the next pass).
//
// Last-frame callbacks: when the playhead reaches the end frame, the per-play callback given to play() runs,
// then (unless that one started another play) the callback set with setLastFrameCallFunc. A once-play calls
// them exactly once, a loop once per pass.
// The per-play callback is dropped when the next play or goto starts; the other stays until it is replaced.
// Callbacks may play again, stop the node's actions or remove nodes; the timeline stays alive until they return.
//
// The timeline owns its play state only; the keyframes are shared, read-only, between timelines of one file.
// It never finishes by itself (isDone is false): it stays on its node until the node's actions are stopped.
//
// Engine thread only.
#pragma once

#include "engine/Action.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Node;

namespace layout {
struct TimelineData;
struct Track;
}  // namespace layout

class Timeline : public Action {
public:
    struct AnimationInfo {
        std::string name;
        int startFrame = 0;
        int endFrame = 0;
    };

    // Tag of the timeline the loader runs on an embedded layout's root (Timeline::getEmbedded finds it).
    static constexpr int kEmbeddedTag = 0x54494d45;

    // Normally through LayoutLoader::createTimeline. Autoreleased.
    static Timeline* create(std::shared_ptr<const layout::TimelineData> data);
    // The timeline the loader attached to an embedded layout's root, or nullptr.
    static Timeline* getEmbedded(Node* node);

    // ---- playing ----
    // Plays the named animation from its start; false (and a log line) when the timeline has no such name.
    bool play(const std::string& animationName, bool loop, std::function<void()> onLastFrame = nullptr);
    // Plays frames start..end (clamped to the timeline); once or in a loop.
    void gotoFrameAndPlay(int startFrame, int endFrame, bool loop, std::function<void()> onLastFrame = nullptr);
    // Plays from `startFrame` to the timeline's last frame.
    void gotoFrameAndPlay(int startFrame, bool loop);
    // Shows `frame` and stops there.
    void gotoFrameAndPause(int frame);
    void pause();
    void resume();
    bool isPlaying() const { return m_playing; }
    bool isLooping() const { return m_loop; }

    int getCurrentFrame() const { return static_cast<int>(std::floor(m_time + 1e-4)); }
    int getStartFrame() const { return m_startFrame; }
    int getEndFrame() const { return m_endFrame; }
    // The timeline's last frame (frames run from 0 to this).
    int getDuration() const;
    float getFrameRate() const;
    void setTimeSpeed(float speed) { m_speed = speed > 0 ? speed : 0; }
    float getTimeSpeed() const { return m_speed; }

    bool isAnimationInfoExists(const std::string& name) const;
    // {name, 0, 0} when there is none.
    AnimationInfo getAnimationInfo(const std::string& name) const;
    std::vector<AnimationInfo> getAnimationInfos() const;
    // The animation last started by name, empty after a frame-range play or a goto.
    const std::string& getCurrentAnimationName() const { return m_animationName; }

    void setLastFrameCallFunc(std::function<void()> callback) { m_lastFrameCallback = std::move(callback); }
    void clearLastFrameCallFunc() { m_lastFrameCallback = nullptr; }

    // ---- Action ----
    Timeline* clone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }

protected:
    explicit Timeline(std::shared_ptr<const layout::TimelineData> data);

private:
    void startRange(int startFrame, int endFrame, bool loop, std::function<void()> onLastFrame);
    void apply(double frame);
    void reachedEnd();
    // Starts the embedded layouts' animations whose keyframes lie in (from, to], or [from, to].
    void fireInnerActions(double from, double to, bool includeFrom);

    std::shared_ptr<const layout::TimelineData> m_data;
    double m_time = 0.0;
    int m_startFrame = 0;
    int m_endFrame = 0;
    bool m_playing = false;
    bool m_loop = false;
    float m_speed = 1.0f;
    unsigned m_generation = 0;  // bumped by every play or goto, so a callback's own play is not undone
    std::string m_animationName;
    std::function<void()> m_playCallback;
    std::function<void()> m_lastFrameCallback;
    // The node of each track (nullptr where the path finds none), for m_resolvedTarget at m_resolvedVersion.
    const std::vector<Node*>& trackNodes();
    std::vector<Node*> m_trackNodes;
    Node* m_resolvedTarget = nullptr;
    uint64_t m_resolvedVersion = 0;
    // Each track that sets a property on a node found, with the keyframe in effect at the last frame applied and
    // the frames it is in effect for; rebuilt with m_trackNodes.
    struct TrackPlay {
        const layout::Track* track;
        Node* node;
        double segStart, segEnd;  // [segStart, segEnd): the frames `key` is in effect for; empty until located
        uint32_t key;
        bool holds;  // `key` shows its own values up to segEnd
        void locate(double frame);
    };
    std::vector<TrackPlay> m_plays;
    bool m_hasInnerActions = false;  // whether any track starts an embedded layout's animation
};

}  // namespace engine
