#include "scene/field/RankingButtonController.h"

#include "scene/MainScene.h"
#include "scene/field/FieldNodes.h"

#include "Manager/GameManager.h"
#include "Manager/RankingManager.h"
#include "Manager/SceneFlags.h"
#include "Manager/SoundManager.h"
#include "popup/PopupRanking.h"
#include "popup/PopupTrophy.h"
#include "util/MasterValues.h"
#include "util/StringUtil.h"
#include "util/TimeUtil.h"
#include "Manager/TutorialUtil.h"

#include "engine/Director.h"
#include "engine/LayoutLoader.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/Timeline.h"
#include "engine/ui/Layout.h"

#include <algorithm>

using mainscene::setSpriteImage;
using mainscene::setText;
using VDUtil::TimeUtil;
using VDUtil::TutorialUtil;

namespace {

constexpr int kRankingPopupZOrder = SceneVex::kTutorialPopupZOrder - 20;
// A trophy stands above the new-sprout card (kTutorialPopupZOrder - 10), below tutorial pages.
constexpr int kTrophyZOrder = SceneVex::kTutorialPopupZOrder - 5;
constexpr int kRankingCoverZOrder = SceneVex::kTutorialPopupZOrder + 10;

bool rankingReady() { return TimeUtil::isConsistedWithTheTime() && TutorialUtil::isFinishedTutorial("researchLabo2"); }

const UserRecords::UserRanking* recordOf(int rankingId) {
    const auto& records = GameManager::getInstance()->getUserRankingMap();
    const auto it = records.find(rankingId);
    return it == records.end() ? nullptr : &it->second;
}

}  // namespace

engine::Node* RankingButtonController::button() const {
    engine::Node* header = m_scene.getCommonHeader();
    return header ? header->getChildByName("ranking") : nullptr;
}

void RankingButtonController::wire() {
    engine::Node* ranking = button();
    if (!ranking) return;
    ranking->setVisible(false);
    m_scene.addBtnDefaultInfo(MainScene::kButtonRanking, ranking, "btn_ranking");
    m_scene.registerBtnFuncEnded(MainScene::kButtonRanking, [this](engine::Ref*, engine::ui::Widget::kTouchEventType) {
        if (m_scene.getFeverState() != Fever::kFeverNone) return;
        push();
    });
}

void RankingButtonController::fillRankingButton(int rankingId) {
    engine::Node* ranking = button();
    const auto& rankings = GameManager::getInstance()->getRankingMap();
    const auto event = rankings.find(rankingId);
    if (!ranking || event == rankings.end()) return;
    setText(ranking, "text_title", event->second.rankingName);
    if (engine::Node* panel = ranking->getChildByName("panel_pirrin"))
        setSpriteImage(
            panel, "pirrin",
            "pirrin/main/pirrin_" + VDUtil::StringUtil::zeroPadNumber(event->second.sproutId - 1, 3) + ".png");
}

void RankingButtonController::updateRankingButtonInformation(bool animate) {
    if (!rankingReady()) return;
    RankingManager* rankings = RankingManager::getInstance();
    engine::Node* ranking = button();
    if (!ranking) return;
    const int mode = rankings->getCurrentMode();
    if (mode == RankingManager::kRankingNone) ranking->setVisible(false);
    if (mode == RankingManager::kRankingAfterTerm) {
        const int id = rankings->getAfterTermRankingId();
        fillRankingButton(id);
        setText(ranking, "text_time", GameManager::getInstance()->getWord("rankingEventEnd"));
        const UserRecords::UserRanking* record = recordOf(id);
        if (!record) {
            setText(ranking, "text_ranking", "");
            ranking->setVisible(false);
        } else if (SceneFlags::getInstance()->getCurrentSceneType() == SceneVex::kSceneMain) {
            if (record->hasAwarded) {
                setText(ranking, "text_ranking",
                        std::to_string(record->rankingOrder) + GameManager::getInstance()->getWord("rankingUnit"));
                ranking->setVisible(true);
            } else {
                ranking->setVisible(false);
            }
        }
    }

    // The introduction popup of the event shown; one is kept, replaced when the event changes.
    const int shown = mode == RankingManager::kRankingRunning     ? rankings->getActiveRankingId()
                      : mode == RankingManager::kRankingAfterTerm ? rankings->getAfterTermRankingId()
                                                                  : -1;
    if (m_popupRanking && (m_popupRanking->getRankingId() != shown) && !m_popupRanking->isCsbVisible()) {
        m_popupRanking->removeFromParent();
        m_popupRanking = nullptr;
    }
    if (!m_popupRanking && shown >= 0) {
        if ((m_popupRanking = PopupRanking::create())) m_scene.addChild(m_popupRanking, kRankingPopupZOrder);
    }

    std::weak_ptr<int> alive = m_lifeToken;
    rankings->sendRanking([this, alive, animate] {
        if (alive.expired()) return;
        RankingManager* manager = RankingManager::getInstance();
        const int active = manager->getActiveRankingId();
        if (active < 0) return;
        manager->getRank(active, [this, alive, animate, active](int rank, const std::string&, int score) {
            if (alive.expired() || SceneFlags::getInstance()->getCurrentSceneType() != SceneVex::kSceneMain) return;
            engine::Director::getInstance()->runOnEngineThread([this, alive, animate, active, rank, score] {
                if (alive.expired() || SceneFlags::getInstance()->getCurrentSceneType() != SceneVex::kSceneMain) return;
                RankingManager* manager = RankingManager::getInstance();
                // The event may have ended between the question and the answer.
                if (manager->getActiveRankingId() != active) return;
                engine::Node* ranking = button();
                if (!ranking) return;
                manager->applyServiceScore(active, score);
                fillRankingButton(active);
                setText(ranking, "text_time", "あと" + manager->getRemainingTime(active));
                setText(ranking, "text_ranking",
                        std::to_string(rank) + GameManager::getInstance()->getWord("rankingUnit"));
                const bool wasVisible = ranking->isVisible();
                ranking->setVisible(true);
                const bool firstSight = manager->markSeen(active);
                if ((animate || firstSight) && !wasVisible) {
                    if (engine::Timeline* timeline = engine::LayoutLoader::createTimeline(kRankingFile)) {
                        ranking->stopAllActions();
                        ranking->runAction(timeline);
                        timeline->play("ranking_show", false);
                    }
                }
                // At the event's end the button goes; the next refresh shows what the after-event period brings.
                const auto& event = GameManager::getInstance()->getRankingMap().at(active);
                const long end = TimeUtil::convertDate(TimeUtil::applyTimezone(event.end));
                m_scene.unschedule(kEndTimer);
                m_scene.scheduleOnce(
                    [this](float) {
                        if (engine::Node* node = button()) node->setVisible(false);
                    },
                    static_cast<float>(std::max(0L, end - static_cast<long>(TimeUtil::getNow()))), kEndTimer);
                if (firstSight && m_popupRanking && m_popupRanking->getRankingId() == active) {
                    m_popupRanking->show([this] {
                        if (engine::Node* node = button()) node->setVisible(false);
                        if (m_scene.getFeverState() != Fever::kFeverNone) return;
                        if (m_scene.getIsMovingScene()) return;
                        m_scene.showFadeIn([this] { m_scene.moveScene(SceneVex::kSceneRanking); }, SceneVex::kFadeBack);
                    });
                }
            });
        });
    });
}

bool RankingButtonController::updateRankingResult() {
    if (!rankingReady()) return false;
    RankingManager* rankings = RankingManager::getInstance();
    if (rankings->getCurrentMode() != RankingManager::kRankingAfterTerm) return false;
    const int id = rankings->getAfterTermRankingId();
    const UserRecords::UserRanking* record = recordOf(id);
    // Nothing to ask for an event the player did not take part in, or one already awarded.
    if (!record || record->hasAwarded) return false;
    std::weak_ptr<int> alive = m_lifeToken;
    rankings->getResult(id, [this, alive, id](int rank, const std::string& name, int score) {
        if (score == 0 || alive.expired() || SceneFlags::getInstance()->getCurrentSceneType() != SceneVex::kSceneMain)
            return;
        engine::Director::getInstance()->runOnEngineThread([this, alive, id, rank, name] {
            if (alive.expired() || SceneFlags::getInstance()->getCurrentSceneType() != SceneVex::kSceneMain) return;
            showRankingResult(id, rank, name);
        });
    });
    return false;
}

void RankingButtonController::showRankingResult(int rankingId, int rank, const std::string& name) {
    const UserRecords::UserRanking* record = recordOf(rankingId);
    if (!record || record->hasAwarded) return;
    // Kept before the trophy shows: a kill during the reveal must not award it again at the next start.
    RankingManager::getInstance()->awardPrize(rankingId, rank);
    if (!GameManager::getInstance()->saveData())
        engine::Log::warning("MainScene: the trophy of event %d could not be saved yet", rankingId);
    setPopupTrophy(rankingId, rank, name);
    updateRankingButtonInformation(false);
}

void RankingButtonController::setPopupTrophy(int rankingId, int rank, const std::string& name) {
    PopupTrophy* popup = PopupTrophy::create(PopupTrophy::kPlaceMain);
    if (!popup) return;
    m_scene.addChild(popup, kTrophyZOrder);
    popup->show(rankingId, rank, name);
}

void RankingButtonController::hideRankingButton() {
    if (!TutorialUtil::isFinishedTutorial("researchLabo2")) return;
    RankingManager* rankings = RankingManager::getInstance();
    const int mode = rankings->getCurrentMode();
    if (mode == RankingManager::kRankingNone) return;
    if (mode == RankingManager::kRankingAfterTerm && !recordOf(rankings->getAfterTermRankingId())) return;
    engine::Node* ranking = button();
    if (!ranking) return;
    engine::Timeline* timeline = engine::LayoutLoader::createTimeline(kRankingFile);
    if (!timeline || !ranking->isVisible()) {
        ranking->setVisible(false);
        return;
    }
    ranking->stopAllActions();
    ranking->runAction(timeline);
    timeline->play("ranking_hide", false, [ranking] { ranking->setVisible(false); });
}

void RankingButtonController::push() {
    if (m_scene.getIsMovingScene() || m_cover) return;
    m_scene.getHoles()->playSproutRelease();
    // A cover that takes every touch while the scores go out.
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    auto* cover = engine::ui::Layout::create();
    cover->setContentSize(visible);
    cover->setBackGroundColorType(engine::ui::Layout::kBackGroundColorType::kSolid);
    cover->setBackGroundColor(engine::Color3B(40, 30, 20));
    cover->setBackGroundColorOpacity(90);
    cover->setTouchEnabled(true);
    cover->setSwallowTouches(true);
    cover->setName("ranking_cover");
    if (auto* loading = engine::Sprite::create("ui/ingame_loading.png")) {
        loading->setPosition(engine::Vec2(visible.width * 0.5f, visible.height * 0.5f));
        cover->addChild(loading);
    }
    m_scene.addChild(cover, kRankingCoverZOrder);
    m_cover = cover;

    std::weak_ptr<int> alive = m_lifeToken;
    auto goOn = [this, alive] {
        if (alive.expired() || !m_cover || SceneFlags::getInstance()->getCurrentSceneType() != SceneVex::kSceneMain)
            return;
        m_scene.unschedule(kCoverTimer);
        m_cover->removeFromParent();
        m_cover = nullptr;
        if (engine::Node* ranking = button()) ranking->setVisible(false);
        m_scene.showFadeIn([this] { m_scene.moveScene(SceneVex::kSceneRanking); }, SceneVex::kFadeFront);
    };
    // A service that never answers must not leave the player under the cover: the ranking screen asks again.
    m_scene.scheduleOnce([goOn](float) { goOn(); }, kCoverSeconds, kCoverTimer);
    RankingManager::getInstance()->sendRanking([goOn] { goOn(); });
}

void RankingButtonController::step(float dt) {
    m_refreshClock += dt;
    if (m_scene.getFeverState() != Fever::kFeverNone) return;
    if (m_refreshClock <= VDUtil::MasterValues::parameter("rankingInterval")) return;
    m_refreshClock = 0.0f;
    updateRankingButtonInformation(false);
    updateRankingResult();
}

void RankingButtonController::layOutForHeightChange(const engine::Size& visible) {
    auto* cover = dynamic_cast<engine::ui::Layout*>(m_cover);
    if (!cover) return;
    cover->setContentSize(visible);
    for (engine::Node* child : cover->getChildren())
        child->setPosition(engine::Vec2(visible.width * 0.5f, visible.height * 0.5f));
}
