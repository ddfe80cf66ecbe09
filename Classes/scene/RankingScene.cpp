#include "scene/RankingScene.h"

#include "Manager/RankingManager.h"
#include "Manager/GameManager.h"
#include "Manager/LayoutCache.h"
#include "Manager/SceneFlags.h"
#include "Manager/SoundManager.h"
#include "native/CommonNativeBridge.h"
#include "popup/PopupRankingClass.h"
#include "popup/PopupRankingName.h"
#include "scene/MainScene.h"
#include "util/CsbUtil.h"
#include "util/RankingUtil.h"
#include "util/StringUtil.h"
#include "util/TimeUtil.h"

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/LayoutLoader.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/ui/ListView.h"

#include <cstdio>

namespace {

using TouchType = engine::ui::Widget::kTouchEventType;
using VDUtil::TimeUtil;

// A key ties the node given to addBtnDefaultInfo to the handler given to registerBtnFuncEnded, so
// the values must stay distinct within the scene.
enum kButton { kButtonBack = 0, kButtonClass = 1, kButtonLobi = 2, kButtonName = 3 };

// Does nothing when root is null or holds no such label, so callers can name labels that a layout
// may lack.
void setText(engine::Node* root, const std::string& name, const std::string& text) {
    if (auto* label = root ? root->getChildByName<engine::Label>(name) : nullptr) label->setString(text);
}

}  // namespace

RankingScene::RankingScene() : m_rankingManager(RankingManager::getInstance()) {}

// Destroying the members releases m_lifeToken, the one strong reference, so the weak copies held
// by callbacks still waiting expire at that moment.
RankingScene::~RankingScene() = default;

RankingScene* RankingScene::create() { return engine::finishCreate(new RankingScene()); }

// A refused init, for example when no event is shown, ends here as nullptr before an engine scene
// is made, so callers must check the result.
engine::Scene* RankingScene::createScene() {
    RankingScene* ranking = create();
    if (!ranking) return nullptr;
    auto* scene = engine::Scene::create();
    scene->addChild(ranking);
    return scene;
}

// Static and fed from GameManager alone, so it works without a RankingScene. An unknown id or a
// null root leaves the nodes as they were.
void RankingScene::fillEventSummary(engine::Node* root, int rankingId) {
    GameManager* gm = GameManager::getInstance();
    const auto& rankings = gm->getRankingMap();
    const auto ranking = rankings.find(rankingId);
    if (!root || ranking == rankings.end()) return;
    const MasterRecords::Ranking& r = ranking->second;
    char file[64];
    std::snprintf(file, sizeof file, "ranking/logo/logo_%d.png", r.rankingFileId);
    VDUtil::CsbUtil::replaceImage(root->getChildByName<engine::Sprite>("ranking_logo"), file);

    // Both ends go through applyTimezone first, so the one-day test and the printed days work on
    // the same converted strings.
    const std::string start = TimeUtil::applyTimezone(r.start);
    const std::string end = TimeUtil::applyTimezone(r.end);
    const std::string from = TimeUtil::convertDateToMonthDay(TimeUtil::convertDate(start));
    // An event within one day prints that day once; a longer one prints first and last day joined
    // by the wave dash.
    setText(root, "text_date",
            TimeUtil::isOneDayDuringTheTerm(start, end)
                ? from
                : from + "〜" + TimeUtil::convertDateToMonthDay(TimeUtil::convertDate(end)));

    // Picture numbers run one below the sprout id: id 5 becomes 004 and loads pirrin_004.png.
    const std::string number = VDUtil::StringUtil::zeroPadNumber(r.sproutId - 1, 3);
    if (engine::Node* panel = root->getChildByName("panel_pirrin"))
        VDUtil::CsbUtil::replaceImage(panel->getChildByName<engine::Sprite>("pirrin"),
                                      "pirrin/original/pirrin_" + number + ".png");
    const auto& bases = gm->getBaseMap();
    const auto base = bases.find(r.sproutId);
    // An unknown sprout blanks the label instead of leaving the layout's placeholder text on
    // screen.
    setText(root, "text_pirrin", base != bases.end() ? base->second.name : std::string());
}

bool RankingScene::init() {
    if (!SceneVex::init()) return false;
    setName("RankingScene");
    initBtn();

    // 1. The event shown; without one there is no ranking screen.
    m_rankingId = RankingManager::getInstance()->getShownRankingId();
    if (m_rankingId < 0) {
        engine::Log::warning("RankingScene: no ranking event is running or just over");
        return false;
    }

    // 2. Layout: the list grows and the header rises by what the screen has beyond the design height.
    SceneFlags::getInstance()->setCurrentSceneType(kSceneRanking);
    engine::Node* csb = LayoutCache::getInstance()->getNodeFromCachedCsbData(kLayoutFile);
    if (!csb) {
        engine::Log::error("RankingScene: %s could not be built", kLayoutFile);
        return false;
    }
    addChild(csb);
    setCsb(csb);
    m_list = csb->getChildByName<engine::ui::ListView>("listview");
    m_headerNode = csb->getChildByName("ranking_header");
    if (!m_list || !m_headerNode) {
        engine::Log::error("RankingScene: %s lacks listview or ranking_header", kLayoutFile);
        return false;
    }
    const float d = engine::Director::getInstance()->getVisibleSize().height - csb->getContentSize().height;
    engine::Size size = m_list->getContentSize();
    size.height += d;
    m_list->setContentSize(size);
    m_headerNode->setPositionY(m_headerNode->getPositionY() + d);
    m_headerNode->setVisible(true);

    // 3. The popups and the way back.
    if ((m_namePopup = PopupRankingName::create())) addChild(m_namePopup, kTutorialPopupZOrder - 10);
    if ((m_classPopup = PopupRankingClass::create())) addChild(m_classPopup, kTutorialPopupZOrder - 10);
    addBtnDefaultInfo(kButtonBack, m_headerNode, "btn_back");
    registerBtnFuncEnded(kButtonBack, [this](engine::Ref*, TouchType) {
        if (m_isMovingScene) return;
        showFadeIn([this] { moveScene(kSceneMain); }, kFadeBack);
    });

    // 4. The first item: the event and the player's own place.
    m_list->setItemsMargin(0.0f);
    m_list->setClippingEnabled(true);
    m_list->setBounceEnabled(false);
    m_firstItem = engine::LayoutLoader::createNode(kHeadFile);
    if (!m_firstItem) return false;
    m_list->pushBackCustomItem(m_firstItem);
    fillEventSummary(m_firstItem, m_rankingId);
    if (m_firstItem->getChildByName("btn_class")) {
        addBtnDefaultInfo(kButtonClass, m_firstItem, "btn_class");
        registerBtnFuncEnded(kButtonClass, [this](engine::Ref*, TouchType) {
            if (m_classPopup) m_classPopup->show();
        });
    }
    if (m_firstItem->getChildByName("btn_lobi")) {
        addBtnDefaultInfo(kButtonLobi, m_firstItem, "btn_lobi");
        registerBtnFuncEnded(kButtonLobi, [this](engine::Ref*, TouchType) { m_rankingManager->presentRanking(); });
    }
    if (m_firstItem->getChildByName("btn_name")) {
        addBtnDefaultInfo(kButtonName, m_firstItem, "btn_name");
        registerBtnFuncEnded(kButtonName, [this](engine::Ref*, TouchType) { pushName(); });
    }

    // 5-6. The service's answers fill the item and the list; the curtain opens once the list is there.
    askOwnPlace();
    askList();

    // 7.
    NativeExt::CommonNativeBridge::sendScreen("RankingScene");
    return true;
}

void RankingScene::layOutForHeightChange(float dy) {
    const engine::Size size = m_list->getContentSize();
    m_list->setContentSize(engine::Size(size.width, size.height + dy));
    m_headerNode->setPositionY(m_headerNode->getPositionY() + dy);
}

// The callback holds a raw this, so the weak token travels with it and must be tested before a
// member is touched. Outside the engine thread the callback only forwards its values.
void RankingScene::askOwnPlace() {
    std::weak_ptr<int> alive = m_lifeToken;
    m_rankingManager->getRank(m_rankingId, [this, alive](int rank, const std::string& name, int score) {
        // rank, name and score are captured by value, since the name reference need not outlive
        // the service's callback.
        engine::Director::getInstance()->runOnEngineThread([this, alive, rank, name, score] {
            // The token covers a destroyed scene; the scene type covers one that still exists
            // although another screen has taken over.
            if (alive.expired() || SceneFlags::getInstance()->getCurrentSceneType() != kSceneRanking) return;
            applyOwnPlace(rank, name, score);
        });
    });
}

void RankingScene::askList() {
    std::weak_ptr<int> alive = m_lifeToken;
    // The rows arrive by value and are moved into the queued lambda, which then owns them until
    // they are applied.
    m_rankingManager->getRankingList(m_rankingId, [this, alive](RankingManager::RankingListMap rows) {
        engine::Director::getInstance()->runOnEngineThread([this, alive, rows = std::move(rows)] {
            if (alive.expired() || SceneFlags::getInstance()->getCurrentSceneType() != kSceneRanking) return;
            applyRankingList(rows);
        });
    });
}

void RankingScene::applyOwnPlace(int rank, const std::string& name, int score) {
    m_ownRank = rank;
    m_ownScore = score;
    m_shownName = VDUtil::StringUtil::substrRankingName(name);
    setText(m_firstItem, "text_name", m_shownName);
    const std::string unit = m_gameManager->getWord("rankingUnit");
    setText(m_firstItem, "text_ranking", score != 0 ? std::to_string(rank) + unit : "-" + unit);
    setText(m_firstItem, "text_count", std::to_string(score));
    engine::Node* trophies = m_firstItem->getChildByName("node_trophy");
    if (!trophies) return;
    for (int grade = 0; grade < 4; ++grade) {
        if (engine::Node* trophy = trophies->getChildByName("trophy_" + std::to_string(grade)))
            trophy->setVisible(false);
    }
    const int grade = score != 0 ? m_rankingManager->getRankingTrophy(m_rankingId, rank) : 5;
    if (grade == 5) return;
    if (auto* trophy = trophies->getChildByName<engine::Sprite>("trophy_" + std::to_string(grade - 1))) {
        const auto& rankings = m_gameManager->getRankingMap();
        char file[64];
        std::snprintf(file, sizeof file, "ranking/trophy/trophy_%d_%d.png", rankings.at(m_rankingId).rankingFileId,
                      grade - 1);
        VDUtil::CsbUtil::replaceImage(trophy, file);
        trophy->setVisible(true);
    }
}

// Only the first answer builds the list; a later one would append the rows and the foot a second
// time. An empty answer still adds the foot and opens the curtain.
void RankingScene::applyRankingList(const RankingManager::RankingListMap& rows) {
    if (m_listBuilt) return;
    m_listBuilt = true;
    for (const auto& [position, row] : rows) {
        if (row.score == 0) continue;
        engine::Node* item = engine::LayoutLoader::createNode(kRowFile);
        // A row that cannot be built ends the rows, but the foot and the curtain still follow.
        if (!item) break;
        setText(item, "text_count", std::to_string(row.score));
        setText(item, "text_name", VDUtil::StringUtil::substrRankingName(row.name));
        setText(item, "text_ranking", std::to_string(row.rank));
        // The first three places wear their trophy's colour.
        for (int place = 1; place <= 3; ++place) {
            // The stored rank decides, not the position in the map, so two rows sharing rank 1
            // both show crown_1.
            if (engine::Node* crown = item->getChildByName("crown_" + std::to_string(place)))
                crown->setVisible(row.rank == place);
        }
        m_list->pushBackCustomItem(item);
    }
    if (engine::Node* foot = engine::LayoutLoader::createNode(kFootFile)) m_list->pushBackCustomItem(foot);
    // This is the one place in the class that opens the curtain, so it has to be reached whatever
    // the rows contain.
    showFadeOut([] {});
}

void RankingScene::pushName() {
    // The popup opens at once with the name the service last reported: a player without a place yet gets no
    // answer from the service and must still be able to choose a name.
    if (!m_namePopup) return;
    std::weak_ptr<int> alive = m_lifeToken;
    m_namePopup->show(m_shownName, [this, alive](const std::string& typed) {
        if (alive.expired()) return;
        std::string accepted;
        // An empty name, or one with nothing a name can show, keeps the player's name as it is.
        if (!VDUtil::RankingUtil::acceptTypedRankingName(typed, &accepted)) {
            // The ranking service keeps no empty name: say so rather than show a name it does not have.
            engine::Log::info("RankingScene: the typed name leaves nothing to show; the name stays");
            NativeExt::CommonNativeBridge::showMsgBox(kEmptyNameMessage, nullptr);
            return;
        }
        m_rankingManager->updateUserName(accepted);
        const std::string oldName = m_shownName;
        m_shownName = VDUtil::StringUtil::substrRankingName(accepted);
        setText(m_firstItem, "text_name", m_shownName);
        renameOwnRow(oldName, m_shownName);
    });
}

void RankingScene::renameOwnRow(const std::string& oldName, const std::string& newName) {
    // The player's own row of the top list is the one at the player's place with the player's name and score.
    if (!m_list || m_ownScore == 0) return;
    const std::string rank = std::to_string(m_ownRank);
    const std::string score = std::to_string(m_ownScore);
    for (engine::Node* item : m_list->getItems()) {
        auto* name = item->getChildByName<engine::Label>("text_name");
        auto* ranking = item->getChildByName<engine::Label>("text_ranking");
        auto* count = item->getChildByName<engine::Label>("text_count");
        if (!name || !ranking || !count) continue;
        if (ranking->getString() == rank && count->getString() == score && name->getString() == oldName)
            name->setString(newName);
    }
}

void RankingScene::onMoveScene(int target) { replaceSceneWith(target, {kSceneMain}); }
