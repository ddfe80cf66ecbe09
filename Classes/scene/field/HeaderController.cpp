#include "scene/field/HeaderController.h"

#include "scene/MainScene.h"
#include "scene/field/FieldNodes.h"

#include "Manager/GameManager.h"
#include "Manager/SoundManager.h"
#include "util/NumberUtil.h"
#include "util/StringUtil.h"

#include "engine/Label.h"
#include "engine/LayoutLoader.h"
#include "engine/Timeline.h"
#include "engine/ui/Widget.h"

#include <algorithm>
#include <utility>

void HeaderController::attach(engine::Node* header) {
    m_header = header;
    m_moneyLabel = header ? header->getChildByName<engine::Label>("text_yen") : nullptr;
}

void HeaderController::leaveFor(int target) {
    if (engine::Node* ranking = m_header->getChildByName("ranking")) ranking->setVisible(false);
    m_scene.showFadeIn([this, target] { m_scene.moveScene(target); }, SceneVex::kFadeBack);
}

void HeaderController::wire() {
    if (!m_header) return;
    if (engine::Node* medal = m_header->getChildByName("medal")) {
        if (auto* button = medal->getChildByName<engine::ui::Widget>("btn_medal")) button->setTouchEnabled(false);
        // The toast leads to the record book.
        m_scene.addBtnDefaultInfo(MainScene::kButtonMedal, medal, "btn_medal");
        m_scene.registerBtnFuncEnded(
            MainScene::kButtonMedal, [this](engine::Ref*, engine::ui::Widget::kTouchEventType) {
                if (m_scene.getFeverState() != Fever::kFeverNone) return;
                if (m_scene.getIsMovingScene() || !MainScene::isSceneAvailable(SceneVex::kSceneRecord)) return;
                if (engine::Node* ranking = m_header->getChildByName("ranking")) ranking->setVisible(false);
                m_scene.hideMedal();
                m_scene.showFadeIn([this] { m_scene.moveScene(SceneVex::kSceneRecord); }, SceneVex::kFadeBack);
            });
    }
    m_scene.getRankingButton()->wire();

    const std::pair<const char*, int> navigation[] = {
        {"nav_0", SceneVex::kSceneLabo}, {"nav_1", SceneVex::kSceneBook}, {"nav_2", SceneVex::kSceneRecord}};
    // Plain touch handlers, not ButtonVex: they act as the finger lands, and the press sound is theirs alone (a
    // ButtonVex would add its own on release).
    for (const auto& [name, target] : navigation) {
        auto* button = m_header->getChildByName<engine::ui::Widget>(name);
        if (!button) continue;
        button->addTouchEventListener([this, target = target](engine::Ref*, engine::ui::Widget::kTouchEventType type) {
            if (type != engine::ui::Widget::kTouchEventType::kBegan) return;
            if (m_scene.getFeverState() != Fever::kFeverNone) return;
            if (m_scene.getIsMovingScene()) return;
            SoundManager::getInstance()->playSE("se_button");
            leaveFor(target);
        });
    }
    m_scene.getTutorialGuide()->updateHeaderLocks();
}

void HeaderController::showStatus() {
    GameManager* game = GameManager::getInstance();
    m_shownMoney = game->getYen();
    m_moneyTarget = m_shownMoney;
    if (m_moneyLabel) m_moneyLabel->setString(VDUtil::StringUtil::commaFormat(m_shownMoney));
    const auto& labs = game->getLaboratoryMap();
    if (auto lab = labs.find(game->getLaboratoryGrade()); lab != labs.end())
        mainscene::setText(m_header, "text_title", lab->second.name);
}

void HeaderController::updateMoneyCounter() {
    const uint64_t yen = GameManager::getInstance()->getYen();
    if (yen != m_moneyTarget) {
        // A new amount: the label covers the distance in about kMoneyAnimationFrames frames.
        const uint64_t difference = m_shownMoney < yen ? yen - m_shownMoney : m_shownMoney - yen;
        m_moneyStep = std::max<uint64_t>(1, difference / static_cast<uint64_t>(kMoneyAnimationFrames));
        m_moneyTarget = yen;
    }
    if (m_shownMoney == yen) return;
    if (m_shownMoney < yen) {
        m_shownMoney = std::min(VDUtil::NumberUtil::addYen(m_shownMoney, m_moneyStep), yen);
    } else if (m_moneyAnimationArmed) {
        m_shownMoney = std::max(VDUtil::NumberUtil::subtractYen(m_shownMoney, m_moneyStep), yen);
    }
    if (m_moneyLabel) m_moneyLabel->setString(VDUtil::StringUtil::commaFormat(m_shownMoney));
    if (m_shownMoney == yen || !m_moneyAnimationArmed) return;
    m_moneyAnimationArmed = false;
    if (engine::Timeline* timeline = m_header ? engine::LayoutLoader::createTimeline(kTimelineFile) : nullptr) {
        m_header->runAction(timeline);
        timeline->play("yen_anime", false, [this] { m_moneyAnimationArmed = true; });
    } else {
        m_moneyAnimationArmed = true;
    }
}
