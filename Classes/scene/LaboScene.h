// LaboScene: the laboratory, where the player spends yen. Two tabs over the background of the player's grade:
// the research list (every sprout kind found, two to a row, with its rank stars, selling price and research
// button) and the grade tab (the next grade, its cost, the player's cash and the purchase button).
//
// A research is bought in the research popup (PopupLaboSprout), which the scene keeps as a hidden child and which
// tells the scene through "EVENT_RESEARCH_SPROUT" to redraw the sprout's cell; a grade is bought here
// (pushUpgradeLabo), after which the cash counts down, the purchase plays and the scene returns to the field,
// which greets the new grade. Both purchases go through VDUtil::LaboUtil, which charges once and saves at once.
// The research tutorial's last step ("researchSprout2") is shown here when the research popup has finished.
//
// Owns its layouts through the node tree; its listeners are bound to the scene node and go with it. Lives until
// replaced. Engine thread only.
#pragma once

#include "scene/SceneVex.h"

#include "engine/ui/Widget.h"

#include <cstdint>
#include <map>

namespace VDUtil {
struct ResearchOffer;
}

class PopupLaboSprout;
class PopupMoreSprout;

namespace Vendelo {
class HouseWall;
}

namespace engine {
namespace ui {
class ListView;
}
}  // namespace engine

class LaboScene : public SceneVex {
public:
    enum kState { kStateLabo = 0, kStateGrade = 1 };
    // Research button states of a sprout's cell.
    enum kSproutButtonState { kButtonResearch = 0, kButtonMaxRank = 1, kButtonFixedRank = 2, kButtonNeedsHarvests = 3 };
    enum kButton {
        kButtonUpgrade = 0,
        kButtonGradeTab = 1,
        kButtonLaboTab = 2,
        kButtonBack = 3,
        kButtonBook = 4,
        kButtonRecord = 5,
        kButtonMore = 6,
        kButtonWall = 7
    };

    static constexpr const char* kLayoutFile = "labo_scene.csb";
    static constexpr const char* kTabFile = "labo_tab.csb";
    static constexpr const char* kOtherFile = "labo_contents_ohter.csb";
    static constexpr const char* kRowFile = "labo_contents_pirrin.csb";
    static constexpr const char* kGradeFile = "labo_contents_grade.csb";
    static constexpr const char* kResearchEvent = "EVENT_RESEARCH_SPROUT";
    static constexpr const char* kResearchTutorialEvent = "EVENT_RESEARCH_SPROUT_TUTORIAL";
    static constexpr const char* kCashTimer = "laboCashCountDown";
    static constexpr float kCashTickSeconds = 1.0f / 30.0f;
    static constexpr float kCashTicks = 30.0f;
    // The grade picture's place in the grade tab, points.
    static constexpr engine::Size kThumbBox{480.0f, 300.0f};

    // Constructed and initialised; autoreleased. nullptr when the laboratory's layout cannot be built.
    static LaboScene* create();
    // A new engine scene holding a new laboratory: what another scene replaces itself with. nullptr on failure.
    static engine::Scene* createScene();

    bool init() override;
    void onMoveScene(int target) override;

    void switchTab(kState state);
    void updateLaboUI();
    void updateSproutContentsBody(engine::Node* cell, int sproutId);
    int getSproutButtonState(int sproutId) const;
    // The research button's state for a kind's offer.
    static int buttonStateOf(const VDUtil::ResearchOffer& offer);
    void pushUpgradeLabo(engine::Ref* sender, engine::ui::Widget::kTouchEventType type);
    void updateLaboTextYen();
    void addListener();
    void eventResearchSproutCB();

    kState getState() const { return m_state; }
    engine::Node* getGradeContents() const { return m_gradeContents; }
    engine::ui::ListView* getLaboList() const { return m_laboList; }
    engine::ui::ListView* getGradeList() const { return m_gradeList; }
    const std::map<int, engine::Node*>& getContentsBySprout() const { return m_contentsBySprout; }
    engine::ui::Widget* getArrowButton() const { return m_arrowButton; }
    PopupLaboSprout* getLaboSproutPopup() const { return m_laboSproutPopup; }
    PopupMoreSprout* getMoreSproutPopup() const { return m_moreSproutPopup; }
    Vendelo::HouseWall* getHouseWall() const { return m_houseWall; }
    uint64_t getDisplayedCash() const { return m_displayedCash; }
    uint64_t getCashStep() const { return m_cashStep; }
    float getCashStepFraction() const { return m_cashStepFraction; }
    bool getIsUpgrading() const { return m_isUpgrading; }

protected:
    LaboScene();
    ~LaboScene() override;

protected:
    void layOutForHeightChange(float dy) override;

private:
    void wireHeader();
    void buildBackground();
    void buildLaboList();
    void buildGradeList();
    void stretchList(engine::ui::ListView* list);
    void goTo(int target);

    engine::Node* m_gradeContents = nullptr;
    engine::ui::ListView* m_laboList = nullptr;
    engine::ui::ListView* m_gradeList = nullptr;
    std::map<int, engine::Node*> m_contentsBySprout;
    engine::ui::Widget* m_arrowButton = nullptr;
    uint64_t m_cashStep = 0;
    float m_cashStepFraction = 0.0f;
    float m_cashFractionSum = 0.0f;
    uint64_t m_displayedCash = 0;
    PopupLaboSprout* m_laboSproutPopup = nullptr;
    PopupMoreSprout* m_moreSproutPopup = nullptr;
    Vendelo::HouseWall* m_houseWall = nullptr;
    kState m_state = kStateLabo;
    // A grade purchase is under way: its button takes no second press, the tab stays, the scene leaves after it.
    bool m_isUpgrading = false;
    float m_backgroundHeight = 0.0f;
    // The background panel's height in its layout, and how much it was stretched to reach the window's bottom.
    float m_panelHeight = 0.0f;
    float m_panelGrowth = 0.0f;
    engine::Node* m_backgroundNode = nullptr;
};
