// The game run in this process, headless, from launch through the loading scene to the field, on a temporary data
// directory and the build's published master data: time away applied on return, the money counter and the save
// when the field hands over to another screen.
#include "GameApplication.h"
#include "Manager/GameManager.h"
#include "Manager/GameRules.h"
#include "Manager/MedalManager.h"
#include "Manager/SceneFlags.h"
#include "HostMethods.h"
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
#include "LaunchedGame.h"

#include "engine/AudioEngine.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/EngineThreadQueue.h"
#include "engine/FileUtils.h"
#include "engine/HostBridge.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "engine/ui/Widget.h"

#include "SceneInspector.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using sprout::test::TempDir;

namespace {

// The fixture behind the tests below. It pins the seed to 11, so a launch asks for the same random
// sequence on each run, and the tests reach the game through the inherited scene, gm, app and
// frames().
struct LaunchedField : playtest::LaunchedGame {
    uint64_t seed() const override { return 11; }
};

}  // namespace

TEST_F(LaunchedField, TimeAwayCatchesUpHolesAtTheOldMoistureThenMoistureThenSprays) {
    ASSERT_EQ(scene->getSprouts().size(), 17u);
    // Seeds in every hole, a short spray stock, then off to the background.
    gm->setSprayCount(10);
    for (size_t i = 0; i < scene->getSprouts().size(); ++i) {
        Sprout& sprout = scene->getField()->getSprout(static_cast<int>(i));
        sprout.setGrowth(0);
        sprout.setWater(0.0f);
        scene->getSprouts()[i]->playAnimation(true);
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
        Sprout model(GameRules::context());
        model.setSproutId(record.sproutId);
        model.setDateConditionId(record.dateConditionId);
        model.setWater(record.water);
        model.setMaxWater(record.maxWater);
        model.setGrowth(record.growth);
        model.applyAbsence();
        model.flushDelayedCalls();
        expectedHoles.emplace_back(model.getGrowth(), model.getWater());
    }
    Moist(GameRules::context()).applyBackgroundDecrease();
    Spray(GameRules::context()).applyBackgroundRecovery();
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
        const Sprout* sprout = &scene->getSprouts()[i]->getModel();
        EXPECT_EQ(sprout->getGrowth(), expectedHoles[i].first) << "hole " << i + 1;
        EXPECT_NEAR(sprout->getWater(), expectedHoles[i].second, 1e-3) << "hole " << i + 1;
        EXPECT_EQ(kinds.count(sprout->getSproutId()), 1u) << "hole " << i + 1;
        const auto& record = gm->getUserFieldStatusMap().get(static_cast<int>(i) + 1);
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
    // The counter moves by a tenth of the gap, cut to a whole number: 12345 / 10 gives 1234. Ten
    // such steps make 12340, and the last 5 follow within the next two frames. A step taken from
    // the remaining gap would reach only about 8000 after ten frames, so the step has to stay
    // constant.
    EXPECT_EQ(scene->getShownMoney(), 1234u);
    frames(9);
    EXPECT_GE(scene->getShownMoney(), 12340u);
    frames(2);
    EXPECT_EQ(scene->getShownMoney(), 12345u);
    EXPECT_EQ(label->getString(), "12,345");
}

TEST_F(LaunchedField, LeavingSavesOnlyAfterTheMinimumStay) {
    const float minimum = VDUtil::MasterValues::parameter("mainSceneSaveDataTime");
    // The first hand-over below has to fall inside the minimum stay, so a master value close to
    // zero would make that half of the test meaningless.
    ASSERT_GT(minimum, 0.5f);
    // isFirstGame() serves as the sign of a save: it holds before one and turns false once the
    // hand-over has saved.
    ASSERT_TRUE(GameManager::isFirstGame());
    // A change to no screen runs the field's hand-over and leaves the field running, so it can be asked twice.
    scene->moveScene(SceneVex::kSceneNone);
    EXPECT_TRUE(GameManager::isFirstGame()) << "left within the minimum stay: nothing saved";

    // The division is cut to whole frames, so two more make sure the stay is really past the
    // minimum.
    frames(static_cast<int>(minimum / kFrame) + 2);
    scene->moveScene(SceneVex::kSceneNone);
    EXPECT_FALSE(GameManager::isFirstGame());
    EXPECT_EQ(GameManager::getInstance()->getLastUpdateTime(), engine::WallClock::nowSeconds());
}

TEST_F(LaunchedField, SprayWithAnEmptyStockWatersTheFieldAndOffersTheFullScreenAdOncePerInterval) {
    std::vector<std::string> shownSpots;
    HostMethods::imobileShow.registerBody([&](const std::string& spotId) { shownSpots.push_back(spotId); });
    Field* field = scene->getField();
    gm->setSprayCount(0);
    const int levelBefore = field->getMoist().getLevel();
    const float percentBefore = field->getMoist().getPercent();
    ASSERT_LT(levelBefore, 5);

    using Type = engine::ui::Widget::kTouchEventType;
    scene->getFooterController()->fireSpray(nullptr, Type::kBegan);
    scene->getFooterController()->fireSpray(nullptr, Type::kEnded);
    EXPECT_EQ(field->getSpray().getCount(), 0);
    EXPECT_TRUE(field->getMoist().getLevel() > levelBefore || field->getMoist().getPercent() > percentBefore)
        << "the press still raises the moisture";

    const float delay = VDUtil::MasterValues::parameter("delaySprayZeroInterstitial");
    frames(static_cast<int>(delay / kFrame) + 3);
    ASSERT_EQ(shownSpots.size(), 1u) << "the out-of-sprays ad follows after its delay";
    EXPECT_EQ(shownSpots[0], SPROUT_IMOBILE_SPOT_ID_1);

    // Within the interval the footer's next zero asks again, and nothing more is shown.
    scene->getFooterController()->updateFooterSpray();
    frames(static_cast<int>(delay / kFrame) + 3);
    EXPECT_EQ(shownSpots.size(), 1u);
    engine::WallClock::advance(VDUtil::MasterValues::parameter("sprayInterstititialAdInterval") + 1.0);
    scene->getFooterController()->updateFooterSpray();
    frames(static_cast<int>(delay / kFrame) + 3);
    EXPECT_EQ(shownSpots.size(), 2u);
}

namespace {

using TouchType = engine::ui::Widget::kTouchEventType;

// A finger down and up on the middle of a widget, straight to the widget as its touch listener would deliver it.
void press(engine::ui::Widget* widget) {
    // A failed ASSERT leaves press() alone and the calling test carries on, so callers still check
    // the effect they expect.
    ASSERT_NE(widget, nullptr);
    const engine::Size& size = widget->getContentSize();
    // The middle is computed in the widget's own coordinates and then converted, because a touch
    // carries a world position.
    engine::Touch* touch = engine::Touch::create(
        7, widget->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f)));
    ASSERT_TRUE(widget->onTouchBegan(touch)) << widget->getName() << " took no touch";
    widget->onTouchEnded(touch);
}

// Counts history entries by file name. The slash before and the dot after keep longer names out:
// "se_button" matches "/se_button." but not "/se_button2.".
int effectsPlayed(const std::string& name) {
    int n = 0;
    for (const auto& file : engine::AudioEngine::getInstance()->getEffectHistory())
        n += file.find("/" + name + ".") != std::string::npos;
    return n;
}

// Every tutorial step done: the field as a player past the lessons has it.
void finishTutorial(GameManager* gm) { gm->setTutorialStep(1000); }

}  // namespace

TEST_F(LaunchedField, SprayButtonTakesPressesAgainOnceAFullFieldMayRunDown) {
    finishTutorial(gm);
    gm->setSprayCount(static_cast<int>(VDUtil::MasterValues::parameter("maxSprayCount")));
    gm->setMoistLevel(5);
    gm->setMoistPercent(100.0f);
    auto* button = scene->getFooter()->getChildByName<engine::ui::Widget>("btn_spray");
    ASSERT_NE(button, nullptr);

    scene->getFooterController()->fireSpray(button, TouchType::kBegan);
    scene->getFooterController()->fireSpray(button, TouchType::kEnded);
    EXPECT_FALSE(button->isTouchEnabled()) << "a full field pauses the button";
    EXPECT_TRUE(button->isEnabled()) << "it keeps its look meanwhile";

    const float pause = VDUtil::MasterValues::parameter("decreaseMoistIntervalAfterSpray");
    frames(static_cast<int>(pause / kFrame) + 3);
    EXPECT_LT(gm->getMoistPercent(), 100.0f) << "the moisture runs down after the pause";
    EXPECT_TRUE(button->isTouchEnabled()) << "and the button takes presses again";
    EXPECT_TRUE(button->isEnabled());
}

TEST_F(LaunchedField, EachButtonPressPlaysItsSoundOnce) {
    finishTutorial(gm);
    scene->getFooterController()->recoverVideoCountIfPossible();
    auto* supply = scene->getFooter()->getChildByName<engine::ui::Widget>("btn_supply");
    ASSERT_NE(supply, nullptr);
    supply->setEnabled(true);
    supply->setTouchEnabled(true);
    engine::AudioEngine::getInstance()->clearEffectHistory();
    press(supply);
    frames(1);
    EXPECT_EQ(effectsPlayed("se_button"), 1) << "the video button";

    // A header button that opens a screen, once the lock-out of the last press is over.
    frames(static_cast<int>(1.0f / kFrame));
    scene->getTutorialGuide()->unlockHeaderButton("nav_0");
    auto* laboratory = scene->getCommonHeader()->getChildByName<engine::ui::Widget>("nav_0");
    engine::AudioEngine::getInstance()->clearEffectHistory();
    press(laboratory);
    frames(3);
    EXPECT_EQ(effectsPlayed("se_button"), 1) << "the laboratory button";
}

// However a rewarded video ends, the game's sound comes back at the player's volumes.
TEST_F(LaunchedField, SoundComesBackAfterEveryEndOfAVideo) {
    auto* audio = engine::AudioEngine::getInstance();
    const struct {
        int code;
        const char* what;
    } endings[] = {{104, "watched"}, {106, "stopped early"}, {103, "failed to start"}, {101, "failed to load"}};
    for (const auto& ending : endings) {
        // The flag lives in a singleton and would otherwise carry over from one failed ending into
        // the next round of the loop.
        SceneFlags::getInstance()->setIsVideoError(false);
        bool rewarded = false;
        scene->showVideo([&rewarded] { rewarded = true; });
        // The music has to be silent first, or finding it audible afterwards would prove nothing
        // about its being restored.
        ASSERT_EQ(audio->getBackgroundMusicVolume(), 0.0f) << ending.what;
        GameApplication::onAdCode(ending.code);
        frames(2);
        EXPECT_GT(audio->getBackgroundMusicVolume(), 0.0f) << ending.what;
        EXPECT_GT(audio->getEffectsVolume(), 0.0f) << ending.what;
        // Of the four endings just code 104, the video watched through, may run the reward
        // callback.
        EXPECT_EQ(rewarded, ending.code == 104) << ending.what;
    }
}

TEST_F(LaunchedField, GroundFollowsTheMoistureFromDryAndCrackedToDarkAndWet) {
    auto* ground = scene->getFieldNode()->getChildByName<engine::Sprite>("base_default");
    ASSERT_NE(ground, nullptr);
    double brightness[6] = {};
    for (int level = 1; level <= 5; ++level) {
        gm->setMoistLevel(level);
        scene->getFooterController()->updateMoistImage();
        EXPECT_EQ(ground->getResourceName(), "base/base_" + std::to_string(level - 1) + ".png");
        engine::Image picture;
        ASSERT_TRUE(picture.initWithImageFile(
            engine::FileUtils::getInstance()->fullPathForFilename(ground->getResourceName())));
        // The soil below the grass line: its mean brightness.
        double sum = 0.0;
        int count = 0;
        for (int y = picture.getHeight() / 3; y < picture.getHeight(); y += 7)
            for (int x = 0; x < picture.getWidth(); x += 7) {
                const auto c = picture.getPixel(x, y);
                sum += c.r + c.g + c.b;
                ++count;
            }
        brightness[level] = sum / count;
    }
    for (int level = 2; level <= 5; ++level) EXPECT_LT(brightness[level], brightness[level - 1]) << level;
}

TEST_F(LaunchedField, VideoBadgeShowsTheCountAloneOnAPlainDisc) {
    auto* supply = scene->getFooter()->getChildByName("btn_supply");
    // A missing button makes both lookups null instead of dereferencing it, and the assertions
    // below then report the failure.
    auto* badge = supply ? supply->getChildByName<engine::Sprite>("supply_badge") : nullptr;
    auto* count = supply ? supply->getChildByName<engine::Label>("text_supply_current") : nullptr;
    ASSERT_NE(badge, nullptr);
    ASSERT_NE(count, nullptr);
    engine::Image picture;
    ASSERT_TRUE(
        picture.initWithImageFile(engine::FileUtils::getInstance()->fullPathForFilename(badge->getResourceName())));
    // Down the middle, where the number is drawn, the disc carries no mark of its own (no white "!").
    const int x = picture.getWidth() / 2;
    for (int y = picture.getHeight() / 4; y < picture.getHeight() * 3 / 4; ++y) {
        const auto c = picture.getPixel(x, y);
        // A pixel counts as white when all three channels are above 230, so a bright but coloured
        // disc passes.
        EXPECT_FALSE(c.r > 230 && c.g > 230 && c.b > 230) << "white at " << x << "," << y;
    }
    // The number sits on the disc and fits it.
    const auto disc = host::SceneInspector::worldRect(badge);
    const auto number = host::SceneInspector::worldRect(count);
    EXPECT_NEAR(number.getMidX(), disc.getMidX(), 1.0f);
    EXPECT_NEAR(number.getMidY(), disc.getMidY(), 2.0f);
    EXPECT_LE(number.size.height, disc.size.height);
}

TEST_F(LaunchedField, HeaderLabelsSitUnderTheirRoundButtons) {
    for (const char* name : {"nav_0", "nav_1", "nav_2"}) {
        auto* button = scene->getCommonHeader()->getChildByName(name);
        auto* label = button ? button->getChildByName("text_nav") : nullptr;
        ASSERT_NE(label, nullptr) << name;
        // World coordinates grow upwards, so getMinY() is the bottom edge of the button and the
        // label's getMaxY() is its top.
        const auto disc = host::SceneInspector::worldRect(button);
        const auto text = host::SceneInspector::worldRect(label);
        // The round button's picture ends about 6 points above its box; the label begins below that.
        EXPECT_LE(text.getMaxY(), disc.getMinY() + 6.0f) << name;
        EXPECT_NEAR(text.getMidX(), disc.getMidX(), 1.0f) << name;
        // And the header's own picture still holds it.
        const auto header = host::SceneInspector::worldRect(scene->getCommonHeader());
        // The label must also keep 15 points clear of the header's lower edge.
        EXPECT_GE(text.getMinY(), header.getMinY() + 15.0f) << name;
    }
}

TEST_F(LaunchedField, OutOfSpraysAdWaitsItsDelayOnceWhateverTheFooterDoes) {
    std::vector<std::string> shownSpots;
    HostMethods::imobileShow.registerBody([&](const std::string& spotId) { shownSpots.push_back(spotId); });
    gm->setSprayCount(0);
    const float delay = VDUtil::MasterValues::parameter("delaySprayZeroInterstitial");
    const int half = static_cast<int>(delay / kFrame / 2.0f);
    scene->getFooterController()->updateFooterSpray();
    frames(half);
    scene->getFooterController()->updateFooterSpray();  // the footer shows the stock again, still at 0
    frames(static_cast<int>(delay / kFrame) - half + 3);
    EXPECT_EQ(shownSpots.size(), 1u) << "the ad comes when its delay from the first zero is over";
}

TEST_F(LaunchedField, TheMinutesUnderTheSprayButtonCarryTheirUnit) {
    finishTutorial(gm);
    auto* time = scene->getFooter()->getChildByName<engine::Label>("text_spray_time");
    ASSERT_NE(time, nullptr);
    const int most = static_cast<int>(VDUtil::MasterValues::parameter("maxSprayCount"));
    for (const int sprays : {most, 0}) {
        SCOPED_TRACE(sprays);
        gm->setSprayCount(sprays);
        scene->getFooterController()->updateFooterSpray();
        const std::string text = time->getString();
        ASSERT_GT(text.size(), std::string("分").size());
        EXPECT_EQ(text.substr(text.size() - std::string("分").size()), "分") << text;
    }
}
