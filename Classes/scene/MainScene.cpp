#include "scene/MainScene.h"

#include "GameApplication.h"
#include "scene/field/FieldNodes.h"

#include "Manager/GameManager.h"
#include "Manager/GameRules.h"
#include "Manager/SceneFlags.h"
#include "Manager/LayoutCache.h"
#include "Manager/MedalManager.h"
#include "Manager/SoundManager.h"
#include "native/CommonNativeBridge.h"
#include "native/SensorNativeBridge.h"
#include "popup/PopupShare.h"
#include "popup/PopupSprout.h"
#include "util/CsbUtil.h"
#include "util/MasterValues.h"
#include "util/TimeUtil.h"
#include "Manager/TutorialUtil.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerCustom.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

#include <algorithm>

using VDUtil::MasterValues;

MainScene::MainScene() = default;

MainScene::~MainScene() {
    // The sprouts go with the field, then the holes let go of their nodes; the node tree deletes them afterwards.
    m_field.reset();
    m_holes->releaseAll();
}

MainScene* MainScene::create() { return engine::finishCreate(new MainScene()); }

// The scene node is built before its wrapper, so a failed build returns nullptr without creating
// an empty engine scene. Callers must test the result.
engine::Scene* MainScene::createScene() {
    MainScene* main = create();
    if (!main) return nullptr;
    auto* scene = engine::Scene::create();
    scene->addChild(main);
    return scene;
}

void MainScene::layOutForHeightChange(float dy) {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    if (m_background) {
        m_background->setPositionY(m_background->getPositionY() + dy);
        VDUtil::CsbUtil::updateTargetPositionYBy(m_background->getChildByName("base"), -dy);
    }
    m_fever->layOutForHeightChange(dy, visible);
    if (m_background)
        VDUtil::CsbUtil::extendSkyToTop(m_background->getChildByName<engine::Sprite>("base"), visible.height);
    VDUtil::CsbUtil::updateTargetPositionYBy(m_commonHeader, dy);
    m_tutorial->layOutForHeightChange(visible);
    m_ranking->layOutForHeightChange(visible);
}

bool MainScene::init() {
    if (!SceneVex::init()) return false;
    setName("MainScene");
    const float screenHeight = engine::Director::getInstance()->getVisibleSize().height;

    // 1. Music and the scene type.
    if (!m_soundManager->isBackgroundMusic()) m_soundManager->playBackgroundMusic("bgm_main", true);
    SceneFlags::getInstance()->setCurrentSceneType(kSceneMain);

    // 2-4. Background, fever background, the scene's own layout.
    if ((m_background = LayoutCache::getInstance()->getNodeFromCachedCsbData(
             VDUtil::CsbUtil::getBackgroundCsbFileName(GameManager::getInstance()->getLaboratoryGrade())))) {
        mainscene::layOutBackground(this, m_background, screenHeight);
        VDUtil::CsbUtil::extendSkyToTop(m_background->getChildByName<engine::Sprite>("base"), screenHeight);
    }
    m_fever->buildBackground(screenHeight);
    engine::Node* csb = LayoutCache::getInstance()->getNodeFromCachedCsbData(kLayoutFile);
    if (!csb) {
        engine::Log::error("MainScene: %s could not be built", kLayoutFile);
        return false;
    }
    addChild(csb);
    setCsb(csb);
    m_fieldNode = csb->getChildByName("base");
    m_footer = csb->getChildByName("main_footer");
    setCommonHeader(csb->getChildByName("common_header"));
    if (!m_fieldNode || !m_footer || !m_commonHeader) {
        engine::Log::error("MainScene: %s lacks base, main_footer or common_header", kLayoutFile);
        return false;
    }
    m_footerPart->attach(m_footer);
    VDUtil::CsbUtil::updateTargetPositionYBy(m_commonHeader, screenHeight - GameApplication::kDesignHeight);
    updateNotificationLabo();
    updateNotificationRecord();
    m_header->attach(m_commonHeader);

    // 5-8. Holes, moisture and sprays, caught up in that order.
    createPirrin();
    m_fever->buildEffect();
    m_footerPart->updateFooterSpray();

    // 9. The harvest; then the sensors for the device-state sprouts.
    m_holes->listen();
    NativeExt::SensorNativeBridge::startAccelerometer();

    // 10-11. Footer and header.
    m_footerPart->wire();
    m_header->wire();
    m_ranking->updateRankingButtonInformation(true);

    // 12. Moisture pictures, money, the laboratory's name.
    m_footerPart->updateMoistImage();
    m_footerPart->updateMoistGauge();
    m_header->showStatus();

    // 13. Videos of the day; the interstitial check; the foreground listener.
    m_footerPart->recoverVideoCountIfPossible();
    m_ranking->updateRankingResult();
    m_adSpot->checkInterstitial();
    addListener();

    // 14. The daily share offer.
    m_footerPart->updateCameraBalloon();

    // 15. The laboratory's greeting when a grade was just bought.
    m_laboLink->scheduleGradeUpPopup();

    // 16. Where the tutorial stands.
    m_tutorial->startTutorial();

    // 17. Medals earned by the catch-up (research medals are checked when the field is built).
    if (m_medalManager->hasQueuedMedal()) m_isMedalPending = true;

    // 18. The new-sprout card, kept hidden for the scene's lifetime; open the curtain and start the clock.
    if ((m_popupSprout = PopupSprout::create())) addChild(m_popupSprout, kTutorialPopupZOrder - 10);
    if ((m_sharePopup = PopupShare::create())) {
        addChild(m_sharePopup, kTutorialPopupZOrder - 5);
        m_sharePopup->setCloseCallback([this] {
            m_medalManager->updateMedalResult(MedalManager::kCheckShare, 0, 0, 0);
            if (m_medalManager->hasQueuedMedal()) m_isMedalPending = true;
        });
    }
    m_adSpot->initInfeedAd(m_background);
    showFadeOut([] {});
    scheduleUpdate();
    NativeExt::CommonNativeBridge::sendScreen("MainScene");
    return true;
}

void MainScene::createPirrin() {
    m_holes->attach(m_fieldNode);
    m_field = std::make_unique<Field>(GameRules::context(), [this](int hole) { return m_holes->makeHole(hole); });
    m_field->setFeverRequestListener([this] { m_fever->onFeverRequested(); });
    m_holes->playAnimations(true);
}

void MainScene::deletePirrin() {
    // The sprout nodes leave the field first, then the sprouts they show go with the Field, then the nodes.
    m_holes->removeAll();
    m_field.reset();
    m_holes->releaseAll();
}

// Bound to this node so that the listener goes with the scene, as its callback uses the captured
// this.
void MainScene::addListener() {
    auto* listener = engine::EventListenerCustom::create(GameApplication::kForegroundEvent,
                                                         [this](engine::EventCustom*) { onComeToForeground(); });
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void MainScene::onComeToForeground() {
    if (!m_field) return;
    m_field->catchUpAbsence();
    m_footerPart->updateMoistGauge();
    m_footerPart->updateMoistImage();
    m_footerPart->recoverVideoCountIfPossible();
    m_footerPart->updateFooterSpray();
    m_ranking->updateRankingButtonInformation(true);
    m_ranking->updateRankingResult();
    m_adSpot->checkInterstitial();
    m_holes->playAnimations(false);
}

void MainScene::update(float dt) {
    m_sceneClock += dt;
    // The camera-press window of the "many retakes" medal runs on the field's frames: Field::update adds them.
    if (!m_field) return;
    const size_t queuedBefore = m_medalManager->getAcquiredMedalQueue().size();
    m_footerPart->noteFrameStart();
    m_field->setTutorialPopupShown(isTutorialPopupShown());
    m_field->update(dt);

    m_holes->playAnimations(false);
    // A medal earned in this frame's rules waits for its toast.
    if (m_medalManager->getAcquiredMedalQueue().size() > queuedBefore) m_isMedalPending = true;

    // The fever's presentation follows the rules.
    const int fever = m_field->getFever().getState();
    m_fever->follow(fever);

    if (fever == Fever::kFeverNone) {
        m_footerPart->followMoistRunDown();
        showNextNewSprout();
    }
    m_footerPart->follow();

    if (fever == Fever::kFeverNone) showNextMedal(dt);
    m_ranking->step(dt);
    m_header->updateMoneyCounter();

    m_saveClock += dt;
    if (m_saveClock >= getSaveInterval()) {
        m_saveClock = 0.0f;
        m_gameManager->saveChanges();
    }
}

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

void MainScene::noteMedalPending() {
    if (m_medalManager->hasQueuedMedal()) m_isMedalPending = true;
}

int MainScene::getFeverState() const { return m_field ? m_field->getFever().getState() : Fever::kFeverNone; }

float MainScene::getSaveInterval() {
    const auto& parameters = GameManager::getInstance()->getParameterMap();
    const auto found = parameters.find("fieldSaveInterval");
    // A catalogue published before the parameter existed keeps the minute.
    return found != parameters.end() && found->second > 0.0f ? found->second : kDefaultSaveInterval;
}

void MainScene::showNextNewSprout() {
    auto& pending = m_field->getPendingNewSprouts();
    if (pending.empty() || !m_popupSprout || !m_popupSprout->getCanShow()) return;
    m_popupSprout->setCanShow(false);
    const Sprout::SproutIdInformation next = pending.front();
    pending.erase(pending.begin());
    auto& sprouts = m_gameManager->getUserSproutMap();
    if (sprouts.contains(next.sproutId)) sprouts.edit(next.sproutId).lastDateConditionId = next.dateConditionId;
    if (VDUtil::TutorialUtil::canStartTutorial("pick1")) {
        m_popupSprout->setHideCB(
            [this] { showTutorialPopup("pick1", [this] { m_tutorial->addTutorialSlideArrow(); }); });
    }
    m_popupSprout->show(next.sproutId, PopupSprout::kModeNew, next.dateConditionId);
}

void MainScene::showNextMedal(float dt) {
    if (!m_isMedalPending) {
        m_medalPopupClock += dt;
        return;
    }
    if (!m_medalManager->hasQueuedMedal() || m_medalPopupClock < kMedalPopupWait ||
        (m_popupSprout && m_popupSprout->isCsbVisible())) {
        m_medalPopupClock += dt;
        return;
    }
    m_soundManager->playSE("se_medal");
    m_medalPopupClock = 0.0f;
    auto& queue = m_medalManager->getAcquiredMedalQueue();
    const int medalId = queue.back();
    queue.pop_back();
    showMedal(medalId);
    updateNotificationRecord();
    if (VDUtil::TutorialUtil::canStartTutorial("medal1")) {
        m_tutorial->unlockHeaderButton("nav_2");
        showTutorialPopup("medal1", nullptr);
    }
}

// The time stamp is set before the save so that the saved data contains it. The save happens only
// when the scene has run longer than mainSceneSaveDataTime, which spares quick hops between scenes
// a write each time.
void MainScene::onMoveScene(int target) {
    m_gameManager->setLastUpdateTime(static_cast<long>(VDUtil::TimeUtil::getNow()));
    if (m_sceneClock > MasterValues::parameter("mainSceneSaveDataTime")) m_gameManager->saveData();
    replaceSceneWith(target, {kSceneLabo, kSceneRanking, kSceneRecord, kSceneBook});
}
