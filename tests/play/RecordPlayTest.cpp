// The record book (記録) played in process: the first medal's toast brings the "medal1" page, which unlocks the
// header's record button; the book lists every medal (earned with its picture, new ones badged, locked ones telling
// how they are earned), the trophies won and the statistics; a trophy tap shows the trophy popup once the ranking
// service answers; the back button returns to the field.
#include "HostMethods.h"
#include "LaunchedGame.h"

#include "Manager/MedalManager.h"
#include "Manager/SceneFlags.h"
#include "native/LobiNativeBridge.h"
#include "popup/PopupTrophy.h"
#include "scene/RecordScene.h"
#include "Manager/TutorialUtil.h"

#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/ui/ListView.h"

#include <gtest/gtest.h>

namespace {

using playtest::LaunchedGame;

std::string textOf(engine::Node* root, const std::string& name) {
    auto* label = root ? root->getChildByName<engine::Label>(name) : nullptr;
    return label ? label->getString() : std::string("<no ") + name + ">";
}

bool shown(engine::Node* root, const std::string& name) {
    engine::Node* node = root ? root->getChildByName(name) : nullptr;
    return node && node->isVisible();
}

struct RecordPlay : LaunchedGame {
    // Medals 1 and 7 earned (7 the newest, not yet looked at), trophies of both events (the second's rank earns
    // none), a laboratory at grade 3, money and pulls.
    void earnThings() {
        gm->addUserMedal(1);
        gm->getUserMedalMap().edit(1).acquiredTime = 1700000100;
        gm->getUserMedalMap().edit(1).isNew = false;
        gm->addUserMedal(7);
        gm->getUserMedalMap().edit(7).acquiredTime = 1700000200;
        for (int id : {1, 2}) gm->getUserRankingMap().edit(id);
        auto& first = gm->getUserRankingMap().edit(1);
        first.hasAwarded = true;
        first.rankingOrder = 7;
        auto& second = gm->getUserRankingMap().edit(2);
        second.hasAwarded = true;
        second.rankingOrder = 20000;
        gm->setLaboratoryGrade(3);
        gm->setYen(12345);
        gm->setTotalYen(987654321);
        gm->getUserSproutMap().edit(1).count = 1500;
        gm->getUserSproutMap().edit(2).count = 30;
    }
};

}  // namespace

TEST_F(RecordPlay, TheFirstMedalOpensTheRecordBookWithMedalsTrophiesAndStatistics) {
    MainScene* field = running<MainScene>();
    ASSERT_NE(field, nullptr);
    auto* nav = field->getCommonHeader()->getChildByName<engine::ui::Widget>("nav_2");
    ASSERT_NE(nav, nullptr);
    EXPECT_FALSE(nav->isTouchEnabled()) << "locked until the fever step";

    // Everything up to the medal step is done (the opening page the launch showed goes away); the first medal
    // arrives.
    if (engine::Node* opening = field->getChildByName(field->getTutorialPopupName())) opening->removeFromParent();
    gm->setTutorialStep(VDUtil::TutorialUtil::getTutorialStep("medal1") - 1);
    earnThings();
    MedalManager::getInstance()->getAcquiredMedalQueue().push_back(7);
    field->setIsMedalPending(true);
    seconds(2.0f);
    EXPECT_TRUE(field->isTutorialPopupShown()) << "the medal1 page follows the toast";
    EXPECT_TRUE(nav->isTouchEnabled());
    EXPECT_EQ(nav->getOpacity(), 255);
    ASSERT_TRUE(tap("btn_ok"));
    seconds(1.0f);
    EXPECT_TRUE(VDUtil::TutorialUtil::isFinishedTutorial("medal1"));

    ASSERT_TRUE(tap(nav));
    auto* record = waitFor<RecordScene>();
    ASSERT_NE(record, nullptr) << "the record button leads to the record book";
    seconds(1.0f);
    EXPECT_EQ(SceneFlags::getInstance()->getCurrentSceneType(), SceneVex::kSceneRecord);

    // Medal tab: 45 medals, five to a row; 2 of 45 earned is 4 %.
    engine::Node* detail = record->getDetailPanel();
    EXPECT_EQ(record->getMedalList()->getItems().size(), 9u);
    EXPECT_EQ(textOf(detail, "text_per"), "4%");
    EXPECT_EQ(gm->getLastMedalId(), 7) << "the newest medal is selected";
    EXPECT_EQ(textOf(detail, "text_name"), gm->getMedalMap().at(7).name);
    EXPECT_FALSE(gm->getUserMedalMap().get(7).isNew) << "looking at it clears its new mark";
    EXPECT_FALSE(shown(record->getCommonHeader(), "badge_1"));
    ASSERT_EQ(record->getMedalCells().size(), 2u);
    engine::Node* seven = record->getMedalCells().at(7);
    EXPECT_TRUE(shown(seven, "medal"));
    EXPECT_FALSE(shown(seven, "lock"));
    EXPECT_TRUE(shown(seven, "select"));
    EXPECT_FALSE(shown(seven, "badge"));
    // A locked medal: its lock shows, and a tap tells how to earn it.
    engine::Node* firstRow = record->getMedalList()->getItems()[0];
    engine::Node* locked = firstRow->getChildByName("contents_2");
    EXPECT_TRUE(shown(locked, "lock"));
    EXPECT_FALSE(shown(locked, "medal"));
    picture("record_medals.png");
    ASSERT_TRUE(tap(locked->getChildByName("btn")));
    EXPECT_EQ(textOf(detail, "text_description"), "【未獲得】" + gm->getMedalMap().at(3).description);
    EXPECT_EQ(gm->getLastMedalId(), 7) << "a locked medal is looked at, not selected";

    // Trophy tab: the head, one row with one trophy (the second event's rank earns none), the statistics.
    ASSERT_TRUE(tap("btn_trophy"));
    frames(6);
    EXPECT_EQ(record->getState(), RecordScene::kStateTrophy);
    EXPECT_TRUE(record->getTrophyList()->isVisible());
    EXPECT_FALSE(record->getMedalList()->isVisible());
    const auto& items = record->getTrophyList()->getItems();
    ASSERT_EQ(items.size(), 3u);
    engine::Node* cell = items[1]->getChildByName("contents_0");
    EXPECT_TRUE(shown(cell, "trophy"));
    EXPECT_EQ(textOf(cell, "text_ranking"), "7位");
    EXPECT_FALSE(shown(items[1]->getChildByName("contents_1"), "trophy"));
    engine::Node* stats = record->getStatsPanel();
    EXPECT_EQ(textOf(stats, "text_cash"), "12,345");
    EXPECT_EQ(textOf(stats, "text_total"), "987,654,321");
    EXPECT_EQ(textOf(stats, "text_pirrin"), "1,530");
    EXPECT_EQ(textOf(stats, "text_grade"), "グレード3");
    EXPECT_TRUE(shown(stats, "btn_left"));
    EXPECT_FALSE(shown(stats, "btn_right")) << "the player's own grade is the last";
    EXPECT_TRUE(shown(stats, "btn_ranking"));
    record->getTrophyList()->jumpToBottom();
    frames(1);
    picture("record_trophies.png");
    seconds(0.6f);  // the lock-out after a press
    ASSERT_TRUE(tap(stats->getChildByName("btn_left")));
    EXPECT_EQ(record->getShownLaboGrade(), 2);
    EXPECT_EQ(textOf(stats, "text_name"), gm->getLaboratoryMap().at(2).name);
    EXPECT_TRUE(shown(stats, "btn_right"));

    // A trophy tap asks the service for the name; its answer opens the trophy popup at once. The test is the
    // ranking service here.
    HostMethods::getRankingList.registerBody([](int64_t) {});
    record->getTrophyList()->jumpToTop();
    frames(1);
    ASSERT_TRUE(tap(cell->getChildByName("btn")));
    ASSERT_TRUE(NativeExt::LobiNativeBridge::hasPendingGetRankingList());
    NativeExt::LobiNativeBridge::cbGetRankingList(
        NativeExt::LobiNativeBridge::getLastTicket(),
        R"({"rankings":[{"ranking":{"id":"sprout_autumn_2026"},"order":{"rank":"3","name":"もやし名人","score":"812"}}]})");
    frames(20);
    PopupTrophy* popup = nullptr;
    for (auto* child : record->getChildren())
        if ((popup = dynamic_cast<PopupTrophy*>(child))) break;
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getPlace(), PopupTrophy::kPlaceRecord);
    EXPECT_TRUE(popup->isSettled());
    EXPECT_EQ(popup->getRankText()->getString(), "第7位") << "the stored rank, not the fresh one";
    EXPECT_EQ(popup->getNameText()->getString(), "もやし名人");
    EXPECT_TRUE(popup->getNameText()->isVisible());
    picture("record_trophy_popup.png");
    ASSERT_TRUE(tap(popup->getCsb()->getChildByName("//btn_close")));
    seconds(1.0f);
    EXPECT_FALSE(popup->isCsbVisible());

    ASSERT_TRUE(tap("btn_back"));
    EXPECT_NE(waitFor<MainScene>(), nullptr);
    EXPECT_EQ(SceneFlags::getInstance()->getCurrentSceneType(), SceneVex::kSceneMain);
}

TEST_F(RecordPlay, WithNothingEarnedTheBookInvitesAndListsNoTrophy) {
    MainScene* field = running<MainScene>();
    ASSERT_NE(field, nullptr);
    field->moveScene(SceneVex::kSceneRecord);
    auto* record = waitFor<RecordScene>();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(textOf(record->getDetailPanel(), "text_per"), "0%");
    EXPECT_EQ(textOf(record->getDetailPanel(), "text_name"), "メダルはまだありません");
    EXPECT_TRUE(record->getMedalCells().empty());
    // The head, the empty item, the statistics; the ranking button is hidden.
    ASSERT_EQ(record->getTrophyList()->getItems().size(), 3u);
    EXPECT_FALSE(shown(record->getStatsPanel(), "btn_ranking"));
    EXPECT_FALSE(shown(record->getStatsPanel(), "btn_left")) << "grade 1 has nothing below";
    EXPECT_FALSE(shown(record->getStatsPanel(), "btn_right"));
}
