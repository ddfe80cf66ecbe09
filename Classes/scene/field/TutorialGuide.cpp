#include "scene/field/TutorialGuide.h"

#include "scene/MainScene.h"

#include "Manager/GameManager.h"
#include "popup/PopupShare.h"
#include "Manager/LaboUtil.h"
#include "Manager/SproutUtil.h"
#include "Manager/TutorialUtil.h"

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

engine::ui::Widget* footerButton(MainScene& scene, const char* name) {
    engine::Node* footer = scene.getFooter();
    return footer ? footer->getChildByName<engine::ui::Widget>(name) : nullptr;
}

}  // namespace

void TutorialGuide::updateHeaderLocks() {
    m_scene.updateCommonHeaderTutorialOpacity();
    engine::Node* header = m_scene.getCommonHeader();
    if (!header) return;
    for (const HeaderButton& entry : kHeaderButtons) {
        if (MainScene::isSceneAvailable(entry.scene)) continue;
        if (auto* button = header->getChildByName<engine::ui::Widget>(entry.name)) {
            button->setOpacity(153);
            button->setTouchEnabled(false);
        }
    }
    // The medal toast's button leads to the record screen.
    if (engine::Node* medal = header->getChildByName("medal")) {
        if (auto* button = medal->getChildByName<engine::ui::Widget>("btn_medal");
            button && !MainScene::isSceneAvailable(SceneVex::kSceneRecord))
            button->setTouchEnabled(false);
    }
}

void TutorialGuide::unlockHeaderButton(const std::string& name) {
    engine::Node* header = m_scene.getCommonHeader();
    if (!header) return;
    for (const HeaderButton& entry : kHeaderButtons) {
        if (name == entry.name && !MainScene::isSceneAvailable(entry.scene)) return;
    }
    if (auto* button = header->getChildByName<engine::ui::Widget>(name)) {
        button->setOpacity(255);
        button->setTouchEnabled(true);
    }
}

void TutorialGuide::startTutorial() {
    if (TutorialUtil::canStartTutorial("start1")) {
        m_scene.showTutorialPopup("start1", [this] {
            addTutorialSlideArrow();
            unlockHeaderButton("nav_1");
        });
    } else if (TutorialUtil::canStartTutorial("start2")) {
        m_scene.showTutorialPopup("start2", [this] {
            addTutorialSlideArrow();
            unlockHeaderButton("nav_1");
        });
    } else if (!TutorialUtil::isFinishedTutorial("pick2")) {
        addTutorialSlideArrow();
    } else if (TutorialUtil::canStartTutorial("spray1")) {
        startTutorialSpray1();
    } else if (TutorialUtil::canStartTutorial("spray4")) {
        m_scene.showTutorialPopup("spray4", [this] { endTutorialSpray(); });
    } else if (TutorialUtil::isFinishedTutorial("spray4")) {
        engine::Node* header = m_scene.getCommonHeader();
        engine::Node* badge = header ? header->getChildByName("badge_0") : nullptr;
        GameManager* game = GameManager::getInstance();
        if (TutorialUtil::isFinishedTutorial("researchSprout1") &&
            !TutorialUtil::isFinishedTutorial("researchSprout2") && badge && badge->isVisible()) {
            addTutorialArrowToButtonResearch();
        } else if (TutorialUtil::isFinishedTutorial("researchSprout2") && !TutorialUtil::isFinishedTutorial("medal1") &&
                   game->getFeverCount() > 0) {
            game->setTutorialStep(TutorialUtil::getTutorialStep("medal1"));
        }
    } else {
        addTutorialArrowToButtonSpray();
    }
}

void TutorialGuide::followPull() {
    if (TutorialUtil::canStartTutorial("pick1")) {
        removeTutorialSlideArrow();
        return;
    }
    if (TutorialUtil::canStartTutorial("pick2")) {
        if (VDUtil::SproutUtil::getTotalPickCount() > 16) {
            removeTutorialSlideArrow();
            m_scene.showTutorialPopup("pick2", [this] { startTutorialSpray1(); });
        }
        return;
    }
    engine::Node* header = m_scene.getCommonHeader();
    engine::Node* badge = header ? header->getChildByName("badge_0") : nullptr;
    if (TutorialUtil::canStartTutorial("researchSprout1") && badge && badge->isVisible() &&
        MainScene::isSceneAvailable(SceneVex::kSceneLabo)) {
        m_scene.showTutorialPopup("researchSprout1", [this] { addTutorialArrowToButtonResearch(); });
    } else if (TutorialUtil::canStartTutorial("researchLabo1") && VDUtil::LaboUtil::canUpgradeLabo() &&
               MainScene::isSceneAvailable(SceneVex::kSceneLabo)) {
        m_scene.showTutorialPopup("researchLabo1", [this] { addTutorialArrowToButtonResearch(); });
    }
}

void TutorialGuide::followCamera() {
    PopupShare* share = m_scene.getSharePopup();
    if (!share) return;
    if (TutorialUtil::isFinishedTutorial("pick2")) {
        share->setHideCB(nullptr);
        return;
    }
    // The slide arrow of the harvest lesson stays out of the picture and comes back when the popup closes.
    m_scene.scheduleOnce([this](float) { removeTutorialSlideArrow(); }, 0.0f, kCameraArrowTimer);
    share->setHideCB([this] {
        if (!TutorialUtil::isFinishedTutorial("pick2")) addTutorialSlideArrow();
    });
}

void TutorialGuide::startTutorialSpray1() {
    if (!m_scene.getField()) return;
    // The field dries for the lesson, whatever the player's moisture was.
    GameManager::getInstance()->setMoistLevel(2);
    m_scene.getFooterController()->playMoistAnimation(FooterController::kMoistDown);
    m_scene.getFooterController()->updateMoistImage();
    m_scene.getFooterController()->updateMoistGauge();
    m_scene.showTutorialPopup("spray1", [this] {
        m_scene.getFooterController()->updateSprayButton(true, false);
        addTutorialArrowToButtonSpray();
    });
}

void TutorialGuide::addTutorialArrowToButtonSpray() {
    engine::ui::Widget* button = footerButton(m_scene, "btn_spray");
    if (!button || button->getChildByName(TutorialUtil::kArrowName)) return;
    const engine::Size& size = button->getContentSize();
    if (engine::Node* arrow = TutorialUtil::createTutorialArrow(engine::Vec2(size.width / 2, size.height / 2),
                                                                "push_down"))
        button->addChild(arrow);
}

void TutorialGuide::endTutorialSpray() {
    Field* field = m_scene.getField();
    if (!field) return;
    // A thousand seconds of the top level: every seed in its idle animation comes up mature.
    for (int i = 0; i < field->getHoleCount(); ++i) field->getSprout(i).growSprout(5, 1000.0f, false);
    field->getSpray().resetSprayCount();
    m_scene.getFooterController()->updateFooterSpray();
    if (engine::ui::Widget* button = footerButton(m_scene, "btn_supply")) {
        const bool videos = GameManager::getInstance()->getAvailableVideoCount() > 0;
        button->setTouchEnabled(videos);
        button->setBright(videos);
    }
    unlockHeaderButton("nav_0");
}

void TutorialGuide::addTutorialArrowToButtonResearch() {
    engine::Node* header = m_scene.getCommonHeader();
    auto* nav = header ? header->getChildByName<engine::ui::Widget>("nav_0") : nullptr;
    if (!nav || !MainScene::isSceneAvailable(SceneVex::kSceneLabo)) return;
    if (engine::Node* arrow = TutorialUtil::createTutorialArrow(engine::Vec2(nav->getContentSize().width / 2, 0),
                                                                "push_up"))
        nav->addChild(arrow);
}

void TutorialGuide::addTutorialSlideArrow() {
    if (m_scene.getChildByName(TutorialUtil::kArrowName)) return;
    const engine::Size size = engine::Director::getInstance()->getVisibleSize();
    if (engine::Node* arrow = TutorialUtil::createTutorialArrow(engine::Vec2(size.width / 2, size.height / 3), "slide"))
        m_scene.addChild(arrow, SceneVex::kTutorialPopupZOrder - 1);
}

void TutorialGuide::removeTutorialSlideArrow() {
    if (engine::Node* arrow = m_scene.getChildByName(TutorialUtil::kArrowName)) arrow->removeFromParent();
}

void TutorialGuide::layOutForHeightChange(const engine::Size& visible) {
    if (engine::Node* arrow = m_scene.getChildByName(TutorialUtil::kArrowName))
        arrow->setPosition(engine::Vec2(visible.width / 2, visible.height / 3));
}
