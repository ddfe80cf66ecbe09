// The tutorial's steps on the field: the opening popups, the slide arrow that shows how to pull, the spray steps
// with their arrow on the spray button, and the header buttons the steps unlock. Header buttons whose screens are
// not part of this build stay locked the way the tutorial locks them (dimmed, untouchable).
#include "scene/MainScene.h"

#include "Manager/GameManager.h"
#include "util/TutorialUtil.h"

#include "engine/Director.h"
#include "engine/ui/Widget.h"

using VDUtil::TutorialUtil;

namespace {

// The header buttons and the screens behind them.
struct HeaderButton {
    const char* name;
    int scene;
};
constexpr HeaderButton kHeaderButtons[] = {
    {"nav_0", SceneVex::kSceneLabo}, {"nav_1", SceneVex::kSceneBook}, {"nav_2", SceneVex::kSceneRecord}};

}  // namespace

bool MainScene::isSceneAvailable(int sceneType) {
    // Every screen behind a header button is part of the build.
    switch (sceneType) {
        case kSceneMain:
        case kSceneLabo:
        case kSceneRanking:
        case kSceneRecord:
        case kSceneBook: return true;
        default: return false;
    }
}

void MainScene::updateHeaderLocks() {
    updateCommonHeaderTutorialOpacity();
    if (!m_commonHeader) return;
    for (const HeaderButton& entry : kHeaderButtons) {
        if (isSceneAvailable(entry.scene)) continue;
        if (auto* button = m_commonHeader->getChildByName<engine::ui::Widget>(entry.name)) {
            button->setOpacity(153);
            button->setTouchEnabled(false);
        }
    }
    // The medal toast's button leads to the record screen.
    if (engine::Node* medal = m_commonHeader->getChildByName("medal")) {
        if (auto* button = medal->getChildByName<engine::ui::Widget>("btn_medal");
            button && !isSceneAvailable(kSceneRecord))
            button->setTouchEnabled(false);
    }
}

void MainScene::unlockHeaderButton(const std::string& name) {
    if (!m_commonHeader) return;
    for (const HeaderButton& entry : kHeaderButtons) {
        if (name == entry.name && !isSceneAvailable(entry.scene)) return;
    }
    if (auto* button = m_commonHeader->getChildByName<engine::ui::Widget>(name)) {
        button->setOpacity(255);
        button->setTouchEnabled(true);
    }
}

void MainScene::startTutorial() {
    if (TutorialUtil::canStartTutorial("start1")) {
        showTutorialPopup("start1", [this] {
            addTutorialSlideArrow();
            unlockHeaderButton("nav_1");
        });
    } else if (TutorialUtil::canStartTutorial("start2")) {
        showTutorialPopup("start2", [this] {
            addTutorialSlideArrow();
            unlockHeaderButton("nav_1");
        });
    } else if (!TutorialUtil::isFinishedTutorial("pick2")) {
        addTutorialSlideArrow();
    } else if (TutorialUtil::canStartTutorial("spray1")) {
        startTutorialSpray1();
    } else if (TutorialUtil::canStartTutorial("spray4")) {
        showTutorialPopup("spray4", [this] { endTutorialSpray(); });
    } else if (TutorialUtil::isFinishedTutorial("spray4")) {
        engine::Node* badge = m_commonHeader ? m_commonHeader->getChildByName("badge_0") : nullptr;
        if (TutorialUtil::isFinishedTutorial("researchSprout1") &&
            !TutorialUtil::isFinishedTutorial("researchSprout2") && badge && badge->isVisible()) {
            addTutorialArrowToButtonResearch();
        } else if (TutorialUtil::isFinishedTutorial("researchSprout2") && !TutorialUtil::isFinishedTutorial("medal1") &&
                   m_gameManager->getFeverCount() > 0) {
            m_gameManager->setTutorialStep(TutorialUtil::getTutorialStep("medal1"));
        }
    } else {
        addTutorialArrowToButtonSpray();
    }
}

void MainScene::startTutorialSpray1() {
    if (!m_field) return;
    // The field dries for the lesson, whatever the player's moisture was.
    m_gameManager->setMoistLevel(2);
    playMoistAnimation(kMoistDown);
    updateMoistImage();
    updateMoistGauge();
    showTutorialPopup("spray1", [this] {
        updateSprayButton(true, false);
        addTutorialArrowToButtonSpray();
    });
}

void MainScene::addTutorialArrowToButtonSpray() {
    engine::ui::Widget* button = footerButton("btn_spray");
    if (!button || button->getChildByName(TutorialUtil::kArrowName)) return;
    const engine::Size& size = button->getContentSize();
    if (engine::Node* arrow = TutorialUtil::createTutorialArrow(engine::Vec2(size.width / 2, size.height / 2),
                                                                "push_down"))
        button->addChild(arrow);
}

void MainScene::endTutorialSpray() {
    if (!m_field) return;
    // A thousand seconds of the top level: every seed in its idle animation comes up mature.
    for (int i = 0; i < m_field->getHoleCount(); ++i) m_field->getSprout(i).growSprout(5, 1000.0f, false);
    m_field->getSpray().resetSprayCount();
    updateFooterSpray();
    if (engine::ui::Widget* button = footerButton("btn_supply")) {
        const bool videos = m_gameManager->getAvailableVideoCount() > 0;
        button->setTouchEnabled(videos);
        button->setBright(videos);
    }
    unlockHeaderButton("nav_0");
}

void MainScene::addTutorialArrowToButtonResearch() {
    auto* nav = m_commonHeader ? m_commonHeader->getChildByName<engine::ui::Widget>("nav_0") : nullptr;
    if (!nav || !isSceneAvailable(kSceneLabo)) return;
    if (engine::Node* arrow = TutorialUtil::createTutorialArrow(engine::Vec2(nav->getContentSize().width / 2, 0),
                                                                "push_up"))
        nav->addChild(arrow);
}

void MainScene::addTutorialSlideArrow() {
    if (getChildByName(TutorialUtil::kArrowName)) return;
    const engine::Size size = engine::Director::getInstance()->getVisibleSize();
    if (engine::Node* arrow = TutorialUtil::createTutorialArrow(engine::Vec2(size.width / 2, size.height / 3), "slide"))
        addChild(arrow, kTutorialPopupZOrder - 1);
}

void MainScene::removeTutorialSlideArrow() {
    if (engine::Node* arrow = getChildByName(TutorialUtil::kArrowName)) arrow->removeFromParent();
}
