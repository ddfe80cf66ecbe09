// The ad wall over its real layouts with the engine's recording web view: created hidden, the page requested once
// however often it opens, the slide in and out, the ordering script for each genre, the reload panel only before a
// first successful load, and which addresses may load (the wall's folder only; store and outside links go to the
// browser bridge).
#include "CoreLoopFixture.h"

#include "ad/HouseWall.h"

#include "SproutSettings.h"

#include "engine/HostBridge.h"
#include "engine/ui/WebView.h"

using coreloop::CoreLoopTest;
using Vendelo::HouseWall;

namespace {

// Fixture that points the wall at a test folder and records what it hands to the browser. Pages
// are not really loaded: the recording backend behind the web view notes requests and scripts, and
// lets a test finish or fail a load by hand.
class HouseWallTest : public CoreLoopTest {
public:
    void SetUp() override {
        CoreLoopTest::SetUp();
        // The address ends in a slash and so names a folder, which is what the rule about the
        // wall's own pages compares against.
        HouseWall::setWallUrl("https://wall.example.com/sprout/wall/");
        // Registered for each test of the fixture, so a link that leaves the wall ends up in
        // `browsed` and starts nothing outside the process.
        engine::HostBridge::getInstance().registerMethod(SPROUT_HOST_CLASS, "onLaunchBrowser", "(Ljava/lang/String;)V",
                                                         [this](const engine::HostArgs& a) {
                                                             browsed.push_back(engine::HostBridge::asString(a.at(0)));
                                                             return engine::HostValue{};
                                                         });
    }
    void TearDown() override {
        // The address is static and outlives the fixture, so the build's own setting is put back.
        HouseWall::setWallUrl(SPROUT_AD_WALL_URL);
        CoreLoopTest::TearDown();
    }
    // The result is null if the web view runs on another backend. The tests use it unchecked and
    // thus rely on the headless one.
    engine::ui::HeadlessWebViewBackend* page(HouseWall* wall) {
        return dynamic_cast<engine::ui::HeadlessWebViewBackend*>(wall->getWebView()->getBackend());
    }
    bool failedShown(HouseWall* wall) { return wall->getChildByName("//failed")->isVisible(); }
    std::vector<std::string> browsed;
};

TEST_F(HouseWallTest, CreatedHiddenOpenedItLoadsThePageOnceAndSlidesInAndOut) {
    // Given a parent, create() attaches the wall to it under the fixed name kName.
    HouseWall* wall = HouseWall::create(scene, HouseWall::kCategoryHouchi);
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(scene->getChildByName(HouseWall::kName), wall);
    EXPECT_FALSE(wall->isVisible());
    EXPECT_FALSE(wall->getWebView()->isVisible());
    EXPECT_EQ(wall->getWebView()->getName(), "webView");
    const engine::Size base = wall->getBaseWinSize();
    EXPECT_FLOAT_EQ(base.width, 750.0f);
    EXPECT_LT(wall->getWebView()->getContentSize().height, base.height) << "the header stays above the page";
    // Creating the wall costs no network traffic; the first request waits for show().
    EXPECT_TRUE(page(wall)->getRequestedUrls().empty());

    wall->show();
    EXPECT_TRUE(wall->isVisible());
    // Checked before a frame has run: show() itself places the wall below the screen, and the
    // following second of frames brings it up to 0.
    EXPECT_LT(wall->getPositionY(), 0.0f) << "it starts below the screen";
    seconds(1.0f);
    EXPECT_FLOAT_EQ(wall->getPositionY(), 0.0f);
    EXPECT_TRUE(wall->getPageLoaded());
    // The ordering script is run once, after the load has finished, because it rearranges elements
    // that must already be in the page.
    ASSERT_EQ(page(wall)->getEvaluatedScripts().size(), 1u);
    EXPECT_EQ(page(wall)->getEvaluatedScripts()[0], wall->getScriptToOrderByCategory());
    EXPECT_FALSE(wall->getChildByName("//icon_loadhing")->isVisible());

    // The handler receives the press as well as the release and must tell them apart. It gets no
    // sender here, so it cannot depend on one.
    wall->onCloseWall(nullptr, engine::ui::Widget::kTouchEventType::kBegan);
    seconds(0.2f);
    EXPECT_FLOAT_EQ(wall->getPositionY(), 0.0f) << "only a release closes";
    wall->onCloseWall(nullptr, engine::ui::Widget::kTouchEventType::kEnded);
    seconds(1.0f);
    EXPECT_FALSE(wall->isVisible());
    EXPECT_FALSE(wall->getWebView()->isVisible());

    wall->show();
    seconds(1.0f);
    EXPECT_TRUE(wall->isVisible());
    // The list covers both openings. One entry means that the second show() reused the loaded
    // page.
    EXPECT_EQ(page(wall)->getRequestedUrls(), (std::vector<std::string>{"https://wall.example.com/sprout/wall/"}));
}

TEST_F(HouseWallTest, TheScriptMovesTheGenreThenTheHottestEntriesToTheTop) {
    const std::pair<HouseWall::kCategory, const char*> cases[] = {{HouseWall::kCategoryGirl, "girl"},
                                                                  {HouseWall::kCategoryAction, "action"},
                                                                  {HouseWall::kCategoryHouchi, "houchi"},
                                                                  {HouseWall::kCategoryOthers, "others"}};
    for (const auto& [category, word] : cases) {
        SCOPED_TRACE(word);
        // The script depends on the genre alone, so the wall needs no parent and is not shown.
        HouseWall* wall = HouseWall::create(nullptr, category);
        ASSERT_NE(wall, nullptr);
        const std::string script = wall->getScriptToOrderByCategory();
        const auto genre = script.find(std::string("$('#js-service .") + word + "')");
        const auto hottest = script.find("$('#js-service .hottest')");
        ASSERT_NE(genre, std::string::npos) << script;
        // This has to hold before the order is compared. A search without a match returns npos,
        // the largest value, so a script with no hottest part would still pass the "genre before
        // hottest" check.
        ASSERT_NE(hottest, std::string::npos);
        EXPECT_LT(genre, hottest) << "the hottest entries move last, so they end on top";
        EXPECT_NE(script.find("prepend("), std::string::npos);
    }
}

TEST_F(HouseWallTest, AFailureBeforeTheFirstLoadShowsReloadAndLaterFailuresAreIgnored) {
    HouseWall* wall = HouseWall::create(scene, HouseWall::kCategoryHouchi);
    // With automatic completion on, the page would load by itself. Switched off, the load stays
    // pending after show() and the next line can fail it.
    page(wall)->setAutoComplete(false);
    wall->show();
    page(wall)->simulateLoadFinished(false);
    EXPECT_TRUE(failedShown(wall));
    EXPECT_FALSE(wall->getWebView()->isVisible());

    auto* reload = wall->getChildByName<engine::ui::Widget>("//btn_reload");
    ASSERT_NE(reload, nullptr);
    // Must be on again before the reload handler runs, otherwise the second load would stay
    // pending too.
    page(wall)->setAutoComplete(true);
    // The reload button's own handler, as a release on it would run it.
    reload->getTouchEventListener()(reload, engine::ui::Widget::kTouchEventType::kEnded);
    // Panel and web view are switched back at once by the handler, before the new load has
    // finished; the frames that follow complete it.
    EXPECT_FALSE(failedShown(wall));
    EXPECT_TRUE(wall->getWebView()->isVisible());
    frames(2);
    EXPECT_TRUE(wall->getPageLoaded());
    // One request failed and one came from the button. Reopening after a success adds none, so a
    // second request is tied to the reload.
    EXPECT_EQ(page(wall)->getRequestedUrls().size(), 2u);

    // A wall page that fails later (a link inside the folder) leaves the page on screen.
    page(wall)->simulateNavigation("https://wall.example.com/sprout/wall/more.html", false);
    EXPECT_FALSE(failedShown(wall));
    EXPECT_TRUE(wall->getWebView()->isVisible());
}

TEST_F(HouseWallTest, OnlyTheWallsPagesLoadAndEveryOtherLinkGoesToTheBrowserBridge) {
    HouseWall* wall = HouseWall::create(scene, HouseWall::kCategoryOthers);
    wall->show();
    frames(2);
    // Taken after the load, so it is the wall's own address, and it must be unchanged after the
    // refused links.
    const std::string shown = page(wall)->getCurrentUrl();

    // False means that the wall refused the navigation. Refused addresses go to the bridge
    // unaltered and in order, even the script one: the wall sorts links by folder and does not
    // judge them.
    EXPECT_FALSE(page(wall)->simulateNavigation("market://details?id=jp.sprout.cafe"));
    EXPECT_FALSE(page(wall)->simulateNavigation("https://sprout.example.com/apps/"));
    EXPECT_FALSE(page(wall)->simulateNavigation("javascript:alert(1)"));
    EXPECT_EQ(browsed, (std::vector<std::string>{"market://details?id=jp.sprout.cafe",
                                                 "https://sprout.example.com/apps/", "javascript:alert(1)"}))
        << "the bridge's own allow-list decides what opens";
    EXPECT_EQ(page(wall)->getCurrentUrl(), shown);
    EXPECT_TRUE(wall->isVisible());
    // A query after the file name does not take a page out of the folder.
    EXPECT_TRUE(page(wall)->simulateNavigation("https://wall.example.com/sprout/wall/detail.html?id=2"));
}

TEST(HouseWallAddress, WhatCountsAsAPageOfTheWall) {
    const std::string wall = "https://wall.example.com/sprout/wall/";
    struct Case {
        const char* url;
        bool allowed;
    };
    // A plain comparison of beginnings is not enough. "wall/../admin/" begins with the wall's
    // address but resolves to /sprout/admin/, and dots and slashes may be percent-encoded in
    // either letter case. "wallpaper/" shares the letters but not the closing slash, and scheme
    // and host have to match in full.
    for (const Case& c :
         {Case{"https://wall.example.com/sprout/wall/", true},
          Case{"https://wall.example.com/sprout/wall/index.html#top", true},
          Case{"https://wall.example.com/sprout/wall/img/a.png", true},
          Case{"https://wall.example.com/sprout/wall/../admin/", false},
          Case{"https://wall.example.com/sprout/wall/%2e%2e/admin/", false},
          Case{"https://wall.example.com/sprout/wall/a/%2E%2E%2F..%2f", false},
          Case{"https://wall.example.com/sprout/wallpaper/", false}, Case{"https://wall.example.com/sprout/", false},
          Case{"http://wall.example.com/sprout/wall/", false},
          Case{"https://wall.example.com.evil.test/sprout/wall/", false}, Case{"market://details?id=x", false},
          Case{"about:blank", false}}) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(HouseWall::isWallPage(c.url, wall), c.allowed);
    }
    // The folder rule is the same for a wall kept in local files: another local path is refused
    // even though its scheme matches.
    EXPECT_TRUE(
        HouseWall::isWallPage("file:///opt/sprout/houseWall/wall/index.html", "file:///opt/sprout/houseWall/wall/"));
    EXPECT_FALSE(HouseWall::isWallPage("file:///etc/passwd", "file:///opt/sprout/houseWall/wall/"));
    // With a file address no server picks a default page, so index.html has to be added to the
    // folder.
    EXPECT_EQ(HouseWall::pageUrlFor("file:///opt/sprout/houseWall/wall/"),
              "file:///opt/sprout/houseWall/wall/index.html");
    EXPECT_EQ(HouseWall::pageUrlFor(wall), wall) << "a web server picks the folder's page itself";
}

}  // namespace
