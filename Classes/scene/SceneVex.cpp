#include "scene/SceneVex.h"

#include "Manager/GameManager.h"
#include "Manager/MedalManager.h"
#include "Manager/SceneFlags.h"
#include "Manager/SoundManager.h"
#include "native/AdNativeBridge.h"
#include "native/CommonNativeBridge.h"
#include "popup/PopupVex.h"
#include "util/CsbUtil.h"
#include "Manager/LaboUtil.h"
#include "Manager/TutorialUtil.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Ref.h"
#include "engine/Event.h"
#include "engine/EventDispatcher.h"
#include "engine/Label.h"
#include "engine/LayoutLoader.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/Timeline.h"
#include "engine/ui/Widget.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Both registering and removing listeners walk this list, while customEventHandler compares
// against the same spellings, so a renamed event has to change in both places.
const char* const SceneVex::kVideoEvents[7] = {
    "adstirVideoOnLoad",     "adstirVideoOnFailed", "adstirVideoOnStart",          "adstirVideoOnStartFailed",
    "adstirVideoOnFinished", "adstirVideoOnReward", "adstirVideoOnRewardCanceled",
};

namespace {
constexpr const char* kMedalHideKey = "medalToastHide";

engine::EventDispatcher* dispatcher() { return engine::Director::getInstance()->getEventDispatcher(); }

// The curtain's picture is made for the design height; on a taller window it is stretched to cover all of it.
void coverVisibleArea(engine::Node* curtain) {
    if (!curtain) return;
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const engine::Size& size = curtain->getContentSize();
    // Each axis takes the larger value, so the curtain grows but never shrinks: 640 x 1136 in a
    // visible area of 720 x 1000 becomes 720 x 1136.
    if (size.width >= visible.width && size.height >= visible.height) return;
    curtain->setContentSize(engine::Size(std::max(size.width, visible.width), std::max(size.height, visible.height)));
}

// Scales a percentage setting by the named parameter: 50 percent with a parameter value of 1 gives
// 0.5. The cast to float comes first, so the fraction survives.
float volumeFrom(int percent, const char* parameter) {
    return static_cast<float>(percent) * GameManager::getInstance()->getParameter(parameter) / 100.0f;
}
}  // namespace

SceneVex::SceneVex()
    : m_soundManager(SoundManager::getInstance()),
      m_gameManager(GameManager::getInstance()),
      m_medalManager(MedalManager::getInstance()) {}

SceneVex::~SceneVex() = default;

bool SceneVex::init() {
    m_laidOutHeight = engine::Director::getInstance()->getVisibleSize().height;
    return engine::Scene::init();
}

namespace {
void followVisibleSizeBelow(engine::Node* node) {
    for (engine::Node* child : node->getChildren()) {
        if (auto* popup = dynamic_cast<PopupVex*>(child)) popup->followVisibleSize();
        followVisibleSizeBelow(child);
    }
}
}  // namespace

void SceneVex::followVisibleSize() {
    const float height = engine::Director::getInstance()->getVisibleSize().height;
    const float dy = height - m_laidOutHeight;
    if (std::fabs(dy) < 0.01f) return;
    m_laidOutHeight = height;
    setContentSize(engine::Director::getInstance()->getVisibleSize());
    layOutForHeightChange(dy);
    if (m_csb) {
        coverVisibleArea(m_csb->getChildByName("fade"));
        coverVisibleArea(m_csb->getChildByName("fade_front"));
    }
    followVisibleSizeBelow(this);
}

void SceneVex::onEnter() {
    engine::Scene::onEnter();
    m_isMovingScene = false;
    removeCustomEventListner();
    addCustomEventListener();
    // The window may have changed between building the screen and showing it.
    followVisibleSize();
}

void SceneVex::onExit() { engine::Scene::onExit(); }

void SceneVex::update(float) {}

// The first request wins; later ones are dropped until onEnter or cancelMoveScene clears the flag.
// The flag is set before onMoveScene runs, so a nested request from there is dropped too.
// kSceneNone is passed on without locking.
void SceneVex::moveScene(int target) {
    if (m_isMovingScene) return;
    m_isMovingScene = target != kSceneNone;
    onMoveScene(target);
}

// Only reopens the way for the next request; a curtain already closing keeps running, along with
// its callback.
void SceneVex::cancelMoveScene() { m_isMovingScene = false; }

// Tells a scroll from a tap by vertical travel alone; sideways movement doesn't count. With a
// threshold of 20, a move from y 300 to 320 is still a tap and one to 321 is cancelled. A null or
// non-widget sender never cancels.
bool SceneVex::shouldCancelTap(engine::Ref* sender) const {
    auto* widget = dynamic_cast<engine::ui::Widget*>(sender);
    if (!widget) return false;
    return std::fabs(widget->getTouchEndPosition().y - widget->getTouchBeganPosition().y) > m_tapCancelThreshold;
}

// Closes the curtain over the scene and runs the callback once it is closed. Any type other than
// kFadeFront uses the ordinary "fade" node.
void SceneVex::showFadeIn(std::function<void()> callback, int type) {
    engine::Node* curtain = m_csb ? m_csb->getChildByName(type == kFadeFront ? "fade_front" : "fade") : nullptr;
    engine::Timeline* timeline = curtain ? engine::LayoutLoader::createTimeline(kFadeFile) : nullptr;
    if (!timeline) {
        // Without a curtain the change still happens, only without the fade.
        engine::Log::warning("%s: no curtain to close", getName().c_str());
        if (callback) callback();
        return;
    }
    coverVisibleArea(curtain);
    // showFadeOut leaves the curtain hidden when it ends, so it must be shown again before the
    // animation can be seen.
    curtain->setVisible(true);
    // No stop first: a second request while the curtain closes runs beside the first, whose end moves the scene.
    curtain->runAction(timeline);
    timeline->play("fade_in", false, std::move(callback));
}

// Opens the curtain, then hides it and runs the callback. The curtain is sized at once, but the
// animation starts from a scheduled call that looks the node up again in the layout held at that
// time.
void SceneVex::showFadeOut(std::function<void()> callback) {
    if (SceneFlags::getInstance()->getCurrentSceneType() == kSceneMain && m_csb) {
        if (engine::Node* front = m_csb->getChildByName("fade_front")) front->setVisible(false);
    }
    if (m_csb) coverVisibleArea(m_csb->getChildByName("fade"));
    scheduleOnce(
        [this, callback = std::move(callback)](float) {
            engine::Node* curtain = m_csb ? m_csb->getChildByName("fade") : nullptr;
            engine::Timeline* timeline = curtain ? engine::LayoutLoader::createTimeline(kFadeFile) : nullptr;
            if (!timeline) {
                // With no animation to open it, the curtain is hidden directly; otherwise it would
                // go on covering the scene.
                if (curtain) curtain->setVisible(false);
                if (callback) callback();
                return;
            }
            coverVisibleArea(curtain);
            // A closing animation still running on this node would compete with the opening one.
            curtain->stopAllActions();
            curtain->runAction(timeline);
            timeline->play("fade_out", false, [curtain, callback] {
                curtain->setVisible(false);
                if (callback) callback();
            });
        },
        0.0f, "showFadeOut");
}

// Fills the toast, plays its entrance and then its loop, and schedules the hiding. Clearing the
// pending flag first marks the waiting medal as taken up; hideMedal raises it again if more are
// queued.
void SceneVex::showMedal(int medalId) {
    m_isMedalPending = false;
    engine::Node* medal = m_commonHeader ? m_commonHeader->getChildByName("medal") : nullptr;
    auto* button = medal ? medal->getChildByName<engine::ui::Widget>("btn_medal") : nullptr;
    if (!button) {
        engine::Log::warning("%s: the header has no medal toast", getName().c_str());
        return;
    }
    auto& medals = m_gameManager->getMedalMap();
    auto found = medals.find(medalId);
    if (auto* name = button->getChildByName<engine::Label>("text_name"); name && found != medals.end())
        name->setString(found->second.name);
    char image[32];
    // Picture numbers start at zero while ids start at one: medal 1 uses medal_00.png and medal 12
    // uses medal_11.png.
    std::snprintf(image, sizeof image, "medal/medal_%02d.png", medalId - 1);
    VDUtil::CsbUtil::replaceImage(button->getChildByName<engine::Sprite>("medal_default"), image);
    button->setTouchEnabled(true);

    if (engine::Timeline* timeline = engine::LayoutLoader::createTimeline(kMedalFile)) {
        medal->stopAllActions();
        medal->runAction(timeline);
        timeline->play("medal_show", false, [timeline] { timeline->play("medal_loop", true); });
    }
    scheduleOnce(
        [this, button](float) {
            // Opacity 0 means the toast has already gone, for instance through an earlier
            // hideMedal, so the exit animation isn't played again.
            if (button->getOpacity() != 0) hideMedal();
        },
        kMedalShowSeconds, kMedalHideKey);
}

// Ends the loop and plays the exit. Touch is switched off only when the exit is over, and a queued
// medal merely raises the pending flag here; showing it is left to whoever reads that flag.
void SceneVex::hideMedal() {
    engine::Node* medal = m_commonHeader ? m_commonHeader->getChildByName("medal") : nullptr;
    if (!medal) return;
    auto* button = medal->getChildByName<engine::ui::Widget>("btn_medal");
    medal->stopAllActions();
    engine::Timeline* timeline = engine::LayoutLoader::createTimeline(kMedalFile);
    auto done = [this, button] {
        if (button) button->setTouchEnabled(false);
        if (m_medalManager->hasQueuedMedal()) m_isMedalPending = true;
    };
    if (!timeline) {
        done();
        return;
    }
    medal->runAction(timeline);
    timeline->play("medal_hide", false, done);
}

// The callback is stored before the video is requested, because the result arrives later as an
// event and noticeVideoResult runs the stored one.
void SceneVex::showVideo(std::function<void()> callback) {
    m_videoCallback = std::move(callback);
    showAdstirVideo(m_videoCallback);
}

void SceneVex::showAdstirVideo(std::function<void()>) {
    if (SceneFlags::getInstance()->getIsVideoError()) {
        NativeExt::CommonNativeBridge::showMsgBox(m_gameManager->getWord("videoFailed"), nullptr);
        return;
    }
    m_soundManager->setBackgroundMusicVolume(0.0f);
    m_soundManager->setEffectVolume(0.0f);
    // Lets the failure and cancel events restore the volumes only when this scene has muted them.
    m_videoMuted = true;
    NativeExt::AdNativeBridge::showAdstirVideo();
}

// Volumes are computed afresh from the player's settings instead of from values saved before
// muting.
void SceneVex::restoreVolumesAfterVideo() {
    m_videoMuted = false;
    m_soundManager->setBackgroundMusicVolume(volumeFrom(m_gameManager->getBgmVolume(), "maxBgmVolume"));
    m_soundManager->setEffectVolume(volumeFrom(m_gameManager->getSeVolume(), "maxSeVolume"));
}

void SceneVex::noticeVideoResult() {
    restoreVolumesAfterVideo();
    if (m_videoCallback) {
        // The callback is moved out and the member cleared before the call, so a callback that
        // starts another video can store its own without losing it.
        auto callback = std::move(m_videoCallback);
        m_videoCallback = nullptr;
        callback();
    }
}

void SceneVex::customEventHandler(engine::EventCustom* event) {
    if (!event) return;
    const std::string& name = event->getEventName();
    if (name == "adstirVideoOnStart") {
        SceneFlags::getInstance()->setIsVideoPlaying(true);
    } else if (name == "adstirVideoOnStartFailed") {
        NativeExt::CommonNativeBridge::showMsgBox(m_gameManager->getWord("videoFailed"), nullptr);
        if (m_videoMuted) restoreVolumesAfterVideo();
    } else if (name == "adstirVideoOnFailed") {
        // Offline or nothing to show: the video never played.
        if (m_videoMuted) restoreVolumesAfterVideo();
    } else if (name == "adstirVideoOnFinished") {
        SceneFlags::getInstance()->setIsVideoPlaying(false);
        // The scene may be gone by the time the queued call runs; the call holds it until it ran or was dropped.
        engine::Director::getInstance()->runOnEngineThread(
            [self = engine::RefPtr<SceneVex>(this)] { self->noticeVideoResult(); });
    } else if (name == "adstirVideoOnRewardCanceled") {
        // Stopped early: no reward, but the game's sound comes back as after a watched video.
        SceneFlags::getInstance()->setIsVideoPlaying(false);
        // Dropping the callback keeps a later finish event from granting the reward of the
        // cancelled video.
        m_videoCallback = nullptr;
        if (m_videoMuted) restoreVolumesAfterVideo();
    }
}

void SceneVex::addCustomEventListener() {
    for (const char* name : kVideoEvents)
        dispatcher()->addCustomEventListener(name, [this](engine::EventCustom* event) { customEventHandler(event); });
    dispatcher()->addCustomEventListener(engine::Director::kEventVisibleSizeChanged,
                                         [this](engine::EventCustom*) { followVisibleSize(); });
}

void SceneVex::removeCustomEventListner() {
    for (const char* name : kVideoEvents) dispatcher()->removeCustomEventListeners(name);
    dispatcher()->removeCustomEventListeners(engine::Director::kEventVisibleSizeChanged);
}

void SceneVex::updateNotificationLabo() {
    engine::Node* badge = m_commonHeader ? m_commonHeader->getChildByName("badge_0") : nullptr;
    if (!badge) return;
    if (!VDUtil::TutorialUtil::isFinishedTutorial("spray4")) {
        badge->setVisible(false);
        return;
    }
    bool show = VDUtil::LaboUtil::canUpgradeLabo();
    for (const auto& [sproutId, base] : m_gameManager->getBaseMap()) {
        if (show) break;
        show = VDUtil::LaboUtil::researchOffer(sproutId).isOpen();
    }
    badge->setVisible(show);
}

// One new medal is enough to show the badge; an empty medal map hides it.
void SceneVex::updateNotificationRecord() {
    engine::Node* badge = m_commonHeader ? m_commonHeader->getChildByName("badge_1") : nullptr;
    if (!badge) return;
    bool anyNew = false;
    for (const auto& [id, medal] : m_gameManager->getUserMedalMap()) anyNew = anyNew || medal.isNew;
    badge->setVisible(anyNew);
}

void SceneVex::updateCommonHeaderTutorialOpacity() {
    if (!m_commonHeader) return;
    static const char* const kNav[3][2] = {{"nav_0", "spray4"}, {"nav_1", "start2"}, {"nav_2", "fever1"}};
    for (const auto& [nodeName, tutorial] : kNav) {
        auto* nav = m_commonHeader->getChildByName<engine::ui::Widget>(nodeName);
        if (!nav || VDUtil::TutorialUtil::isFinishedTutorial(tutorial)) continue;
        // 153 of 255 is 60 percent opacity. Buttons are only dimmed and locked here, never
        // restored, so one whose tutorial is finished keeps the state it already has.
        nav->setOpacity(153);
        nav->setTouchEnabled(false);
    }
}
