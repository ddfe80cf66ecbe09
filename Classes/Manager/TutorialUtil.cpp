#include "Manager/TutorialUtil.h"

#include "Manager/GameRules.h"
#include "rules/Catalogue.h"

#include "engine/LayoutLoader.h"
#include "engine/Node.h"
#include "engine/Timeline.h"

namespace VDUtil {

// The lessons' decisions are the rules' (Rules::Catalogue), asked of the game's own state.
int TutorialUtil::getTutorialStep(const std::string& key) {
    return Rules::Catalogue::tutorialStepOf(GameRules::context().master, key);
}

bool TutorialUtil::canStartTutorial(const std::string& key) {
    const Rules::Context context = GameRules::context();
    return Rules::Catalogue::tutorialDue(context.master, context.user, key);
}

bool TutorialUtil::isFinishedTutorial(const std::string& key) {
    const Rules::Context context = GameRules::context();
    return Rules::Catalogue::tutorialFinished(context.master, context.user, key);
}

}  // namespace VDUtil

namespace VDUtil {

engine::Node* TutorialUtil::createTutorialArrow(const engine::Vec2& position, const std::string& animationName) {
    engine::Node* arrow = engine::LayoutLoader::createNode(kArrowFile);
    if (!arrow) return nullptr;
    arrow->setName(kArrowName);
    arrow->setPosition(position);
    if (engine::Timeline* timeline = engine::LayoutLoader::createTimeline(kArrowFile)) {
        arrow->runAction(timeline);
        timeline->play(animationName, true);
    }
    return arrow;
}

}  // namespace VDUtil
