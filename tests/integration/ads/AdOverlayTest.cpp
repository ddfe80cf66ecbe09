// The desktop's ads in a window: the house-ad banner strip and the full-screen ads as the overlay's modal box,
// behind a WindowView around an offscreen SDL view fed synthetic SDL events, drawn by the director's frames and
// read back; and the record file, with refusals, headless.
#include "AdService.h"
#include "HostOverlay.h"
#include "WindowView.h"

#include "../OverlayWindowTest.h"

#include "LogCapture.h"
#include "SproutSettings.h"
#include "TempDir.h"

#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerTouch.h"
#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/SdlView.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using host::AdService;
using host::HostOverlay;
using host::WindowView;
using sprout::test::LogCapture;
using sprout::test::TempDir;

const std::string kSpace = "3f9a1c0d2e4b5a6978c1d0e2f3a4b5c6d7e8f90112233445566778899aabbccd";
const std::string kInlineSpace = "8c7b6a5948372615f4e3d2c1b0a99887766554433221100ffeeddccbbaa99887";

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

std::vector<nlohmann::json> readRecord(const std::string& path) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

std::vector<std::string> types(const std::vector<nlohmann::json>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(l["type"].get<std::string>());
    return out;
}

const char* kHouseAds = R"({"ads": [
    {"title": "もやし図鑑", "text": "もやし図鑑をコンプリートしよう"},
    {"title": "水やり", "text": "畑が乾く前に水をあげよう"},
    {"title": "研究所", "text": "研究所でランクを上げよう"}]})";

class AdWindowTest : public sprout::test::OverlayWindowTest {
protected:
    void SetUp() override {
        OverlayWindowTest::SetUp();
        writeFile(dir.file("house_ads.json"), kHouseAds);
        ads = std::make_unique<AdService>(dir.file("ads.jsonl"), dir.file("house_ads.json"));
        ads->setOverlay(overlay.get());
    }
    void TearDown() override {
        engine::Director::getInstance()->reset();
        ads.reset();
        OverlayWindowTest::TearDown();
    }

    TempDir dir;
    std::unique_ptr<AdService> ads;
};

TEST_F(AdWindowTest, FullScreenAdSwallowsEveryTouchUntilItsCloseButton) {
    ads->registerInterstitialAd(kSpace);
    ads->registerSpotFullScreen("34816", "216733", "559082");
    mouse(SDL_MOUSEBUTTONDOWN, engine::Vec2(300.0f, 700.0f));  // the game's touch under way
    ads->showSpot("559082");
    ASSERT_TRUE(ads->isFullScreenOpen());
    EXPECT_EQ(gameTouches, (std::vector<std::string>{"began", "cancelled"}));
    // The second house ad (the boxes start half-way through the list), under its title, with a close button.
    EXPECT_EQ(overlay->getShownHeading(), "水やり");
    EXPECT_EQ(overlay->getShownMessage(), "畑が乾く前に水をあげよう");
    EXPECT_FALSE(overlay->findNodeCentre(HostOverlay::kMessageOkName).has_value());
    const auto close = overlay->findNodeCentre(HostOverlay::kAdCloseName);
    ASSERT_TRUE(close.has_value());

    const engine::Image shown = frame();
    const engine::Color4B corner = at(shown, engine::Vec2(10.0f, 10.0f));
    EXPECT_LT(corner.r, 130);  // the game dimmed behind the box
    const engine::Color4B button = at(shown, *close + engine::Vec2(-100.0f, 0.0f));
    EXPECT_GT(button.g, button.r + 40);

    // While it shows: a second full-screen ad is dropped, a message box waits behind it, the game gets nothing.
    ads->showInterstitialAd(kSpace);
    overlay->showMessage("通信状態の良い場所でアプリを再起動してください");
    EXPECT_EQ(overlay->getWaitingMessageCount(), 1u);
    gameTouches.clear();
    click(engine::Vec2(100.0f, 100.0f));
    click(engine::Vec2(375.0f, 1200.0f));
    EXPECT_TRUE(gameTouches.empty());
    EXPECT_TRUE(ads->isFullScreenOpen());

    click(*close);
    EXPECT_FALSE(ads->isFullScreenOpen());
    EXPECT_EQ(overlay->getShownMessage(), "通信状態の良い場所でアプリを再起動してください");
    key(SDLK_ESCAPE);
    EXPECT_FALSE(overlay->isMessageShown());
    click(engine::Vec2(100.0f, 700.0f));
    EXPECT_EQ(gameTouches, (std::vector<std::string>{"began", "ended"}));
    EXPECT_EQ(at(frame(), engine::Vec2(10.0f, 700.0f)), kGround);

    // Escape closes an ad too, and the next one is the next house ad.
    ads->showInterstitialAd(kSpace);
    EXPECT_EQ(overlay->getShownMessage(), "研究所でランクを上げよう");
    key(SDLK_ESCAPE);
    EXPECT_FALSE(ads->isFullScreenOpen());

    const auto record = readRecord(ads->getRecordPath());
    EXPECT_EQ(types(record), (std::vector<std::string>{"registerInterstitial", "registerSpot", "showSpot",
                                                       "showInterstitial", "close", "showInterstitial", "close"}));
    EXPECT_EQ(record[2]["spot"], "559082");
    EXPECT_EQ(record[2]["shown"], true);
    EXPECT_EQ(record[3]["shown"], false);
    EXPECT_TRUE(record[3].contains("skipped"));
    EXPECT_EQ(record[4]["from"], "showSpot");
}

TEST_F(AdWindowTest, BannerTakesAStripBelowTheGameThatRotatesAndOpensItsEntryOnATap) {
    auto* director = engine::Director::getInstance();
    ads->registerInlineAd({kInlineSpace, 0, 2, 3, 1, 0, 0});
    EXPECT_FALSE(overlay->isBannerShown());
    ads->showInlineAd(kInlineSpace);
    ASSERT_TRUE(overlay->isBannerShown());
    EXPECT_EQ(overlay->getBannerText(), "もやし図鑑をコンプリートしよう");
    // The game keeps its width and loses the strip's height; the banner sits below it.
    EXPECT_EQ(view->getSdlView().getBottomInset(), 60);
    EXPECT_FLOAT_EQ(director->getVisibleSize().width, 750.0f);
    EXPECT_FLOAT_EQ(director->getVisibleSize().height, 1334.0f - 60.0f);
    const engine::Rect strip = overlay->getBannerRect();
    EXPECT_FLOAT_EQ(strip.origin.x, 0.0f);
    EXPECT_FLOAT_EQ(strip.origin.y, -60.0f);
    EXPECT_FLOAT_EQ(strip.size.width, 750.0f);
    EXPECT_FLOAT_EQ(strip.size.height, 60.0f);

    // The scene's ground, drawn over its whole visible area, stops at the strip; the strip is the banner's.
    const engine::Image shown = frame();
    EXPECT_EQ(at(shown, engine::Vec2(700.0f, 0.0f)), kGround);
    EXPECT_EQ(at(shown, engine::Vec2(700.0f, 1273.0f)), kGround);
    EXPECT_EQ(shown.getPixel(700, kHeight - 61), kGround);
    for (int row = kHeight - 60; row < kHeight; row += 10) EXPECT_NE(shown.getPixel(700, row), kGround) << row;

    // Right at the bottom of the game the game has its touches; on the strip, the banner does.
    click(engine::Vec2(375.0f, 2.0f));
    EXPECT_EQ(gameTouches, (std::vector<std::string>{"began", "ended"}));
    gameTouches.clear();

    // Thirty seconds of game time bring the next entry; a second show changes nothing.
    ads->advance(29.0);
    EXPECT_EQ(overlay->getBannerText(), "もやし図鑑をコンプリートしよう");
    ads->advance(1.0);
    EXPECT_EQ(overlay->getBannerText(), "畑が乾く前に水をあげよう");
    ads->showInlineAd(kInlineSpace);
    EXPECT_EQ(overlay->getBannerText(), "畑が乾く前に水をあげよう");

    click(engine::Vec2(375.0f, -30.0f));
    EXPECT_TRUE(gameTouches.empty());
    ASSERT_TRUE(ads->isFullScreenOpen());
    // The box dims the strip as well as the game.
    const engine::Image boxed = frame();
    EXPECT_NE(boxed.getPixel(700, kHeight - 30), shown.getPixel(700, kHeight - 30));
    click(*overlay->findNodeCentre(HostOverlay::kAdCloseName));
    EXPECT_FALSE(ads->isFullScreenOpen());
    EXPECT_TRUE(overlay->isBannerShown());  // never hidden

    // Right-aligned, fixed width, at the top with an offset of 10 phone points down: over the game, which gets
    // the whole window back.
    ads->registerInlineAd({kInlineSpace, 0, 3, 1, 0, 0, 10});
    EXPECT_EQ(view->getSdlView().getBottomInset(), 0);
    EXPECT_FLOAT_EQ(director->getVisibleSize().height, 1334.0f);
    const engine::Rect moved = overlay->getBannerRect();
    EXPECT_FLOAT_EQ(moved.size.width, 640.0f);
    EXPECT_FLOAT_EQ(moved.getMaxX(), 750.0f);
    EXPECT_FLOAT_EQ(moved.getMaxY(), 1334.0f - 23.4375f);
}

TEST(AdService, MalformedAndUnknownIdsAreRefusedLoggedAndRecordedHeadlessNothingWaits) {
    TempDir dir;
    writeFile(dir.file("house_ads.json"), kHouseAds);
    AdService ads(dir.file("ads.jsonl"), dir.file("house_ads.json"));
    LogCapture log;

    struct Case {
        std::function<void()> call;
        std::string named;  // what the error names
    };
    const std::vector<Case> refused = {
        {[&] { ads.registerInterstitialAd(std::string(64, 'A')); }, std::string(64, 'A')},
        {[&] { ads.registerInterstitialAd(kSpace + "f"); }, kSpace + "f"},
        {[&] {
             ads.registerInlineAd({"xyz", 0, 2, 3, 1, 0, 0});
         },
         "xyz"},
        {[&] {
             ads.registerInlineAd({kInlineSpace, 7, 2, 3, 1, 0, 0});
         },
         "size 7"},
        {[&] { ads.registerSpotFullScreen("3481", "216733", "55908x"); },
         "\"3481\" is not 5 digits; spot id \"55908x\" is not 6 digits"},
        {[&] { ads.registerSpotFullScreen("34816", "2167334", "559082"); }, "\"2167334\" is not 6 digits"},
        {[&] { ads.showSpot("559082"); }, "never registered"},
        {[&] { ads.showInterstitialAd(kSpace); }, "never registered"},
        {[&] { ads.showInlineAd(kInlineSpace); }, "never registered"},
    };
    for (const auto& c : refused) {
        log.clear();
        c.call();
        ASSERT_EQ(log.lines().size(), 1u) << c.named;
        EXPECT_NE(log.lines()[0].find(c.named), std::string::npos) << log.lines()[0];
    }
    EXPECT_FALSE(ads.isInterstitialRegistered(std::string(64, 'A')));
    EXPECT_FALSE(ads.getInlineAd().has_value());
    EXPECT_FALSE(ads.getSpot("559082").has_value());
    EXPECT_FALSE(ads.isInlineShown());
    auto record = readRecord(ads.getRecordPath());
    ASSERT_EQ(record.size(), refused.size());
    for (const auto& line : record) EXPECT_EQ(line["type"], "error");

    // Headless: shown ads are recorded as not drawn, and nothing is left open.
    ads.registerSpotFullScreen("34816", "216733", "559081");
    ads.showSpot("559081");
    ads.showSpot("559081");
    EXPECT_FALSE(ads.isFullScreenOpen());
    record = readRecord(ads.getRecordPath());
    ASSERT_EQ(record.size(), refused.size() + 3);
    EXPECT_EQ(record.back()["type"], "showSpot");
    EXPECT_EQ(record.back()["shown"], false);
    EXPECT_EQ(record.back()["ad"], "研究所");
}

TEST(AdService, HouseAdFilesAreCheckedEntryByEntry) {
    LogCapture log;
    auto ads = AdService::parseHouseAds(
        R"({"ads": [{"title": "a", "text": "一行"}, {"title": "b"}, 3, {"title": "c", "text": ""}]})", "x.json");
    ASSERT_EQ(ads.size(), 1u);
    EXPECT_EQ(ads[0].text, "一行");
    EXPECT_TRUE(log.contains("entry 1 of x.json"));
    EXPECT_TRUE(log.contains("entry 3 of x.json"));

    // Nothing usable (or no file at all): one line of the game's own, and an error naming the file.
    for (const char* text : {"not json", R"({"ads": []})", R"([{"title": "a", "text": "b"}])"}) {
        log.clear();
        const auto fallback = AdService::parseHouseAds(text, "y.json");
        ASSERT_EQ(fallback.size(), 1u) << text;
        EXPECT_FALSE(fallback[0].text.empty());
        EXPECT_TRUE(log.contains("y.json")) << text;
    }
    TempDir dir;
    log.clear();
    AdService missing(dir.file("ads.jsonl"), dir.file("absent.json"));
    EXPECT_EQ(missing.getHouseAds().size(), 1u);
    EXPECT_TRUE(log.contains("absent.json"));
}

TEST(AdService, TheBuildsHouseAdsAreAllUsable) {
    LogCapture log;
    TempDir dir;
    AdService ads(dir.file("ads.jsonl"), std::string(SPROUT_BUILD_RESOURCES_DIR) + "/houseAds/house_ads.json");
    EXPECT_GE(ads.getHouseAds().size(), 3u);
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
