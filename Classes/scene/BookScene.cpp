#include "scene/BookScene.h"

#include "Manager/GameManager.h"
#include "Manager/LayoutCache.h"
#include "Manager/SceneFlags.h"
#include "Manager/SoundManager.h"
#include "ad/InfeedAdNode.h"
#include "native/CommonNativeBridge.h"
#include "popup/PopupSprout.h"
#include "scene/LaboScene.h"
#include "scene/MainScene.h"
#include "scene/RecordScene.h"
#include "util/CsbUtil.h"
#include "Manager/SproutUtil.h"
#include "util/StringUtil.h"
#include "util/TimeUtil.h"

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/LayoutLoader.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Timeline.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A null root gives null, so lookups can be chained; setText() and setChildVisible() likewise skip
// a node the layout does not have.
engine::Label* label(engine::Node* root, const std::string& name) {
    return root ? root->getChildByName<engine::Label>(name) : nullptr;
}

void setText(engine::Node* root, const std::string& name, const std::string& text) {
    if (auto* l = label(root, name)) l->setString(text);
}

void setChildVisible(engine::Node* root, const std::string& name, bool visible) {
    if (engine::Node* node = root ? root->getChildByName(name) : nullptr) node->setVisible(visible);
}

// The format must hold exactly one int placeholder: "info_%d" with 2 gives "info_2". Text beyond
// 63 bytes is cut off.
std::string numbered(const char* format, int n) {
    char text[64];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

// The catalogue number as the book shows it: "???" for a kind outside the completion rate.
std::string catalogueNumber(const MasterRecords::Base& base) {
    return base.notIncludeCompRate ? std::string("???") : VDUtil::StringUtil::zeroPadNumber(base.displayOrder, 3);
}

// A user record alone is not enough, its count must be above zero. A true result also means the
// kind has an entry in the user map, which updateDetail() and onTapDetail() depend on when they
// call at().
bool isFound(int sproutId) {
    const auto& sprouts = GameManager::getInstance()->getUserSproutMap();
    const auto found = sprouts.find(sproutId);
    return found != sprouts.end() && found->second.count > 0;
}

}  // namespace

BookScene::BookScene() = default;
BookScene::~BookScene() {
    // Balances the retain() in setInfeedUtil().
    if (m_infeedUtil) m_infeedUtil->release();
}

// Takes a reference to the new node before giving up the old one. Passing the node already held
// changes nothing, and passing null just lets go of the current one.
void BookScene::setInfeedUtil(InfeedAdNode* node) {
    if (node == m_infeedUtil) return;
    if (node) node->retain();
    if (m_infeedUtil) m_infeedUtil->release();
    m_infeedUtil = node;
}

BookScene* BookScene::create() { return engine::finishCreate(new BookScene()); }

engine::Scene* BookScene::createScene() {
    BookScene* book = create();
    if (!book) return nullptr;
    auto* scene = engine::Scene::create();
    scene->addChild(book);
    return scene;
}

int BookScene::computeCompletionRate() {
    auto* gm = GameManager::getInstance();
    int counted = 0;
    int found = 0;
    for (const auto& [sproutId, base] : gm->getBaseMap()) {
        // The filter applies to both counters, so found cannot exceed counted and the rate stays
        // between 0 and 100.
        if (base.notIncludeCompRate || !VDUtil::SproutUtil::canSatisfyVersion(sproutId)) continue;
        ++counted;
        if (isFound(sproutId)) ++found;
    }
    // A catalogue with nothing to complete shows 0% rather than dividing by nothing.
    return counted == 0 ? 0 : found * 100 / counted;
}

bool BookScene::init() {
    if (!SceneVex::init()) return false;
    setName("BookScene");
    SceneFlags::getInstance()->setCurrentSceneType(kSceneBook);
    const float screenHeight = engine::Director::getInstance()->getVisibleSize().height;

    engine::Node* csb = LayoutCache::getInstance()->getNodeFromCachedCsbData(kLayoutFile);
    if (!csb) {
        engine::Log::error("BookScene: %s could not be built", kLayoutFile);
        return false;
    }
    // The height the window has beyond the layout. With a window of 1136 and a layout of 960 it is
    // 176: the layout moves up by that much to meet the top edge, and the list later grows by the
    // same amount to fill the gap below.
    const float extra = screenHeight - csb->getContentSize().height;
    csb->setPositionY(extra);
    addChild(csb);
    setCsb(csb);
    setCommonHeader(csb->getChildByName("common_header"));
    engine::Node* panel = csb->getChildByName("panel_detail");
    m_detailPanel = panel ? panel->getChildByName("detail") : nullptr;
    m_listView = csb->getChildByName<engine::ui::ListView>("list_view");
    // The later code uses these three without further checks, so a layout lacking one of them has
    // to stop here.
    if (!m_commonHeader || !m_detailPanel || !m_listView) {
        engine::Log::error("BookScene: %s lacks common_header, panel_detail/detail or list_view", kLayoutFile);
        return false;
    }

    updateNotificationLabo();
    updateNotificationRecord();
    wireHeader();

    setText(m_detailPanel, "text_per", numbered("%d", computeCompletionRate()) + "%");

    if (auto* left = m_detailPanel->getChildByName<engine::ui::Widget>("btn_left"))
        left->addTouchEventListener(
            [this](engine::Ref* sender, engine::ui::Widget::kTouchEventType type) { onTapLeft(sender, type); });
    if (auto* right = m_detailPanel->getChildByName<engine::ui::Widget>("btn_right"))
        right->addTouchEventListener(
            [this](engine::Ref* sender, engine::ui::Widget::kTouchEventType type) { onTapRight(sender, type); });
    // The popup lies 10 below the tutorial popup's z-order, so a tutorial can cover it.
    if ((m_sproutPopup = PopupSprout::create())) addChild(m_sproutPopup, kTutorialPopupZOrder - 10);
    addBtnDefaultInfo(kButtonDetail, m_detailPanel, "btn_detail");
    registerBtnFuncEnded(kButtonDetail, [this](engine::Ref*, engine::ui::Widget::kTouchEventType) { onTapDetail(); });

    // The list fills the window below the detail panel, however tall the window is.
    m_listView->setItemsMargin(0.0f);
    m_listView->setClippingEnabled(true);
    m_listView->setBounceEnabled(false);
    const engine::Size listSize = m_listView->getContentSize();
    // Growing by extra and moving down by extra keeps the list's top edge in place while its
    // bottom reaches the window's lower edge.
    m_listView->setContentSize(engine::Size(listSize.width, listSize.height + extra));
    m_listView->setPositionY(m_listView->getPositionY() - extra);

    // This row and the ad row below are built just to read their heights and are not added to the
    // scene. It has to happen before the rows are filled in, since the offsets are summed from
    // these heights.
    if (engine::Node* row = LayoutCache::getInstance()->getNodeFromCachedCsbData(kRowFile)) {
        m_rowHeight = row->getContentSize().height;
    }
    if (engine::Node* row = LayoutCache::getInstance()->getNodeFromCachedCsbData(kAdRowFile)) {
        m_adRowHeight = row->getContentSize().height;
    }

    // The catalogue by displayOrder; a later record with the same order replaces an earlier one.
    std::map<int, int> byOrder;
    for (const auto& [sproutId, base] : m_gameManager->getBaseMap()) byOrder[base.displayOrder] = sproutId;
    std::vector<int> listed;
    for (const auto& [order, sproutId] : byOrder) {
        const MasterRecords::Base& base = m_gameManager->getBaseMap().at(sproutId);
        // A kind outside the completion rate is listed once it has been found; other kinds are
        // listed even while unknown. Either way the kind must suit the version.
        if ((isFound(sproutId) || !base.notIncludeCompRate) && VDUtil::SproutUtil::canSatisfyVersion(sproutId))
            listed.push_back(sproutId);
    }
    // A selection the book does not list (a kind gone from the catalogue, a fresh save) starts at the top.
    const int current = m_gameManager->getLastBookSproutId();
    // The check for an empty list matters because front() must not be called on one.
    if (std::find(listed.begin(), listed.end(), current) == listed.end() && !listed.empty())
        changeCurrentSproutId(listed.front());

    // The ad row stands two rows below the selection, or directly above the row before the selection when that is
    // one of the last two (counted in listed rows, so kinds the book does not list leave no gap).
    const auto& bases = m_gameManager->getBaseMap();
    const int count = static_cast<int>(listed.size());
    const int selected = static_cast<int>(
        std::find(listed.begin(), listed.end(), m_gameManager->getLastBookSproutId()) - listed.begin());
    // With 10 rows, selection 3 puts the ad before row 5, selection 8 before row 7 and selection 9
    // before row 8. With a single row the result is -1, which no position matches, so the ad goes
    // to the end.
    const int adBefore = selected + 2 < count ? selected + 2 : selected - 1;
    float offset = 0.0f;
    for (int position = 0; position < count; ++position) {
        const int sproutId = listed[static_cast<std::size_t>(position)];
        if (position == adBefore) {
            addAdRow(sproutId, m_listView);
            offset += m_adRowHeight;
        }
        addSproutRow(sproutId, m_listView);
        // The offset is the distance from the list's top to the row's top, ad included. With rows
        // of 100, an ad of 80 and the ad before position 2, the offsets are 0, 100, 280 and 380.
        m_rowOffsets[sproutId] = offset;
        offset += m_rowHeight;
        m_displayList[bases.at(sproutId).displayOrder] = sproutId;
    }
    // A catalogue whose orders leave no such place still has its ad, at the end.
    if (!m_adRow) addAdRow(0, m_listView);

    // These calls come after the loop because they find the selection and its neighbours through
    // m_displayList.
    updateDetail();
    updateDetailSproutImage(m_gameManager->getLastBookSproutId());
    updateLeftRightButton();

    // The list lays out before the next frame; its resting position is known then.
    scheduleOnce(
        [this](float) {
            // At rest the container's y is minus the part of the content that does not fit:
            // content of 1000 in a list of 600 gives -400. updateListView() measures scrolling
            // from this value.
            m_initialInnerY = m_listView->getInnerContainerPosition().y;
            // Until this is set, updateListView() colours the rows but does not scroll, as the
            // resting position is still unknown.
            m_listLaidOut = true;
            updateListView(kFirstLayout);
        },
        0.0f, "bookInitialLayout");

    showFadeOut([] {});
    NativeExt::CommonNativeBridge::sendScreen("BookScene");
    return true;
}

void BookScene::wireHeader() {
    for (const char* name : {"yen_bg", "text_yen", "text_yen_label", "text_title", "ranking", "medal"})
        setChildVisible(m_commonHeader, name, false);
    // This tab leads to the screen already showing, so it is disabled.
    if (auto* book = m_commonHeader->getChildByName<engine::ui::Widget>("nav_1")) book->setEnabled(false);
    setChildVisible(m_commonHeader, "btn_back", true);

    const struct {
        int key;
        const char* name;
        int target;
    } buttons[] = {{kButtonBack, "btn_back", kSceneMain},
                   {kButtonLabo, "nav_0", kSceneLabo},
                   {kButtonRecord, "nav_2", kSceneRecord}};
    for (const auto& button : buttons) {
        addBtnDefaultInfo(button.key, m_commonHeader, button.name);
        // The target is copied into the callback because the buttons array is gone once this
        // method returns.
        registerBtnFuncEnded(button.key,
                             [this, target = button.target](engine::Ref*, engine::ui::Widget::kTouchEventType) {
                                 // Ignores further taps once a scene change is under way, so a
                                 // second one is not started.
                                 if (m_isMovingScene) return;
                                 showFadeIn([this, target] { moveScene(target); }, kFadeBack);
                             });
        // A screen that is not part of this build keeps its button locked, as on the field.
        if (!MainScene::isSceneAvailable(button.target)) {
            if (auto* widget = m_commonHeader->getChildByName<engine::ui::Widget>(button.name)) {
                // 153 of 255 is 60% opacity, which dims the button while the next call makes it
                // deaf to touches.
                widget->setOpacity(153);
                widget->setTouchEnabled(false);
            }
        }
    }
    updateCommonHeaderTutorialOpacity();
}

void BookScene::onMoveScene(int target) { replaceSceneWith(target, {kSceneMain, kSceneLabo, kSceneRecord}); }

// The laboratory grade is tested first, so a kind above the current grade counts as locked even if
// it was found before. The result also picks the info_0, info_1 or info_2 node in updateDetail(),
// so the status values and those node names must stay in step.
int BookScene::getSproutStatus(int sproutId) const {
    if (m_gameManager->getLaboratoryGrade() < VDUtil::SproutUtil::getMinLaboratoryGrade(sproutId, -1))
        return kStatusLocked;
    return isFound(sproutId) ? kStatusFound : kStatusNotFound;
}

// Searches by value, since the map is keyed by order. -1 means the book does not list the kind,
// and onTapSproutRow() uses that to ignore a tap.
int BookScene::getDisplayOrder(int sproutId) const {
    for (const auto& [order, id] : m_displayList)
        if (id == sproutId) return order;
    return -1;
}

// An unknown id is logged and the previous selection stays. The method changes the selection and
// nothing on screen; callers refresh the views themselves.
void BookScene::changeCurrentSproutId(int sproutId) {
    if (m_gameManager->getBaseMap().count(sproutId) == 0) {
        engine::Log::warning("BookScene: no sprout kind %d to select", sproutId);
        return;
    }
    m_gameManager->setLastBookSproutId(sproutId);
}

// The position is the place in the list, not the displayOrder: kinds with orders 1, 5 and 9 have
// positions 0, 1 and 2. -1 means the selection is not listed.
int BookScene::selectedPosition() const {
    const int selected = m_gameManager->getLastBookSproutId();
    int position = 0;
    for (const auto& [order, id] : m_displayList) {
        if (id == selected) return position;
        ++position;
    }
    return -1;
}

// Returns 0 for a position before the start or past the end, so callers may probe beyond the list,
// as step() and the picture strip do.
int BookScene::sproutAtPosition(int position) const {
    if (position < 0 || position >= static_cast<int>(m_displayList.size())) return 0;
    auto it = m_displayList.begin();
    std::advance(it, position);
    return it->second;
}

void BookScene::addSproutRow(int sproutId, engine::ui::ListView* list) {
    engine::Node* row = LayoutCache::getInstance()->getNodeFromCachedCsbData(kRowFile);
    const auto& bases = m_gameManager->getBaseMap();
    const auto base = bases.find(sproutId);
    if (!row || !list || base == bases.end()) return;
    auto* item = engine::ui::Layout::create();
    item->setContentSize(row->getContentSize());
    // The item and its button carry the kind id on top of separate bases. updateListView() finds
    // the selected row by the item's tag, and onTapSproutRow() gets the id back from the button's.
    item->setTag(m_itemTagBase + sproutId);
    item->addChild(row);
    if (auto* button = row->getChildByName<engine::ui::Widget>("btn")) {
        // Letting touches through allows a drag that begins on the button to scroll the list.
        button->setSwallowTouches(false);
        button->setTag(m_buttonTagBase + sproutId);
        button->addTouchEventListener(
            [this](engine::Ref* sender, engine::ui::Widget::kTouchEventType type) { onTapSproutRow(sender, type); });
    }
    setText(row, "text_num", catalogueNumber(base->second));
    setText(row, "text_name", isFound(sproutId) ? base->second.name : std::string("???"));
    list->pushBackCustomItem(item);
}

void BookScene::addAdRow(int sproutId, engine::ui::ListView* list) {
    engine::Node* row = LayoutCache::getInstance()->getNodeFromCachedCsbData(kAdRowFile);
    if (!row || !list) return;
    auto* item = engine::ui::Layout::create();
    item->setContentSize(row->getContentSize());
    // The tag holds the id of the kind whose row comes right after the ad, which removeAdRow()
    // reads to know where the offsets change.
    item->setTag(m_itemTagBase + sproutId);
    item->addChild(row);
    auto* button = row->getChildByName<engine::ui::Widget>("btn");
    if (button) {
        button->setTag(m_buttonTagBase + sproutId);
        button->setSwallowTouches(false);
        button->addTouchEventListener(
            [this](engine::Ref* sender, engine::ui::Widget::kTouchEventType type) { onTapAdRow(sender, type); });
    }
    list->pushBackCustomItem(item);
    m_adRow = item;

    // The ad node is retained and added to the scene, and both callbacks are set, before
    // getInfeedAd() is called, so a quick answer finds everything in place.
    InfeedAdNode* ad = InfeedAdNode::create(InfeedAdNode::kOneLineState);
    setInfeedUtil(ad);
    addChild(ad);
    ad->setGotOnlineAdInfoCB(
        [this, row, button](const std::string& titleShort, const std::string& serviceName, const std::string& link) {
            setText(row, "text_description", titleShort);
            setText(row, "text_name", serviceName);
            if (!button) return;
            button->setSwallowTouches(false);
            // The link is known only when the ad arrives, so the listener that opens it is added
            // here with its own copy.
            button->addTouchEventListener([this, link](engine::Ref* sender, engine::ui::Widget::kTouchEventType type) {
                if (type != engine::ui::Widget::kTouchEventType::kEnded || shouldCancelTap(sender)) return;
                m_soundManager->playSE("se_button");
                NativeExt::CommonNativeBridge::launchBrowser(link);
            });
        });
    ad->setFaildGettingAdInfoCB([this] { removeAdRow(); });
    ad->getInfeedAd();
}

// The index and tag are read before the item leaves the list, as the item may not outlive its
// removal. Clearing m_adRow makes a second call return at once.
void BookScene::removeAdRow() {
    if (!m_adRow) return;
    const long index = m_listView->getIndex(m_adRow);
    const int following = m_adRow->getTag() - m_itemTagBase;
    m_adRow = nullptr;
    if (index < 0) return;
    m_listView->removeItem(static_cast<std::size_t>(index));
    // The rows from the one that followed the ad move up by the ad's height.
    bool below = false;
    for (const auto& [order, sproutId] : m_displayList) {
        below = below || sproutId == following;
        // With offsets 0, 100, 280 and 380 and an ad of 80 before the third row, the last two
        // become 200 and 300, matching the rows' new places.
        if (below) m_rowOffsets[sproutId] -= m_adRowHeight;
    }
}

// There is nothing to open before the ad's details arrive.
void BookScene::onTapAdRow(engine::Ref*, engine::ui::Widget::kTouchEventType) {}

// Marks the selected row in every case, then scrolls to it unless the change came from a tap,
// where the row is already under the finger.
void BookScene::updateListView(kUpdateListViewType type) {
    const int selected = m_gameManager->getLastBookSproutId();
    const engine::Color3B selectedColor = VDUtil::CsbUtil::convertHexToColor3B(kSelectedNameColor);
    const engine::Color3B color = VDUtil::CsbUtil::convertHexToColor3B(kNameColor);
    for (engine::Node* item : m_listView->getItems()) {
        engine::Node* layer = item->getChildByName("Layer");
        engine::Node* highlight = layer ? layer->getChildByName("selected") : nullptr;
        // Items without this highlight node are passed over, so a row layout may leave it out.
        if (!highlight) continue;
        const bool isSelected = item->getTag() == m_itemTagBase + selected;
        highlight->setVisible(isSelected);
        if (auto* name = label(layer, "text_name"))
            name->setTextColor(engine::Color4B(isSelected ? selectedColor : color, 255));
    }
    if (type == kAfterTap || !m_listLaidOut) return;

    const auto row = m_rowOffsets.find(selected);
    if (row == m_rowOffsets.end()) return;
    // r is the top of the selected row and h the visible height; current is how far the list is
    // scrolled from its top. The three share one scale, so they can be compared directly.
    const float r = row->second;
    const float h = m_listView->getContentSize().height;
    const float current = m_listView->getInnerContainerPosition().y - m_initialInnerY;
    float s = current;
    if (type == kFirstLayout) {
        // Half a row of the one above stays visible as a hint that the list goes on: a row at 400
        // with height 100 gives 350. Kind 1 starts at the very top.
        s = selected == 1 ? 0.0f : r - m_rowHeight / 2.0f;
    } else {
        // Scrolls just far enough to show the whole row. With a visible height of 500, rows of 100
        // and no scroll, a row at 600 gives 700 - 500 = 200 and ends up at the bottom edge. A row
        // already in full view leaves s unchanged.
        if (r < current) s = r;
        if (current + h < r + m_rowHeight) s = r + m_rowHeight - h;
    }
    // From the top of the list (offset 0) to its end (container position 0).
    s = std::clamp(s, 0.0f, std::max(0.0f, -m_initialInnerY));
    // Turns the distance back into a container position: with a resting y of -400, s = 350 gives
    // -50, and the limit s = 400 gives 0, the end of the list.
    m_listView->setInnerContainerPosition(engine::Vec2(0.0f, m_initialInnerY + s));
}

void BookScene::layOutForHeightChange(float dy) {
    m_csb->setPositionY(m_csb->getPositionY() + dy);
    // The list keeps its top under the detail panel and reaches the window's bottom.
    const engine::Size size = m_listView->getContentSize();
    m_listView->setContentSize(engine::Size(size.width, size.height + dy));
    m_listView->setPositionY(m_listView->getPositionY() - dy);
    if (!m_listLaidOut) return;
    m_initialInnerY = m_listView->getMinInnerY();
    // The chosen kind's row where a book opened at this size puts it.
    updateListView(kFirstLayout);
}

void BookScene::setBackground(int status) {
    engine::Node* bg = m_detailPanel->getChildByName("bg");
    if (!bg) return;
    // The old background goes first, so if the new one cannot be built the area stays empty
    // instead of showing the wrong grade.
    bg->removeAllChildren();
    const int sproutId = m_gameManager->getLastBookSproutId();
    const std::string file = status == kStatusFound ? VDUtil::CsbUtil::getBackgroundCsbFileName(
                                                          VDUtil::SproutUtil::getMinLaboratoryGrade(sproutId, -1))
                                                    : std::string(kLockBackgroundFile);
    engine::Node* background = LayoutCache::getInstance()->getNodeFromCachedCsbData(file);
    if (!background) return;
    // Aligns the top edges; a background taller than its holder extends below it.
    background->setPositionY(bg->getContentSize().height - background->getContentSize().height);
    // The grade backgrounds carry the field's ad spot, which has no place in the book.
    setChildVisible(background, "mask", false);
    bg->addChild(background);
    // The timeline is optional: without one the background is simply shown as it was built.
    if (engine::Timeline* timeline = engine::LayoutLoader::createTimeline(file)) {
        background->runAction(timeline);
        timeline->play("bg_stop", false);
    }
}

void BookScene::updateDetail() {
    const int sproutId = m_gameManager->getLastBookSproutId();
    const auto& bases = m_gameManager->getBaseMap();
    const auto found = bases.find(sproutId);
    if (found == bases.end()) return;
    const MasterRecords::Base& base = found->second;
    const int status = getSproutStatus(sproutId);
    setBackground(status);
    for (int i = 0; i < 3; ++i) setChildVisible(m_detailPanel, numbered("info_%d", i), i == status);

    if (status == kStatusFound) {
        engine::Node* info = m_detailPanel->getChildByName("info_0");
        const UserRecords::UserSprout& user = m_gameManager->getUserSproutMap().get(sproutId);
        setText(info, "info_0_text_num", catalogueNumber(base));
        setText(info, "info_0_text_name", base.name);
        setText(info, "info_0_text_date", VDUtil::TimeUtil::convertDateToString(user.firstPickDate));
        setText(info, "info_0_text_get", numbered("%d本", user.count));
        setChildVisible(m_detailPanel, "btn_detail", true);
        return;
    }
    engine::Node* info = m_detailPanel->getChildByName(numbered("info_%d", status));
    setText(info, numbered("info_%d_text_num", status), catalogueNumber(base));
    setText(info, numbered("info_%d_text_name", status), "???");
    setText(info, numbered("info_%d_text_description", status),
            status == kStatusNotFound ? base.unpickHint : base.unlockHint);
    setChildVisible(m_detailPanel, "btn_detail", false);
}

void BookScene::replaceSproutImage(engine::Sprite* sprite, int sproutId) const {
    if (!sprite) return;
    // File numbers run one below the kind id, so kind 5 uses number 4. The folder and suffix then
    // follow the status: the original picture when found, _1 when not yet found and _0 when
    // locked.
    const std::string number = VDUtil::StringUtil::zeroPadNumber(sproutId - 1, 3);
    std::string file;
    switch (getSproutStatus(sproutId)) {
        case kStatusFound: file = "pirrin/original/pirrin_" + number + ".png"; break;
        case kStatusNotFound: file = "pirrin/book/pirrin_" + number + "_1.png"; break;
        default: file = "pirrin/book/pirrin_" + number + "_0.png"; break;
    }
    VDUtil::CsbUtil::replaceImage(sprite, file);
}

void BookScene::updateDetailSproutImage(int sproutId) {
    const int position = selectedPosition();
    // Without a listed selection there are no neighbours to work out, so the pictures stay as they
    // are.
    if (sproutId < 1 || position < 0) return;
    replaceSproutImage(m_detailPanel->getChildByName<engine::Sprite>("pirrin_main"), sproutId);
    engine::Node* strip = m_detailPanel->getChildByName("node_back");
    if (!strip) return;
    replaceSproutImage(strip->getChildByName<engine::Sprite>("pirrin_current"), sproutId);
    // At position 10, sprites 0 to 4 show positions 5 to 9 and sprites 5 to 7 show 11 to 13;
    // position 10 itself belongs to pirrin_current. Near either end the sprites without a
    // neighbour are hidden.
    for (int i = 0; i < 8; ++i) {
        auto* sprite = strip->getChildByName<engine::Sprite>(numbered("pirrin_%d", i));
        if (!sprite) continue;
        // Five before the selection, then three after it.
        const int neighbour = sproutAtPosition(i < 5 ? position - 5 + i : position - 4 + i);
        sprite->setVisible(neighbour != 0);
        if (neighbour != 0) replaceSproutImage(sprite, neighbour);
    }
}

void BookScene::updateLeftRightButton() {
    const int position = selectedPosition();
    const int last = static_cast<int>(m_displayList.size()) - 1;
    // An unlisted selection has position -1 and hides both arrows. Otherwise the first row hides
    // the left one and the last row the right one.
    setChildVisible(m_detailPanel, "btn_left", position > 0);
    setChildVisible(m_detailPanel, "btn_right", position >= 0 && position < last);
}

void BookScene::playDetailAnimation(const std::string& name) {
    engine::Timeline* timeline = engine::LayoutLoader::createTimeline(kDetailFile);
    if (!timeline) return;
    // Stops the timeline of the previous change, so quick taps restart the movement instead of
    // running several at once. If the new timeline cannot be loaded, the old one is left running.
    m_detailPanel->stopAllActions();
    m_detailPanel->runAction(timeline);
    timeline->play(name, false);
}

void BookScene::step(int direction) {
    const int position = selectedPosition();
    const int next = sproutAtPosition(position + direction);
    // The position needs its own test: from -1 a step to the right would land on position 0, which
    // is a real row. Returning here also keeps the button sound silent at the ends.
    if (position < 0 || next == 0) return;
    m_soundManager->playSE("se_button");
    // The selection must change before the calls below, because they read it from GameManager.
    changeCurrentSproutId(next);
    updateDetail();
    updateListView(direction < 0 ? kAfterLeft : kAfterRight);
    updateLeftRightButton();
    updateDetailSproutImage(next);
    // The pictures move against the step: going to the previous kind slides them to the right.
    playDetailAnimation(direction < 0 ? "scroll_right" : "scroll_left");
}

void BookScene::onTapLeft(engine::Ref*, engine::ui::Widget::kTouchEventType type) {
    // Reacts as the finger goes down, unlike the rows, which wait for its release so that a scroll
    // can still cancel the tap.
    if (type == engine::ui::Widget::kTouchEventType::kBegan) step(-1);
}

void BookScene::onTapRight(engine::Ref*, engine::ui::Widget::kTouchEventType type) {
    if (type == engine::ui::Widget::kTouchEventType::kBegan) step(1);
}

void BookScene::onTapSproutRow(engine::Ref* sender, engine::ui::Widget::kTouchEventType type) {
    if (type != engine::ui::Widget::kTouchEventType::kEnded || shouldCancelTap(sender)) return;
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node) return;
    const int sproutId = node->getTag() - m_buttonTagBase;
    const int selected = m_gameManager->getLastBookSproutId();
    // A tap on the selected row would replay the animation for nothing, and a kind missing from
    // m_displayList has no place to move to.
    if (sproutId == selected || getDisplayOrder(sproutId) < 0) return;
    m_soundManager->playSE("se_button");
    // Direction follows the catalogue order, not the ids: from order 8 to order 3 the pictures
    // slide right, as with the left arrow.
    const std::string animation = getDisplayOrder(sproutId) < getDisplayOrder(selected) ? "scroll_right"
                                                                                        : "scroll_left";
    changeCurrentSproutId(sproutId);
    updateDetail();
    updateListView(kAfterTap);
    updateLeftRightButton();
    updateDetailSproutImage(sproutId);
    playDetailAnimation(animation);
}

void BookScene::onTapDetail() {
    const int sproutId = m_gameManager->getLastBookSproutId();
    if (!m_sproutPopup || getSproutStatus(sproutId) != kStatusFound) return;
    const UserRecords::UserSprout& user = m_gameManager->getUserSproutMap().get(sproutId);
    m_sproutPopup->show(sproutId, PopupSprout::kModeBook, user.lastDateConditionId);
}
