// FeverController: the fever as the player sees it on the field. The fever background over the laboratory's
// picture, the effect's opening ("start_in", "start_out") and closing ("end_in", "end_out"), the footer's fever
// character and bar, the fever music. The Field decides when a fever starts, runs out and has closed
// (Fever::kClosingSeconds, as long as "end_in"); the presentation follows it frame by frame.
//
// Owned by the MainScene it draws on; the background and the effect are the scene's children, built by this part
// and laid out again by it when the window's height changes. Engine thread only.
#pragma once

#include "engine/Types.h"

class MainScene;

namespace engine {
class Node;
}

class FeverController {
public:
    static constexpr const char* kBackgroundFile = "background/bg_fever.csb";
    static constexpr const char* kEffectFile = "background/bg_fever_effect.csb";
    static constexpr const char* kCharaFile = "main_fever.csb";
    // Tags of the looping fever actions, stopped when the fever ends.
    static constexpr int kBackgroundTag = 0;
    static constexpr int kCharaTag = 1;

    explicit FeverController(MainScene& scene) : m_scene(scene) {}

    // The fever background, hidden, over the laboratory's picture at the visible height.
    void buildBackground(float screenHeight);
    // The full-screen effect, hidden, above the field.
    void buildEffect();
    void layOutForHeightChange(float dy, const engine::Size& visible);

    // A pull asked for a fever: new-sprout cards wait, and the fever's lesson comes first when it is due.
    void onFeverRequested();
    // One frame: the presentation catches up with the rules' state `fever` and the bar shows the time left.
    void follow(int fever);

    void startFeverMode();
    void endFeverMode();
    // The rules' closing is over: the field is back to normal.
    void showFeverClosed();

    engine::Node* getBackground() const { return m_background; }
    engine::Node* getEffect() const { return m_effect; }

private:
    MainScene& m_scene;
    engine::Node* m_background = nullptr;
    engine::Node* m_effect = nullptr;
    // The state the presentation last showed (the rules may move on first).
    int m_shownState = 0;
};
