// SproutNode: the sprout of one field hole as the player sees it — the Sprout model (kind, water, growth, lottery)
// with its picture, rank badge, fever mark, touch area and rim, and the animation state machine that keeps the
// model's growth changes from cutting a touch or grow animation short.
//
// Builds its look from "main_pirrin.csb" (the rim timeline runs on that root) and runs the body timeline
// "main_pirrin_body.csb" on "panel_mask"/"pirrin_body". The node owns its layout through the node tree; the
// timelines are actions on its own subtree, so they die with it. State values: 0 idle, 1 just matured, 2 held by
// a finger, 3 being pulled. The field scene calls playAnimation(false) every frame and the touch reactions from
// its touch handlers. Engine thread only.
#pragma once

#include "rules/Sprout.h"

#include "engine/Node.h"

#include <functional>
#include <string>

namespace engine {
class Sprite;
class Timeline;
}  // namespace engine

class SproutNode : public engine::Node, public Sprout {
public:
    enum kState { kStateIdle = 0, kStateMatured = 1, kStateHeld = 2, kStatePulled = 3 };

    static constexpr const char* kLayoutFile = "main_pirrin.csb";
    static constexpr const char* kBodyFile = "main_pirrin_body.csb";
    // Frames past an animation's end frame that still count as "in" (and "just ended") it.
    static constexpr int kLabelSlack = 5;

    // Autoreleased; nullptr when the layout cannot be built.
    static SproutNode* create();
    bool init() override;

    // Picture and rank badge of the current kind.
    void updateImage();
    // force: the idle animation of the current growth at once (state 0). Otherwise one step of the state machine.
    void playAnimation(bool force);

    // Current frame within the named animation, from its start to kLabelSlack frames past its end.
    static bool currentLabel(engine::Timeline* timeline, const std::string& name);
    // Current frame from the named animation's end frame to kLabelSlack frames past it.
    static bool currentLabelEnded(engine::Timeline* timeline, const std::string& name);

    void onTouchBeginInScene();
    void onTouchCancelledAndEndedInScene();
    // The pull: animations, fever mark, the kind's sound, then the model's pull (seed, new maxWater, counters).
    void onTouchMovedInScene(bool feverMark);

    engine::Node* getLayoutRoot() const { return m_layoutRoot; }
    engine::Node* getTouchPanel() const;
    engine::Timeline* getBodyTimeline() const { return m_bodyTimeline; }
    engine::Timeline* getBorderTimeline() const { return m_borderTimeline; }

protected:
    SproutNode();
    ~SproutNode() override;

    bool isInWaitAnimation() const override;
    void onGerminated() override;
    void onMatured() override;
    void onGrownSkinny() override;
    void runDelayed(float delay, std::function<void()> call) override;

private:
    void playSound(const std::string& name);
    engine::Node* pirrinNode() const;

    engine::Node* m_layoutRoot = nullptr;
    engine::Node* m_body = nullptr;
    engine::Timeline* m_bodyTimeline = nullptr;
    engine::Timeline* m_borderTimeline = nullptr;
};
