// The laboratory played in this process on the real layouts and master data: the research list's cells and rows,
// the tab it opens on, a research and a grade bought with their cash count-downs, each charged once and saved,
// the field greeting the new grade, the notification consent, the settings and the more-apps popups.
#include "LaunchedGame.h"

#include "Manager/SceneFlags.h"
#include "Manager/SoundManager.h"
#include "database/TableDAO.h"
#include "database/sqliteDAO.h"
#include "popup/PopupLaboGrade.h"
#include "popup/PopupLaboSprout.h"
#include "popup/PopupMoreSprout.h"
#include "popup/PopupNotiConfirm.h"
#include "popup/PopupSetting.h"
#include "scene/DebugScene.h"
#include "ad/HouseWall.h"
#include "scene/LaboScene.h"
#include "scene/RecordScene.h"
#include "scene/MainScene.h"
#include "Manager/SproutUtil.h"
#include "util/StringUtil.h"
#include "Manager/TutorialUtil.h"

#include "SproutSettings.h"

#include "engine/AudioEngine.h"
#include "engine/HostBridge.h"
#include "engine/Label.h"
#include "engine/Ref.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Slider.h"

#include <string>
#include <vector>

using VDUtil::TutorialUtil;

namespace {

std::string textOf(engine::Node* root, const std::string& name) {
    auto* label = root ? root->getChildByName<engine::Label>(name) : nullptr;
    return label ? label->getString() : std::string("<none>");
}

// A missing node counts as not shown, so EXPECT_FALSE(shown(...)) also passes when a name is
// misspelt or gone from the layout. The checks therefore mostly pair a hidden node with a shown
// neighbour. Only the node's own flag is read, not that of its parents.
bool shown(engine::Node* root, const std::string& name) {
    engine::Node* node = root ? root->getChildByName(name) : nullptr;
    return node && node->isVisible();
}

class LaboPlay : public playtest::LaunchedGame {
public:
    // A fatal assertion in the base SetUp returns only from the base, so the field is looked up
    // and checked again before anything here uses it.
    void SetUp() override {
        LaunchedGame::SetUp();
        MainScene* field = running<MainScene>();
        ASSERT_NE(field, nullptr);
        // A tutorial popup left by the launch is taken away first. The grade test later looks up a
        // popup under this same name and must find the one that follows the card.
        if (engine::Node* opening = field->getChildByName(field->getTutorialPopupName())) opening->removeFromParent();
        // A player past the spray lesson and the fever, with no kinds found yet.
        gm->setTutorialStep(TutorialUtil::getTutorialStep("fever1"));
        // The tests count cells and saved rows exactly, so whatever records the launch left would
        // add to the ones found() puts in.
        gm->getUserSproutMap().clear();
    }

    void found(int sproutId, int count, int rank = 1) {
        UserRecords::UserSprout& record = gm->getUserSproutMap().edit(sproutId);
        record.id = record.sproutId = sproutId;
        record.count = count;
        record.rank = rank;
    }

    // Goes through the running scene's own moveScene, waits up to five seconds for the laboratory
    // and then runs one more second of frames before a test touches it. The result is null when no
    // scene runs or the laboratory does not come, so callers assert on it first.
    LaboScene* openLabo() {
        SceneVex* scene = running();
        if (!scene) return nullptr;
        scene->moveScene(SceneVex::kSceneLabo);
        LaboScene* labo = waitFor<LaboScene>();
        seconds(1.0f);
        return labo;
    }

    // The sprout of the database the game saves to.
    sqliteDAO::Row savedStatus() const {
        auto rows = TableDAO<DatabaseSchema::kUserStatus>::getInstance()->getAllData();
        return rows.empty() ? sqliteDAO::Row{} : rows.front();
    }
};

TEST_F(LaboPlay, EachFoundKindShowsItsRankPriceAndWhyItCannotBeResearchedTwoToARow) {
    gm->getBaseMap().at(3).fixRank = 2;
    gm->getRankUpConditionMap()[1][2].pickCount = 50;
    ASSERT_EQ(gm->getBaseMap().at(2).maximumRank, 3);
    found(1, 47);
    found(2, 500, 3);  // at its maximum rank 3, though conditions for rank 4 exist
    found(3, 500);     // fixed rank
    found(4, 10);
    found(5, 1);
    found(6, 0);  // seen, never pulled: not listed
    gm->setYen(0);
    LaboScene* labo = openLabo();
    ASSERT_NE(labo, nullptr);
    EXPECT_EQ(SceneFlags::getInstance()->getCurrentSceneType(), SceneVex::kSceneLabo);
    EXPECT_EQ(labo->getState(), LaboScene::kStateLabo);
    EXPECT_TRUE(labo->getLaboList()->isVisible());
    EXPECT_FALSE(labo->getGradeList()->isVisible());

    const auto& cells = labo->getContentsBySprout();
    ASSERT_EQ(cells.size(), 5u);
    struct Case {
        int sproutId, state, stars;
        const char* text;
    } cases[] = {
        {1, LaboScene::kButtonNeedsHarvests, 1, "次の研究まで\nあと3本"},
        {2, LaboScene::kButtonMaxRank, 3, "限界まで\n研究しました"},
        {3, LaboScene::kButtonFixedRank, 1, "このもやしは\n研究できません"},
        {4, LaboScene::kButtonResearch, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sproutId);
        engine::Node* cell = cells.at(c.sproutId);
        EXPECT_EQ(labo->getSproutButtonState(c.sproutId), c.state);
        auto* button = cell->getChildByName<engine::ui::Widget>("btn_select");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->isEnabled(), c.text == nullptr);
        EXPECT_EQ(shown(cell, "text_select"), c.text != nullptr);
        if (c.text) {
            EXPECT_EQ(textOf(cell, "text_select"), c.text);
        }
        engine::Node* stars = cell->getChildByName("node_rank");
        for (int i = 0; i < 5; ++i) EXPECT_EQ(shown(stars, "rank_" + std::to_string(i)), i < c.stars) << i;
        EXPECT_EQ(textOf(cell, "text_get"),
                  "+" + VDUtil::StringUtil::commaFormat(VDUtil::SproutUtil::getPrice(c.sproutId)));
        EXPECT_EQ(textOf(cell, "text_number"),
                  VDUtil::StringUtil::zeroPadNumber(gm->getBaseMap().at(c.sproutId).displayOrder, 3));
    }
    // The more-apps item, then three rows; the fifth kind's row leaves its second cell hidden.
    const auto& items = labo->getLaboList()->getItems();
    ASSERT_EQ(items.size(), 4u);
    engine::Node* lastRow = items.back()->getChildren().front();
    EXPECT_TRUE(shown(lastRow, "contents_0"));
    EXPECT_FALSE(shown(lastRow, "contents_1"));
    EXPECT_EQ(cells.at(5), lastRow->getChildByName("contents_0"));
    // The ad wall's button is offered, and the wall waits hidden in the scene.
    EXPECT_TRUE(shown(items.front()->getChildren().front(), "btn_wall"));
    ASSERT_NE(labo->getHouseWall(), nullptr);
    EXPECT_FALSE(labo->getHouseWall()->isVisible());
    EXPECT_EQ(labo->getHouseWall()->getParent(), labo);
    picture("labo_research.png");
}

TEST_F(LaboPlay, TheLaboratoryOpensOnTheGradeTabExactlyWhenAGradeCanBeBought) {
    found(1, 1);
    // The three cases stand on either side of the two conditions, the tutorial step and the cash.
    // The grade's cost is not set here: 2999 and 3000 rely on the master data asking 3000 for the
    // second grade, and must move with it.
    struct Case {
        const char* what;
        int tutorialStep;
        uint64_t yen;
        LaboScene::kState state;
    } cases[] = {
        {"before the medal step, rich", TutorialUtil::getTutorialStep("medal1") - 1, 100000, LaboScene::kStateLabo},
        {"one yen short", TutorialUtil::getTutorialStep("medal1"), 2999, LaboScene::kStateLabo},
        {"the cost in hand", TutorialUtil::getTutorialStep("medal1"), 3000, LaboScene::kStateGrade},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gm->setTutorialStep(c.tutorialStep);
        gm->setYen(c.yen);
        // The tab is checked straight after create(), without showing the scene, so every case
        // needs a new laboratory made after its step and cash are set. The RefPtr keeps it alive
        // for the length of the loop body.
        engine::RefPtr<LaboScene> labo(LaboScene::create());
        ASSERT_TRUE(labo);
        EXPECT_EQ(labo->getState(), c.state);
        EXPECT_EQ(labo->getGradeList()->isVisible(), c.state == LaboScene::kStateGrade);
    }
}

TEST_F(LaboPlay, AResearchCountsTheCashDownInTwentyTicksAndRaisesTheRankOnce) {
    found(4, 10);
    gm->getRankUpConditionMap()[4][2].price = 1000;
    gm->setYen(5000);
    LaboScene* labo = openLabo();
    ASSERT_NE(labo, nullptr);
    engine::Node* cell = labo->getContentsBySprout().at(4);
    ASSERT_TRUE(tap(cell->getChildByName("btn_select")));
    PopupLaboSprout* popup = labo->getLaboSproutPopup();
    ASSERT_TRUE(popup->isCsbVisible());
    seconds(1.0f);
    engine::Node* bg = popup->getCsb()->getChildByName("popup_bg");
    EXPECT_EQ(textOf(bg, "text_number"), "004");
    EXPECT_EQ(textOf(bg->getChildByName("info_2"), "text_cost"), "1,000");
    EXPECT_EQ(textOf(bg->getChildByName("info_3"), "text_cash"), "5,000");
    EXPECT_FALSE(shown(bg->getChildByName("panel_pirrin"), "pirrin_rank_0")) << "rank 1 has no badge";
    engine::Node* now = bg->getChildByName("info_0")->getChildByName("node_rank_0");
    engine::Node* next = bg->getChildByName("info_1")->getChildByName("node_rank_1");
    EXPECT_TRUE(shown(now, "rank_0_0"));
    EXPECT_FALSE(shown(now, "rank_0_1"));
    EXPECT_TRUE(shown(next, "rank_1_1"));
    EXPECT_FALSE(shown(next, "rank_1_2"));
    EXPECT_FALSE(popup->getButton(PopupLaboSprout::kButtonClose1)->isTouchEnabled());

    // A double press: the second lands in the lock-out and on a button that no longer takes touches.
    engine::ui::Widget* research = popup->getButton(PopupLaboSprout::kButtonResearch);
    ASSERT_TRUE(tap(research));
    popup->pushResearch(research, engine::ui::Widget::kTouchEventType::kEnded);
    EXPECT_EQ(gm->getYen(), 4000u);
    EXPECT_EQ(gm->getUserSproutMap().get(4).rank, 2);
    std::vector<std::string> shownCash{textOf(bg->getChildByName("info_3"), "text_cash")};
    for (int i = 0; i < 24; ++i) {
        frames(1);
        shownCash.push_back(textOf(bg->getChildByName("info_3"), "text_cash"));
    }
    // The first tick ran with the purchase (two frames of the tap), so the list starts a few steps in.
    EXPECT_EQ(shownCash.back(), "4,000");
    for (size_t i = 1; i < shownCash.size(); ++i) {
        const long before = std::stol(VDUtil::StringUtil::replaceWord(shownCash[i - 1], ",", ""));
        const long after = std::stol(VDUtil::StringUtil::replaceWord(shownCash[i], ",", ""));
        EXPECT_TRUE(before - after == 50 || (before == 4000 && after == 4000)) << before << " -> " << after;
    }
    // The cell follows at once; the rank is saved already.
    EXPECT_TRUE(shown(cell->getChildByName("node_rank"), "rank_1"));
    EXPECT_EQ(TableDAO<DatabaseSchema::kUserSprout>::getInstance()->getAllData().size(), 1u);
    EXPECT_EQ(TableDAO<DatabaseSchema::kUserSprout>::getInstance()->getAllData().front().at("rank"), "2");
    EXPECT_EQ(savedStatus().at("yen"), "4000");

    seconds(1.5f);
    EXPECT_TRUE(popup->getButton(PopupLaboSprout::kButtonClose1)->isTouchEnabled());
    picture("labo_research_done.png");
    ASSERT_TRUE(tap(popup->getButton(PopupLaboSprout::kButtonClose1)));
    seconds(1.0f);
    EXPECT_FALSE(popup->isCsbVisible());
}

TEST_F(LaboPlay, AGradeCosting15CountsDownByHalvesIsBoughtOnceAndTheFieldGreetsIt) {
    found(1, 1);
    gm->setTutorialStep(TutorialUtil::getTutorialStep("researchLabo1"));
    // 15 is too small for a whole-yen step: the scene is expected to hold a cash step of 0 and to
    // count by the fraction 0.5 instead. A count-down that used the whole step alone would not
    // move.
    gm->getLaboratoryMap().at(2).cost = 15;
    // After one purchase 85 remain, enough for another 15. A second charge would show as 70 and
    // could not be hidden by an empty purse.
    gm->setYen(100);
    // Set low so that the refill which comes with the grade shows: after the purchase the count
    // must equal maxSprayCount.
    gm->setSprayCount(1);
    LaboScene* labo = openLabo();
    ASSERT_NE(labo, nullptr);
    ASSERT_EQ(labo->getState(), LaboScene::kStateGrade);
    engine::Node* grade = labo->getGradeContents();
    EXPECT_EQ(textOf(grade, "text_grade_3"), "グレード2");
    EXPECT_EQ(textOf(grade->getChildByName("info_0"), "text_cost"), "15");
    EXPECT_EQ(textOf(grade->getChildByName("info_1"), "text_cash"), "100");
    auto* ok = grade->getChildByName<engine::ui::Widget>("btn_ok");
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_NE(ok->getChildByName(TutorialUtil::kArrowName), nullptr) << "the grade step points at the button";
    picture("labo_grade.png");

    // Both calls come with no frame between them and skip the touch input, so nothing but the
    // handler itself can turn the second one away.
    labo->pushUpgradeLabo(ok, engine::ui::Widget::kTouchEventType::kEnded);
    labo->pushUpgradeLabo(ok, engine::ui::Widget::kTouchEventType::kEnded);
    EXPECT_EQ(gm->getYen(), 85u);
    EXPECT_EQ(gm->getLaboratoryGrade(), 2);
    EXPECT_EQ(gm->getSprayCount(), static_cast<int>(gm->getParameter("maxSprayCount")));
    EXPECT_EQ(labo->getCashStep(), 0u);
    EXPECT_FLOAT_EQ(labo->getCashStepFraction(), 0.5f);
    // A kill right after the purchase keeps it.
    EXPECT_EQ(savedStatus().at("laboratoryGrade"), "2");
    EXPECT_EQ(savedStatus().at("yen"), "85");
    // No frame has run since the purchase, so the label still reads 100 although gm already holds
    // 85. That reading is the first entry of the expected list.
    std::vector<std::string> shownCash{textOf(grade->getChildByName("info_1"), "text_cash")};
    for (int i = 0; i < 20; ++i) {
        frames(1);
        shownCash.push_back(textOf(grade->getChildByName("info_1"), "text_cash"));
    }
    // The 21 entries are the reading before the first frame, fifteen frames that each take one yen
    // off from 99 to 85, and five more in which the label stays at 85.
    const std::vector<std::string> expected = {"100", "99", "98", "97", "96", "95", "94", "93", "92", "91", "90",
                                               "89",  "88", "87", "86", "85", "85", "85", "85", "85", "85"};
    EXPECT_EQ(shownCash, expected);

    // After the purchase's animation the field opens and greets grade 2; closing the card ends the tutorial.
    MainScene* field = waitFor<MainScene>(6.0f);
    ASSERT_NE(field, nullptr) << "a grade purchase returns to the field";
    seconds(1.5f);
    PopupLaboGrade* card = nullptr;
    // The card is picked out by its type among the field's direct children. It is looked for only
    // after 1.5 seconds on the field, when the greeting has had time to appear.
    for (engine::Node* child : field->getChildren())
        if (auto* popup = dynamic_cast<PopupLaboGrade*>(child)) card = popup;
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isCsbVisible());
    // The flag must be down once the card is up, or a later return to the field would have the
    // same greeting still pending.
    EXPECT_FALSE(SceneFlags::getInstance()->getLaboGradeUpPending());
    engine::Node* bg = card->getCsb()->getChildByName("popup_bg");
    EXPECT_EQ(textOf(bg, "text_grade"), "グレード2");
    EXPECT_EQ(textOf(bg, "text_name"), gm->getLaboratoryMap().at(2).name);
    picture("field_grade_up.png");
    ASSERT_TRUE(tap(card->getButton(PopupLaboGrade::kButtonClose)));
    seconds(1.5f);
    EXPECT_FALSE(card->isCsbVisible());
    EXPECT_TRUE(field->isTutorialPopupShown()) << "the last tutorial step follows the card";
    seconds(2.0f);
    ASSERT_TRUE(tap(field->getChildByName(field->getTutorialPopupName())->getChildByName("//btn_ok")));
    seconds(1.5f);
    EXPECT_TRUE(TutorialUtil::isFinishedTutorial("researchLabo2"));
}

TEST_F(LaboPlay, ConsentIsAskedOnlyUnregisteredAndAtExactlyItsGrade) {
    const int at = static_cast<int>(gm->getParameter("minPushDialogLaboratoryGrade"));
    EXPECT_TRUE(LaboLinkController::canOfferNotiConfirm(false, at));
    EXPECT_FALSE(LaboLinkController::canOfferNotiConfirm(false, at + 1));
    EXPECT_FALSE(LaboLinkController::canOfferNotiConfirm(false, at - 1));
    EXPECT_FALSE(LaboLinkController::canOfferNotiConfirm(true, at));

    // Refusing clears the setting, accepting sets it; the popup leaves after either.
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        gm->setSettingNotification(!accept);
        MainScene* field = running<MainScene>();
        PopupNotiConfirm* popup = PopupNotiConfirm::create();
        ASSERT_NE(popup, nullptr);
        field->addChild(popup, 900);
        popup->setPushCloseCB([this] { gm->setSettingNotification(false); });
        popup->setPushStartCB([this] { gm->setSettingNotification(true); });
        popup->show();
        seconds(1.0f);
        EXPECT_EQ(textOf(popup->getCsb()->getChildByName("share_bg"), "text_description"),
                  gm->getWord("notiConfirmDescText"));
        if (!accept) picture("popup_push.png");
        ASSERT_TRUE(tap(popup->getButton(accept ? PopupNotiConfirm::kButtonOk : PopupNotiConfirm::kButtonClose)));
        seconds(1.0f);
        EXPECT_EQ(gm->getSettingNotification(), accept);
        bool stillThere = false;
        for (engine::Node* child : field->getChildren()) stillThere = stillThere || child == popup;
        EXPECT_FALSE(stillThere);
    }
}

TEST_F(LaboPlay, TheSettingsTakeEffectAtOnceAndTheMoreAppsLinksOpenTheirWords) {
    // The slider's percentage is scaled by this maximum: at 50 percent the engine must receive 0.5
    // * 0.8 = 0.4, which is checked below.
    gm->getParameterMap()["maxSeVolume"] = 0.8f;
    gm->setSeVolume(100);
    gm->setSettingNotification(true);
    MainScene* field = running<MainScene>();
    PopupSetting* setting = PopupSetting::create();
    ASSERT_NE(setting, nullptr);
    // Held by the test too: closing removes the popup, and the checks after it still look at it.
    engine::RefPtr<PopupSetting> held(setting);
    field->addChild(setting, 900);
    setting->show();
    seconds(1.0f);
    engine::Node* bg = setting->getCsb()->getChildByName("setting_bg");
    auto* se = bg->getChildByName<engine::ui::Slider>("slider_se");
    auto* check = bg->getChildByName<engine::ui::CheckBox>("check_push");
    EXPECT_EQ(se->getPercent(), 100);
    EXPECT_TRUE(check->isSelected());
    picture("popup_setting.png");
    // The middle of the bar is 50 percent.
    ASSERT_TRUE(tap(se));
    // One tap has to reach three places: the slider's own position, the setting in gm and the
    // volume of the audio engine.
    EXPECT_EQ(se->getPercent(), 50);
    EXPECT_EQ(gm->getSeVolume(), 50);
    EXPECT_FLOAT_EQ(engine::AudioEngine::getInstance()->getEffectsVolume(), 0.4f);
    ASSERT_TRUE(tap(check));
    EXPECT_FALSE(check->isSelected());
    EXPECT_FALSE(gm->getSettingNotification());
    seconds(0.6f);
    ASSERT_TRUE(tap(setting->getButton(PopupSetting::kButtonClose)));
    seconds(1.0f);
    EXPECT_EQ(setting->getParent(), nullptr) << "closing removes the popup";
    EXPECT_EQ(gm->getSeVolume(), 50) << "kept after closing, saved with the next save";

    std::vector<std::string> opened;
    // Takes the place of the host's browser call and notes down the address it is given. The
    // signature is the JNI form for one string argument and no result, hence the string at index 0
    // and the empty HostValue returned. The lambda refers to the local list, so no call may come
    // after this test's end.
    engine::HostBridge::getInstance().registerMethod(SPROUT_HOST_CLASS, "onLaunchBrowser", "(Ljava/lang/String;)V",
                                                     [&opened](const engine::HostArgs& args) {
                                                         opened.push_back(std::get<std::string>(args.at(0)));
                                                         return engine::HostValue{};
                                                     });
    gm->getWordMap()["relatedApp2Url"] = "";
    found(1, 1);
    LaboScene* labo = openLabo();
    ASSERT_NE(labo, nullptr);
    ASSERT_TRUE(tap("btn_more"));
    seconds(1.0f);
    PopupMoreSprout* more = labo->getMoreSproutPopup();
    ASSERT_TRUE(more->isCsbVisible());
    picture("popup_more.png");
    ASSERT_TRUE(tap(more->getButton(PopupMoreSprout::kButtonApp1)));
    seconds(0.6f);
    // The two link buttons are pressed 0.6 seconds apart so that the second press stands on its
    // own. Both are tapped, yet the list must hold the first app's address alone.
    ASSERT_TRUE(tap(more->getButton(PopupMoreSprout::kButtonApp2)));
    seconds(0.6f);
    EXPECT_EQ(opened, std::vector<std::string>{gm->getWord("relatedApp1Url")});
    ASSERT_TRUE(tap(more->getButton(PopupMoreSprout::kButtonClose)));
    seconds(1.0f);
    EXPECT_FALSE(more->isCsbVisible());
}

}  // namespace

namespace {

TEST_F(LaboPlay, TheRecordBookOpensTheSettingsAndTheCardOfTheGradeItShows) {
    // A grade other than the 1 of a new game, so the text on the card shows that the book reads
    // the player's grade.
    gm->setLaboratoryGrade(3);
    SceneVex* field = running();
    field->moveScene(SceneVex::kSceneRecord);
    RecordScene* record = waitFor<RecordScene>();
    ASSERT_NE(record, nullptr);
    seconds(1.0f);
    ASSERT_TRUE(tap("btn_setting"));
    seconds(1.0f);
    auto* setting = dynamic_cast<PopupSetting*>(record->getChildByName("popupSetting"));
    ASSERT_NE(setting, nullptr);
    EXPECT_TRUE(setting->isCsbVisible());
    ASSERT_TRUE(tap(setting->getButton(PopupSetting::kButtonClose)));
    seconds(1.0f);
    // Looked up again by name instead of through the setting pointer, because nothing here keeps
    // the popup alive once it is closed.
    EXPECT_EQ(record->getChildByName("popupSetting"), nullptr) << "closing removes it";

    record->switchTab(RecordScene::kStateTrophy);
    // A tap is a touch at the node's place on the screen, so the list is scrolled to its end and
    // given time to settle before btn_thumb is pressed.
    record->getTrophyList()->jumpToBottom();
    seconds(0.6f);
    ASSERT_TRUE(tap("btn_thumb"));
    seconds(1.0f);
    auto* card = dynamic_cast<PopupLaboGrade*>(record->getChildByName("popupLaboGrade"));
    ASSERT_NE(card, nullptr);
    // The same popup class serves the field's greeting and the book. The type tells them apart,
    // and with it the ribbon must be hidden.
    EXPECT_EQ(card->getPopupType(), PopupLaboGrade::kTypeRecord);
    EXPECT_EQ(textOf(card->getCsb()->getChildByName("popup_bg"), "text_grade"), "グレード3");
    EXPECT_FALSE(shown(card->getCsb()->getChildByName("popup_bg"), "ribbon")) << "no grade-up ribbon in the book";
    picture("record_grade_card.png");
    ASSERT_TRUE(tap(card->getButton(PopupLaboGrade::kButtonClose)));
    seconds(1.0f);
    EXPECT_EQ(record->getChildByName("popupLaboGrade"), nullptr);
}

}  // namespace

namespace {

TEST_F(LaboPlay, TheDebugScreenLeadsToTheLaboratoryAndTheFieldThroughCrossFades) {
    found(1, 1);
    engine::Director::getInstance()->replaceScene(DebugScene::createScene());
    DebugScene* debug = waitFor<DebugScene>();
    ASSERT_NE(debug, nullptr);
    EXPECT_EQ(SceneFlags::getInstance()->getCurrentSceneType(), SceneVex::kSceneDebug);
    debug->moveScene(SceneVex::kSceneLabo);
    // Two frames let the move begin and are far shorter than the one-second fade, so the director
    // must still be in transition here.
    frames(2);
    EXPECT_TRUE(engine::Director::getInstance()->isInTransition()) << "a one-second cross-fade";
    LaboScene* labo = waitFor<LaboScene>(2.0f);
    ASSERT_NE(labo, nullptr);
    seconds(1.2f);
    EXPECT_FALSE(engine::Director::getInstance()->isInTransition());
    // A target the debug screen does not offer changes nothing.
    engine::Director::getInstance()->replaceScene(DebugScene::createScene());
    // The pointer is fetched again because the debug scene it named before was replaced.
    debug = waitFor<DebugScene>();
    ASSERT_NE(debug, nullptr);
    debug->moveScene(SceneVex::kSceneRanking);
    // A refused target must not leave the moving flag set. The move to the field straight after
    // shows that the screen still answers.
    EXPECT_FALSE(debug->getIsMovingScene());
    debug->moveScene(SceneVex::kSceneMain);
    EXPECT_NE(waitFor<MainScene>(2.0f), nullptr);
}

}  // namespace

namespace {

TEST_F(LaboPlay, LeavingWhileTheGradePlaysKeepsOnePurchaseAndTheGreeting) {
    found(1, 1);
    gm->setTutorialStep(TutorialUtil::getTutorialStep("researchLabo2"));
    // The cost is left as the master data has it, 3000, so 5000 must become 2000 and stay there to
    // the end.
    gm->setYen(5000);
    LaboScene* labo = openLabo();
    ASSERT_NE(labo, nullptr);
    ASSERT_EQ(labo->getState(), LaboScene::kStateGrade);
    ASSERT_TRUE(tap(labo->getGradeContents()->getChildByName("btn_ok")));
    EXPECT_EQ(gm->getYen(), 2000u);
    // The player leaves at once through the header, and taps the purchase again on the way out.
    seconds(0.6f);
    ASSERT_TRUE(tap(labo->getCommonHeader()->getChildByName("btn_back")));
    // The handler gets no sender this time, so it has to turn the press away without using the
    // button. The purchase is still playing and the scene is already leaving.
    labo->pushUpgradeLabo(nullptr, engine::ui::Widget::kTouchEventType::kEnded);
    MainScene* field = waitFor<MainScene>(4.0f);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(gm->getLaboratoryGrade(), 2);
    EXPECT_EQ(gm->getYen(), 2000u);
    EXPECT_EQ(savedStatus().at("laboratoryGrade"), "2");
    seconds(1.5f);
    // The back button and the end of the purchase's animation both lead to the field. The cards
    // are counted, not just looked for, so a greeting made twice fails.
    int cards = 0;
    for (engine::Node* child : field->getChildren()) cards += dynamic_cast<PopupLaboGrade*>(child) != nullptr;
    EXPECT_EQ(cards, 1) << "the field greets the grade once";
}

}  // namespace
