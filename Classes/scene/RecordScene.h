// RecordScene: the player's record book (記録). The medal tab shows every medal of the master data five to a row,
// earned ones with their picture (new ones with a badge), with the completion percentage and a detail panel for
// the selected medal; the trophy tab lists the trophies won in ranking events four to a row, a browser of the
// laboratory grades reached and the lifetime statistics. A tap on a trophy asks the ranking service for the
// player's name and shows the trophy popup (place 1).
//
// Reads the game state once at creation, except the selected medal (lastMedalId) and the medals' isNew flags,
// which it writes (saved with the next save). Owns its layouts through the node tree; the managers are singletons
// it points at. Lives until the next scene change. Engine thread only; the ranking service's answer is applied on
// a later frame through the engine's queue, and only while this scene is still the current one.
#pragma once

#include "scene/SceneVex.h"

#include "engine/ui/Widget.h"

#include <map>
#include <memory>
#include <string>

class RankingManager;

namespace engine {
class Scene;
namespace ui {
class ListView;
}
}  // namespace engine

class RecordScene : public SceneVex {
public:
    enum kState { kStateMedal = 0, kStateTrophy = 1 };
    static constexpr const char* kLayoutFile = "record_scene.csb";
    static constexpr const char* kTabFile = "record_tab.csb";
    static constexpr const char* kMedalRowFile = "record_medal_contents.csb";
    static constexpr const char* kMedalCellFile = "record_medal_contents_body.csb";
    static constexpr const char* kTrophyHeadFile = "record_trophy_contents_0.csb";
    static constexpr const char* kTrophyRowFile = "record_trophy_contents_1.csb";
    static constexpr const char* kTrophyEmptyFile = "record_trophy_contents_1_empty.csb";
    static constexpr const char* kStatsFile = "record_trophy_contents_2.csb";
    static constexpr const char* kTrophyCellFile = "record_trophy_contents_body.csb";
    static constexpr int kMedalsPerRow = 5;
    static constexpr int kTrophiesPerRow = 4;

    static RecordScene* create();
    // A new engine scene holding a new record scene.
    static engine::Scene* createScene();

    bool init() override;
    void onMoveScene(int target) override;

    void switchTab(kState state);
    void setMedalContent(engine::Node* cell, int medalId, int position);
    void updateMedalDetail(int medalId);
    void updateLastMedalId();
    void pushMedalButton(engine::Ref* sender, engine::ui::Widget::kTouchEventType type);
    // The tag of a medal's button: the base plus the medal id, -1 when that would not fit an int.
    int medalTag(int medalId) const;
    bool setTrophyContent(engine::Node* cell, int rankingId);
    void pushTrophyButton(engine::Ref* sender, engine::ui::Widget::kTouchEventType type);
    void updateLaboInfo();

    kState getState() const { return m_state; }
    engine::Node* getDetailPanel() const { return m_detailPanel; }
    engine::ui::ListView* getMedalList() const { return m_medalList; }
    engine::ui::ListView* getTrophyList() const { return m_trophyList; }
    engine::Node* getStatsPanel() const { return m_statsPanel; }
    const std::map<int, engine::Node*>& getMedalCells() const { return m_medalCells; }
    int getShownLaboGrade() const { return m_shownLaboGrade; }

protected:
    RecordScene();
    ~RecordScene() override;

protected:
    void layOutForHeightChange(float dy) override;

private:
    void wireHeader();
    void buildMedalList();
    void buildTrophyList();
    void buildStatsPanel();
    void wireTabs();
    void shiftLaboGrade(int by);

    RankingManager* m_rankingManager = nullptr;
    engine::Node* m_detailPanel = nullptr;
    engine::ui::ListView* m_medalList = nullptr;
    engine::ui::ListView* m_trophyList = nullptr;
    std::map<int, engine::Node*> m_medalCells;
    engine::Node* m_statsPanel = nullptr;
    int m_medalTagBase = 10000;
    int m_trophyTagBase = 20000;
    int m_shownLaboGrade = 1;
    bool m_tapArmed = false;
    kState m_state = kStateMedal;
    // Answers of the ranking service hold a weak copy: an answer that comes after the scene is gone finds it expired.
    std::shared_ptr<int> m_lifeToken = std::make_shared<int>(0);
};
