#include "scene/RecordScene.h"

#include <limits>

#include "GameApplication.h"

#include "Manager/GameManager.h"
#include "Manager/LayoutCache.h"
#include "Manager/RankingManager.h"
#include "Manager/SceneFlags.h"
#include "Manager/SoundManager.h"
#include "native/CommonNativeBridge.h"
#include "popup/PopupLaboGrade.h"
#include "popup/PopupSetting.h"
#include "popup/PopupTrophy.h"
#include "scene/BookScene.h"
#include "scene/LaboScene.h"
#include "scene/MainScene.h"
#include "util/CsbUtil.h"
#include "util/StringUtil.h"
#include "util/TimeUtil.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/LayoutLoader.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Timeline.h"
#include "engine/ui/ListView.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using Widget = engine::ui::Widget;
using TouchType = engine::ui::Widget::kTouchEventType;

// Keys of the scene's fixed buttons in its adapter.
enum kButton {
    kButtonBack = 0,
    kButtonLabo = 1,
    kButtonBook = 2,
    kButtonTabMedal = 3,
    kButtonTabTrophy = 4,
    kButtonSetting = 5,
    kButtonLeft = 6,
    kButtonRight = 7,
    kButtonRanking = 8,
    kButtonThumb = 9
};
// The popups are added under these names so that a further tap finds the open one by name and adds
// no second.
constexpr const char* kSettingPopupName = "popupSetting";
constexpr const char* kGradePopupName = "popupLaboGrade";

// The pattern must take exactly two ints. Text longer than 95 characters is cut off, not written
// past the buffer.
std::string format(const char* pattern, int a, int b) {
    char text[96];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

// Like the two helpers below, it quietly does nothing when root is null or the named child is not
// found, so optional nodes need no test at the call.
void setText(engine::Node* root, const std::string& name, const std::string& text) {
    if (auto* label = root ? root->getChildByName<engine::Label>(name) : nullptr) label->setString(text);
}

void setImage(engine::Node* root, const std::string& name, const std::string& file) {
    if (auto* sprite = root ? root->getChildByName<engine::Sprite>(name) : nullptr)
        VDUtil::CsbUtil::replaceImage(sprite, file);
}

void setChildVisible(engine::Node* root, const std::string& name, bool visible) {
    if (engine::Node* node = root ? root->getChildByName(name) : nullptr) node->setVisible(visible);
}

// Plays `name` of `file` on a cell: on the timeline the loader runs on an embedded layout's root, else on a new one.
void playCell(engine::Node* cell, const char* file, const std::string& name) {
    if (!cell) return;
    engine::Timeline* timeline = engine::Timeline::getEmbedded(cell);
    if (!timeline) {
        timeline = engine::LayoutLoader::createTimeline(file);
        if (!timeline) return;
        cell->runAction(timeline);
    }
    timeline->play(name, false);
}

// Picture numbers start at 0 while medal ids start at 1: medal 1 loads medal_00.png and medal 12
// loads medal_11.png.
std::string medalPicture(int medalId) {
    return "medal/medal_" + VDUtil::StringUtil::zeroPadNumber(medalId - 1, 2) + ".png";
}

// An entry in the user's map is not enough, its hasAcquired flag must be set too. An id without an
// entry counts as not earned.
bool isEarned(GameManager* gm, int medalId) {
    const auto& medals = gm->getUserMedalMap();
    const auto it = medals.find(medalId);
    return it != medals.end() && it->second.hasAcquired;
}

}  // namespace

RecordScene::RecordScene() : m_rankingManager(RankingManager::getInstance()) {}

// Releases m_lifeToken with the other members, which is how a trophy answer still under way learns
// that the scene is gone.
RecordScene::~RecordScene() = default;

RecordScene* RecordScene::create() { return engine::finishCreate(new RecordScene()); }

// Gives nullptr, and makes no engine scene, when the record layer could not be created.
engine::Scene* RecordScene::createScene() {
    RecordScene* record = create();
    if (!record) return nullptr;
    auto* scene = engine::Scene::create();
    scene->addChild(record);
    return scene;
}

void RecordScene::layOutForHeightChange(float dy) {
    m_csb->setPositionY(m_csb->getPositionY() + dy);
    for (engine::ui::ListView* list : {m_medalList, m_trophyList}) {
        const engine::Size size = list->getContentSize();
        list->setContentSize(engine::Size(size.width, size.height + dy));
        list->setPositionY(list->getPositionY() - dy);
    }
}

bool RecordScene::init() {
    if (!SceneVex::init()) return false;
    setName("RecordScene");
    // The press that brought us here may have left the shared lock-out on a root that is gone.
    initBtn();
    const float screenHeight = engine::Director::getInstance()->getVisibleSize().height;

    // 1. The scene type and the root layout.
    SceneFlags::getInstance()->setCurrentSceneType(kSceneRecord);
    engine::Node* csb = LayoutCache::getInstance()->getNodeFromCachedCsbData(kLayoutFile);
    if (!csb) {
        engine::Log::error("RecordScene: %s could not be built", kLayoutFile);
        return false;
    }
    const float dy = screenHeight - GameApplication::kDesignHeight;
    csb->setPositionY(csb->getPositionY() + dy);
    addChild(csb);
    setCsb(csb);
    setCommonHeader(csb->getChildByName("common_header"));
    m_detailPanel = csb->getChildByName("detail");
    m_medalList = csb->getChildByName<engine::ui::ListView>("list_view_0");
    m_trophyList = csb->getChildByName<engine::ui::ListView>("list_view_1");
    if (!m_commonHeader || !m_detailPanel || !m_medalList || !m_trophyList) {
        engine::Log::error("RecordScene: %s lacks common_header, detail or a list", kLayoutFile);
        return false;
    }

    // 2. Header.
    wireHeader();

    // 3. The laboratory's background, standing still.
    engine::Node* panel = csb->getChildByName("panel_bg");
    float backgroundHeight = GameApplication::kDesignHeight;
    if (engine::Node* background = LayoutCache::getInstance()->getNodeFromCachedCsbData(
            VDUtil::CsbUtil::getBackgroundCsbFileName(GameManager::getInstance()->getLaboratoryGrade()))) {
        backgroundHeight = background->getContentSize().height;
        setChildVisible(background, "PR", false);
        if (panel) panel->addChild(background, -1);
        if (engine::Timeline* timeline = engine::LayoutLoader::createTimeline(
                VDUtil::CsbUtil::getBackgroundCsbFileName(GameManager::getInstance()->getLaboratoryGrade()))) {
            background->runAction(timeline);
            timeline->play("bg_stop", false);
        }
    }

    // Both lists: no margin, clipped, no bounce, as tall as the screen allows. The root moved up by dy, so the
    // lists grow downward by the same amount and keep their top edge.
    const float grow = screenHeight - backgroundHeight;
    for (engine::ui::ListView* list : {m_medalList, m_trophyList}) {
        list->setItemsMargin(0.0f);
        list->setClippingEnabled(true);
        list->setBounceEnabled(false);
        engine::Size size = list->getContentSize();
        size.height += grow;
        list->setContentSize(size);
        list->setPositionY(list->getPositionY() - grow);
    }
    m_state = m_trophyList->isVisible() && !m_medalList->isVisible() ? kStateTrophy : kStateMedal;

    // 4. The completion percentage.
    updateLastMedalId();
    const auto& medals = m_gameManager->getMedalMap();
    int earned = 0;
    for (const auto& [medalId, medal] : medals) earned += isEarned(m_gameManager, medalId) ? 1 : 0;
    const int percent = medals.empty() ? 0 : earned * 100 / static_cast<int>(medals.size());
    setText(m_detailPanel, "text_per", std::to_string(percent) + "%");

    // 5-6. Lists and statistics.
    buildMedalList();
    // Until a medal is earned the panel invites rather than naming a medal the player does not have.
    updateMedalDetail(isEarned(m_gameManager, m_gameManager->getLastMedalId()) ? m_gameManager->getLastMedalId() : 0);
    buildTrophyList();

    // 7. Tabs, the curtain, analytics.
    wireTabs();
    showFadeOut([] {});
    NativeExt::CommonNativeBridge::sendScreen("RecordScene");
    return true;
}

void RecordScene::wireHeader() {
    updateNotificationLabo();
    updateNotificationRecord();
    for (const char* name : {"yen_bg", "text_yen", "text_yen_label", "text_title", "ranking", "medal"})
        setChildVisible(m_commonHeader, name, false);
    // This screen's own button stays as it is and takes no touch.
    if (auto* own = m_commonHeader->getChildByName<Widget>("nav_2")) own->setTouchEnabled(false);
    setChildVisible(m_commonHeader, "btn_back", true);

    // One table drives three buttons that differ only in key, node name and target, so they share
    // the same guard against a second press and the same fade.
    const struct {
        int key;
        const char* name;
        int target;
    } buttons[] = {
        {kButtonBack, "btn_back", kSceneMain}, {kButtonLabo, "nav_0", kSceneLabo}, {kButtonBook, "nav_1", kSceneBook}};
    for (const auto& button : buttons) {
        addBtnDefaultInfo(button.key, m_commonHeader, button.name);
        // Copied into a local because the table dies with this function, while the handler that
        // needs the target lives on.
        const int target = button.target;
        registerBtnFuncEnded(button.key, [this, target](engine::Ref*, TouchType) {
            if (m_isMovingScene) return;
            showFadeIn([this, target] { moveScene(target); }, kFadeBack);
        });
    }
    // Called before the loop below so that the lock on an unavailable screen is applied last and
    // is not lifted again by the tutorial's opacity.
    updateCommonHeaderTutorialOpacity();
    // Screens that are not part of this build stay locked, as on the field.
    for (const auto& [name, target] : {std::pair<const char*, int>{"nav_0", kSceneLabo}, {"nav_1", kSceneBook}}) {
        if (MainScene::isSceneAvailable(target)) continue;
        if (auto* nav = m_commonHeader->getChildByName<Widget>(name)) {
            nav->setOpacity(153);
            nav->setTouchEnabled(false);
        }
    }
}

// Without the tab node neither the tabs nor the settings button is wired, and the scene stays on
// the tab init found.
void RecordScene::wireTabs() {
    engine::Node* tab = getCsb()->getChildByName("tab");
    if (!tab) return;
    addBtnDefaultInfo(kButtonTabMedal, tab, "//btn_medal");
    registerBtnFuncEnded(kButtonTabMedal, [this](engine::Ref*, TouchType) { switchTab(kStateMedal); });
    addBtnDefaultInfo(kButtonTabTrophy, tab, "//btn_trophy");
    registerBtnFuncEnded(kButtonTabTrophy, [this](engine::Ref*, TouchType) { switchTab(kStateTrophy); });
    addBtnDefaultInfo(kButtonSetting, tab, "//btn_setting");
    registerBtnFuncEnded(kButtonSetting, [this](engine::Ref*, TouchType) {
        if (getChildByName(kSettingPopupName)) return;
        if (PopupSetting* popup = PopupSetting::create()) {
            popup->setName(kSettingPopupName);
            addChild(popup, kTutorialPopupZOrder - 10);
            popup->show();
        }
    });
}

// The visibility changes do not depend on the animation: if the tab node or its timeline is
// missing, the lists and the panel still switch.
void RecordScene::switchTab(kState state) {
    m_state = state;
    if (engine::Node* tab = getCsb()->getChildByName("tab")) {
        if (engine::Timeline* timeline = engine::LayoutLoader::createTimeline(kTabFile)) {
            // Stops the previous tab animation first; two timelines running at once would both
            // drive the same nodes.
            tab->stopAllActions();
            tab->runAction(timeline);
            timeline->play(state == kStateMedal ? "tab_medal" : "tab_trophy", false);
        }
    }
    const bool medal = state == kStateMedal;
    m_medalList->setVisible(medal);
    m_detailPanel->setVisible(medal);
    m_trophyList->setVisible(!medal);
    if (auto* panel = getCsb()->getChildByName<Widget>("panel_bg")) panel->setTouchEnabled(medal);
}

void RecordScene::buildMedalList() {
    std::vector<const MasterRecords::Medal*> ordered;
    for (const auto& [medalId, medal] : m_gameManager->getMedalMap()) ordered.push_back(&medal);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto* a, const auto* b) { return a->displayOrder < b->displayOrder; });
    const auto& medals = m_gameManager->getMedalMap();
    engine::Node* row = nullptr;
    float rowHeight = 0.0f;
    int selectedPosition = -1;
    for (size_t i = 0; i < ordered.size(); ++i) {
        const int m = ordered[i]->medalId;
        const int column = static_cast<int>(i % kMedalsPerRow);
        if (column == 0) {
            row = engine::LayoutLoader::createNode(kMedalRowFile);
            if (!row) return;
            rowHeight = row->getContentSize().height;
            m_medalList->pushBackCustomItem(row);
            for (int j = 0; j < kMedalsPerRow; ++j) {
                engine::Node* cell = row->getChildByName("contents_" + std::to_string(j));
                if (!cell) continue;
                auto* button = cell->getChildByName<Widget>("btn");
                if (button) button->setSwallowTouches(false);
                if (j == 0 && isEarned(m_gameManager, m)) {
                    setMedalContent(cell, m, static_cast<int>(i));
                    continue;
                }
                const bool next = m <= std::numeric_limits<int>::max() - j && medals.count(m + j) > 0;
                playCell(cell, kMedalCellFile, next ? "medal_hide" : "medal_empty");
                // A locked medal still tells how it is earned.
                if (button && i + static_cast<size_t>(j) < ordered.size()) {
                    button->setTag(medalTag(ordered[i + static_cast<size_t>(j)]->medalId));
                    button->addTouchEventListener([this](engine::Ref* s, TouchType t) { pushMedalButton(s, t); });
                }
            }
        } else if (isEarned(m_gameManager, m)) {
            engine::Node* cell = row ? row->getChildByName("contents_" + std::to_string(column)) : nullptr;
            if (!cell) continue;
            setMedalContent(cell, m, static_cast<int>(i));
            playCell(cell, kMedalCellFile, "medal_show");
        }
        if (m == m_gameManager->getLastMedalId() && isEarned(m_gameManager, m)) selectedPosition = static_cast<int>(i);
    }
    // The selected medal's row is brought into view once every row is laid out, with the row before it above.
    if (selectedPosition >= 0 && rowHeight > 0.0f) {
        m_medalList->doLayout();
        const float minY = m_medalList->getMinInnerY();
        const int row = selectedPosition / kMedalsPerRow;
        const float y = minY + static_cast<float>(std::max(0, row - 1)) * rowHeight;
        m_medalList->setInnerContainerPosition(engine::Vec2(0.0f, std::clamp(y, minY, 0.0f)));
    }
}

void RecordScene::setMedalContent(engine::Node* cell, int medalId, int) {
    setImage(cell, "medal", medalPicture(medalId));
    const auto& userMedals = m_gameManager->getUserMedalMap();
    const auto it = userMedals.find(medalId);
    setChildVisible(cell, "badge", it != userMedals.end() && it->second.isNew);
    setChildVisible(cell, "select", medalId == m_gameManager->getLastMedalId());
    m_medalCells[medalId] = cell;
    if (auto* button = cell->getChildByName<Widget>("btn")) {
        button->setTag(medalTag(medalId));
        button->addTouchEventListener([this](engine::Ref* s, TouchType t) { pushMedalButton(s, t); });
    }
}

int RecordScene::medalTag(int medalId) const {
    // A medal id beyond what a tag can add up to gets no tag of a medal (a tap then shows no medal).
    return medalId >= 0 && medalId <= std::numeric_limits<int>::max() - m_medalTagBase ? m_medalTagBase + medalId : -1;
}

void RecordScene::pushMedalButton(engine::Ref* sender, TouchType type) {
    if (type != TouchType::kEnded || shouldCancelTap(sender)) return;
    auto* button = dynamic_cast<Widget*>(sender);
    if (!button) return;
    m_soundManager->playSE("se_button");
    if (button->getTag() < m_medalTagBase) return;
    const int medalId = button->getTag() - m_medalTagBase;
    // The selection ring moves to the tapped cell, earned or not.
    for (const auto& [id, cell] : m_medalCells) setChildVisible(cell, "select", false);
    if (engine::Node* lockedSelect = m_detailPanel->getChildByName("locked_select")) lockedSelect->setVisible(false);
    if (engine::Node* cell = button->getParent()) setChildVisible(cell, "select", true);
    updateMedalDetail(medalId);
}

void RecordScene::updateMedalDetail(int medalId) {
    const auto& medals = m_gameManager->getMedalMap();
    const auto medal = medals.find(medalId);
    if (medal == medals.end()) {
        // Nothing earned yet: the panel invites the player to collect.
        setImage(m_detailPanel, "medal", "record/medal_lock.png");
        setText(m_detailPanel, "text_name", "メダルはまだありません");
        setText(m_detailPanel, "text_description",
                "いろいろな遊び方でメダルが集まります。下のメダルをタップすると、手に入れる方法がわかります。");
        return;
    }
    if (!isEarned(m_gameManager, medalId)) {
        setImage(m_detailPanel, "medal", "record/medal_lock.png");
        setText(m_detailPanel, "text_name", medal->second.name);
        setText(m_detailPanel, "text_description", "【未獲得】" + medal->second.description);
        return;
    }
    setImage(m_detailPanel, "medal", medalPicture(medalId));
    setText(m_detailPanel, "text_name", medal->second.name);
    setText(m_detailPanel, "text_description", medal->second.description);
    m_gameManager->setLastMedalId(medalId);
    auto& userMedals = m_gameManager->getUserMedalMap();
    auto user = userMedals.find(medalId);
    if (user != userMedals.end() && user->second.isNew) {
        userMedals.edit(medalId).isNew = false;
        if (auto cell = m_medalCells.find(medalId); cell != m_medalCells.end())
            setChildVisible(cell->second, "badge", false);
        updateNotificationRecord();
    }
}

// Picks the earned medal with the latest acquiredTime and stores it as the last medal. If nothing
// qualifies, the stored id stays as it was, which is why init tests it with isEarned before using
// it.
void RecordScene::updateLastMedalId() {
    int best = -1;
    long bestTime = 0;
    for (const auto& [medalId, medal] : m_gameManager->getUserMedalMap()) {
        // Medals missing from the master data are passed over, because they have no cell to select
        // and no text to show.
        if (!medal.hasAcquired || !m_gameManager->getMedalMap().count(medalId)) continue;
        // The first candidate is taken whatever its time. With equal times the later entry wins:
        // if medals 3 and 8 share a time and 8 is visited second, 8 is chosen.
        if (best < 0 || medal.acquiredTime >= bestTime) {
            best = medalId;
            bestTime = medal.acquiredTime;
        }
    }
    if (best >= 0) m_gameManager->setLastMedalId(best);
}

// Appends in a fixed order: head, trophy rows, the empty notice if there are none, and the
// statistics panel last. Awards without a trophy are filtered out before a row is opened, so no
// row is left without a reason.
void RecordScene::buildTrophyList() {
    if (engine::Node* head = engine::LayoutLoader::createNode(kTrophyHeadFile)) m_trophyList->pushBackCustomItem(head);
    engine::Node* row = nullptr;
    // Starts as a full row, so the first trophy opens a new one.
    int used = kTrophiesPerRow;
    for (const auto& [rankingId, record] : m_gameManager->getUserRankingMap()) {
        if (!record.hasAwarded) continue;
        // A rank without a trophy takes no cell, and opens no row.
        if (m_rankingManager->getRankingTrophy(rankingId, record.rankingOrder) == 5) continue;
        // With 3 cells per row, the fourth trophy finds used at 3, opens the second row and takes
        // its first cell.
        if (!row || used >= kTrophiesPerRow) {
            row = engine::LayoutLoader::createNode(kTrophyRowFile);
            if (!row) break;
            m_trophyList->pushBackCustomItem(row);
            used = 0;
            for (int j = 0; j < kTrophiesPerRow; ++j) {
                engine::Node* cell = row->getChildByName("contents_" + std::to_string(j));
                if (auto* button = cell ? cell->getChildByName<Widget>("btn") : nullptr)
                    button->setSwallowTouches(false);
                // All cells of a new row begin hidden, so those the last row does not fill stay
                // that way. playCell accepts a null cell.
                playCell(cell, kTrophyCellFile, "trophy_hide");
            }
        }
        engine::Node* cell = row->getChildByName("contents_" + std::to_string(used));
        // The cell counts as used only once it has been filled. An award whose event is not in the
        // master data leaves it free for the next trophy.
        if (cell && setTrophyContent(cell, rankingId)) {
            playCell(cell, kTrophyCellFile, "trophy_show");
            ++used;
        }
    }
    // With the head in place, a single item means that no trophy row was added. This has to be
    // read before the statistics panel is pushed, which would raise the count.
    const bool none = m_trophyList->getItems().size() <= 1;
    if (none) {
        if (engine::Node* empty = engine::LayoutLoader::createNode(kTrophyEmptyFile))
            m_trophyList->pushBackCustomItem(empty);
    }
    buildStatsPanel();
    if (!m_statsPanel) return;
    if (none) {
        setChildVisible(m_statsPanel, "btn_ranking", false);
    } else {
        addBtnDefaultInfo(kButtonRanking, m_statsPanel, "btn_ranking");
        if (auto* button = getButton(kButtonRanking)) button->setSwallowTouches(false);
        registerBtnFuncEnded(kButtonRanking, [this](engine::Ref* sender, TouchType) {
            if (!shouldCancelTap(sender)) m_rankingManager->presentRanking();
        });
    }
}

// Checks everything before it writes, so a false result leaves the cell untouched and ready for
// another trophy.
bool RecordScene::setTrophyContent(engine::Node* cell, int rankingId) {
    const auto& users = m_gameManager->getUserRankingMap();
    const auto user = users.find(rankingId);
    const auto& rankings = m_gameManager->getRankingMap();
    const auto ranking = rankings.find(rankingId);
    if (user == users.end() || ranking == rankings.end()) return false;
    const int grade = m_rankingManager->getRankingTrophy(rankingId, user->second.rankingOrder);
    if (grade == 5) return false;
    // The picture index is one below the grade: grade 1 of file id 7 loads trophy_7_0.png.
    setImage(cell, "trophy", format("ranking/trophy/trophy_%d_%d.png", ranking->second.rankingFileId, grade - 1));
    setText(cell, "text_ranking", std::to_string(user->second.rankingOrder) + m_gameManager->getWord("rankingUnit"));
    if (auto* button = cell->getChildByName<Widget>("btn")) {
        button->setTag(m_trophyTagBase + rankingId);
        button->addTouchEventListener([this](engine::Ref* s, TouchType t) { pushTrophyButton(s, t); });
    }
    return true;
}

// A small state machine: a press arms the tap, a cancel disarms it, and a release counts only
// while armed. The release disarms it again, so one press sends at most one request to the
// service.
void RecordScene::pushTrophyButton(engine::Ref* sender, TouchType type) {
    if (type == TouchType::kBegan) {
        m_tapArmed = true;
        return;
    }
    // A cancel falls through to the next line and returns there, since it is not a release.
    if (type == TouchType::kCanceled) m_tapArmed = false;
    if (type != TouchType::kEnded || !m_tapArmed || shouldCancelTap(sender)) return;
    m_tapArmed = false;
    auto* button = dynamic_cast<Widget*>(sender);
    if (!button) return;
    m_soundManager->playSE("se_button");
    const int rankingId = button->getTag() - m_trophyTagBase;
    std::weak_ptr<int> alive = m_lifeToken;
    // The service is asked only for the player's name; its rank and score are ignored. The place
    // shown in the popup comes from the stored award.
    m_rankingManager->getRank(rankingId, [this, alive, rankingId](int, const std::string& name, int) {
        // Tested here to spare the queue a pointless entry, and again inside the queued function,
        // because the scene can be left between the two.
        if (alive.expired() || SceneFlags::getInstance()->getCurrentSceneType() != kSceneRecord) return;
        engine::Director::getInstance()->runOnEngineThread([this, alive, rankingId, name] {
            if (alive.expired() || SceneFlags::getInstance()->getCurrentSceneType() != kSceneRecord) return;
            const auto& users = m_gameManager->getUserRankingMap();
            const auto user = users.find(rankingId);
            // The award is looked up again at this point instead of holding an iterator across the
            // wait, during which the map may have changed.
            if (user == users.end()) return;
            if (PopupTrophy* popup = PopupTrophy::create(PopupTrophy::kPlaceRecord)) {
                addChild(popup, kTutorialPopupZOrder - 10);
                popup->show(rankingId, user->second.rankingOrder, name);
            }
        });
    });
}

// If the layout cannot be built, m_statsPanel stays null; buildTrophyList and updateLaboInfo test
// for that.
void RecordScene::buildStatsPanel() {
    m_statsPanel = engine::LayoutLoader::createNode(kStatsFile);
    if (!m_statsPanel) return;
    m_trophyList->pushBackCustomItem(m_statsPanel);
    // Browsing begins at the player's current grade and from then on changes only this member, not
    // the laboratory itself.
    m_shownLaboGrade = m_gameManager->getLaboratoryGrade();
    updateLaboInfo();
    addBtnDefaultInfo(kButtonLeft, m_statsPanel, "//btn_left");
    registerBtnFuncEnded(kButtonLeft, [this](engine::Ref* sender, TouchType) {
        if (!shouldCancelTap(sender)) shiftLaboGrade(-1);
    });
    addBtnDefaultInfo(kButtonRight, m_statsPanel, "//btn_right");
    registerBtnFuncEnded(kButtonRight, [this](engine::Ref* sender, TouchType) {
        if (!shouldCancelTap(sender)) shiftLaboGrade(1);
    });
    for (const char* name : {"//btn_left", "//btn_right"}) {
        if (auto* button = m_statsPanel->getChildByName<Widget>(name)) button->setSwallowTouches(false);
    }
    addBtnDefaultInfo(kButtonThumb, m_statsPanel, "//btn_thumb");
    registerBtnFuncEnded(kButtonThumb, [this](engine::Ref* sender, TouchType) {
        // While a card is open its name is found among the children, so a second tap on the
        // thumbnail does nothing.
        if (shouldCancelTap(sender) || getChildByName(kGradePopupName)) return;
        PopupLaboGrade* popup = PopupLaboGrade::create();
        if (!popup) return;
        popup->setName(kGradePopupName);
        addChild(popup, kTutorialPopupZOrder - 10);
        // One card per opening: it leaves once it has closed.
        popup->setHideCB([popup] {
            // The close press's lock-out timer runs on the card, which goes: lift the lock with it.
            ButtonVex::initBtn();
            popup->runAction(engine::RemoveSelf::create());
        });
        // A card that does not show will not close either, so its hide callback cannot remove it.
        // It is taken out here; left in place, its name would block each later opening.
        if (!popup->show(PopupLaboGrade::kTypeRecord, m_shownLaboGrade)) popup->removeFromParent();
    });
    if (auto* thumb = m_statsPanel->getChildByName<Widget>("//btn_thumb")) thumb->setSwallowTouches(false);

    setText(m_statsPanel, "//text_cash", VDUtil::StringUtil::commaFormat(m_gameManager->getYen()));
    setText(m_statsPanel, "//text_total", VDUtil::StringUtil::commaFormat(m_gameManager->getTotalYen()));
    // Adds up in 64 bits and counts negative entries as 0: counts of 5, -1 and 7 give 12. Casting
    // the -1 directly would turn it into a huge number.
    uint64_t pulled = 0;
    for (const auto& [sproutId, sprout] : m_gameManager->getUserSproutMap())
        pulled += sprout.count > 0 ? static_cast<uint64_t>(sprout.count) : 0;
    setText(m_statsPanel, "//text_pirrin", VDUtil::StringUtil::commaFormat(pulled));
    const std::tm start = VDUtil::TimeUtil::toLocal(m_gameManager->getGameStartTime());
    char date[64];
    // std::tm counts years from 1900 and months from 0, so tm_year 100 with tm_mon 0 prints as
    // year 2000, month 1.
    std::snprintf(date, sizeof date, "%d年%d月%d日", start.tm_year + 1900, start.tm_mon + 1, start.tm_mday);
    setText(m_statsPanel, "//text_date", date);
}

// Keeps the shown grade between 1 and the player's own. At grade 3 of 3 a step of 1 stays at 3.
// The inner max holds the upper bound at 1 or more, because std::clamp requires the bounds in
// order.
void RecordScene::shiftLaboGrade(int by) {
    m_shownLaboGrade = std::clamp(m_shownLaboGrade + by, 1, std::max(1, m_gameManager->getLaboratoryGrade()));
    updateLaboInfo();
}

// Redraws the picture, grade, name and arrows from m_shownLaboGrade, so it has to follow each
// change of that member. Grade 1 loads thumb_00_1.jpg, and a grade without master data gets an
// empty name.
void RecordScene::updateLaboInfo() {
    if (!m_statsPanel) return;
    const int grade = m_shownLaboGrade;
    setImage(m_statsPanel, "//thumb", "thumb/thumb_" + VDUtil::StringUtil::zeroPadNumber(grade - 1, 2) + "_1.jpg");
    setText(m_statsPanel, "//text_grade", "グレード" + std::to_string(grade));
    const auto& labs = m_gameManager->getLaboratoryMap();
    const auto lab = labs.find(grade);
    setText(m_statsPanel, "//text_name", lab != labs.end() ? lab->second.name : std::string());
    // The arrows vanish at the same limits that shiftLaboGrade clamps to, so a visible arrow leads
    // to another grade. At grade 1 of 1 both are hidden.
    setChildVisible(m_statsPanel, "//btn_left", grade > 1);
    setChildVisible(m_statsPanel, "//btn_right", grade < m_gameManager->getLaboratoryGrade());
}

// The listed scenes match the targets in wireHeader's button table; a new header target has to be
// added in both places.
void RecordScene::onMoveScene(int target) { replaceSceneWith(target, {kSceneMain, kSceneLabo, kSceneBook}); }
