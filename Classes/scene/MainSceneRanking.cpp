// The field's part of the ranking events: the header's event button ("ranking" with "btn_ranking"), filled from
// the ranking service's answers, the introduction popup on the first sight of an event, the result of a finished
// event with its trophy, the timer that takes the button away when the event ends, and the tap that sends the
// scores and opens the ranking screen.
//
// The service answers on the engine thread; every answer's work is queued for a later frame and done only while
// this field is still the current scene (an answer for a field that has been left finds its token expired). The
// trophy of an event is awarded once: the award is checked again when the queued work runs, and saved before
// the trophy shows, so a second answer, a restart or a clock moved back never award it twice.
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
#include "util/TutorialUtil.h"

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

void MainScene::wireRankingButton() {
    engine::Node* ranking = m_commonHeader->getChildByName("ranking");
    if (!ranking) return;
    ranking->setVisible(false);
    addBtnDefaultInfo(kButtonRanking, ranking, "btn_ranking");
    registerBtnFuncEnded(kButtonRanking, [this](engine::Ref*, engine::ui::Widget::kTouchEventType) {
        if (m_field && m_field->getFever().getState() != Fever::kFeverNone) return;
        pushRankingButton();
    });
}

void MainScene::fillRankingButton(int rankingId) {
    engine::Node* ranking = m_commonHeader->getChildByName("ranking");
    const auto& rankings = m_gameManager->getRankingMap();
    const auto event = rankings.find(rankingId);
    if (!ranking || event == rankings.end()) return;
    setText(ranking, "text_title", event->second.rankingName);
    if (engine::Node* panel = ranking->getChildByName("panel_pirrin"))
        setSpriteImage(
            panel, "pirrin",
            "pirrin/main/pirrin_" + VDUtil::StringUtil::zeroPadNumber(event->second.sproutId - 1, 3) + ".png");
}

void MainScene::updateRankingButtonInformation(bool animate) {
    if (!rankingReady()) return;
    RankingManager* rankings = RankingManager::getInstance();
    engine::Node* ranking = m_commonHeader ? m_commonHeader->getChildByName("ranking") : nullptr;
    if (!ranking) return;
    const int mode = rankings->getCurrentMode();
    if (mode == RankingManager::kRankingNone) ranking->setVisible(false);
    if (mode == RankingManager::kRankingAfterTerm) {
        const int id = rankings->getAfterTermRankingId();
        fillRankingButton(id);
        setText(ranking, "text_time", m_gameManager->getWord("rankingEventEnd"));
        const UserRecords::UserRanking* record = recordOf(id);
        if (!record) {
            setText(ranking, "text_ranking", "");
            ranking->setVisible(false);
        } else if (SceneFlags::getInstance()->getCurrentSceneType() == kSceneMain) {
            if (record->hasAwarded) {
                setText(ranking, "text_ranking",
                        std::to_string(record->rankingOrder) + m_gameManager->getWord("rankingUnit"));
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
        if ((m_popupRanking = PopupRanking::create())) addChild(m_popupRanking, kRankingPopupZOrder);
    }

    std::weak_ptr<int> alive = m_lifeToken;
    rankings->sendRanking([this, alive, animate] {
        if (alive.expired()) return;
        RankingManager* manager = RankingManager::getInstance();
        const int active = manager->getActiveRankingId();
        if (active < 0) return;
        manager->getRank(active, [this, alive, animate, active](int rank, const std::string&, int score) {
            if (alive.expired() || SceneFlags::getInstance()->getCurrentSceneType() != kSceneMain) return;
            engine::Director::getInstance()->runOnEngineThread([this, alive, animate, active, rank, score] {
                if (alive.expired() || SceneFlags::getInstance()->getCurrentSceneType() != kSceneMain) return;
                RankingManager* manager = RankingManager::getInstance();
                // The event may have ended between the question and the answer.
                if (manager->getActiveRankingId() != active) return;
                engine::Node* ranking = m_commonHeader->getChildByName("ranking");
                if (!ranking) return;
                manager->applyServiceScore(active, score);
                fillRankingButton(active);
                setText(ranking, "text_time", "あと" + manager->getRemainingTime(active));
                setText(ranking, "text_ranking", std::to_string(rank) + m_gameManager->getWord("rankingUnit"));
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
                const auto& event = m_gameManager->getRankingMap().at(active);
                const long end = TimeUtil::convertDate(TimeUtil::applyTimezone(event.end));
                unschedule(kRankingEndTimer);
                scheduleOnce(
                    [this](float) {
                        if (engine::Node* node = m_commonHeader->getChildByName("ranking")) node->setVisible(false);
                    },
                    static_cast<float>(std::max(0L, end - static_cast<long>(TimeUtil::getNow()))), kRankingEndTimer);
                if (firstSight && m_popupRanking && m_popupRanking->getRankingId() == active) {
                    m_popupRanking->show([this] {
                        if (engine::Node* node = m_commonHeader->getChildByName("ranking")) node->setVisible(false);
                        if (m_field && m_field->getFever().getState() != Fever::kFeverNone) return;
                        if (m_isMovingScene) return;
                        showFadeIn([this] { moveScene(kSceneRanking); }, kFadeBack);
                    });
                }
            });
        });
    });
}

bool MainScene::updateRankingResult() {
    if (!rankingReady()) return false;
    RankingManager* rankings = RankingManager::getInstance();
    if (rankings->getCurrentMode() != RankingManager::kRankingAfterTerm) return false;
    const int id = rankings->getAfterTermRankingId();
    const UserRecords::UserRanking* record = recordOf(id);
    // Nothing to ask for an event the player did not take part in, or one already awarded.
    if (!record || record->hasAwarded) return false;
    std::weak_ptr<int> alive = m_lifeToken;
    rankings->getResult(id, [this, alive, id](int rank, const std::string& name, int score) {
        if (score == 0 || alive.expired() || SceneFlags::getInstance()->getCurrentSceneType() != kSceneMain) return;
        engine::Director::getInstance()->runOnEngineThread([this, alive, id, rank, name] {
            if (alive.expired() || SceneFlags::getInstance()->getCurrentSceneType() != kSceneMain) return;
            showRankingResult(id, rank, name);
        });
    });
    return false;
}

void MainScene::showRankingResult(int rankingId, int rank, const std::string& name) {
    const UserRecords::UserRanking* record = recordOf(rankingId);
    if (!record || record->hasAwarded) return;
    // Kept before the trophy shows: a kill during the reveal must not award it again at the next start.
    RankingManager::getInstance()->awardPrize(rankingId, rank);
    if (!m_gameManager->saveData())
        engine::Log::warning("MainScene: the trophy of event %d could not be saved yet", rankingId);
    setPopupTrophy(rankingId, rank, name);
    updateRankingButtonInformation(false);
}

void MainScene::setPopupTrophy(int rankingId, int rank, const std::string& name) {
    PopupTrophy* popup = PopupTrophy::create(PopupTrophy::kPlaceMain);
    if (!popup) return;
    addChild(popup, kTrophyZOrder);
    popup->show(rankingId, rank, name);
}

void MainScene::hideRankingButton() {
    if (!TutorialUtil::isFinishedTutorial("researchLabo2")) return;
    RankingManager* rankings = RankingManager::getInstance();
    const int mode = rankings->getCurrentMode();
    if (mode == RankingManager::kRankingNone) return;
    if (mode == RankingManager::kRankingAfterTerm && !recordOf(rankings->getAfterTermRankingId())) return;
    engine::Node* ranking = m_commonHeader ? m_commonHeader->getChildByName("ranking") : nullptr;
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

void MainScene::pushRankingButton() {
    if (m_isMovingScene || m_rankingCover) return;
    playSproutRelease();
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
    addChild(cover, kRankingCoverZOrder);
    m_rankingCover = cover;

    std::weak_ptr<int> alive = m_lifeToken;
    auto goOn = [this, alive] {
        if (alive.expired() || !m_rankingCover || SceneFlags::getInstance()->getCurrentSceneType() != kSceneMain)
            return;
        unschedule(kRankingCoverTimer);
        m_rankingCover->removeFromParent();
        m_rankingCover = nullptr;
        if (engine::Node* ranking = m_commonHeader->getChildByName("ranking")) ranking->setVisible(false);
        showFadeIn([this] { moveScene(kSceneRanking); }, kFadeFront);
    };
    // A service that never answers must not leave the player under the cover: the ranking screen asks again.
    scheduleOnce([goOn](float) { goOn(); }, kRankingCoverSeconds, kRankingCoverTimer);
    RankingManager::getInstance()->sendRanking([goOn] { goOn(); });
}

void MainScene::stepRankingRefresh(float dt) {
    m_rankingRefreshClock += dt;
    if (getFeverState() != Fever::kFeverNone) return;
    if (m_rankingRefreshClock <= VDUtil::MasterValues::parameter("rankingInterval")) return;
    m_rankingRefreshClock = 0.0f;
    updateRankingButtonInformation(false);
    updateRankingResult();
}
