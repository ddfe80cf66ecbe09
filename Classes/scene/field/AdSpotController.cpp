#include "scene/field/AdSpotController.h"

#include "scene/MainScene.h"

#include "SproutSettings.h"

#include "Manager/GameManager.h"
#include "Manager/RankingManager.h"
#include "Manager/SceneFlags.h"
#include "ad/AMoAd.h"
#include "ad/IMobile.h"
#include "ad/InfeedAdNode.h"
#include "util/CsbUtil.h"
#include "util/MasterValues.h"
#include "util/TimeUtil.h"

#include "engine/Label.h"
#include "engine/LayoutLoader.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/Timeline.h"
#include "engine/ui/Widget.h"

using VDUtil::MasterValues;
using VDUtil::TimeUtil;

AdSpotController::~AdSpotController() {
    if (m_infeedAd) m_infeedAd->release();
}

void AdSpotController::initInfeedAd(engine::Node* background) {
    m_background = background;
    engine::Node* mask = background ? background->getChildByName("mask") : nullptr;
    auto* spot = dynamic_cast<engine::ui::Widget*>(mask);
    engine::Node* text = mask ? mask->getChildByName("bg_text") : nullptr;
    auto* title = text ? text->getChildByName<engine::Label>("text_ad") : nullptr;
    if (!spot || !title) {
        engine::Log::warning("MainScene: the background has no ad spot (mask, mask/bg_text/text_ad); no ad is shown");
        return;
    }
    spot->setVisible(false);
    m_infeedAd = InfeedAdNode::create(InfeedAdNode::kImageIncludedState);
    m_infeedAd->retain();
    m_scene.addChild(m_infeedAd);
    m_infeedAd->setBgImage(spot);
    m_infeedAd->setAdImage(mask->getChildByName<engine::Sprite>("ad"));
    m_infeedAd->setTitleLabel(title);
    m_infeedAd->setTitleDefPosX(title->getPositionX());
    m_infeedAd->setDisplayInterval(MasterValues::parameter("infeedDisplayInterval"));
    m_infeedAd->setPreRefreshFunc([this](std::function<void()> done) { preRefreshInfeed(std::move(done)); });
    m_infeedAd->setPostRefreshFunc([this](std::function<void()> done) { postRefreshInfeed(std::move(done)); });
    m_scene.scheduleOnce([this](float) { m_infeedAd->show(); }, MasterValues::parameter("infeedInitInterval"),
                         kShowTimer);

    if ((m_backgroundTimeline = engine::LayoutLoader::createTimeline(
             VDUtil::CsbUtil::getBackgroundCsbFileName(GameManager::getInstance()->getLaboratoryGrade()))))
        m_background->runAction(m_backgroundTimeline);
}

void AdSpotController::preRefreshInfeed(std::function<void()> done) {
    engine::ui::Widget* spot = m_infeedAd ? m_infeedAd->getBgImage() : nullptr;
    auto closed = [spot, done = std::move(done)] {
        if (spot) spot->setVisible(false);
        if (done) done();
    };
    // A spot that shows nothing has nothing to close.
    if (!spot || !spot->isVisible() || !m_backgroundTimeline || !m_backgroundTimeline->play("bg_close", false, closed))
        closed();
}

void AdSpotController::postRefreshInfeed(std::function<void()> done) {
    engine::ui::Widget* spot = m_infeedAd ? m_infeedAd->getBgImage() : nullptr;
    // During a fever the new ad waits, closed, for the fever's end.
    if (!spot || m_scene.getFeverState() != Fever::kFeverNone) {
        if (done) done();
        return;
    }
    spot->setVisible(true);
    auto opened = [done = std::move(done)] {
        if (done) done();
    };
    if (!m_backgroundTimeline || !m_backgroundTimeline->play("bg_open", false, opened)) opened();
}

void AdSpotController::hideForFever() {
    if (engine::ui::Widget* spot = m_infeedAd ? m_infeedAd->getBgImage() : nullptr) spot->setVisible(false);
}

void AdSpotController::showAfterFever() {
    if (m_infeedAd && m_infeedAd->hasPresentedAd()) postRefreshInfeed(nullptr);
}

void AdSpotController::checkInterstitial() {
    // While an event runs that the player takes part in, the field's first sight of it belongs to the event's
    // popup, which opens when the rank arrives: no ad until the player has seen it.
    RankingManager* ranking = RankingManager::getInstance();
    const auto& records = GameManager::getInstance()->getUserRankingMap();
    const auto record = records.find(ranking->getActiveRankingId());
    if (record != records.end() && ranking->getCurrentMode() == RankingManager::kRankingRunning) {
        if (record->second.hasSeen) showInterstitialIfPossible();
        return;
    }
    showInterstitialIfPossible();
}

void AdSpotController::showInterstitialIfPossible() {
    const long now = static_cast<long>(TimeUtil::getNow());
    if (now <=
        SceneFlags::getInstance()->getLastInterstitialTime() + MasterValues::parameterInt("interstitialAdInterval"))
        return;
    if (SceneFlags::getInstance()->getLaboGradeUpPending()) return;
    if (GameManager::getInstance()->getLaboratoryGrade() <
        MasterValues::parameterInt("minInterstitialAdLaboratoryGrade"))
        return;
    showInterstitial(now);
}

void AdSpotController::showInterstitial(long now) {
    if (SceneFlags::getInstance()->getIsVideoPlaying()) return;
    AMoAd::showInterstitialAd(SPROUT_AMOAD_INTERSTITIAL_SID);
    SceneFlags::getInstance()->setLastInterstitialTime(now);
}

void AdSpotController::scheduleSprayInterstitial() {
    // Once per stretch at zero: a later footer update must not push the ad back.
    if (m_scene.isScheduled(kSprayZeroTimer)) return;
    m_scene.scheduleOnce([this](float) { showSprayInterstitialIfPossible(); },
                         MasterValues::parameter("delaySprayZeroInterstitial"), kSprayZeroTimer);
}

void AdSpotController::showSprayInterstitialIfPossible() {
    const long now = static_cast<long>(TimeUtil::getNow());
    if (now <= SceneFlags::getInstance()->getLastSprayInterstitialTime() +
                   MasterValues::parameterInt("sprayInterstititialAdInterval"))
        return;
    IMobile::show(SPROUT_IMOBILE_SPOT_ID_1);
    SceneFlags::getInstance()->setLastSprayInterstitialTime(now);
}
