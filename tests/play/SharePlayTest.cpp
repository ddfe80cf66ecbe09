// Sharing with the whole game run in this process headless and the desktop host's real services: the field's
// camera button captures the screen, the composer hands the edited text and the picture to the host's share
// service (which writes the share page), and the daily bonus gives its fever once a day, again after midnight,
// and never twice when the clock is set back. The new-sprout card shares with its secret text masked.
#include "GameApplication.h"
#include "Manager/GameManager.h"
#include "Manager/SceneFlags.h"
#include "popup/PopupShare.h"
#include "popup/PopupShareAlert.h"
#include "popup/PopupSprout.h"
#include "popup/PopupTrophy.h"
#include "rules/Fever.h"
#include "rules/Field.h"
#include "scene/MainScene.h"

#include "DesktopHost.h"
#include "HostOverlay.h"
#include "InProcessGame.h"
#include "LaunchedGame.h"
#include "TempDir.h"

#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/Label.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

using sprout::test::TempDir;

namespace {

using Touch = engine::ui::Widget::kTouchEventType;

// Copies the whole file through its stream buffer. A file that cannot be opened gives an empty
// string, so a failed read shows up as a failed search in the caller.
std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct SharePlay : playtest::LaunchedGame {
    uint64_t seed() const override { return 3; }
    bool withDesktopHost() const override { return true; }
    void SetUp() override {
        LaunchedGame::SetUp();
        // A fatal failure in the base SetUp only returns from that method. Without this check the
        // lines below would use gm and scene after a launch that failed.
        if (HasFatalFailure()) return;
        // A player past the tutorial, whose shares count.
        gm->setTutorialStep(1000);
        // A tutorial popup that is already in the scene is taken out by hand, and a null lookup
        // means there is none to remove.
        if (engine::Node* lesson = scene->getChildByName(scene->getTutorialPopupName())) lesson->removeFromParent();
        frames(2);
    }

    std::string shareText(PopupShare* popup) {
        auto* label = popup->getCsb()->getChildByName<engine::Label>("//text_share");
        return label ? label->getString() : "<none>";
    }
    int sharePages() {
        int pages = 0;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dir.file("shared"), ec))
            pages += entry.path().extension() == ".html";
        return pages;
    }
    // Opens the field's share popup, shares to Twitter with `text`, and closes the popup again.
    void shareFromCamera(const std::string& text) {
        PopupShare* popup = scene->getSharePopup();
        ASSERT_NE(popup, nullptr);
        scene->getFooterController()->pushCamera();
        seconds(0.8f);
        ASSERT_TRUE(popup->getIsShow());
        popup->pushTwitter(nullptr, Touch::kEnded);
        seconds(0.6f);
        ASSERT_TRUE(popup->getShareAlert()->isCsbVisible());
        desktop->getTextField().setText(text);
        popup->getShareAlert()->pushSend();
        seconds(0.6f);
        popup->pushClose(nullptr, Touch::kEnded);
        seconds(1.0f);
        EXPECT_FALSE(popup->getIsShow());
    }
    // Shares an open share popup to Twitter with the text it offers, and closes it again.
    void sendAndClose(PopupShare* popup) {
        popup->pushTwitter(nullptr, Touch::kEnded);
        seconds(0.6f);
        popup->getShareAlert()->pushSend();
        seconds(0.6f);
        popup->pushClose(nullptr, Touch::kEnded);
        seconds(1.0f);
    }
    int fever() { return scene->getField()->getFever().getState(); }
    void waitFeverOut() {
        for (int i = 0; i < 30 * 60 && fever() != Fever::kFeverNone; ++i) frames(1);
        ASSERT_EQ(fever(), Fever::kFeverNone);
    }
};

TEST_F(SharePlay, CameraShareCapturesTheFieldSendsTheEditedTextAndGivesTheDailyFeverOnce) {
    PopupShare* popup = scene->getSharePopup();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(fever(), Fever::kFeverNone);
    // The camera button's press is the field's own, under a key no other button takes.
    engine::ui::Widget* camera = scene->getButton(MainScene::kButtonCamera);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->getName(), "btn_camera");
    EXPECT_EQ(scene->getButtonVex(MainScene::kButtonCamera)->getPushSE(), "se_camera");
    scene->getFooterController()->pushCamera();
    EXPECT_FALSE(popup->getIsShow()) << "the picture is taken first, with the popup out of it";
    seconds(0.8f);
    ASSERT_TRUE(popup->getIsShow());
    const std::string shot = dir.file("screenshot.jpg");
    EXPECT_EQ(popup->getScreenshotPath(), shot);
    engine::Image picture;
    ASSERT_TRUE(picture.initWithImageFile(shot));
    EXPECT_EQ(picture.getWidth(), 750);
    EXPECT_EQ(picture.getHeight(), 1334);
    EXPECT_EQ(shareText(popup), gm->getWord("popupShareDailyFeverText"));

    popup->pushTwitter(nullptr, Touch::kEnded);
    seconds(0.6f);
    PopupShareAlert* alert = popup->getShareAlert();
    ASSERT_TRUE(alert->isCsbVisible());
    EXPECT_TRUE(desktop->getTextField().isVisible());
    EXPECT_EQ(desktop->getTextField().getText(),
              gm->getWord("twitterShareMsg") + " " + gm->getWord("iosStoreUrl") + " " + gm->getWord("hashTag"));
    desktop->getTextField().setText("はじめてのもやし <b>");
    alert->pushSend();
    seconds(0.6f);
    EXPECT_FALSE(alert->isCsbVisible());
    EXPECT_FALSE(desktop->getTextField().isVisible());
    ASSERT_EQ(sharePages(), 1);
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("shared"))) {
        if (entry.path().extension() != ".html") continue;
        const std::string page = readAll(entry.path());
        EXPECT_NE(page.find("はじめてのもやし &lt;b&gt;"), std::string::npos) << page;
    }
    EXPECT_EQ(gm->getShareCount(), 1);
    EXPECT_TRUE(SceneFlags::getInstance()->getFeverReserved()) << "the fever waits for the popup to close";
    EXPECT_EQ(fever(), Fever::kFeverNone);
    EXPECT_TRUE(popup->getIsShow()) << "sending leaves the share popup open";

    popup->pushClose(nullptr, Touch::kEnded);
    seconds(1.0f);
    EXPECT_FALSE(SceneFlags::getInstance()->getFeverReserved());
    EXPECT_NE(fever(), Fever::kFeverNone) << "closing starts the daily fever";
    waitFeverOut();

    // The same day again: counted, no fever, and the popup promises none.
    shareFromCamera("もう一枚");
    EXPECT_EQ(gm->getShareCount(), 2);
    EXPECT_EQ(sharePages(), 2);
    EXPECT_FALSE(SceneFlags::getInstance()->getFeverReserved());
    EXPECT_EQ(fever(), Fever::kFeverNone);
    EXPECT_EQ(shareText(popup), "");
}

TEST_F(SharePlay, TheBonusComesBackAfterMidnightAndAClockSetBackGetsNothing) {
    shareFromCamera("一日目");
    waitFeverOut();
    // Taken after the share and its fever, so this time is a little later than the share itself.
    // The recover time must still lie ahead of it.
    const long used = static_cast<long>(engine::WallClock::nowSeconds());
    ASSERT_GT(gm->getDailyShareRecoverTime(), used);

    // Back by two days: nothing.
    engine::WallClock::setFixed(static_cast<double>(used - 2 * 86400));
    shareFromCamera("過去から");
    EXPECT_EQ(fever(), Fever::kFeverNone);
    EXPECT_FALSE(SceneFlags::getInstance()->getFeverReserved());

    // The next day: the bonus again.
    engine::WallClock::setFixed(static_cast<double>(gm->getDailyShareRecoverTime() + 60));
    shareFromCamera("二日目");
    EXPECT_NE(fever(), Fever::kFeverNone);
    // The share made with the clock set back is counted too, giving 1 + 1 + 1 = 3, although it
    // earned no fever.
    EXPECT_EQ(gm->getShareCount(), 3);
}

TEST_F(SharePlay, ACancelledComposerSendsNothingAndLeavesTheSharePopupOpen) {
    PopupShare* popup = scene->getSharePopup();
    scene->getFooterController()->pushCamera();
    seconds(0.8f);
    popup->pushFacebook(nullptr, Touch::kEnded);
    seconds(0.6f);
    ASSERT_TRUE(popup->getShareAlert()->isCsbVisible());
    EXPECT_EQ(desktop->getTextField().getText(), "") << "Facebook starts empty";
    popup->getShareAlert()->pushCancel();
    seconds(1.0f);
    EXPECT_FALSE(popup->getShareAlert()->isCsbVisible());
    EXPECT_FALSE(desktop->getTextField().isVisible());
    EXPECT_TRUE(popup->getIsShow());
    EXPECT_EQ(sharePages(), 0);
    EXPECT_EQ(gm->getShareCount(), 0);

    popup->pushScreenshotSave(nullptr, Touch::kEnded);
    seconds(0.2f);
    int photos = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("photos"), ec))
        photos += entry.is_regular_file();
    EXPECT_EQ(photos, 1);
}

// The host's text field lies on the composer's text area once the composer has opened, and leaves the hint
// under the area free.
TEST_F(SharePlay, TheComposersFieldLiesOnThePanelsTextArea) {
    PopupShare* popup = scene->getSharePopup();
    scene->getFooterController()->pushCamera();
    seconds(0.8f);
    popup->pushTwitter(nullptr, Touch::kEnded);
    seconds(0.6f);
    ASSERT_TRUE(desktop->getTextField().isVisible());
    engine::Node* panel = popup->getShareAlert()->getCsb()->getChildByName("alert_panel");
    ASSERT_NE(panel, nullptr);
    const auto worldRect = [](engine::Node* node) {
        const engine::Size size = node->getContentSize();
        const engine::Vec2 a = node->convertToWorldSpace(engine::Vec2::ZERO);
        const engine::Vec2 b = node->convertToWorldSpace(engine::Vec2(size.width, size.height));
        return engine::Rect(a.x, a.y, b.x - a.x, b.y - a.y);
    };
    engine::Node* areaNode = panel->getChildByName("alert_field");
    ASSERT_NE(areaNode, nullptr);
    const engine::Rect area = worldRect(areaNode);
    auto* director = engine::Director::getInstance();
    const engine::Rect field = host::HostOverlay::textFieldRect(
        desktop->getTextField().getFrame(), director->getVisibleSize(), director->getVisibleOrigin());
    EXPECT_NEAR(field.getMinX(), area.getMinX(), 1.0f);
    EXPECT_NEAR(field.getMaxX(), area.getMaxX(), 1.0f);
    EXPECT_NEAR(field.getMinY(), area.getMinY(), 1.0f);
    EXPECT_NEAR(field.getMaxY(), area.getMaxY(), 1.0f);
    auto* note = panel->getChildByName("alert_note");
    ASSERT_NE(note, nullptr);
    EXPECT_LT(worldRect(note).getMaxY(), field.getMinY()) << "the field covers the hint";
}

// The field follows the composer when the window changes shape while it is open (taller, then a wide window's
// column, then back), keeping what the player typed and the keyboard.
TEST_F(SharePlay, TheComposersFieldFollowsTheTextAreaWhenTheWindowChangesShape) {
    PopupShare* popup = scene->getSharePopup();
    scene->getFooterController()->pushCamera();
    seconds(0.8f);
    popup->pushTwitter(nullptr, Touch::kEnded);
    seconds(0.6f);
    ASSERT_TRUE(desktop->getTextField().isVisible());
    desktop->getTextField().setText("まだ書きかけ");
    PopupShareAlert* alert = popup->getShareAlert();
    auto* director = engine::Director::getInstance();
    for (const engine::Size& shape : {engine::Size(450, 980), engine::Size(360, 600), engine::Size(750, 1334)}) {
        SCOPED_TRACE(std::to_string(int(shape.width)) + "x" + std::to_string(int(shape.height)));
        director->setFrameSize(shape.width, shape.height);
        frames(1);
        const engine::Rect area = alert->textArea();
        const engine::Rect field = host::HostOverlay::textFieldRect(
            desktop->getTextField().getFrame(), director->getVisibleSize(), director->getVisibleOrigin());
        EXPECT_NEAR(field.getMinX(), area.getMinX(), 1.0f);
        EXPECT_NEAR(field.getMaxX(), area.getMaxX(), 1.0f);
        EXPECT_NEAR(field.getMinY(), area.getMinY(), 1.0f);
        EXPECT_NEAR(field.getMaxY(), area.getMaxY(), 1.0f);
        EXPECT_TRUE(desktop->getTextField().isVisible());
        EXPECT_TRUE(desktop->getTextField().hasKeyboard());
        EXPECT_EQ(desktop->getTextField().getText(), "まだ書きかけ");
    }
}

TEST_F(SharePlay, NewSproutCardSharesWithTheSecretMaskedAndItsFeverFollowsTheCard) {
    PopupSprout* card = scene->getPopupSprout();
    ASSERT_NE(card, nullptr);
    // This is a reference into the game's own map, so the two changes below reach the entry whose
    // id the card is shown with. The first kind will do, whichever it is.
    auto& base = gm->getBaseMap().begin()->second;
    base.secretText = "ひみつのことば";
    base.notIncludeCompRate = 0;
    card->setCanShow(false);
    card->show(base.id, PopupSprout::kModeNew, 0);
    seconds(1.0f);
    engine::Node* text = card->getCsb()->getChildByName("//text_special");
    engine::Node* mosaic = card->getCsb()->getChildByName("//special_mosaic");
    ASSERT_TRUE(text && mosaic);
    EXPECT_TRUE(card->getCsb()->getChildByName("//btn_share")->isVisible());
    EXPECT_EQ(card->getButtonVex(PopupSprout::kButtonShare)->getPushSE(), "se_camera");

    // Text and mosaic swap within the press itself, before any frame runs. The picture is taken in
    // the frames that follow, so it cannot show the secret text.
    card->pushShare(nullptr, Touch::kEnded);
    EXPECT_FALSE(text->isVisible());
    EXPECT_TRUE(mosaic->isVisible());
    seconds(0.8f);
    // The card has a share popup of its own, not the one the field's camera opens.
    PopupShare* popup = card->getSharePopup();
    ASSERT_TRUE(popup->getIsShow());
    EXPECT_EQ(popup->getMode(), PopupShare::kShareModeNewSprout);
    EXPECT_EQ(shareText(popup), gm->getWord("popupShareFeverText"));
    sendAndClose(popup);
    // The mask lasts only as long as the share: once the popup has closed, the player sees the
    // secret text again.
    EXPECT_TRUE(text->isVisible());
    EXPECT_FALSE(mosaic->isVisible());
    EXPECT_TRUE(SceneFlags::getInstance()->getFeverReserved()) << "the card, not the share popup, hands the fever on";
    EXPECT_EQ(fever(), Fever::kFeverNone);

    // Closing the card passes on the fever that closing the share popup left reserved.
    card->pushClose(nullptr, Touch::kEnded);
    seconds(1.0f);
    EXPECT_NE(fever(), Fever::kFeverNone);
}

TEST_F(SharePlay, TrophySharesOnTheFieldEarnTheirFeverWhenTheTrophyClosesAndInTheBookOnlyCount) {
    const int rankingId = gm->getRankingMap().begin()->first;
    struct Case {
        PopupTrophy::kPlace place;
        PopupShare::kShareMode mode;
        bool fever;
    };
    // The record place runs first and must leave no fever reserved, so a fever seen in the second
    // round belongs to the field's trophy.
    for (const Case& c : {Case{PopupTrophy::kPlaceRecord, PopupShare::kShareModeTrophyRecord, false},
                          Case{PopupTrophy::kPlaceMain, PopupShare::kShareModeTrophyMain, true}}) {
        SCOPED_TRACE(c.place);
        PopupTrophy* trophy = PopupTrophy::create(c.place);
        ASSERT_NE(trophy, nullptr);
        scene->addChild(trophy, 500);
        ASSERT_TRUE(trophy->show(rankingId, 1, "もやし名人"));
        // At most 30 * 20 = 600 frames are given for the trophy to settle, and the share button is
        // used only after that.
        for (int i = 0; i < 30 * 20 && !trophy->isSettled(); ++i) frames(1);
        ASSERT_TRUE(trophy->isSettled());
        EXPECT_TRUE(trophy->getCsb()->getChildByName("//btn_share")->isVisible());
        EXPECT_EQ(trophy->getButtonVex(PopupTrophy::kButtonShare)->getPushSE(), "se_camera");
        // Both cases run in one game and the count carries over, so the check compares with the
        // count before this share.
        const int sharesBefore = gm->getShareCount();

        trophy->pushShare(nullptr, Touch::kEnded);
        seconds(0.8f);
        PopupShare* popup = nullptr;
        // The share popup is found by its type among the trophy's direct children.
        for (auto* child : trophy->getChildren())
            if (auto* share = dynamic_cast<PopupShare*>(child)) popup = share;
        ASSERT_NE(popup, nullptr) << "the trophy popup has its own share popup";
        ASSERT_TRUE(popup->getIsShow());
        EXPECT_EQ(popup->getMode(), c.mode);
        sendAndClose(popup);
        EXPECT_EQ(gm->getShareCount(), sharesBefore + 1);
        EXPECT_EQ(SceneFlags::getInstance()->getFeverReserved(), c.fever);
        EXPECT_EQ(fever(), Fever::kFeverNone) << "the trophy still covers the field";

        trophy->pushClose(nullptr, Touch::kEnded);
        seconds(1.5f);
        // One comparison serves both places: the fever must be running exactly when the case
        // expects it.
        EXPECT_EQ(fever() != Fever::kFeverNone, c.fever);
        waitFeverOut();
    }
}

}  // namespace
