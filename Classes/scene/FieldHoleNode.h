// FieldHoleNode: a plain picture of one field hole — the Sprout model drawn with "main_pirrin.csb", its body
// showing the idle animation of the current growth and the kind's picture once grown. It has no touch or grow
// animations; the main scene uses it only where the full sprout node is not part of the build.
//
// Owns its layout through the node tree; the body timeline is an action on its own subtree. Engine thread only.
#pragma once

#include "rules/Sprout.h"

#include "engine/Node.h"

namespace engine {
class Timeline;
}

class FieldHoleNode : public engine::Node, public Sprout {
public:
    static constexpr const char* kLayoutFile = "main_pirrin.csb";
    static constexpr const char* kBodyFile = "main_pirrin_body.csb";

    // Autoreleased; nullptr when the layout cannot be built.
    static FieldHoleNode* create();
    bool init() override;

    // The picture of the current kind.
    void updateImage();
    // Shows the idle animation of the current growth (at once when forced or when the growth changed).
    void playAnimation(bool force);

protected:
    FieldHoleNode() = default;
    ~FieldHoleNode() override = default;

    void onMatured() override { updateImage(); }
    void onGrownSkinny() override { updateImage(); }

private:
    engine::Node* m_layoutRoot = nullptr;
    engine::Timeline* m_bodyTimeline = nullptr;
    int m_shownGrowth = -1;
};
