// MainScene: the field, where the player spends the game. A background of the laboratory grade above a field of
// 17 holes, each a sprout node; the footer (spray, moisture gauge, video button) and the common header (money
// counter, navigation, medal toast, ranking button).
//
// The rules run in a Field (rules/Field.h) built with this scene's sprout nodes: it restores the holes from the
// game state, catches up the time away (holes, then moisture, then sprays) at creation and on
// "EVENT_COME_TO_FOREGROUND_MAIN", and steps growth, moisture, sprays and fevers each frame. This scene draws
// what the rules did (idle animations, gauge, footer counts, money counter), shows queued medals and saves when it
// hands over to another scene after "mainSceneSaveDataTime" seconds. While it runs it also saves what changed every
// "fieldSaveInterval" seconds of play (a minute by default; GameManager::saveChanges writes nothing when nothing
// changed), so a crash or a killed session loses at most that much.
//
// The field's parts live in scene/field/, each owning its nodes and timers: the holes and the harvest's touch
// (HolesController), the footer's spray, moisture, video offer and camera (FooterController), the fever's
// presentation (FeverController), the ad spot and the full-screen ads (AdSpotController), the tutorial's steps and
// the header buttons they unlock (TutorialGuide), the laboratory's greeting of a grade bought (LaboLinkController),
// the ranking event's header button and its flows (RankingButtonController), the header's navigation, money
// counter and the laboratory's name (HeaderController). This scene builds the layout, makes the Field with the
// holes' sprout nodes, and wires the parts to the rules and the managers: each frame it runs the rules, then lets
// each part follow what they did, shows the new-sprout cards and the medal toasts, and saves on its interval.
//
// Owns its layouts through the node tree and the Field (which holds a reference on each sprout node). Lives until
// replaced. Engine thread only.
#pragma once

#include "rules/Field.h"
#include "scene/SceneVex.h"
#include "scene/field/AdSpotController.h"
#include "scene/field/FeverController.h"
#include "scene/field/FooterController.h"
#include "scene/field/HeaderController.h"
#include "scene/field/HolesController.h"
#include "scene/field/LaboLinkController.h"
#include "scene/field/RankingButtonController.h"
#include "scene/field/TutorialGuide.h"

#include "scene/SproutNode.h"

#include "engine/Types.h"
#include "engine/ui/Widget.h"

#include <cstdint>
#include <memory>
#include <vector>

class PopupShare;
class InfeedAdNode;
class PopupSprout;

namespace engine {
class Label;
class Scene;
}  // namespace engine

class MainScene : public SceneVex {
public:
    using SproutNodeType = SproutNode;

    static constexpr const char* kLayoutFile = "main_scene.csb";
    // Keys of the field's own buttons in its adapter (the header's navigation uses the scene types 1-7): one
    // table, so no two buttons share a key and replace each other's handler.
    enum kButtonKey { kButtonSupply = 100, kButtonMedal = 101, kButtonCamera = 102, kButtonRanking = 103 };
    static constexpr float kMedalPopupWait = 0.1f;

    // Constructed and initialised; autoreleased. nullptr when the field's layout cannot be built.
    static MainScene* create();
    // A new engine scene holding a new main scene: what another scene replaces itself with.
    static engine::Scene* createScene();

    bool init() override;
    void update(float dt) override;
    void onMoveScene(int target) override;

    void createPirrin();
    void deletePirrin();
    void addListener();
    // The time spent in the background, applied to the field, moisture, sprays and the video count.
    void onComeToForeground();

    void layOutForHeightChange(float dy) override;
    // Whether the screen behind a header button is part of this build; the others stay locked.
    static bool isSceneAvailable(int sceneType);

    // The holes and the harvest's touch.
    HolesController* getHoles() const { return m_holes.get(); }

    // A medal the rules queued waits for its toast.
    void noteMedalPending();

    // The footer: spray, moisture, the video offer, the camera.
    FooterController* getFooterController() const { return m_footerPart.get(); }
    // The fever's presentation; the rules' state is the Field's.
    FeverController* getFeverController() const { return m_fever.get(); }
    int getFeverState() const;
    // The tutorial's steps on the field, the laboratory's greeting.
    TutorialGuide* getTutorialGuide() const { return m_tutorial.get(); }
    LaboLinkController* getLaboLink() const { return m_laboLink.get(); }

    // The ranking event's header button, its popups and the refresh.
    RankingButtonController* getRankingButton() const { return m_ranking.get(); }

    PopupSprout* getPopupSprout() const { return m_popupSprout; }

    // The ad spot in the background and the full-screen ads.
    AdSpotController* getAdSpot() const { return m_adSpot.get(); }
    InfeedAdNode* getInfeedAd() const { return m_adSpot->getInfeedAd(); }
    PopupShare* getSharePopup() const { return m_sharePopup; }

    Field* getField() const { return m_field.get(); }
    const std::vector<SproutNodeType*>& getSprouts() const { return m_holes->getSprouts(); }
    engine::Node* getFieldNode() const { return m_fieldNode; }
    engine::Node* getFooter() const { return m_footer; }
    engine::Node* getBackground() const { return m_background; }
    engine::Node* getFeverBackground() const { return m_fever->getBackground(); }
    engine::Node* getFeverEffect() const { return m_fever->getEffect(); }
    // The common header: navigation, money, the laboratory's name.
    HeaderController* getHeader() const { return m_header.get(); }
    engine::Label* getMoneyLabel() const { return m_header->getMoneyLabel(); }
    uint64_t getShownMoney() const { return m_header->getShownMoney(); }
    float getSceneClock() const { return m_sceneClock; }
    // Seconds of play between the field's periodic saves: "fieldSaveInterval", a minute when the catalogue has none.
    static float getSaveInterval();
    static constexpr float kDefaultSaveInterval = 60.0f;
    int getHoleCount() const { return m_holes->getHoleCount(); }

protected:
    MainScene();
    ~MainScene() override;

private:
    void showNextMedal(float dt);
    void showNextNewSprout();

    float m_medalPopupClock = 0.0f;
    float m_sceneClock = 0.0f;
    float m_saveClock = 0.0f;  // play since the last periodic save
    engine::Node* m_background = nullptr;
    engine::Node* m_fieldNode = nullptr;
    engine::Node* m_footer = nullptr;
    std::unique_ptr<Field> m_field;

    PopupSprout* m_popupSprout = nullptr;
    PopupShare* m_sharePopup = nullptr;
    std::unique_ptr<HeaderController> m_header = std::make_unique<HeaderController>(*this);
    std::unique_ptr<HolesController> m_holes = std::make_unique<HolesController>(*this);
    std::unique_ptr<FooterController> m_footerPart = std::make_unique<FooterController>(*this);
    std::unique_ptr<FeverController> m_fever = std::make_unique<FeverController>(*this);
    std::unique_ptr<AdSpotController> m_adSpot = std::make_unique<AdSpotController>(*this);
    std::unique_ptr<TutorialGuide> m_tutorial = std::make_unique<TutorialGuide>(*this);
    std::unique_ptr<LaboLinkController> m_laboLink = std::make_unique<LaboLinkController>(*this);
    std::unique_ptr<RankingButtonController> m_ranking = std::make_unique<RankingButtonController>(*this);
};
