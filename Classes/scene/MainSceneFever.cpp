// The fever as the player sees it: the effect's opening and closing, the fever background, the footer's fever
// character and bar, the fever music. The Field decides when a fever starts, runs out and has closed
// (Fever::kClosingSeconds, as long as "end_in"); the presentation follows it.
#include "scene/MainScene.h"

#include "ad/InfeedAdNode.h"

#include "Manager/GameManager.h"
#include "Manager/SoundManager.h"
#include "popup/PopupSprout.h"
#include "util/MasterValues.h"
#include "util/TutorialUtil.h"

#include "engine/Actions.h"
#include "engine/LayoutLoader.h"
#include "engine/ParticleSystem.h"
#include "engine/Timeline.h"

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

int MainScene::getFeverState() const { return m_field ? m_field->getFever().getState() : Fever::kFeverNone; }

void MainScene::onFeverRequested() {
    // New-sprout cards wait until the fever is over.
    if (m_popupSprout) m_popupSprout->setCanShow(false);
    if (VDUtil::TutorialUtil::canStartTutorial("fever1")) {
        showTutorialPopup("fever1", [this] { updateCommonHeaderTutorialOpacity(); });
        updateHeaderLocks();
    }
    // A tutorial popup on screen holds the fever back until it closes.
    if (m_field) m_field->setTutorialPopupShown(isTutorialPopupShown());
}

void MainScene::startFeverMode() {
    m_shownFeverState = Fever::kFeverRunning;
    m_soundManager->playBackgroundMusic("bgm_fever", false);
    // The ad spot has no place over the fever's background.
    if (engine::ui::Widget* spot = m_infeedAd ? m_infeedAd->getBgImage() : nullptr) spot->setVisible(false);
    if (!m_feverEffect) return;
    m_feverEffect->setVisible(true);
    m_feverEffect->stopAllActions();
    m_feverEffect->runAction(
        engine::Sequence::create(engine::DelayTime::create(1.3f), engine::CallFunc::create([this] {
                                     if (auto* p = m_feverEffect->getChildByName<engine::ParticleSystem>("particle_0"))
                                         p->resetSystem();
                                 })));
    m_feverEffect->runAction(
        engine::Sequence::create(engine::DelayTime::create(1.7f), engine::CallFunc::create([this] {
                                     if (auto* p = m_feverEffect->getChildByName<engine::ParticleSystem>("particle_1"))
                                         p->resetSystem();
                                 })));
    playOnce(m_feverEffect, kFeverEffectFile, "start_in", [this] {
        if (m_feverBackground) m_feverBackground->setVisible(true);
        if (engine::Node* base = m_fieldNode ? m_fieldNode->getChildByName("base_default") : nullptr)
            base->setVisible(false);
        playLoop(m_feverBackground, kFeverBackgroundFile, "bg_loop", kFeverBackgroundTag);
        playLoop(m_footer ? m_footer->getChildByName("fever_chara") : nullptr, kFeverCharaFile, "fever_loop",
                 kFeverCharaTag);
        updateMoistImage();
        playOnce(m_footer, kFooterTimelineFile, "footer_fever", nullptr);
        playOnce(m_feverEffect, kFeverEffectFile, "start_out", [this] { m_feverEffect->setVisible(false); });
    });
}

void MainScene::endFeverMode() {
    m_shownFeverState = Fever::kFeverEnding;
    const float volume = static_cast<float>(m_gameManager->getBgmVolume()) * MasterValues::parameter("maxBgmVolume") /
                         100.0f;
    m_soundManager->playBackgroundMusic("bgm_main", true);
    m_soundManager->fadeInBackgroundMusic("bgm_main", true, 0.0f, volume);
    if (m_feverEffect) {
        m_feverEffect->setVisible(true);
        m_feverEffect->stopAllActions();
    }
    playOnce(m_feverEffect, kFeverEffectFile, "end_in", nullptr);
}

void MainScene::showFeverClosed() {
    m_shownFeverState = Fever::kFeverNone;
    if (m_feverBackground) {
        m_feverBackground->setVisible(false);
        m_feverBackground->stopActionByTag(kFeverBackgroundTag);
    }
    if (engine::Node* base = m_fieldNode ? m_fieldNode->getChildByName("base_default") : nullptr)
        base->setVisible(true);
    if (engine::Node* chara = m_footer ? m_footer->getChildByName("fever_chara") : nullptr)
        chara->stopActionByTag(kFeverCharaTag);
    if (m_popupSprout) m_popupSprout->setCanShow(true);
    if (m_infeedAd && m_infeedAd->hasPresentedAd()) postRefreshInfeed(nullptr);
    updateMoistImage();
    playOnce(m_footer, kFooterTimelineFile, "footer_default", [this] {
        if (engine::Node* balloon = m_footer->getChildByName("movie_balloon")) balloon->setVisible(false);
    });
    // "end_in" lasts as long as the closing; whatever of it a slow frame left is cut for "end_out".
    if (m_feverEffect) m_feverEffect->stopAllActions();
    playOnce(m_feverEffect, kFeverEffectFile, "end_out", [this] {
        if (m_feverEffect) m_feverEffect->setVisible(false);
    });
}
