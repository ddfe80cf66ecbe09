// VDUtil::TutorialUtil: where the player stands in the tutorial sequence.
//
// The rules gate features on these queries (medals wait for "medal1", random fevers for "fever1", moisture for
// "spray4"). Steps are the tutorial master records; progress is GameManager's tutorialStep (the id of the last
// completed step). The popup is PopupTutorial; the arrows pointing at what to touch are built here. Engine thread only.
#pragma once

#include <string>

#include "engine/Types.h"

namespace engine {
class Node;
}

namespace VDUtil {

class TutorialUtil {
public:
    // The id of the step with this key (byte-wise comparison over all records); -1 when none has it.
    static int getTutorialStep(const std::string& key);
    // The step is the next one due.
    static bool canStartTutorial(const std::string& key);
    // The step is done (also true for a key without a record).
    static bool isFinishedTutorial(const std::string& key);
    // A new arrow node from "tutorial_arrow.csb", named "nameTutorialArrow", at `position`, looping its own
    // animation `animationName` ("push_up", "push_down", "slide"); autoreleased, nullptr without the layout.
    // The caller adds it to a widget and removes it with the widget's children.
    static engine::Node* createTutorialArrow(const engine::Vec2& position, const std::string& animationName);
    static constexpr const char* kArrowName = "nameTutorialArrow";
    static constexpr const char* kArrowFile = "tutorial_arrow.csb";
};

}  // namespace VDUtil
