// A ranking event played through in process, with the desktop host's local ranking service answering: the
// field's event button with rank and time left, the introduction popup once, the ranking screen with its list and
// the player's own place, a ranking name set (and refused ones that keep it), pulls of the event sprout counted
// and sent, then the clock moved past the event's end: the result arrives, the trophy is awarded and saved once —
// whatever answers, restarts of the field or clock moves follow — and shown with its reveal.
#include "LaunchedGame.h"
#include "LogCapture.h"

#include "Manager/RankingManager.h"
#include "SproutRun.h"
#include "database/TableDAO.h"
#include "native/LobiNativeBridge.h"
#include "popup/PopupRanking.h"
#include "popup/PopupRankingName.h"
#include "popup/PopupSprout.h"
#include "popup/PopupTrophy.h"
#include "scene/RankingScene.h"
#include "util/TimeUtil.h"
#include "Manager/TutorialUtil.h"

#include "engine/Clock.h"
#include "engine/Label.h"
#include "engine/TextInput.h"
#include "engine/ui/ListView.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace {

using playtest::LaunchedGame;
using VDUtil::TimeUtil;

constexpr int kEvent = 1;  // "sprout_autumn_2026", sprout 65, thresholds 10 / 100 / 1000 / 10000
constexpr int kEventSprout = 65;

std::string textOf(engine::Node* root, const std::string& name) {
    auto* label = root ? root->getChildByName<engine::Label>(name) : nullptr;
    return label ? label->getString() : std::string("<no ") + name + ">";
}

template <class T>
std::vector<T*> childrenOf(engine::Node* parent) {
    std::vector<T*> out;
    for (auto* child : parent->getChildren())
        if (auto* typed = dynamic_cast<T*>(child)) out.push_back(typed);
    return out;
}

struct RankingPlay : LaunchedGame {
    bool withDesktopHost() const override { return true; }

    static long at(const char* text) { return TimeUtil::convertDate(TimeUtil::applyTimezone(text)); }
    static void setClock(long t) { engine::WallClock::setFixed(static_cast<double>(t)); }

    nlohmann::json store() const {
        std::ifstream in(dir.file("ranking.json"));
        return nlohmann::json::parse(in, nullptr, false);
    }
    // Every step of the tutorial done; the opening page the launch showed goes away.
    MainScene* fieldAfterTheTutorial() {
        MainScene* field = running<MainScene>();
        if (!field) return nullptr;
        if (engine::Node* opening = field->getChildByName(field->getTutorialPopupName())) opening->removeFromParent();
        gm->setTutorialStep(VDUtil::TutorialUtil::getTutorialStep("researchLabo2"));
        return field;
    }
    // `count` pulls of the event sprout from holes 1, 2, ..., as the field's touch handling does them.
    void pullEventSprouts(MainScene* field, int count) {
        for (int i = 0; i < count; ++i) {
            Sprout* sprout = &field->getField()->getSprout(i);
            sprout->setSproutId(kEventSprout);
            sprout->setDateConditionId(0);
            sprout->setGrowth(2);
            ASSERT_TRUE(field->getField()->touchHole(i)) << "hole " << i + 1;
            ASSERT_TRUE(field->getField()->pull(i).pulled) << "hole " << i + 1;
            field->getField()->releaseTouches();
            frames(1);
        }
    }
    void typeName(PopupRankingName* popup, const std::string& text) {
        auto& input = engine::TextInput::getInstance();
        ASSERT_EQ(input.getFocus(), popup->getEditBox()) << "the keyboard is on the name field";
        while (!popup->getEditBox()->getText().empty()) input.deleteBackward();
        input.insertText(text);
    }
    void confirmName(PopupRankingName* popup) {
        ASSERT_TRUE(tap(popup->getCsb()->getChildByName("//btn_ok")));
        seconds(1.0f);
    }
    // What the database holds now (the game's own file).
    static std::vector<sqliteDAO::Row> savedRankings() {
        return TableDAO<DatabaseSchema::kUserRanking>::getInstance()->getAllData();
    }
};

}  // namespace

TEST_F(RankingPlay, AWholeEventFromTheButtonToTheTrophyAwardedOnce) {
    // Another player is already at the service: 50 and 3 pulls.
    playtest::writeFile(dir.file("ranking.json"), R"({"userName":"プレイヤー","rankings":{"sprout_autumn_2026":[
        {"name":"もやし王","score":50},{"name":"ふたば","score":3}]}})");
    setClock(at("2026-10-20 12:00:00"));
    MainScene* field = fieldAfterTheTutorial();
    ASSERT_NE(field, nullptr);
    engine::Node* button = field->getCommonHeader()->getChildByName("ranking");
    ASSERT_NE(button, nullptr);

    // The button fills from the service's answer: the player, with no pull yet, stands third.
    field->getRankingButton()->updateRankingButtonInformation(true);
    seconds(1.0f);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(textOf(button, "text_title"), gm->getRankingMap().at(kEvent).rankingName);
    EXPECT_EQ(textOf(button, "text_ranking"), "3位");
    EXPECT_EQ(textOf(button, "text_time").rfind("あと", 0), 0u) << textOf(button, "text_time");
    ASSERT_NE(field->getRankingButton()->getPopupRanking(), nullptr);
    EXPECT_TRUE(field->getRankingButton()->getPopupRanking()->isCsbVisible()) << "first sight of the event";
    EXPECT_TRUE(gm->getUserRankingMap().get(kEvent).hasSeen);
    picture("field_ranking_popup.png");
    // A second refresh shows no second introduction.
    ASSERT_TRUE(tap(field->getRankingButton()->getPopupRanking()->getCsb()->getChildByName("//btn_close")));
    seconds(1.0f);
    EXPECT_FALSE(field->getRankingButton()->getPopupRanking()->isCsbVisible());
    field->getRankingButton()->updateRankingButtonInformation(false);
    seconds(1.0f);
    EXPECT_FALSE(field->getRankingButton()->getPopupRanking()->isCsbVisible());

    // The button sends the scores and opens the ranking screen.
    seconds(0.6f);
    ASSERT_TRUE(tap(button->getChildByName("btn_ranking")));
    auto* ranking = waitFor<RankingScene>();
    ASSERT_NE(ranking, nullptr);
    seconds(1.0f);
    ASSERT_TRUE(ranking->isListBuilt());
    // The event, the two players with pulls (the player's 0 is not listed), the closing note.
    ASSERT_EQ(ranking->getList()->getItems().size(), 4u);
    EXPECT_EQ(textOf(ranking->getList()->getItems()[1], "text_name"), "もやし王");
    EXPECT_EQ(textOf(ranking->getList()->getItems()[2], "text_ranking"), "2");
    engine::Node* own = ranking->getFirstItem();
    EXPECT_EQ(textOf(own, "text_name"), "プレイヤー");
    EXPECT_EQ(textOf(own, "text_ranking"), "-位") << "no pulls yet: no rank";
    EXPECT_EQ(textOf(own, "text_count"), "0");
    EXPECT_FALSE(own->getChildByName("node_trophy")->getChildByName("trophy_3")->isVisible());
    picture("ranking_scene.png");

    // A ranking name: typed through the name popup's field, kept at the service, shown.
    PopupRankingName* names = ranking->getNamePopup();
    ASSERT_NE(names, nullptr);
    seconds(0.6f);
    ASSERT_TRUE(tap(own->getChildByName("btn_name")));
    seconds(1.5f);
    EXPECT_EQ(names->getEditBox()->getText(), "プレイヤー") << "the current name is put in";
    typeName(names, "もやし🌱名人");
    frames(1);
    picture("ranking_name_popup.png");
    confirmName(names);
    EXPECT_EQ(store()["userName"], "もやし🌱名人");
    EXPECT_EQ(textOf(own, "text_name"), "もやし🌱名人");
    // Spaces only, or nothing: refused, the player is told, the name stays. Too long: the field takes ten.
    for (const std::string& refused : {std::string("　  "), std::string()}) {
        sprout::test::LogCapture log;
        seconds(0.6f);
        ASSERT_TRUE(tap(own->getChildByName("btn_name")));
        seconds(1.5f);
        typeName(names, refused);
        confirmName(names);
        EXPECT_EQ(store()["userName"], "もやし🌱名人") << "refused: '" << refused << "'";
        EXPECT_TRUE(log.contains(std::string("message: ") + RankingScene::kEmptyNameMessage)) << "said, not silent";
    }
    seconds(0.6f);
    ASSERT_TRUE(tap(own->getChildByName("btn_name")));
    seconds(1.5f);
    typeName(names, "あいうえおかきくけこさしす");
    EXPECT_EQ(names->getEditBox()->getText(), "あいうえおかきくけこ") << "the field itself stops at ten";
    confirmName(names);
    EXPECT_EQ(store()["userName"], "あいうえおかきくけこ");
    // Closing with the close button changes nothing.
    seconds(0.6f);
    ASSERT_TRUE(tap(own->getChildByName("btn_name")));
    seconds(1.5f);
    typeName(names, "べつの名前");
    ASSERT_TRUE(tap(names->getCsb()->getChildByName("//btn_close")));
    seconds(1.0f);
    EXPECT_EQ(store()["userName"], "あいうえおかきくけこ");

    // Back on the field: 12 pulls of the event sprout, counted and sent (by going to the background).
    seconds(0.6f);
    ASSERT_TRUE(tap(ranking->getHeaderNode()->getChildByName("btn_back")));
    field = waitFor<MainScene>();
    ASSERT_NE(field, nullptr);
    button = field->getCommonHeader()->getChildByName("ranking");
    seconds(1.0f);
    pullEventSprouts(field, 12);
    EXPECT_EQ(gm->getUserRankingMap().get(kEvent).getRankingPickCount(), 12);
    // The first one of its kind brings its card; closed, so the picture of the trophy shows only the trophy.
    seconds(3.5f);
    ASSERT_TRUE(field->getPopupSprout()->isCsbVisible());
    ASSERT_TRUE(tap(field->getPopupSprout()->getCsb()->getChildByName("//btn_close")));
    seconds(1.0f);
    app.enterBackground();
    frames(2);
    EXPECT_EQ(store()["rankings"]["sprout_autumn_2026"][2]["score"], 12);

    // The clock moves past the event's end; back in the foreground the result arrives: second place, gold (top 10).
    setClock(at("2026-11-17 09:00:00"));
    app.enterForeground();
    seconds(1.0f);
    auto trophies = childrenOf<PopupTrophy>(field);
    ASSERT_EQ(trophies.size(), 1u);
    PopupTrophy* trophy = trophies[0];
    EXPECT_EQ(trophy->getPlace(), PopupTrophy::kPlaceMain);
    const auto& record = gm->getUserRankingMap().get(kEvent);
    EXPECT_TRUE(record.hasAwarded);
    EXPECT_EQ(record.rankingOrder, 2);
    EXPECT_EQ(record.rankingGrade, 1);
    // Saved before the trophy shows.
    const auto rows = savedRankings();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("hasAwarded"), "1");
    EXPECT_EQ(rows[0].at("rankingOrder"), "2");
    EXPECT_EQ(rows[0].at("rankingGrade"), "1");
    EXPECT_EQ(rows[0].at("rankingPickCount"), "12");
    // The reveal: the name letter by letter, then the buttons.
    EXPECT_FALSE(trophy->isSettled());
    seconds(12.0f);
    EXPECT_TRUE(trophy->isSettled());
    EXPECT_EQ(trophy->getRankText()->getString(), "第2位");
    EXPECT_EQ(trophy->getRevealedLetters(), 10);
    picture("field_trophy_popup.png");
    EXPECT_EQ(textOf(button, "text_ranking"), "2位");
    EXPECT_EQ(textOf(button, "text_time"), gm->getWord("rankingEventEnd"));

    // Another answer, another return, the clock set back into the event and forward again: no second trophy.
    NativeExt::LobiNativeBridge::cbGetRankingList(
        NativeExt::LobiNativeBridge::getLastTicket(),
        R"({"rankings":[{"ranking":{"id":"sprout_autumn_2026"},"order":{"rank":"1","name":"x","score":"99"}}]})");
    field->getRankingButton()->updateRankingResult();
    seconds(1.0f);
    setClock(at("2026-11-10 09:00:00"));
    app.enterBackground();
    app.enterForeground();
    seconds(1.0f);
    setClock(at("2026-11-20 09:00:00"));
    app.enterBackground();
    app.enterForeground();
    seconds(1.0f);
    EXPECT_EQ(childrenOf<PopupTrophy>(field).size(), 1u);
    EXPECT_EQ(gm->getUserRankingMap().get(kEvent).rankingOrder, 2);

    // After the results period the button is gone.
    setClock(at("2026-12-01 09:00:00"));
    field->getRankingButton()->updateRankingButtonInformation(false);
    frames(2);
    EXPECT_FALSE(button->isVisible());
}

TEST_F(RankingPlay, TheButtonInEachModeWithItsLocksAndTheEndTimer) {
    MainScene* field = fieldAfterTheTutorial();
    ASSERT_NE(field, nullptr);
    engine::Node* button = field->getCommonHeader()->getChildByName("ranking");
    auto refresh = [&] {
        field->getRankingButton()->updateRankingButtonInformation(false);
        seconds(0.5f);
    };

    // Before the event starts: no event, no button.
    setClock(at("2026-10-14 12:00:00"));
    refresh();
    EXPECT_FALSE(button->isVisible());
    EXPECT_EQ(RankingManager::getInstance()->getCurrentMode(), RankingManager::kRankingNone);

    // Running, but before the laboratory's last lesson, or with a clock that is not trusted: never refreshed.
    setClock(at("2026-10-15 00:00:00"));
    gm->setTutorialStep(VDUtil::TutorialUtil::getTutorialStep("researchLabo2") - 1);
    refresh();
    EXPECT_FALSE(button->isVisible());
    gm->setTutorialStep(VDUtil::TutorialUtil::getTutorialStep("researchLabo2"));
    const int verified = gm->getUserVerifiedTime().lastVerifiedTime;
    gm->getUserVerifiedTime().lastVerifiedTime = static_cast<int>(at("2026-10-16 00:00:00"));
    refresh();
    EXPECT_FALSE(button->isVisible());
    gm->getUserVerifiedTime().lastVerifiedTime = verified;

    // The first second of the event: the button comes with the service's answer.
    refresh();
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(textOf(button, "text_ranking"), "1位");
    ASSERT_TRUE(tap(field->getRankingButton()->getPopupRanking()->getCsb()->getChildByName("//btn_close")));
    seconds(1.0f);
    field->getRankingButton()->hideRankingButton();
    seconds(1.0f);
    EXPECT_FALSE(button->isVisible());

    // Five seconds before its end: shown, then taken away by the end timer.
    setClock(at("2026-11-15 23:59:54"));
    refresh();
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(RankingManager::getInstance()->getCurrentMode(), RankingManager::kRankingRunning);
    seconds(6.0f);
    EXPECT_FALSE(button->isVisible()) << "the event has ended";

    // The winter event's results period, in which the player never took part: nothing to show or ask.
    setClock(at("2027-01-20 12:00:00"));
    EXPECT_EQ(RankingManager::getInstance()->getCurrentMode(), RankingManager::kRankingAfterTerm);
    refresh();
    EXPECT_FALSE(button->isVisible());
    EXPECT_FALSE(field->getRankingButton()->updateRankingResult());
    EXPECT_FALSE(NativeExt::LobiNativeBridge::hasPendingGetRankingList()) << "no result is asked for";
}

TEST_F(RankingPlay, ARenameShowsInTheTopListAtOnce) {
    playtest::writeFile(dir.file("ranking.json"), R"({"userName":"プレイヤー","rankings":{"sprout_autumn_2026":[
        {"name":"もやし王","score":50},{"self":true,"score":20},{"name":"ふたば","score":3}]}})");
    setClock(at("2026-10-20 12:00:00"));
    MainScene* field = fieldAfterTheTutorial();
    ASSERT_NE(field, nullptr);
    gm->getUserRankingMap().edit(kEvent).hasSeen = true;
    field->getRankingButton()->updateRankingButtonInformation(true);
    seconds(1.0f);
    seconds(0.6f);
    ASSERT_TRUE(tap(field->getCommonHeader()->getChildByName("ranking")->getChildByName("btn_ranking")));
    auto* ranking = waitFor<RankingScene>();
    ASSERT_NE(ranking, nullptr);
    seconds(1.0f);
    ASSERT_TRUE(ranking->isListBuilt());
    const auto& items = ranking->getList()->getItems();
    ASSERT_EQ(items.size(), 5u);
    ASSERT_EQ(textOf(items[2], "text_name"), "プレイヤー");

    seconds(0.6f);
    ASSERT_TRUE(tap(ranking->getFirstItem()->getChildByName("btn_name")));
    seconds(1.5f);
    typeName(ranking->getNamePopup(), "ふたば");
    confirmName(ranking->getNamePopup());
    EXPECT_EQ(textOf(ranking->getFirstItem(), "text_name"), "ふたば");
    EXPECT_EQ(textOf(items[2], "text_name"), "ふたば") << "the player's own row";
    EXPECT_EQ(textOf(items[1], "text_name"), "もやし王");
    EXPECT_EQ(textOf(items[3], "text_name"), "ふたば") << "another player of the same name is left as it is";
    EXPECT_EQ(textOf(items[3], "text_count"), "3");
}
