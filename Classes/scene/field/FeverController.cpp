#include "scene/field/FeverController.h"

#include "scene/MainScene.h"
#include "scene/field/FieldNodes.h"

#include "Manager/GameManager.h"
#include "Manager/LayoutCache.h"
#include "Manager/SoundManager.h"
#include "popup/PopupSprout.h"
#include "util/CsbUtil.h"
#include "util/MasterValues.h"
#include "Manager/TutorialUtil.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/LayoutLoader.h"
#include "engine/ParticleSystem.h"
#include "engine/Timeline.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Widget.h"

#include <functional>
#include <string>

using VDUtil::MasterValues;

namespace {

// Plays `name` once on `node` with the timeline of `file`; the callback runs at its last frame, or at once
// when the timeline cannot be made, so the fever never hangs half-way.
void playOnce(engine::Node* node, const char* file, const std::string& name, std::function<void()> then, int tag = -1) {
    engine::Timeline* timeline = node ? engine::LayoutLoader::createTimeline(file) : nullptr;
    if (!timeline || !timeline->isAnimationInfoExists(name)) {
        if (then) then();
        return;
    }
    if (tag >= 0) timeline->setTag(tag);
    node->runAction(timeline);
    timeline->play(name, false, std::move(then));
}

void playLoop(engine::Node* node, const char* file, const std::string& name, int tag) {
    engine::Timeline* timeline = node ? engine::LayoutLoader::createTimeline(file) : nullptr;
    if (!timeline) return;
    timeline->setTag(tag);
    node->runAction(timeline);
    timeline->play(name, true);
}

}  // namespace

void FeverController::buildBackground(float screenHeight) {
    if (!(m_background = LayoutCache::getInstance()->getNodeFromCachedCsbData(kBackgroundFile))) return;
    mainscene::layOutBackground(&m_scene, m_background, screenHeight);
    m_background->setVisible(false);
    if (auto* panel = m_background->getChildByName<engine::ui::Widget>("panel_bg")) panel->setEnabled(false);
}

void FeverController::buildEffect() {
    if (!(m_effect = LayoutCache::getInstance()->getNodeFromCachedCsbData(kEffectFile))) return;
    // The effect's layout is anchored at its centre.
    const auto& size = engine::Director::getInstance()->getVisibleSize();
    m_effect->setPosition(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
    m_effect->setVisible(false);
    m_scene.addChild(m_effect, 30);
}

void FeverController::layOutForHeightChange(float dy, const engine::Size& visible) {
    if (m_background) {
        m_background->setPositionY(m_background->getPositionY() + dy);
        VDUtil::CsbUtil::updateTargetPositionYBy(m_background->getChildByName("base"), -dy);
    }
    if (m_effect) m_effect->setPosition(engine::Vec2(visible.width * 0.5f, visible.height * 0.5f));
}

void FeverController::onFeverRequested() {
    // New-sprout cards wait until the fever is over.
    if (PopupSprout* card = m_scene.getPopupSprout()) card->setCanShow(false);
    if (VDUtil::TutorialUtil::canStartTutorial("fever1")) {
        m_scene.showTutorialPopup("fever1", [this] { m_scene.updateCommonHeaderTutorialOpacity(); });
        m_scene.getTutorialGuide()->updateHeaderLocks();
    }
    // A tutorial popup on screen holds the fever back until it closes.
    if (Field* field = m_scene.getField()) field->setTutorialPopupShown(m_scene.isTutorialPopupShown());
}

void FeverController::follow(int fever) {
    // Opening when one started, closing when it ran out, the field back to normal when the closing is over.
    if (fever == Fever::kFeverRunning && m_shownState == Fever::kFeverNone) startFeverMode();
    if (fever == Fever::kFeverEnding && m_shownState == Fever::kFeverRunning) endFeverMode();
    if (fever == Fever::kFeverNone && m_shownState == Fever::kFeverEnding) showFeverClosed();
    if (fever != Fever::kFeverRunning) return;
    Field* field = m_scene.getField();
    engine::Node* footer = m_scene.getFooter();
    engine::Node* ui = footer ? footer->getChildByName("fever_ui") : nullptr;
    if (auto* bar = field && ui ? ui->getChildByName<engine::ui::LoadingBar>("fever_bar") : nullptr) {
        const float duration = field->getFever().getDuration();
        bar->setPercent(duration > 0.0f ? field->getFever().getRemaining() * 100.0f / duration : 0.0f);
    }
}

void FeverController::startFeverMode() {
    m_shownState = Fever::kFeverRunning;
    SoundManager::getInstance()->playBackgroundMusic("bgm_fever", false);
    m_scene.getAdSpot()->hideForFever();
    if (!m_effect) return;
    m_effect->setVisible(true);
    m_effect->stopAllActions();
    for (const auto& [delay, name] : {std::pair<float, const char*>{1.3f, "particle_0"}, {1.7f, "particle_1"}}) {
        m_effect->runAction(engine::Sequence::create(
            engine::DelayTime::create(delay), engine::CallFunc::create([this, name = std::string(name)] {
                if (auto* particle = m_effect->getChildByName<engine::ParticleSystem>(name)) particle->resetSystem();
            })));
    }
    playOnce(m_effect, kEffectFile, "start_in", [this] {
        engine::Node* fieldNode = m_scene.getFieldNode();
        engine::Node* footer = m_scene.getFooter();
        if (m_background) m_background->setVisible(true);
        if (engine::Node* base = fieldNode ? fieldNode->getChildByName("base_default") : nullptr)
            base->setVisible(false);
        playLoop(m_background, kBackgroundFile, "bg_loop", kBackgroundTag);
        playLoop(footer ? footer->getChildByName("fever_chara") : nullptr, kCharaFile, "fever_loop", kCharaTag);
        m_scene.getFooterController()->updateMoistImage();
        playOnce(footer, FooterController::kTimelineFile, "footer_fever", nullptr);
        playOnce(m_effect, kEffectFile, "start_out", [this] { m_effect->setVisible(false); });
    });
}

void FeverController::endFeverMode() {
    m_shownState = Fever::kFeverEnding;
    const float volume = static_cast<float>(GameManager::getInstance()->getBgmVolume()) *
                         MasterValues::parameter("maxBgmVolume") / 100.0f;
    SoundManager* sound = SoundManager::getInstance();
    sound->playBackgroundMusic("bgm_main", true);
    sound->fadeInBackgroundMusic("bgm_main", true, 0.0f, volume);
    if (m_effect) {
        m_effect->setVisible(true);
        m_effect->stopAllActions();
    }
    playOnce(m_effect, kEffectFile, "end_in", nullptr);
}

void FeverController::showFeverClosed() {
    m_shownState = Fever::kFeverNone;
    engine::Node* fieldNode = m_scene.getFieldNode();
    engine::Node* footer = m_scene.getFooter();
    if (m_background) {
        m_background->setVisible(false);
        m_background->stopActionByTag(kBackgroundTag);
    }
    if (engine::Node* base = fieldNode ? fieldNode->getChildByName("base_default") : nullptr) base->setVisible(true);
    if (engine::Node* chara = footer ? footer->getChildByName("fever_chara") : nullptr)
        chara->stopActionByTag(kCharaTag);
    if (PopupSprout* card = m_scene.getPopupSprout()) card->setCanShow(true);
    m_scene.getAdSpot()->showAfterFever();
    m_scene.getFooterController()->updateMoistImage();
    playOnce(footer, FooterController::kTimelineFile, "footer_default", [footer] {
        if (engine::Node* balloon = footer ? footer->getChildByName("movie_balloon") : nullptr)
            balloon->setVisible(false);
    });
    // "end_in" lasts as long as the closing; whatever of it a slow frame left is cut for "end_out".
    if (m_effect) m_effect->stopAllActions();
    playOnce(m_effect, kEffectFile, "end_out", [this] {
        if (m_effect) m_effect->setVisible(false);
    });
}
