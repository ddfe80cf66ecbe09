// DebugScene: a bare screen for development, reached only as a screen-change target. It shows its two ways out,
// the laboratory and the field, each entered through a one-second cross-fade.
//
// Owns its layout "debug_scene.csb" through the node tree (a plain screen when the layout is missing). Lives until
// replaced. Engine thread only.
#pragma once

#include "scene/SceneVex.h"

class DebugScene : public SceneVex {
public:
    enum kButton { kButtonLabo = 0, kButtonMain = 1 };
    static constexpr const char* kLayoutFile = "debug_scene.csb";
    static constexpr float kTransitionSeconds = 1.0f;

    static DebugScene* create();
    static engine::Scene* createScene();

    bool init() override;
    void onMoveScene(int target) override;

protected:
    void layOutForHeightChange(float dy) override;
    DebugScene();
    ~DebugScene() override;
};
