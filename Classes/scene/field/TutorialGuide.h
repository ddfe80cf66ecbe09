// TutorialGuide: the tutorial's steps on the field. The opening popups, the slide arrow that shows how to pull,
// the spray lessons with their arrow on the spray button, the research lessons with their arrow on the
// laboratory's header button, and the header buttons the steps unlock. Header buttons whose screens are not part
// of this build stay locked the way the tutorial locks them (dimmed, untouchable).
//
// Owned by the MainScene it guides; the arrows are the scene's (or its buttons') children, its timer runs on the
// scene. Engine thread only.
#pragma once

#include "engine/Types.h"

#include <string>

class MainScene;

class TutorialGuide {
public:
    static constexpr const char* kCameraArrowTimer = "cameraTutorialArrow";

    explicit TutorialGuide(MainScene& scene) : m_scene(scene) {}

    // Where the tutorial stands when the field opens.
    void startTutorial();
    // What a pull leads to: the end of the harvest lesson, the spray lesson, the research lessons.
    void followPull();
    // The camera opened the share popup: the slide arrow stays out of the picture until it closes.
    void followCamera();

    void updateHeaderLocks();
    void unlockHeaderButton(const std::string& name);

    void startTutorialSpray1();
    void addTutorialArrowToButtonSpray();
    void endTutorialSpray();
    void addTutorialArrowToButtonResearch();
    void addTutorialSlideArrow();
    void removeTutorialSlideArrow();
    void layOutForHeightChange(const engine::Size& visible);

private:
    MainScene& m_scene;
};
