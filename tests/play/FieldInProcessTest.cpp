// The game run in this process, headless, from launch through the loading scene to the field, on a temporary data
// directory and the build's published master data: time away applied on return, the money counter and the save
// when the field hands over to another screen.
#include "GameApplication.h"
#include "Manager/GameManager.h"
#include "Manager/MedalManager.h"
#include "ad/IMobile.h"
#include "database/sqliteDAO.h"
#include "rules/Field.h"
#include "rules/Moist.h"
#include "rules/Spray.h"
#include "rules/Sprout.h"
#include "scene/MainScene.h"
#include "util/MasterValues.h"

#include "SproutSettings.h"
#include "TempDir.h"
#include "InProcessGame.h"

#include "engine/AudioEngine.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/EngineThreadQueue.h"
#include "engine/FileUtils.h"
#include "engine/HostBridge.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using sprout::test::TempDir;

namespace {

constexpr float kFrame = 1.0f / 30.0f;

struct LaunchedField : ::testing::Test {
    TempDir dir;
    GameApplication app;
    GameManager* gm = nullptr;
    MainScene* scene = nullptr;

    void SetUp() override {
        sprout::test::prepareInProcessGame(dir, 11);
        gm = GameManager::getInstance();

        app.setFixedDelta(kFrame);
        ASSERT_TRUE(app.launch());
        // The documents are read on the network worker; frames drain their completions.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!(scene = sprout::test::runningField()) && std::chrono::steady_clock::now() < deadline) {
            app.stepFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_NE(scene, nullptr) << "the field never came";
        frames(2);
    }
    void TearDown() override {
        sprout::test::finishInProcessGame();
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) app.stepFrame();
    }
};

}  // namespace

TEST_F(LaunchedField, TimeAwayCatchesUpHolesAtTheOldMoistureThenMoistureThenSprays) {
    ASSERT_EQ(scene->getSprouts().size(), 17u);
    // Seeds in every hole, a short spray stock, then off to the background.
    gm->setSprayCount(10);
    for (auto* sprout : scene->getSprouts()) {
        sprout->setGrowth(0);
        sprout->setWater(0.0f);
        sprout->playAnimation(true);
    }
    frames(1);
    app.enterBackground();

    const auto fieldBefore = gm->getUserFieldStatusMap();
    const auto sproutsBefore = gm->getUserSproutMap();
    const int levelBefore = gm->getMoistLevel();
    const float percentBefore = gm->getMoistPercent();
    const int spraysBefore = gm->getSprayCount();
    ASSERT_EQ(fieldBefore.size(), 17u);
    engine::WallClock::advance(3600.0);

    // The rules on their own, from the state the background save left.
    std::vector<std::pair<int, float>> expectedHoles;
    for (const auto& [id, record] : fieldBefore) {
        Sprout model;
        model.setSproutId(record.sproutId);
        model.setDateConditionId(record.dateConditionId);
        model.setWater(record.water);
        model.setMaxWater(record.maxWater);
        model.setGrowth(record.growth);
        model.applyAbsence();
        model.flushDelayedCalls();
        expectedHoles.emplace_back(model.getGrowth(), model.getWater());
    }
    Moist().applyBackgroundDecrease();
    Spray().applyBackgroundRecovery();
    const int expectedLevel = gm->getMoistLevel();
    const float expectedPercent = gm->getMoistPercent();
    const int expectedSprays = gm->getSprayCount();
    ASSERT_NE(expectedLevel, levelBefore) << "an hour away should dry the field";
    ASSERT_GT(expectedSprays, spraysBefore);

    gm->setMoistLevel(levelBefore);
    gm->setMoistPercent(percentBefore);
    gm->setSprayCount(spraysBefore);
    gm->getUserSproutMap() = sproutsBefore;
    gm->getUserFieldStatusMap() = fieldBefore;

    app.enterForeground();
    // The background water reaches each hole within two seconds, as the sprout nodes play it.
    frames(90);
    EXPECT_EQ(gm->getMoistLevel(), expectedLevel);
    EXPECT_NEAR(gm->getMoistPercent(), expectedPercent, 1e-3);
    EXPECT_EQ(gm->getSprayCount(), expectedSprays);
    const auto& kinds = gm->getBaseMap();
    for (size_t i = 0; i < scene->getSprouts().size(); ++i) {
        const auto* sprout = scene->getSprouts()[i];
        EXPECT_EQ(sprout->getGrowth(), expectedHoles[i].first) << "hole " << i + 1;
        EXPECT_NEAR(sprout->getWater(), expectedHoles[i].second, 1e-3) << "hole " << i + 1;
        EXPECT_EQ(kinds.count(sprout->getSproutId()), 1u) << "hole " << i + 1;
        const auto& record = gm->getUserFieldStatusMap().at(static_cast<int>(i) + 1);
        EXPECT_EQ(record.growth, sprout->getGrowth());
        EXPECT_EQ(record.sproutId, sprout->getSproutId());
    }
}

TEST_F(LaunchedField, MoneyLabelCatchesUpOverAboutTenFrames) {
    engine::Label* label = scene->getMoneyLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "0");
    gm->setYen(12345);
    frames(1);
    EXPECT_EQ(scene->getShownMoney(), 1234u);
    frames(9);
    EXPECT_GE(scene->getShownMoney(), 12340u);
    frames(2);
    EXPECT_EQ(scene->getShownMoney(), 12345u);
    EXPECT_EQ(label->getString(), "12,345");
}

TEST_F(LaunchedField, LeavingSavesOnlyAfterTheMinimumStay) {
    const float minimum = VDUtil::MasterValues::parameter("mainSceneSaveDataTime");
    ASSERT_GT(minimum, 0.5f);
    ASSERT_TRUE(GameManager::isFirstGame());
    // A change to no screen runs the field's hand-over and leaves the field running, so it can be asked twice.
    scene->moveScene(SceneVex::kSceneNone);
    EXPECT_TRUE(GameManager::isFirstGame()) << "left within the minimum stay: nothing saved";

    frames(static_cast<int>(minimum / kFrame) + 2);
    scene->moveScene(SceneVex::kSceneNone);
    EXPECT_FALSE(GameManager::isFirstGame());
    EXPECT_EQ(GameManager::getInstance()->getLastUpdateTime(), engine::WallClock::nowSeconds());
}

TEST_F(LaunchedField, SprayWithAnEmptyStockWatersTheFieldAndOffersTheFullScreenAdOncePerInterval) {
    std::vector<std::string> shownSpots;
    engine::HostBridge::getInstance().registerMethod(
        SPROUT_HOST_CLASS, IMobile::kShowMethod, IMobile::kShowSignature, [&](const engine::HostArgs& args) {
            shownSpots.push_back(engine::HostBridge::asString(args.at(0)));
            return engine::HostValue{};
        });
    Field* field = scene->getField();
    gm->setSprayCount(0);
    const int levelBefore = field->getMoist().getLevel();
    const float percentBefore = field->getMoist().getPercent();
    ASSERT_LT(levelBefore, 5);

    using Type = engine::ui::Widget::kTouchEventType;
    scene->fireSpray(nullptr, Type::kBegan);
    scene->fireSpray(nullptr, Type::kEnded);
    EXPECT_EQ(field->getSpray().getCount(), 0);
    EXPECT_TRUE(field->getMoist().getLevel() > levelBefore || field->getMoist().getPercent() > percentBefore)
        << "the press still raises the moisture";

    const float delay = VDUtil::MasterValues::parameter("delaySprayZeroInterstitial");
    frames(static_cast<int>(delay / kFrame) + 3);
    ASSERT_EQ(shownSpots.size(), 1u) << "the out-of-sprays ad follows after its delay";
    EXPECT_EQ(shownSpots[0], SPROUT_IMOBILE_SPOT_ID_1);

    // Within the interval the footer's next zero asks again, and nothing more is shown.
    scene->updateFooterSpray();
    frames(static_cast<int>(delay / kFrame) + 3);
    EXPECT_EQ(shownSpots.size(), 1u);
    engine::WallClock::advance(VDUtil::MasterValues::parameter("sprayInterstititialAdInterval") + 1.0);
    scene->updateFooterSpray();
    frames(static_cast<int>(delay / kFrame) + 3);
    EXPECT_EQ(shownSpots.size(), 2u);
}
