// The field's ad spot with the whole game run in this process, headless, against a native-ad service on a real
// HTTP server on 127.0.0.1: nothing until "infeedInitInterval", then the house ad with its picture; closed for each
// refresh and opened on the next ad after the switch wait; hidden for a fever and back when it ends; a faulty
// answer keeps it hidden.
#include "GameApplication.h"
#include "ad/InfeedAdNode.h"
#include "rules/Field.h"
#include "scene/MainScene.h"
#include "util/MasterValues.h"

#include "HttpTestServer.h"
#include "InProcessGame.h"
#include "LaunchedGame.h"
#include "TempDir.h"

#include "engine/HttpClient.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/ui/Widget.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

using sprout::test::HttpTestServer;
using sprout::test::TempDir;
using Response = HttpTestServer::Response;
using VDUtil::MasterValues;

namespace {

struct FieldAdSpot : playtest::LaunchedGame {
    HttpTestServer server;

    uint64_t seed() const override { return 11; }
    void beforeLaunch() override {
        std::ifstream in(std::string(SPROUT_BUILD_RESOURCES_DIR) + "/houseAds/native_labo.png", std::ios::binary);
        server.setResponse("/picture.png",
                           Response::ok(std::string(std::istreambuf_iterator<char>(in), {}), "image/png"));
        server.setResponse("/imp", Response::withStatus(204));
        answer("一つ目の広告");
        InfeedAdNode::setServiceUrl(server.baseUrl());
    }
    void TearDown() override {
        LaunchedGame::TearDown();
        InfeedAdNode::setServiceUrl("");
    }
    void answer(const std::string& title) {
        const nlohmann::json ad = {{"NATIVE_TITLE_LONG", title},
                                   {"NATIVE_LINK", "https://sprout.example.jp/ad"},
                                   {"NATIVE_IMP_URL", server.url("/imp")},
                                   {"NATIVE_IMAGE_URL", server.url("/picture.png")}};
        server.setResponse("/n/v1/", Response::ok(nlohmann::json{{"ads", {ad}}}.dump(), "application/json"));
    }
    // Game time, with every download finished before the frame that takes its answer.
    void seconds(float s) {
        for (int i = 0; i < static_cast<int>(s / kFrame + 0.5f); ++i) {
            engine::HttpClient::getInstance()->waitForTransfers(5.0);
            app.stepFrame();
        }
    }
    engine::ui::Widget* spot() { return scene->getInfeedAd() ? scene->getInfeedAd()->getBgImage() : nullptr; }
    std::string title() {
        auto* label = scene->getInfeedAd() ? scene->getInfeedAd()->getTitleLabel() : nullptr;
        return label ? label->getString() : "";
    }
};

TEST_F(FieldAdSpot, ShowsAfterItsDelayRefreshesOnItsIntervalAndHidesForAFever) {
    ASSERT_NE(spot(), nullptr);
    const float init = MasterValues::parameter("infeedInitInterval");
    const float period = MasterValues::parameter("infeedDisplayInterval") +
                         MasterValues::parameter("infeedSwitchInterval");
    ASSERT_GT(init, 0.5f);
    seconds(init - 0.3f);
    EXPECT_FALSE(spot()->isVisible());
    EXPECT_EQ(server.requestCount("/n/v1/"), 0u);
    seconds(1.0f);
    ASSERT_TRUE(spot()->isVisible());
    EXPECT_NE(title().find("一つ目の広告"), std::string::npos);
    auto* picture = scene->getInfeedAd()->getAdImage();
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->getTexture(), nullptr);
    EXPECT_NE(picture->getTexture()->getPath().find(InfeedAdNode::kPictureFile), std::string::npos);
    EXPECT_EQ(server.requestCount("/imp"), 1u);
    EXPECT_EQ(server.requests().front().query, std::string("sid=") + SPROUT_NATIVE_AD_SID_IMAGE);

    // The refresh closes the spot ("bg_close"), asks for the next ad and opens on it after the switch wait.
    answer("二つ目の広告");
    seconds(period - 0.7f);
    EXPECT_TRUE(spot()->isVisible());
    seconds(1.0f);
    EXPECT_FALSE(spot()->isVisible());
    EXPECT_EQ(server.requestCount("/n/v1/"), 2u);
    seconds(MasterValues::parameter("infeedSwitchInterval"));
    EXPECT_TRUE(spot()->isVisible());
    EXPECT_NE(title().find("二つ目の広告"), std::string::npos);

    // A fever hides it; its end brings it back.
    scene->getField()->getFever().startFeverMode();
    seconds(1.0f);
    ASSERT_NE(scene->getFeverState(), Fever::kFeverNone);
    EXPECT_FALSE(spot()->isVisible());
    for (int i = 0; i < 120 && scene->getFeverState() != Fever::kFeverNone; ++i) seconds(1.0f);
    ASSERT_EQ(scene->getFeverState(), Fever::kFeverNone);
    seconds(1.0f);
    EXPECT_TRUE(spot()->isVisible());
}

TEST_F(FieldAdSpot, AFaultyAnswerLeavesTheSpotHidden) {
    server.setResponse("/n/v1/", Response::ok("{\"ads\": \"none\"}", "application/json"));
    seconds(MasterValues::parameter("infeedInitInterval") + 1.0f);
    EXPECT_EQ(server.requestCount("/n/v1/"), 1u);
    EXPECT_FALSE(spot()->isVisible());
    EXPECT_FALSE(scene->getInfeedAd()->hasPresentedAd());
    EXPECT_EQ(server.requestCount("/picture.png"), 0u);
}

}  // namespace
