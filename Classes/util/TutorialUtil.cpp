#include "util/TutorialUtil.h"

#include "Manager/GameManager.h"

namespace VDUtil {

int TutorialUtil::getTutorialStep(const std::string& key) {
    for (const auto& [name, step] : GameManager::getInstance()->getTutorialMap()) {
        if (step.key == key) return step.id;
    }
    return -1;
}

bool TutorialUtil::canStartTutorial(const std::string& key) {
    return getTutorialStep(key) == GameManager::getInstance()->getTutorialStep() + 1;
}

bool TutorialUtil::isFinishedTutorial(const std::string& key) {
    return GameManager::getInstance()->getTutorialStep() >= getTutorialStep(key);
}

}  // namespace VDUtil
