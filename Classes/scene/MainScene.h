// MainScene: the field, where the player spends the game. A background of the laboratory grade above a field of
// 17 holes, each a sprout node; the footer (spray, moisture gauge, video button) and the common header (money
// counter, navigation, medal toast, ranking button).
//
// The rules run in a Field (rules/Field.h) built with this scene's sprout nodes: it restores the holes from the
// game state, catches up the time away (holes, then moisture, then sprays) at creation and on
// "EVENT_COME_TO_FOREGROUND_MAIN", and steps growth, moisture, sprays and fevers each frame. This scene draws
// what the rules did (idle animations, gauge, footer counts, money counter), shows queued medals and saves when it
// hands over to another scene after "mainSceneSaveDataTime" seconds.
//
// Touch and harvest, the spray press, fever presentation, popups and tutorials build on the members here: the
// field node, the sprouts (index = hole - 1), the Field model and the per-frame hooks in update.
//
// Owns its layouts through the node tree and the Field (which holds a reference on each sprout node). Lives until
// replaced. Engine thread only.
#pragma once

#include "rules/Field.h"
#include "scene/SceneVex.h"

#include "rules/SproutNode.h"

#include "engine/Types.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class Label;
class Scene;
}  // namespace engine

class MainScene : public SceneVex {
public:
    using SproutNodeType = SproutNode;

    static constexpr const char* kLayoutFile = "main_scene.csb";
    static constexpr const char* kFeverBackgroundFile = "background/bg_fever.csb";
    static constexpr const char* kFeverEffectFile = "background/bg_fever_effect.csb";
    static constexpr const char* kHeaderTimelineFile = "common_header.csb";
    static constexpr const char* kForegroundEvent = "EVENT_COME_TO_FOREGROUND_MAIN";
    static constexpr float kDesignHeight = 1334.0f;
    static constexpr int kMoneyAnimationFrames = 10;
    static constexpr float kMedalPopupWait = 0.1f;
    // Hole positions in the field, hole 1 to 17.
    static const std::array<engine::Vec2, 17> kHolePositions;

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

    void updateMoistImage();
    // "moist_bar_front" shows the moisture percent.
    void updateMoistGauge();
    void updateFooterSpray();
    void updateSprayButton(bool enable, bool touchOnly);
    void recoverVideoCountIfPossible();
    void unlockHeaderButton(const std::string& name);

    Field* getField() const { return m_field.get(); }
    const std::vector<SproutNodeType*>& getSprouts() const { return m_sprouts; }
    engine::Node* getFieldNode() const { return m_fieldNode; }
    engine::Node* getFooter() const { return m_footer; }
    engine::Node* getBackground() const { return m_background; }
    engine::Node* getFeverBackground() const { return m_feverBackground; }
    engine::Node* getFeverEffect() const { return m_feverEffect; }
    engine::Label* getMoneyLabel() const { return m_moneyLabel; }
    uint64_t getShownMoney() const { return m_shownMoney; }
    float getSceneClock() const { return m_sceneClock; }
    int getHoleCount() const { return m_holeCount; }

protected:
    MainScene();
    ~MainScene() override;

private:
    void layOutBackground(engine::Node* node, float screenHeight);
    void wireHeader();
    void wireFooter();
    void showNextMedal(float dt);
    void updateMoneyCounter();

    float m_sprayRecoveryInterval = 0.0f;
    float m_pullThreshold = 0.0f;
    float m_medalPopupClock = 0.0f;
    float m_sceneClock = 0.0f;
    engine::Node* m_background = nullptr;
    engine::Node* m_feverBackground = nullptr;
    engine::Node* m_feverEffect = nullptr;
    engine::Node* m_fieldNode = nullptr;
    engine::Node* m_footer = nullptr;
    engine::Label* m_moneyLabel = nullptr;
    int m_holeCount = 0;
    std::vector<SproutNodeType*> m_sprouts;
    std::unique_ptr<Field> m_field;
    uint64_t m_shownMoney = 0;
    uint64_t m_moneyStep = 1;
    uint64_t m_moneyTarget = 0;
    bool m_moneyAnimationArmed = true;
    int m_moneyAnimationFrames = kMoneyAnimationFrames;

    // What the footer last showed, so a frame redraws only what the rules changed.
    int m_shownMoistLevel = -1;
    int m_shownSprayCount = -1;
    int m_shownMinutesToFull = -1;
};
