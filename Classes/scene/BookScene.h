// BookScene: the pictorial book. A list of every sprout kind the player may see, in catalogue order, a detail panel for the selected kind (its picture on the background of its grade,
// number, name, first-harvest date and count; or a silhouette and a hint while it is not found yet or locked), a
// strip of the neighbouring pictures, left and right steps through the catalogue, the completion rate and one
// house-ad row among the kinds (a one-line InfeedAdNode; the row goes when no ad comes). The
// selection is the player's lastBookSproutId, so the book reopens where it was left; a found kind's card opens
// in book mode from "btn_detail".
//
// Built fresh on every entry (the list never changes while the scene runs). Owns its layouts through the node
// tree, the card (a hidden child) and a reference on the ad row's InfeedAdNode. Engine thread only.
#pragma once

#include "scene/SceneVex.h"

#include "engine/ui/Widget.h"

#include <map>
#include <string>

class InfeedAdNode;
class PopupSprout;

namespace engine {
class Sprite;
namespace ui {
class ListView;
}
}  // namespace engine

class BookScene : public SceneVex {
public:
    enum kSproutStatus { kStatusFound = 0, kStatusNotFound = 1, kStatusLocked = 2 };
    enum kUpdateListViewType { kAfterTap = 0, kFirstLayout = 1, kAfterLeft = 2, kAfterRight = 3 };
    enum kButton { kButtonBack = 0, kButtonLabo = 1, kButtonRecord = 2, kButtonDetail = 3 };

    static constexpr const char* kLayoutFile = "book_scene.csb";
    static constexpr const char* kRowFile = "book_contents.csb";
    static constexpr const char* kAdRowFile = "book_contents_ad.csb";
    static constexpr const char* kDetailFile = "book_detail.csb";
    static constexpr const char* kLockBackgroundFile = "background/bg_lock.csb";
    static constexpr const char* kSelectedNameColor = "#ED3800";
    static constexpr const char* kNameColor = "#837260";

    // Constructed and initialised; autoreleased. nullptr when the book's layout cannot be built.
    static BookScene* create();
    // A new engine scene holding a new book: what another scene replaces itself with.
    static engine::Scene* createScene();

    bool init() override;
    void onMoveScene(int target) override;

    virtual InfeedAdNode* getInfeedUtil() const { return m_infeedUtil; }
    virtual void setInfeedUtil(InfeedAdNode* node);

    int getSproutStatus(int sproutId) const;
    // The displayOrder under which the kind is listed; -1 when it is not listed.
    int getDisplayOrder(int sproutId) const;
    void changeCurrentSproutId(int sproutId);
    void addSproutRow(int sproutId, engine::ui::ListView* list);
    // The ad row, tagged with the id of the sprout row that follows it (0 at the end of the list).
    void addAdRow(int sproutId, engine::ui::ListView* list);
    void updateListView(kUpdateListViewType type);
    void updateDetail();
    void updateDetailSproutImage(int sproutId);
    void replaceSproutImage(engine::Sprite* sprite, int sproutId) const;
    void updateLeftRightButton();
    void onTapSproutRow(engine::Ref* sender, engine::ui::Widget::kTouchEventType type);
    void onTapAdRow(engine::Ref* sender, engine::ui::Widget::kTouchEventType type);
    // The step buttons; they act when the touch begins.
    void onTapLeft(engine::Ref* sender, engine::ui::Widget::kTouchEventType type);
    void onTapRight(engine::Ref* sender, engine::ui::Widget::kTouchEventType type);
    void onTapDetail();

    // Found x 100 / counted, rounded down, over the kinds that count toward completion; 0 when none counts.
    static int computeCompletionRate();

    engine::Node* getDetailPanel() const { return m_detailPanel; }
    engine::ui::ListView* getListView() const { return m_listView; }
    PopupSprout* getSproutPopup() const { return m_sproutPopup; }
    const std::map<int, int>& getDisplayList() const { return m_displayList; }
    const std::map<int, float>& getRowOffsets() const { return m_rowOffsets; }
    float getRowHeight() const { return m_rowHeight; }
    float getAdRowHeight() const { return m_adRowHeight; }
    float getInitialInnerY() const { return m_initialInnerY; }
    // The ad row's item while it is in the list, else nullptr.
    engine::Node* getAdRow() const { return m_adRow; }

    static constexpr int kItemTagBase = 10000;
    static constexpr int kButtonTagBase = 20000;

protected:
    BookScene();
    ~BookScene() override;

protected:
    void layOutForHeightChange(float dy) override;

private:
    void wireHeader();
    // The list position of the selected kind in displayList (0-based), or -1.
    int selectedPosition() const;
    // The kind at a list position, or 0.
    int sproutAtPosition(int position) const;
    void step(int direction);
    void playDetailAnimation(const std::string& name);
    // No ad came: the row goes and the rows below it move up.
    void removeAdRow();
    // The background of the detail panel for a status: the kind's grade when found, the locked one otherwise.
    void setBackground(int status);

    engine::Node* m_detailPanel = nullptr;
    int m_itemTagBase = kItemTagBase;
    int m_buttonTagBase = kButtonTagBase;
    float m_rowHeight = 0.0f;
    float m_adRowHeight = 0.0f;
    float m_initialInnerY = -1.0f;
    bool m_listLaidOut = false;
    std::map<int, float> m_rowOffsets;
    std::map<int, int> m_displayList;
    PopupSprout* m_sproutPopup = nullptr;
    engine::ui::ListView* m_listView = nullptr;
    InfeedAdNode* m_infeedUtil = nullptr;
    engine::Node* m_adRow = nullptr;
};
