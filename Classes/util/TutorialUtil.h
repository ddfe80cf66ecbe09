// VDUtil::TutorialUtil: where the player stands in the tutorial sequence.
//
// The rules gate features on these queries (medals wait for "medal1", random fevers for "fever1", moisture for
// "spray4"). Steps are the tutorial master records; progress is GameManager's tutorialStep (the id of the last
// completed step). The tutorial's presentation (popup, arrows) lives with the scenes. Engine thread only.
#pragma once

#include <string>

namespace VDUtil {

class TutorialUtil {
public:
    // The id of the step with this key (byte-wise comparison over all records); -1 when none has it.
    static int getTutorialStep(const std::string& key);
    // The step is the next one due.
    static bool canStartTutorial(const std::string& key);
    // The step is done (also true for a key without a record).
    static bool isFinishedTutorial(const std::string& key);
};

}  // namespace VDUtil
