#include "scene/field/FooterController.h"

#include "scene/MainScene.h"
#include "scene/SproutNode.h"
#include "scene/field/FieldNodes.h"

#include "Manager/GameManager.h"
#include "Manager/MedalManager.h"
#include "Manager/SoundManager.h"
#include "popup/PopupShare.h"
#include "popup/PopupVideo.h"
#include "ui/ButtonVex.h"
#include "util/MasterValues.h"
#include "util/ShareUtil.h"
#include "util/TimeUtil.h"
#include "Manager/TutorialUtil.h"

#include "engine/Actions.h"
#include "engine/LayoutLoader.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Timeline.h"
#include "engine/ui/LoadingBar.h"

#include <algorithm>
#include <cmath>

using mainscene::numbered;
using mainscene::setSpriteImage;
using mainscene::setText;
using VDUtil::MasterValues;
using VDUtil::TimeUtil;
using VDUtil::TutorialUtil;

namespace {

void resetParticle(engine::Node* parent, const std::string& name) {
    if (auto* particle = parent ? parent->getChildByName<engine::ParticleSystem>(name) : nullptr)
        particle->resetSystem();
}

}  // namespace

Field* FooterController::field() const { return m_scene.getField(); }

engine::ui::Widget* FooterController::footerButton(const std::string& name) const {
    return m_node ? m_node->getChildByName<engine::ui::Widget>(name) : nullptr;
}

void FooterController::fireSpray(engine::Ref*, engine::ui::Widget::kTouchEventType type) {
    using Type = engine::ui::Widget::kTouchEventType;
    if (!field()) return;
    if (type == Type::kEnded) {
        updateFooterSpray();
        Moist& moist = field()->getMoist();
        // A full field takes no more sprays; the frame loop gives the button back once moisture runs down.
        if (moist.getLevel() == 5 && moist.getPercent() >= 100.0f) updateSprayButton(false, true);
        return;
    }
    if (type != Type::kBegan) return;

    if (TutorialUtil::canStartTutorial("spray2")) m_scene.showTutorialPopup("spray2", nullptr);

    SoundManager::getInstance()->playSE("se_mist");
    engine::Node* holder = m_scene.getCsb() ? m_scene.getCsb()->getChildByName("node_spray") : nullptr;
    if (engine::Node* mist = holder ? engine::LayoutLoader::createNode(kSprayFile) : nullptr) {
        holder->addChild(mist);
        if (engine::Timeline* timeline = engine::LayoutLoader::createTimeline(kSprayFile)) {
            mist->runAction(timeline);
            timeline->play("spray_start", false, [mist] { mist->removeFromParent(); });
        } else {
            mist->removeFromParent();
        }
    }
    m_scene.runAction(engine::Sequence::create(engine::DelayTime::create(0.25f), engine::CallFunc::create([this] {
                                                   resetParticle(m_scene.getFieldNode(), "particle_spray");
                                               })));

    Moist& moist = field()->getMoist();
    const int levelBefore = moist.getLevel();
    // An empty stock still waters the field (the button is off at 0, so only a press racing the last spray gets
    // here); the stock itself stays at 0.
    field()->fireSpray();

    setText(m_node, "text_spray_current", std::to_string(field()->getSpray().getCount()));
    setText(m_node, "text_spray_time", sprayTimeText(field()->getSpray().getTimeRemainingToFullRecovery()));
    m_scene.noteMedalPending();
    updateMoistGauge();

    if (moist.getLevel() != levelBefore) {
        playMoistAnimation(kMoistUp);
        updateMoistImage();
        if (TutorialUtil::canStartTutorial("spray3") && moist.getLevel() == 5) {
            if (engine::ui::Widget* button = footerButton("btn_spray")) button->removeAllChildren();
            m_scene.showTutorialPopup("spray3", [this] { m_scene.getTutorialGuide()->endTutorialSpray(); });
        }
    }
}

void FooterController::playMoistAnimation(kMoistChangeType type) {
    const std::string direction = type == kMoistUp ? "up" : "down";
    if (engine::Timeline* timeline = m_scene.getFieldNode() ? engine::LayoutLoader::createTimeline(kFieldTimelineFile)
                                                            : nullptr) {
        m_scene.getFieldNode()->runAction(timeline);
        timeline->play("moist_" + direction, false);
    }
    engine::Node* moist = m_node ? m_node->getChildByName("moist") : nullptr;
    if (engine::Timeline* timeline = moist ? engine::LayoutLoader::createTimeline(kMoistTimelineFile) : nullptr) {
        moist->runAction(timeline);
        timeline->play("moist_" + direction, false);
    }
    resetParticle(m_scene.getFieldNode(), "particle_moist_" + direction);
}

void FooterController::sprayRecoverPopupShow() {
    engine::Node* balloon = m_node ? m_node->getChildByName("movie_balloon") : nullptr;
    if (!balloon || m_movieBalloonPlaying) return;
    balloon->setVisible(true);
    if (!m_movieBalloonTimeline) {
        m_movieBalloonTimeline = engine::LayoutLoader::createTimeline(kMovieBalloonFile);
        if (!m_movieBalloonTimeline) return;
        balloon->runAction(m_movieBalloonTimeline);
    }
    m_movieBalloonPlaying = true;
    m_movieBalloonTimeline->play("balloon_show", false, [this] { m_movieBalloonPlaying = false; });
}

void FooterController::sprayRecoverPopupHide() {
    engine::Node* balloon = m_node ? m_node->getChildByName("movie_balloon") : nullptr;
    if (!balloon || m_movieBalloonPlaying) return;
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

void FooterController::showPopupVideo() {
    PopupVideo* popup = PopupVideo::create();
    if (!popup) return;
    m_scene.addChild(popup, SceneVex::kTutorialPopupZOrder - 10);
    popup->show();
    // The reward arrives through the scene's video events; with no video left today OK only closes the offer.
    popup->setPushStartCB([this] {
        if (GameManager::getInstance()->getAvailableVideoCount() > 0)
            m_scene.showVideo([this] { noticeSprayRecovery(); });
    });
}

void FooterController::noticeSprayRecovery() {
    if (engine::Node* balloon = m_node ? m_node->getChildByName("recovery_balloon") : nullptr) {
        if (!m_recoveryBalloonTimeline) {
            m_recoveryBalloonTimeline = engine::LayoutLoader::createTimeline(kRecoveryBalloonFile);
            if (m_recoveryBalloonTimeline) balloon->runAction(m_recoveryBalloonTimeline);
        }
        if (m_recoveryBalloonTimeline && !m_recoveryBalloonPlaying) {
            balloon->setVisible(true);
            m_recoveryBalloonPlaying = true;
            m_recoveryBalloonTimeline->play("balloon_show", false, [this] {
                m_scene.scheduleOnce(
                    [this](float) {
                        m_recoveryBalloonTimeline->play("balloon_hide", false,
                                                        [this] { m_recoveryBalloonPlaying = false; });
                    },
                    MasterValues::parameter("recoveryBalloonInterval") / 1000.0f, kRecoveryBalloonTimer);
            });
        }
    }
    recoverSpray();
}

void FooterController::recoverSpray() {
    // The field's rule spends the video and refills the sprays; the footer shows what is left.
    if (!field()) return;
    const int videos = field()->grantVideoReward();
    if (engine::ui::Widget* button = footerButton("btn_supply")) {
        setText(button, "text_supply_current", std::to_string(videos));
        if (videos == 0) {
            button->setTouchEnabled(false);
            button->setBright(false);
        }
    }
    updateFooterSpray();
}

void FooterController::pushCamera() {
    MedalManager::getInstance()->addRetakeCount();
    if (!m_scene.getSharePopup()) return;
    m_scene.getSharePopup()->show(PopupShare::kShareModeMain);
    m_scene.getTutorialGuide()->followCamera();
}

void FooterController::updateCameraBalloon() {
    engine::Node* balloon = m_node ? m_node->getChildByName("camera_balloon") : nullptr;
    if (!balloon) return;
    if (!VDUtil::TutorialUtil::isFinishedTutorial("researchLabo2") ||
        !VDUtil::ShareUtil::getDailyShare(GameManager::getInstance()->getStatus(), VDUtil::TimeUtil::getNow())) {
        balloon->setVisible(false);
        return;
    }
    balloon->setVisible(true);
    m_scene.scheduleOnce(
        [balloon](float) {
            if (engine::Timeline* timeline = engine::LayoutLoader::createTimeline(kShareBalloonFile)) {
                balloon->runAction(timeline);
                timeline->play("balloon_hide", false, [balloon] { balloon->setVisible(false); });
            }
        },
        MasterValues::parameter("shareBalloonInterval") / 1000.0f, kShareBalloonTimer);
}

void FooterController::wire() {
    if (!m_node) return;
    if (engine::Node* balloon = m_node->getChildByName("movie_balloon")) balloon->setVisible(false);
    if (engine::Node* balloon = m_node->getChildByName("recovery_balloon")) balloon->setVisible(false);

    m_scene.addBtnDefaultInfo(MainScene::kButtonCamera, m_node, "btn_camera");
    m_scene.registerBtnFuncEnded(MainScene::kButtonCamera,
                                 [this](engine::Ref*, engine::ui::Widget::kTouchEventType) { pushCamera(); });
    // After registering, which gives every button the default sound.
    if (ButtonVex* camera = m_scene.getButtonVex(MainScene::kButtonCamera)) camera->setPushSE("se_camera");

    if (auto* spray = footerButton("btn_spray")) {
        // The spray acts on the press itself (and tidies up on release), not on release as other buttons do.
        spray->addTouchEventListener(
            [this](engine::Ref* sender, engine::ui::Widget::kTouchEventType type) { fireSpray(sender, type); });
    }
    m_scene.addBtnDefaultInfo(MainScene::kButtonSupply, m_node, "btn_supply");
    // The button's own press plays "se_button".
    m_scene.registerBtnFuncEnded(MainScene::kButtonSupply,
                                 [this](engine::Ref*, engine::ui::Widget::kTouchEventType) { showPopupVideo(); });
}

engine::ui::LoadingBar* FooterController::moistBar() {
    if (!m_moistBarFound || m_moistBarFooter != m_node || m_moistBarTreeVersion != engine::Node::getTreeVersion()) {
        engine::Node* moist = m_node ? m_node->getChildByName("moist") : nullptr;
        m_moistBar = moist ? moist->getChildByName<engine::ui::LoadingBar>("moist_bar_front") : nullptr;
        m_moistBarFooter = m_node;
        m_moistBarTreeVersion = engine::Node::getTreeVersion();
        m_moistBarFound = true;
    }
    return m_moistBar;
}

void FooterController::updateMoistGauge() {
    if (auto* bar = moistBar()) bar->setPercent(field() ? field()->getMoist().getPercent() : 0.0f);
}

void FooterController::updateMoistImage() {
    if (!field()) return;
    const int level = field()->getMoist().getLevel();
    m_shownMoistLevel = level;
    if (engine::Node* moist = m_node ? m_node->getChildByName("moist") : nullptr) {
        setSpriteImage(moist, "moist_word", numbered("moist/moist_word_%d.png", level));
        setSpriteImage(moist, "moist_icon", numbered("moist/moist_icon_%d.png", level));
        if (auto* bar = moist->getChildByName<engine::ui::LoadingBar>("moist_bar_front"))
            bar->loadTexture(numbered("moist/moist_bar_%d.png", level));
        setSpriteImage(moist, "moist_bar_back", numbered("moist/moist_bar_%d.png", std::max(1, level - 1)));
    }
    // The ground follows the moisture: cracked and pale when dry, dark and shining when wet.
    setSpriteImage(m_scene.getFieldNode(), "base_default", numbered("base/base_%d.png", std::max(0, level - 1)));
    const bool fever = field()->getFever().getState() == Fever::kFeverRunning;
    const std::string border = fever ? "pirrin/border/border_5.png"
                                     : numbered("pirrin/border/border_%d.png", level - 1);
    for (SproutNode* sprout : m_scene.getSprouts()) setSpriteImage(sprout, "//border_default", border);
}

void FooterController::updateSprayButton(bool enable, bool touchOnly) {
    auto* button = m_node ? m_node->getChildByName<engine::ui::Widget>("btn_spray") : nullptr;
    if (!button) return;
    if (!VDUtil::TutorialUtil::isFinishedTutorial("spray1")) {
        button->setTouchEnabled(false);
        button->setEnabled(false);
        button->setBright(false);
        return;
    }
    button->setTouchEnabled(enable);
    if (!touchOnly) {
        button->setEnabled(enable);
        button->setBright(enable);
    }
}

std::string FooterController::sprayTimeText(int minutes) const {
    // The minutes until the stock is full, with their unit: a bare number under the button says nothing.
    return std::to_string(std::max(0, minutes)) + GameManager::getInstance()->getWord("minuteText");
}

void FooterController::updateFooterSpray() {
    if (!field()) return;
    const int count = field()->getSpray().getCount();
    const int minutes = field()->getSpray().getTimeRemainingToFullRecovery();
    m_shownSprayCount = count;
    m_shownMinutesToFull = minutes;
    setText(m_node, "text_spray_current", std::to_string(count));
    setText(m_node, "text_spray_time", sprayTimeText(minutes));
    updateSprayButton(count > 0, false);
    if (count == 0) m_scene.getAdSpot()->scheduleSprayInterstitial();

    // The video offer: below "sprayBalloonCount" sprays, outside a fever, while videos are left today.
    engine::Node* balloon = m_node ? m_node->getChildByName("movie_balloon") : nullptr;
    if (!balloon || !m_node->getChildByName("camera_balloon") ||
        GameManager::getInstance()->getAvailableVideoCount() == 0)
        return;
    const int offerBelow = MasterValues::parameterInt("sprayBalloonCount");
    if (count < offerBelow) {
        if (!balloon->isVisible() && m_scene.getFeverState() == Fever::kFeverNone) sprayRecoverPopupShow();
    } else if (balloon->isVisible()) {
        sprayRecoverPopupHide();
    }
}

void FooterController::recoverVideoCountIfPossible() {
    GameManager::getInstance()->recoverVideoCountIfPossible();
    auto* button = m_node ? m_node->getChildByName<engine::ui::Widget>("btn_supply") : nullptr;
    if (!button) return;
    const int videos = GameManager::getInstance()->getAvailableVideoCount();
    setText(button, "text_supply_current", std::to_string(std::max(0, videos)));
    const bool usable = videos > 0 && VDUtil::TutorialUtil::isFinishedTutorial("spray4");
    button->setTouchEnabled(usable);
    button->setBright(usable);
}

void FooterController::noteFrameStart() {
    // Whether the field is full as the frame begins: the rules may already let the moisture run down in this
    // frame, and the spray button paused by a full field must still be given back.
    Field* rules = field();
    m_fullAtFrameStart = rules && rules->getFever().getState() == Fever::kFeverNone &&
                         rules->getMoist().getLevel() == 5 && rules->getMoist().getPercent() >= 100.0f;
}

void FooterController::followMoistRunDown() {
    Field* rules = field();
    if (!rules) return;
    // Once moisture may run down again, a full field takes sprays again.
    if (m_fullAtFrameStart && rules->getPostSprayClock() > MasterValues::parameter("decreaseMoistIntervalAfterSpray") &&
        rules->getSpray().getCount() > 0)
        updateSprayButton(true, false);
    if (m_shownMoistLevel > rules->getMoist().getLevel()) playMoistAnimation(kMoistDown);
}

void FooterController::follow() {
    Field* rules = field();
    if (!rules) return;
    // Moisture: the gauge follows every frame, the pictures when the level changes; the sprays when they change.
    updateMoistGauge();
    if (rules->getMoist().getLevel() != m_shownMoistLevel) updateMoistImage();
    if (rules->getSpray().getCount() != m_shownSprayCount ||
        rules->getSpray().getTimeRemainingToFullRecovery() != m_shownMinutesToFull)
        updateFooterSpray();
}
