#include "util/TutorialUtil.h"

#include "Manager/GameManager.h"

#include "engine/LayoutLoader.h"
#include "engine/Node.h"
#include "engine/Timeline.h"

namespace VDUtil {

int TutorialUtil::getTutorialStep(const std::string& key) {
    // The steps are kept by their key: the field asks this on every frame.
    const auto& steps = GameManager::getInstance()->getTutorialMap();
    if (const auto it = steps.find(key); it != steps.end() && it->second.key == key) return it->second.id;
    for (const auto& [name, step] : steps) {
        if (step.key == key) return step.id;
    }
    return -1;
}

bool TutorialUtil::canStartTutorial(const std::string& key) {
    // Ids must run without gaps for this to work: at progress 4 only the step with id 5 can start.
    return getTutorialStep(key) == GameManager::getInstance()->getTutorialStep() + 1;
}

bool TutorialUtil::isFinishedTutorial(const std::string& key) {
    // An unknown key yields -1, which any progress from 0 up satisfies.
    return GameManager::getInstance()->getTutorialStep() >= getTutorialStep(key);
}

}  // namespace VDUtil

namespace VDUtil {

engine::Node* TutorialUtil::createTutorialArrow(const engine::Vec2& position, const std::string& animationName) {
    engine::Node* arrow = engine::LayoutLoader::createNode(kArrowFile);
    if (!arrow) return nullptr;
    arrow->setName(kArrowName);
    arrow->setPosition(position);
    // A missing timeline is tolerated; the arrow is then returned without animation.
    if (engine::Timeline* timeline = engine::LayoutLoader::createTimeline(kArrowFile)) {
        arrow->runAction(timeline);
        timeline->play(animationName, true);
    }
    return arrow;
}

}  // namespace VDUtil
