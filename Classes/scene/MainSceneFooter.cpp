// The footer's tools: the spray press (mist, particles, gauge), the moisture animations, the video offer and the
// recovery balloon. The rules behind them (stock, moisture, video allowance) are the Field's and GameManager's.
#include "scene/MainScene.h"
#include "scene/field/FieldNodes.h"

#include "Manager/GameManager.h"
#include "Manager/MedalManager.h"
#include "Manager/SoundManager.h"
#include "popup/PopupVideo.h"
#include "util/MasterValues.h"
#include "util/TimeUtil.h"
#include "util/TutorialUtil.h"

#include "engine/Actions.h"
#include "engine/LayoutLoader.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Timeline.h"
#include "engine/ui/LoadingBar.h"

#include <algorithm>
#include <cmath>

using mainscene::setText;
using VDUtil::MasterValues;
using VDUtil::TimeUtil;
using VDUtil::TutorialUtil;

namespace {

// A null parent or a child that is missing or no particle system is skipped, so callers may pass
// m_fieldNode unchecked.
void resetParticle(engine::Node* parent, const std::string& name) {
    if (auto* particle = parent ? parent->getChildByName<engine::ParticleSystem>(name) : nullptr)
        particle->resetSystem();
}

}  // namespace

// Null when the footer or the named widget is missing; callers test the result before use.
engine::ui::Widget* MainScene::footerButton(const std::string& name) const {
    return m_footer ? m_footer->getChildByName<engine::ui::Widget>(name) : nullptr;
}

void MainScene::fireSpray(engine::Ref*, engine::ui::Widget::kTouchEventType type) {
    using Type = engine::ui::Widget::kTouchEventType;
    if (!m_field) return;
    if (type == Type::kEnded) {
        updateFooterSpray();
        Moist& moist = m_field->getMoist();
        // A full field takes no more sprays; the frame loop gives the button back once moisture runs down.
        if (moist.getLevel() == 5 && moist.getPercent() >= 100.0f) updateSprayButton(false, true);
        return;
    }
    if (type != Type::kBegan) return;

    if (TutorialUtil::canStartTutorial("spray2")) showTutorialPopup("spray2", nullptr);

    m_soundManager->playSE("se_mist");
    engine::Node* holder = m_csb ? m_csb->getChildByName("node_spray") : nullptr;
    if (engine::Node* mist = holder ? engine::LayoutLoader::createNode(kSprayFile) : nullptr) {
        holder->addChild(mist);
        if (engine::Timeline* timeline = engine::LayoutLoader::createTimeline(kSprayFile)) {
            mist->runAction(timeline);
            timeline->play("spray_start", false, [mist] { mist->removeFromParent(); });
        } else {
            mist->removeFromParent();
        }
    }
    runAction(engine::Sequence::create(engine::DelayTime::create(0.25f), engine::CallFunc::create([this] {
                                           resetParticle(m_fieldNode, "particle_spray");
                                       })));

    Moist& moist = m_field->getMoist();
    const int levelBefore = moist.getLevel();
    // An empty stock still waters the field (the button is off at 0, so only a press racing the last spray gets
    // here); the stock itself stays at 0.
    m_field->fireSpray();

    setText(m_footer, "text_spray_current", std::to_string(m_field->getSpray().getCount()));
    setText(m_footer, "text_spray_time", sprayTimeText(m_field->getSpray().getTimeRemainingToFullRecovery()));
    noteMedalPending();
    updateMoistGauge();

    if (moist.getLevel() != levelBefore) {
        playMoistAnimation(kMoistUp);
        updateMoistImage();
        if (TutorialUtil::canStartTutorial("spray3") && moist.getLevel() == 5) {
            if (engine::ui::Widget* button = footerButton("btn_spray")) button->removeAllChildren();
            showTutorialPopup("spray3", [this] { m_tutorial->endTutorialSpray(); });
        }
    }
}

// Builds the animation and particle names from one direction word, so kMoistUp gives "moist_up"
// and "particle_moist_up"; other values give the "down" set. Field, footer and particles are
// handled independently, and a missing one doesn't stop the rest.
void MainScene::playMoistAnimation(kMoistChangeType type) {
    const std::string direction = type == kMoistUp ? "up" : "down";
    if (engine::Timeline* timeline = m_fieldNode ? engine::LayoutLoader::createTimeline(kFieldTimelineFile) : nullptr) {
        m_fieldNode->runAction(timeline);
        timeline->play("moist_" + direction, false);
    }
    engine::Node* moist = m_footer ? m_footer->getChildByName("moist") : nullptr;
    if (engine::Timeline* timeline = moist ? engine::LayoutLoader::createTimeline(kMoistTimelineFile) : nullptr) {
        moist->runAction(timeline);
        timeline->play("moist_" + direction, false);
    }
    resetParticle(m_fieldNode, "particle_moist_" + direction);
}

// Show and hide share one timeline and one playing flag: a call made while either animation runs
// is dropped, not queued.
void MainScene::sprayRecoverPopupShow() {
    engine::Node* balloon = m_footer ? m_footer->getChildByName("movie_balloon") : nullptr;
    if (!balloon || m_movieBalloonPlaying) return;
    balloon->setVisible(true);
    if (!m_movieBalloonTimeline) {
        // Created on the first show and kept for later ones. If that fails, the balloon stays
        // visible without animation and the flag stays false, so a later hide still works.
        m_movieBalloonTimeline = engine::LayoutLoader::createTimeline(kMovieBalloonFile);
        if (!m_movieBalloonTimeline) return;
        balloon->runAction(m_movieBalloonTimeline);
    }
    m_movieBalloonPlaying = true;
    m_movieBalloonTimeline->play("balloon_show", false, [this] { m_movieBalloonPlaying = false; });
}

void MainScene::sprayRecoverPopupHide() {
    engine::Node* balloon = m_footer ? m_footer->getChildByName("movie_balloon") : nullptr;
    if (!balloon || m_movieBalloonPlaying) return;
    // Without a timeline there is nothing to play, so the balloon disappears at once; otherwise it
    // stays visible until "balloon_hide" has ended.
    if (!m_movieBalloonTimeline) {
        balloon->setVisible(false);
        return;
    }
    m_movieBalloonPlaying = true;
    m_movieBalloonTimeline->play("balloon_hide", false, [this, balloon] {
        m_movieBalloonPlaying = false;
        balloon->setVisible(false);
    });
}

void MainScene::showPopupVideo() {
    PopupVideo* popup = PopupVideo::create();
    if (!popup) return;
    addChild(popup, kTutorialPopupZOrder - 10);
    popup->show();
    // The reward arrives through the scene's video events; with no video left today OK only closes the offer.
    popup->setPushStartCB([this] {
        // The allowance is read when the button is pressed, not when the popup opens, so a count
        // that has changed meanwhile is respected.
        if (m_gameManager->getAvailableVideoCount() > 0) showVideo([this] { noticeSprayRecovery(); });
    });
}

// Plays the recovery balloon as a chain: show, wait, hide. m_recoveryBalloonPlaying stays true
// until the hide ends, so a second reward during the chain doesn't restart it, yet still reaches
// recoverSpray().
void MainScene::noticeSprayRecovery() {
    if (engine::Node* balloon = m_footer ? m_footer->getChildByName("recovery_balloon") : nullptr) {
        if (!m_recoveryBalloonTimeline) {
            m_recoveryBalloonTimeline = engine::LayoutLoader::createTimeline(kRecoveryBalloonFile);
            if (m_recoveryBalloonTimeline) balloon->runAction(m_recoveryBalloonTimeline);
        }
        if (m_recoveryBalloonTimeline && !m_recoveryBalloonPlaying) {
            balloon->setVisible(true);
            m_recoveryBalloonPlaying = true;
            m_recoveryBalloonTimeline->play("balloon_show", false, [this] {
                scheduleOnce(
                    [this](float) {
                        // The wait before this is the master value divided by 1000, so 2500 would
                        // give 2.5 seconds.
                        m_recoveryBalloonTimeline->play("balloon_hide", false,
                                                        [this] { m_recoveryBalloonPlaying = false; });
                    },
                    MasterValues::parameter("recoveryBalloonInterval") / 1000.0f, kRecoveryBalloonTimer);
            });
        }
    }
    // Outside the balloon's conditions and not waiting for its animation: a missing layout or a
    // balloon already playing must not cost the player the refill.
    recoverSpray();
}

void MainScene::recoverSpray() {
    // The field's rule spends the video and refills the sprays; the footer shows what is left.
    if (!m_field) return;
    // The return value is the number of videos left after this one has been spent, which the
    // supply button shows.
    const int videos = m_field->grantVideoReward();
    if (engine::ui::Widget* button = footerButton("btn_supply")) {
        setText(button, "text_supply_current", std::to_string(videos));
        // The last video turns off both touch and the bright look; this method never turns them on
        // again.
        if (videos == 0) {
            button->setTouchEnabled(false);
            button->setBright(false);
        }
    }
    updateFooterSpray();
}
