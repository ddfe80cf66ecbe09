// SproutNode: the sprout of one field hole as the player sees it — the picture, rank badge, fever mark, touch area
// and rim of the hole's Sprout model (kind, water, growth, lottery), which the field owns and the node observes, and
// the animation state machine that shows what the model did without cutting a touch or grow animation short.
//
// Builds its look from "main_pirrin.csb" (the rim timeline runs on that root) and runs the body timeline
// "main_pirrin_body.csb" on "panel_mask"/"pirrin_body". The node owns its layout through the node tree; the
// timelines are actions on its own subtree, so they die with it. The node never changes the model: growth,
// touchability and the pull are the rules' (Sprout, Field), and the node follows them. It keeps the growth its
// body shows; a germination or maturing that happened while another animation ran (a pull, a touch, a grow) is
// shown, with its sound, when that animation has ended, and a touch shows the grown sprout at once. The field scene
// calls playAnimation(false) every frame and the touch reactions from its touch handlers. Engine thread only.
#pragma once

#include "rules/Sprout.h"

#include "engine/Node.h"
#include "engine/Timeline.h"

#include <functional>
#include <optional>
#include <string>

namespace engine {
class Sprite;
}  // namespace engine

class SproutNode : public engine::Node, public Sprout::Observer {
public:
    static constexpr const char* kLayoutFile = "main_pirrin.csb";
    static constexpr const char* kBodyFile = "main_pirrin_body.csb";
    // Frames past an animation's end frame that still count as "in" (and "just ended") it.
    static constexpr int kLabelSlack = 5;

    // Autoreleased; nullptr when the layout cannot be built. It shows nothing until it is given its sprout.
    static SproutNode* create();
    bool init() override;

    // The hole's sprout (Field owns it); the node reads it and never changes it.
    void observe(const Sprout& sprout) override { m_model = &sprout; }
    const Sprout& getModel() const { return *m_model; }

    // Picture and rank badge of the current kind.
    void updateImage();
    // force: the idle animation of the current growth at once. Otherwise one step of the state machine.
    void playAnimation(bool force);
    // The growth stage the body shows (it trails the model's while another animation runs).
    int getShownGrowth() const { return m_shownGrowth; }

    // Current frame within the named animation, from its start to kLabelSlack frames past its end.
    static bool currentLabel(engine::Timeline* timeline, const std::string& name);
    // Current frame from the named animation's end frame to kLabelSlack frames past it.
    static bool currentLabelEnded(engine::Timeline* timeline, const std::string& name);
    // The same for an animation looked up beforehand (false for one the timeline does not have).
    static bool currentLabel(const engine::Timeline* timeline,
                             const std::optional<engine::Timeline::AnimationInfo>& label);
    static bool currentLabelEnded(const engine::Timeline* timeline,
                                  const std::optional<engine::Timeline::AnimationInfo>& label);

    void onTouchBeginInScene();
    void onTouchCancelledAndEndedInScene();
    // Shows the pull the rules just made (Field::pull): the sprout flies out ("tap_pull"), the fever mark, the
    // kind's sound; then a new seed comes up ("grow_0").
    void onTouchMovedInScene(bool feverMark);

    engine::Node* getLayoutRoot() const { return m_layoutRoot; }
    engine::Node* getTouchPanel() const;
    engine::Timeline* getBodyTimeline() const { return m_bodyTimeline; }
    engine::Timeline* getBorderTimeline() const { return m_borderTimeline; }

protected:
    SproutNode();
    ~SproutNode() override;

private:
    void onGerminated() override;
    void onMatured() override;
    void onGrownSkinny() override;

    // Plays the growth change the body has not shown yet, when it idles in the wait animation of its growth.
    void showGrowthWhenIdle();
    // Shows the model's growth with no animation (a finger grabbed a sprout whose maturing was still to come).
    void showGrowthNow();
    void playSound(const std::string& name);
    engine::Node* pirrinNode() const;

    const Sprout* m_model = nullptr;
    engine::Node* m_layoutRoot = nullptr;
    engine::Node* m_body = nullptr;
    engine::Timeline* m_bodyTimeline = nullptr;
    engine::Timeline* m_borderTimeline = nullptr;
    // The body's animations the state machine looks at every frame, found once when the body is built.
    struct BodyLabels {
        std::optional<engine::Timeline::AnimationInfo> wait[3], grow[3], tapRelease, tapPull;
    };
    BodyLabels m_labels;
    int m_shownGrowth = Sprout::kGrowthSeed;
    // The sound of the change still to show: the latest of germination and maturing (none when skinny).
    std::string m_pendingSound;
};
