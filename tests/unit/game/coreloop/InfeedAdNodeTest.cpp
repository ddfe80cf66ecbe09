// The native ad node against a real HTTP server on 127.0.0.1: the image-included cycle (first ad, refresh period,
// presenting only once both the switch wait and the picture are there, impression beacon, title scroll), the
// one-line ad, and every way the outside answer can be wrong, each with one log line: a request that fails tells the
// owner and the ad stays hidden, an answer with nothing to show is passed over and the ad shown stays, an ad whose
// picture cannot be had shows with the picture the spot had.
#include "CoreLoopFixture.h"

#include "ad/AdPictureStore.h"
#include "ad/InfeedAdNode.h"
#include "util/MasterValues.h"

#include "HttpTestServer.h"
#include "LogCapture.h"

#include "engine/FileUtils.h"
#include "engine/HostBridge.h"
#include "engine/Touch.h"
#include "engine/HttpClient.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"
#include "engine/ui/Layout.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>

using coreloop::CoreLoopTest;
using sprout::test::HttpTestServer;
using Response = HttpTestServer::Response;

namespace {

// Binary mode keeps the bytes exact for the comparison with the stored picture. A file that cannot
// be opened gives an empty string, which SetUp checks for.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Fixture with a fresh server, known timings and a ready picture for each test. Two clocks are at
// work: game time advances through frames and seconds, network time through waiting on the HTTP
// client. A test about timing has to move both.
class InfeedAdNodeTest : public CoreLoopTest {
public:
    void SetUp() override {
        CoreLoopTest::SetUp();
        auto& p = gm->getParameterMap();
        // The expected times in the tests are worked out from these values, so a change here moves
        // the moments at which refreshes and scrolling are checked.
        p["infeedSwitchInterval"] = 5.0f;
        p["infeedTextAnimInterval"] = 6.0f;
        p["infeedTextAnimBaseWidth"] = 400.0f;
        p["infeedTextAnimDelay"] = 2.0f;
        InfeedAdNode::setServiceUrl(server.baseUrl());
        // A real picture from the build is used because the node decodes what it receives, and an
        // ad whose picture does not decode is not presented.
        picture = fileBytes(std::string(SPROUT_BUILD_RESOURCES_DIR) + "/houseAds/native_book.png");
        ASSERT_FALSE(picture.empty());
        // Defaults that a test may replace by setting the same path again.
        server.setResponse("/picture.png", Response::ok(picture, "image/png"));
        server.setResponse("/imp", Response::withStatus(204));
    }
    // Address and timeout are static settings of the node class and would reach the next test.
    void TearDown() override {
        InfeedAdNode::setServiceUrl("");
        InfeedAdNode::setRequestTimeout(0.0);
        CoreLoopTest::TearDown();
    }
    // An answer whose ad has these texts (link, picture and beacon on the test server unless given).
    std::string answer(const std::string& title, const std::string& link = "", const std::string& image = "") {
        // Long and short titles differ, so an expectation shows which of the two a state uses.
        nlohmann::json ad = {{"NATIVE_TITLE_LONG", title},
                             {"NATIVE_TITLE_SHORT", "短い" + title},
                             {"NATIVE_SERVICE_NAME", "サービス"},
                             {"NATIVE_LINK", link.empty() ? server.url("/page") : link},
                             {"NATIVE_IMP_URL", server.url("/imp")},
                             {"NATIVE_IMAGE_URL", image.empty() ? server.url("/picture.png") : image}};
        // The braces round the ad make a list of one, the shape in which the node looks for it.
        return nlohmann::json{{"ads", {ad}}}.dump();
    }
    void answerWith(const std::string& body) { server.setResponse("/n/v1/", Response::ok(body, "application/json")); }

    // Lets the network finish what is pending, then runs one frame to deliver the answers.
    void settle() {
        // A first ad takes three transfers in a row: the ad answer names the picture, the
        // picture's arrival presents the ad, and presenting sends the impression. Each needs a
        // round of its own. The rounds also advance game time by three frames, or 0.1 s.
        for (int i = 0; i < 3; ++i) {
            engine::HttpClient::getInstance()->waitForTransfers(5.0);
            frames(1);
        }
    }
    // An image-included node wired to a spot like the field's; counts its refresh hooks.
    InfeedAdNode* imageNode() {
        // The spot starts hidden, so if it is visible later, the post-refresh hook has run.
        spot = engine::ui::Layout::create();
        spot->setVisible(false);
        adImage = engine::Sprite::create();
        title = engine::Label::create();
        // The label's start and the default position given to the node are both 12, which lets the
        // tests read a smaller x as scrolling.
        title->setPositionX(12.0f);
        spot->addChild(adImage);
        spot->addChild(title);
        scene->addChild(spot);
        InfeedAdNode* node = InfeedAdNode::create(InfeedAdNode::kImageIncludedState);
        // The node joins the running scene, since its timers advance with the scene's frames.
        scene->addChild(node);
        node->setBgImage(spot);
        node->setAdImage(adImage);
        node->setTitleLabel(title);
        node->setTitleDefPosX(12.0f);
        node->setDisplayInterval(10.0f);
        // Both hooks call done() at once, so they add no game time to the moments the tests
        // calculate.
        node->setPreRefreshFunc([this](InfeedAdNode::Done done) {
            ++preRefreshes;
            spot->setVisible(false);
            done();
        });
        node->setPostRefreshFunc([this](InfeedAdNode::Done done) {
            ++postRefreshes;
            spot->setVisible(true);
            done();
        });
        return node;
    }
    // Counts requests for ad information; pictures and beacons have other paths.
    std::size_t adRequests() { return server.requestCount("/n/v1/"); }

    HttpTestServer server;
    std::string picture;
    // The scene owns these nodes. A further call of imageNode() points them at a new set, so they
    // refer to the latest node.
    engine::ui::Layout* spot = nullptr;
    engine::Sprite* adImage = nullptr;
    engine::Label* title = nullptr;
    int preRefreshes = 0;
    int postRefreshes = 0;
};

TEST_F(InfeedAdNodeTest, TheRequestAsksTheServiceForTheStatesAdUnit) {
    EXPECT_EQ(InfeedAdNode::requestUrl(InfeedAdNode::kImageIncludedState),
              server.baseUrl() + "/n/v1/?sid=" + SPROUT_NATIVE_AD_SID_IMAGE);
    EXPECT_EQ(InfeedAdNode::requestUrl(InfeedAdNode::kOneLineState),
              server.baseUrl() + "/n/v1/?sid=" + SPROUT_NATIVE_AD_SID_LINE);
}

TEST_F(InfeedAdNodeTest, AnImageAdIsPresentedWithItsPictureTitleAndImpression) {
    answerWith(answer("もやし図鑑をコンプリートしよう"));
    InfeedAdNode* node = imageNode();
    node->show();
    settle();
    // The first ad skips the switch wait: it is up after a few frames, although the wait is set to
    // 5 s.
    EXPECT_EQ(postRefreshes, 1);
    EXPECT_TRUE(node->hasPresentedAd());
    EXPECT_TRUE(node->isVisible());
    EXPECT_TRUE(spot->isVisible());
    EXPECT_EQ(server.requestCount("/imp"), 1u);
    // The first request must be the one for the ad, since the address of the picture is known from
    // its answer.
    EXPECT_EQ(server.requests().front().query, std::string("sid=") + SPROUT_NATIVE_AD_SID_IMAGE);
    // The picture is stored in the writable directory and shown 238 points wide.
    const std::string stored = engine::FileUtils::getInstance()->getWritablePath() + InfeedAdNode::kPictureFile;
    EXPECT_EQ(fileBytes(stored), picture);
    ASSERT_NE(adImage->getTexture(), nullptr);
    // The stored picture keeps its size and the sprite is scaled, so the shown width is content
    // width times scale.
    EXPECT_FLOAT_EQ(adImage->getContentSize().width * adImage->getScale(), InfeedAdNode::kPictureWidth);
    // The title is repeated six times, with three spaces after each copy, the last included.
    std::string six;
    for (int i = 0; i < 6; ++i) six += "もやし図鑑をコンプリートしよう   ";
    EXPECT_EQ(title->getString(), six);
    // The title waits "infeedTextAnimDelay" seconds, then scrolls left.
    seconds(1.5f);
    EXPECT_FLOAT_EQ(title->getPositionX(), 12.0f);
    seconds(1.5f);
    EXPECT_LT(title->getPositionX(), 12.0f);
}

TEST_F(InfeedAdNodeTest, RefreshesEveryPeriodAndPresentsNoEarlierThanTheSwitchWait) {
    answerWith(answer("一つ目"));
    InfeedAdNode* node = imageNode();
    node->show();
    settle();
    ASSERT_EQ(postRefreshes, 1);
    answerWith(answer("二つ目"));
    // displayInterval 10 + switch 5: the refresh comes at 15 s; the picture arrives at once but waits 5 s.
    seconds(14.8f);
    // Game time is 14.9 s here, with the 0.1 s from settle(), so the refresh due at 15 s has not
    // come yet. The next step takes it to 15.3 s.
    EXPECT_EQ(preRefreshes, 0);
    seconds(0.4f);
    settle();
    EXPECT_EQ(preRefreshes, 1);
    EXPECT_EQ(adRequests(), 2u);
    // The picture is there but the wait is not over, so the spot stays as the pre-refresh hook
    // left it: hidden.
    EXPECT_TRUE(node->isImageReady());
    EXPECT_EQ(postRefreshes, 1);
    EXPECT_FALSE(spot->isVisible());
    // The wait runs from 15 s to 20 s. With the second settle() this step ends at about 19.9 s and
    // the following one at 20.5 s, one on either side.
    seconds(4.5f);
    EXPECT_EQ(postRefreshes, 1);
    seconds(0.6f);
    EXPECT_EQ(postRefreshes, 2);
    EXPECT_NE(title->getString().find("二つ目"), std::string::npos);
}

TEST_F(InfeedAdNodeTest, APictureLaterThanTheSwitchWaitIsPresentedWhenItArrives) {
    answerWith(answer("一つ目"));
    InfeedAdNode* node = imageNode();
    node->setDisplayInterval(0.5f);  // period 5.5 s, switch wait 5 s
    node->show();
    settle();
    ASSERT_EQ(postRefreshes, 1);
    // This delay is real time. The frames below pass in far less, so the wait can end while the
    // picture is still on its way.
    server.setResponse("/picture.png", Response::ok(picture, "image/png").delayedBy(std::chrono::milliseconds(1500)));
    // Ends at about 5.7 s, just past the refresh at 5.5 s. The wait then lasts until 10.5 s, and
    // the next step reaches 10.9 s.
    seconds(5.6f);
    EXPECT_EQ(preRefreshes, 1);
    seconds(5.2f);  // the wait is over (game time runs far ahead of the network here); the picture is late
    EXPECT_TRUE(node->isDisplayWaitElapsed());
    EXPECT_FALSE(node->isImageReady());
    EXPECT_EQ(postRefreshes, 1);
    // Waiting in real time lets the picture arrive, and the frame that delivers it presents the
    // ad, with no second wait.
    settle();
    EXPECT_EQ(postRefreshes, 2);
}

TEST_F(InfeedAdNodeTest, AnEmptyTitleStartsNoScrolling) {
    answerWith(answer(""));
    InfeedAdNode* node = imageNode();
    node->show();
    settle();
    ASSERT_EQ(postRefreshes, 1);
    // Twice the delay of 2 s, so a scroll would have begun by now. The missing title stops the
    // scrolling and not the ad.
    seconds(4.0f);
    EXPECT_FLOAT_EQ(title->getPositionX(), 12.0f);
    EXPECT_TRUE(node->hasPresentedAd());
}

TEST_F(InfeedAdNodeTest, EveryFaultyAnswerIsHandledByItsKindWithOneLogLine) {
    InfeedAdNode::setRequestTimeout(0.5);
    enum class kOutcome { kFails, kPassedOver, kShownWithItsOldPicture };
    struct Case {
        const char* what;
        kOutcome outcome;
        std::function<void()> arrange;
    };
    const std::string big(70 * 1024, ' ');
    const std::vector<Case> cases = {
        {"not JSON", kOutcome::kPassedOver, [&] { answerWith("<html>oops</html>"); }},
        {"not an object", kOutcome::kPassedOver, [&] { answerWith("[1, 2]"); }},
        {"no ads key", kOutcome::kPassedOver, [&] { answerWith("{}"); }},
        {"null ads", kOutcome::kPassedOver, [&] { answerWith("{\"ads\": null}"); }},
        {"empty ads", kOutcome::kPassedOver, [&] { answerWith("{\"ads\": []}"); }},
        {"an ad that is no object", kOutcome::kPassedOver, [&] { answerWith("{\"ads\": [\"ad\"]}"); }},
        {"a script link", kOutcome::kPassedOver, [&] { answerWith(answer("危ない", "javascript:alert(1)")); }},
        {"a local picture", kOutcome::kPassedOver, [&] { answerWith(answer("ファイル", "", "file:///etc/passwd")); }},
        {"a missing picture", kOutcome::kShownWithItsOldPicture,
         [&] { answerWith(answer("絵なし", "", server.url("/gone.png"))); }},
        {"a picture that does not decode", kOutcome::kShownWithItsOldPicture,
         [&] {
             answerWith(answer("壊れた絵"));
             server.setResponse("/picture.png", Response::ok("not a png", "image/png"));
         }},
        {"oversized", kOutcome::kFails, [&] { answerWith(answer("大きい") + big); }},
        {"a server error", kOutcome::kFails, [&] { server.setResponse("/n/v1/", Response::withStatus(500, "down")); }},
        {"a dropped connection", kOutcome::kFails, [&] { server.setResponse("/n/v1/", Response::dropped()); }},
        {"a timeout", kOutcome::kFails,
         [&] { server.setResponse("/n/v1/", Response::ok(answer("遅い")).delayedBy(std::chrono::seconds(2))); }},
    };
    for (const bool adBefore : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (adBefore ? ", after an ad" : ", first"));
            server.setResponse("/picture.png", Response::ok(picture, "image/png"));
            answerWith(answer("前の広告"));
            postRefreshes = 0;
            InfeedAdNode* node = imageNode();
            int failures = 0;
            node->setFaildGettingAdInfoCB([&] { ++failures; });
            // The faulty answer is the first one, or the one after a good ad.
            sprout::test::LogCapture log;
            if (adBefore) {
                node->show();
                settle();
                ASSERT_TRUE(node->hasPresentedAd());
                ASSERT_TRUE(spot->isVisible());
                ASSERT_EQ(title->getString().rfind("前の広告", 0), 0u);
                log.clear();
                c.arrange();
            } else {
                c.arrange();
                node->show();
            }
            const int shownBefore = postRefreshes;
            // The next refresh asks again (after the display interval and a switch), and presents once its switch wait is
            // over.
            const float wait = VDUtil::MasterValues::parameter("infeedSwitchInterval");
            if (adBefore) seconds(10.0f + wait);
            for (int i = 0; i < 40 && failures == 0 && postRefreshes == shownBefore; ++i) settle();
            seconds(wait + 0.5f);
            settle();
            EXPECT_EQ(failures, c.outcome == kOutcome::kFails ? 1 : 0);
            switch (c.outcome) {
                case kOutcome::kFails:
                    EXPECT_EQ(postRefreshes, shownBefore);
                    EXPECT_FALSE(spot->isVisible());
                    break;
                case kOutcome::kPassedOver:
                    // Nothing new; an ad shown before opens again as it was.
                    EXPECT_EQ(spot->isVisible(), adBefore);
                    EXPECT_EQ(node->hasPresentedAd(), adBefore);
                    if (adBefore) {
                        EXPECT_EQ(title->getString().rfind("前の広告", 0), 0u);
                    }
                    break;
                case kOutcome::kShownWithItsOldPicture:
                    EXPECT_TRUE(spot->isVisible());
                    EXPECT_TRUE(node->hasPresentedAd());
                    EXPECT_EQ(title->getString().rfind(c.what[2] == 'm' ? "絵なし" : "壊れた絵", 0), 0u);
                    EXPECT_TRUE(log.contains("shown with the picture it had"));
                    break;
            }
            // One line in all, the node's own (the HTTP client stays quiet about these requests).
            int own = 0, client = 0;
            for (const auto& line : log.lines()) {
                own += line.find("infeed ad") != std::string::npos;
                client += line.find("failed") != std::string::npos && line.find("HttpClient") != std::string::npos;
            }
            EXPECT_EQ(own, 1);
            EXPECT_EQ(client, 0);
            node->hide();
            node->removeFromParent();
            spot->removeFromParent();
        }
    }
}

TEST_F(InfeedAdNodeTest, AOneLineAdHandsItsTextsOverAndCountsItsImpression) {
    answerWith(answer("長いタイトル"));
    InfeedAdNode* node = InfeedAdNode::create(InfeedAdNode::kOneLineState);
    scene->addChild(node);
    std::vector<std::string> got;
    // The texts arrive in the order title, service name, link.
    node->setGotOnlineAdInfoCB([&](const std::string& t, const std::string& s, const std::string& l) {
        got = {t, s, l};
    });
    // The one-line state is asked directly and not through show(); it has no picture to wait for,
    // so the texts are handed over as soon as the answer is read.
    node->getInfeedAd();
    settle();
    EXPECT_EQ(got, (std::vector<std::string>{"短い長いタイトル", "サービス", server.url("/page")}));
    EXPECT_EQ(server.requestCount("/imp"), 1u);
    EXPECT_EQ(server.requests().front().query, std::string("sid=") + SPROUT_NATIVE_AD_SID_LINE);
}

// Nobody takes the texts, so no impression may be claimed. The answer itself was good, so this is
// no failure either.
TEST_F(InfeedAdNodeTest, AOneLineAdWithoutAReceiverNeitherReportsNorCounts) {
    answerWith(answer("だれも聞かない"));
    InfeedAdNode* node = InfeedAdNode::create(InfeedAdNode::kOneLineState);
    scene->addChild(node);
    int failures = 0;
    node->setFaildGettingAdInfoCB([&] { ++failures; });
    node->getInfeedAd();
    settle();
    EXPECT_EQ(adRequests(), 1u);
    EXPECT_EQ(server.requestCount("/imp"), 0u);
    EXPECT_EQ(failures, 0);
}

TEST_F(InfeedAdNodeTest, AnAnswerAfterHideHasNoEffect) {
    answerWith(answer("遅れて届く"));
    // The delay leaves the request open while show(), one frame and hide() run. Without it the
    // answer could be in before the node is hidden.
    server.setResponse("/n/v1/", Response::ok(answer("遅れて届く")).delayedBy(std::chrono::milliseconds(300)));
    InfeedAdNode* node = imageNode();
    int failures = 0;
    node->setFaildGettingAdInfoCB([&] { ++failures; });
    node->show();
    frames(1);
    node->hide();
    EXPECT_FALSE(node->hasInfoRequest());
    settle();
    seconds(1.0f);
    settle();
    EXPECT_EQ(postRefreshes, 0);
    EXPECT_EQ(failures, 0);
    EXPECT_FALSE(node->isVisible());
    // The late answer was not followed up, otherwise its picture would have been fetched.
    EXPECT_EQ(server.requestCount("/picture.png"), 0u);
    // Nor does the refresh timer run any more.
    seconds(16.0f);
    EXPECT_EQ(preRefreshes, 0);
}

TEST_F(InfeedAdNodeTest, ATouchOnThePresentedAdOpensItsLink) {
    std::vector<std::string> opened;
    engine::HostBridge::getInstance().registerMethod(SPROUT_HOST_CLASS, "onLaunchBrowser", "(Ljava/lang/String;)V",
                                                     [&](const engine::HostArgs& args) {
                                                         opened.push_back(engine::HostBridge::asString(args.at(0)));
                                                         return engine::HostValue{};
                                                     });
    answerWith(answer("押してね", "https://sprout.example.jp/page"));
    InfeedAdNode* node = imageNode();
    // The spot needs an area for the touch to hit; (100, 50) is its centre. The listener that
    // reacts comes from the node, which was given the spot as its background.
    spot->setContentSize(engine::Size(200, 100));
    spot->setTouchEnabled(true);
    node->show();
    settle();
    ASSERT_EQ(postRefreshes, 1);
    engine::Touch* touch = engine::Touch::create(1, spot->convertToWorldSpace(engine::Vec2(100, 50)));
    ASSERT_TRUE(spot->onTouchBegan(touch));
    spot->onTouchEnded(touch);
    // The link lies outside the test server, and the recorder notes it without a page being
    // fetched.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://sprout.example.jp/page"}));
}

// The house ads come round again: a picture seen before at its address is neither decoded nor written again, and
// the file always holds the picture shown.
TEST_F(InfeedAdNodeTest, APictureSeenBeforeIsShownWithoutDecodingOrWritingItAgain) {
    AdPictureStore* store = AdPictureStore::getInstance();
    const std::string path = engine::FileUtils::getInstance()->getWritablePath() + InfeedAdNode::kPictureFile;
    const std::string other = fileBytes(std::string(SPROUT_BUILD_RESOURCES_DIR) + "/houseAds/native_fever.png");
    const auto bytes = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
    const std::size_t decodes = store->getDecodeCount(), writes = store->getWriteCount();
    struct Step {
        const char* url;
        const std::string& picture;
        std::size_t newDecodes, newWrites;
    };
    const Step steps[] = {{"https://ads.example.jp/a.png", picture, 1, 1},
                          {"https://ads.example.jp/a.png", picture, 0, 0},
                          {"https://ads.example.jp/b.png", other, 1, 1},
                          {"https://ads.example.jp/a.png", picture, 0, 1},
                          {"https://ads.example.jp/b.png", picture, 1, 0}};  // the address sends a new picture
    engine::Texture* first = nullptr;
    engine::Texture* last = nullptr;
    std::size_t expectDecodes = decodes, expectWrites = writes;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.url);
        std::string why;
        ASSERT_TRUE(store->present(step.url, bytes(step.picture), path, &why)) << why;
        expectDecodes += step.newDecodes;
        expectWrites += step.newWrites;
        EXPECT_EQ(store->getDecodeCount(), expectDecodes);
        EXPECT_EQ(store->getWriteCount(), expectWrites);
        EXPECT_EQ(fileBytes(path), step.picture);
        engine::Texture* shown = engine::TextureCache::getInstance()->getTextureForKey(path);
        ASSERT_NE(shown, nullptr);
        if (!first) first = shown;
        if (std::string(step.url).ends_with("/a.png")) EXPECT_EQ(shown, first);
        last = shown;
    }
    // A picture that does not decode changes nothing.
    std::string why;
    EXPECT_FALSE(store->present("https://ads.example.jp/c.png", bytes("not a picture"), path, &why));
    EXPECT_EQ(why, "the picture does not decode");
    EXPECT_EQ(fileBytes(path), picture);
    EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey(path), last);
}

}  // namespace
