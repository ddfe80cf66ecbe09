// RankingScene: the ranking event that is running, or during its after-event period the one that has just
// ended — its logo, dates and sprout, the player's own place (name, rank, score, trophy) and the top list from the
// ranking service — with the trophy classes, the service's own ranking page and the ranking-name entry.
//
// The scene stays behind its curtain until the service's list has come and the list is built. Every answer of the
// service is applied on a later frame through the engine's queue, and only while this scene is still the current
// one (an answer after the player left finds it gone). The two popups are hidden children reused for every
// showing. Lives until the player goes back to the field. Engine thread only.
#pragma once

#include "Manager/RankingManager.h"
#include "scene/SceneVex.h"

#include <memory>
#include <string>

class PopupRankingClass;
class PopupRankingName;

namespace engine {
class Scene;
namespace ui {
class ListView;
}
}  // namespace engine

class RankingScene : public SceneVex {
public:
    static constexpr const char* kLayoutFile = "ranking_scene.csb";
    static constexpr const char* kHeadFile = "ranking_contents_0.csb";
    static constexpr const char* kRowFile = "ranking_contents_1.csb";
    static constexpr const char* kFootFile = "ranking_contents_2.csb";
    // What the player is told when the name typed leaves nothing a name can show.
    static constexpr const char* kEmptyNameMessage = "名前を入力してください";

    // nullptr when no event is running or in its after-event period.
    static RankingScene* create();
    static engine::Scene* createScene();

    bool init() override;
    void onMoveScene(int target) override;

    // The event's logo, dates, sprout picture and sprout name, into the nodes of that name below `root` (the
    // scene's first item and the introduction popup share them).
    static void fillEventSummary(engine::Node* root, int rankingId);

    // The player's place, as the service reported it.
    void applyOwnPlace(int rank, const std::string& name, int score);
    // The top rows; rows with a score of 0 are not shown.
    void applyRankingList(const RankingManager::RankingListMap& rows);

    int getRankingId() const { return m_rankingId; }
    engine::Node* getHeaderNode() const { return m_headerNode; }
    engine::Node* getFirstItem() const { return m_firstItem; }
    engine::ui::ListView* getList() const { return m_list; }
    PopupRankingName* getNamePopup() const { return m_namePopup; }
    PopupRankingClass* getClassPopup() const { return m_classPopup; }
    bool isListBuilt() const { return m_listBuilt; }

protected:
    RankingScene();
    ~RankingScene() override;

protected:
    void layOutForHeightChange(float dy) override;

private:
    void pushName();
    // The player's row of the top list takes the new name at once, as the service will list it.
    void renameOwnRow(const std::string& oldName, const std::string& newName);
    void askOwnPlace();
    void askList();

    RankingManager* m_rankingManager = nullptr;
    engine::Node* m_headerNode = nullptr;
    PopupRankingName* m_namePopup = nullptr;
    PopupRankingClass* m_classPopup = nullptr;
    engine::ui::ListView* m_list = nullptr;
    engine::Node* m_firstItem = nullptr;
    int m_rankingId = -1;
    bool m_listBuilt = false;
    std::string m_shownName;
    // The player's place and score as the service last reported them (the row of the top list that is theirs).
    int m_ownRank = 0;
    int m_ownScore = 0;
    std::shared_ptr<int> m_lifeToken = std::make_shared<int>(0);
};
