// SceneVex: what every screen of the game shares. Screen changes (one at a time: further requests are ignored
// until the next scene enters or the change is cancelled), the curtains "fade" and "fade_front" driven by
// "common_fade.csb", the medal toast of the common header, the rewarded-video flow and the header badges.
//
// The concrete scene builds its root layout into `csb` (with "fade", "fade_front" and "common_header") in its init
// and implements onMoveScene to build and run the target. The scene owns its layout through the node tree and the
// press state of its buttons and its popups' (ButtonLock); the managers are process-wide singletons it only points
// at. Engine thread only.
#pragma once

#include "Manager/SceneFlags.h"
#include "ui/ButtonLock.h"
#include "ui/ButtonVexAdapter.h"

#include "engine/Scene.h"

#include <functional>
#include <initializer_list>
#include <string>

class GameManager;
class MedalManager;
class SoundManager;

namespace engine {
class EventCustom;
namespace ui {
class Widget;
}
}  // namespace engine

class SceneVex : public engine::Scene, public ButtonVexAdapter<int>, public SceneTypes, public ButtonLockOwner {
public:
    enum kFadeInType { kFadeBack = 0, kFadeFront = 1 };

    static constexpr const char* kFadeFile = "common_fade.csb";
    static constexpr const char* kMedalFile = "common_medal.csb";
    static constexpr float kMedalShowSeconds = 5.0f;
    // Tutorial popups stay above every other popup of a scene.
    static constexpr int kTutorialPopupZOrder = 1000;
    // The seven rewarded-video events every scene handles while it is the running one.
    static const char* const kVideoEvents[7];

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // Starts a screen change unless one is under way; 0 asks for nothing.
    void moveScene(int target);
    virtual void onMoveScene(int target) = 0;
    virtual void cancelMoveScene();
    bool getIsMovingScene() const { return m_isMovingScene; }
    // What an onMoveScene ends with: replaces the running scene by the screen `target` when it is one of the screens
    // this one leads to (`reachable`); anything else is logged, the move is cancelled and the curtain opens again.
    // `fadeSeconds` > 0 cross-fades.
    void replaceSceneWith(int target, std::initializer_list<int> reachable, float fadeSeconds = 0.0f);
    // A new scene running the screen `target` (a kSceneType); nullptr for none or a type without a screen.
    static engine::Scene* createScreen(int target);

    // Whether the touch of `sender` moved vertically by more than the threshold (a scroll, not a tap).
    bool shouldCancelTap(engine::Ref* sender) const;

    // Closes the curtain ("fade", or "fade_front" for kFadeFront), then runs the callback.
    void showFadeIn(std::function<void()> callback, int type = kFadeBack);
    // Opens the curtain on the next frame, then runs the callback.
    void showFadeOut(std::function<void()> callback);

    void showMedal(int medalId);
    void hideMedal();
    bool getIsMedalPending() const { return m_isMedalPending; }
    void setIsMedalPending(bool pending) { m_isMedalPending = pending; }

    // Opens the tutorial popup of `key` after the step's delay unless one is open; closing it counts the step and
    // runs `callback` (SceneVexTutorial.cpp).
    void showTutorialPopup(const std::string& key, std::function<void()> callback);
    bool isTutorialPopupShown() const;
    virtual std::function<void()> getHideTutorialPopupCB() const { return m_hideTutorialPopupCB; }
    virtual void setHideTutorialPopupCB(std::function<void()> callback) { m_hideTutorialPopupCB = std::move(callback); }

    void showVideo(std::function<void()> callback);
    void showAdstirVideo(std::function<void()> callback);
    void noticeVideoResult();
    // A video that ended without its reward (stopped early, failed to load or start): the sound comes back.
    void restoreVolumesAfterVideo();
    void customEventHandler(engine::EventCustom* event);
    void addCustomEventListener();
    void removeCustomEventListner();

    void updateNotificationLabo();
    void updateNotificationRecord();
    void updateCommonHeaderTutorialOpacity();

    // Lays the screen and its popups out again for the visible size now, as a screen built at that size is laid
    // out: the director's kEventVisibleSizeChanged calls it for the running scene, and entering does too.
    void followVisibleSize();
    // The visible height the screen is laid out for.
    float getLaidOutHeight() const { return m_laidOutHeight; }

    engine::Node* getCsb() const { return m_csb; }
    engine::Node* getCommonHeader() const { return m_commonHeader; }
    float getTapCancelThreshold() const { return m_tapCancelThreshold; }
    const std::string& getTutorialPopupName() const { return m_tutorialPopupName; }
    // The press state every button of this screen and its popups shares.
    ButtonLock& getButtonLock() override { return m_buttonLock; }

protected:
    SceneVex();
    ~SceneVex() override;

    void setCsb(engine::Node* csb) { m_csb = csb; }
    // What the screen's init placed for the visible height, moved for a height `dy` points taller (shorter when
    // negative). The popups and the curtains are SceneVex's own work.
    virtual void layOutForHeightChange(float dy) { (void)dy; }
    void setCommonHeader(engine::Node* header) { m_commonHeader = header; }

    bool m_isMovingScene = false;
    SoundManager* m_soundManager = nullptr;
    GameManager* m_gameManager = nullptr;
    MedalManager* m_medalManager = nullptr;
    bool m_isMedalPending = false;
    engine::Node* m_csb = nullptr;
    engine::Node* m_commonHeader = nullptr;
    float m_tapCancelThreshold = 10.0f;
    std::string m_tutorialPopupName = "nameTutorialPopup";
    std::function<void()> m_videoCallback;
    bool m_videoMuted = false;  // the sound was turned down for a video that has not ended yet
    std::function<void()> m_hideTutorialPopupCB;
    float m_laidOutHeight = 0.0f;
    ButtonLock m_buttonLock;
};
