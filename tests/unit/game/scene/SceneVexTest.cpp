// SceneVex: one screen change at a time, curtains in order on fixed frames, the medal toast, tap-or-scroll and the
// rewarded-video volumes, on a scene built from the real "main_scene.csb".
#include "SceneFixture.h"

#include "Manager/GameManager.h"
#include "Manager/LayoutCache.h"
#include "Manager/SceneFlags.h"
#include "scene/SceneVex.h"

#include "engine/EventDispatcher.h"
#include "engine/Label.h"
#include "engine/Touch.h"
#include "engine/ui/Button.h"

#include <vector>

using scenetest::SceneTest;

namespace {
// Drives SceneVex through a small subclass on fixed frames. TestScene builds itself from the main
// layout and records the targets passed to onMoveScene, so a case can read which screen changes
// got through while the scene stays in place. The fixture makes it the running scene once the base
// SetUp has reset the director and managers. Checks made before the first frame see what a call
// does at once, and those after frames() or seconds() see what it does over time.
class TestScene : public SceneVex {
public:
    // Nothing else owns the object while init() runs, so a failure deletes it here and returns
    // null. On success autorelease() gives up this function's ownership, and SetUp runs the scene
    // straight away.
    static TestScene* create() {
        auto* scene = new TestScene();
        if (!scene->init()) {
            delete scene;
            return nullptr;
        }
        scene->autorelease();
        return scene;
    }
    // The base init has to succeed before the layout is attached. The curtain cases later reach
    // fade and fade_front through getCsb(), and the medal and tap cases reach their buttons
    // through getCommonHeader(), so both must be set here.
    bool init() override {
        if (!SceneVex::init()) return false;
        engine::Node* root = LayoutCache::getInstance()->getNodeFromCachedCsbData("main_scene.csb");
        if (!root) return false;
        setCsb(root);
        addChild(root);
        setCommonHeader(root->getChildByName("common_header"));
        return true;
    }
    void onMoveScene(int target) override { targets.push_back(target); }
    std::vector<int> targets;
};

class SceneVexTest : public SceneTest {
public:
    // A fatal failure in SetUp keeps the test body from running, which is why the cases use scene
    // without a null check.
    void SetUp() override {
        SceneTest::SetUp();
        scene = TestScene::create();
        ASSERT_NE(scene, nullptr);
        engine::Director::getInstance()->runWithScene(scene);
    }
    TestScene* scene = nullptr;
};
}  // namespace

TEST_F(SceneVexTest, OnlyTheFirstChangeRunsUntilCancelledOrEnteredAgain) {
    // Target 0 is recorded but leaves the moving flag down, so the move to 3 still gets through.
    // The move to 1 is then dropped because 3 is under way.
    scene->moveScene(0);
    EXPECT_FALSE(scene->getIsMovingScene());
    scene->moveScene(3);
    scene->moveScene(1);
    EXPECT_EQ(scene->targets, (std::vector<int>{0, 3}));
    scene->cancelMoveScene();
    scene->moveScene(7);
    EXPECT_EQ(scene->targets, (std::vector<int>{0, 3, 7}));
    // The move to 7 was not cancelled, so this shows that entering the scene is enough to clear
    // the flag.
    scene->onEnter();
    EXPECT_FALSE(scene->getIsMovingScene());
}

TEST_F(SceneVexTest, TwoCurtainRequestsMoveOnlyToTheFirstTarget) {
    scene->showFadeIn([this] { scene->moveScene(3); }, SceneVex::kFadeBack);
    frames(2);
    // The second request arrives two frames into the first curtain. The final check sees only that
    // target 1 was not recorded, not whether the curtain or moveScene dropped it.
    scene->showFadeIn([this] { scene->moveScene(1); }, SceneVex::kFadeBack);
    EXPECT_TRUE(scene->getCsb()->getChildByName("fade")->isVisible());
    frames(30);
    EXPECT_EQ(scene->targets, std::vector<int>{3});
}

TEST_F(SceneVexTest, TheCurtainOpensFromTheNextFrameAndHidesAtTheEnd) {
    SceneFlags::getInstance()->setCurrentSceneType(SceneVex::kSceneMain);
    engine::Node* fade = scene->getCsb()->getChildByName("fade");
    engine::Node* front = scene->getCsb()->getChildByName("fade_front");
    front->setVisible(true);
    fade->setVisible(true);
    fade->setOpacity(255);
    int done = 0;
    scene->showFadeOut([&] { ++done; });
    // The front cover goes at once, while the fade keeps full opacity until a frame has run.
    EXPECT_FALSE(front->isVisible());
    EXPECT_EQ(fade->getOpacity(), 255);
    frames(5);
    EXPECT_LT(fade->getOpacity(), 255);
    EXPECT_TRUE(fade->isVisible());
    // This makes 25 frames, about 0.83 s, by which time the curtain must be hidden and the
    // callback run exactly once.
    frames(20);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(fade->isVisible());
}

TEST_F(SceneVexTest, MedalToastShowsTheNameAndHidesAfterFiveSeconds) {
    MasterRecords::Medal medal;
    medal.medalId = 4;
    medal.name = "はじめての収穫";
    GameManager::getInstance()->getMedalMap()[4] = medal;
    // Medal 9 waits behind the one being shown: pending reads false while the toast for 4 is up
    // and true once it has gone.
    MedalManager::getInstance()->getAcquiredMedalQueue().push_back(9);
    scene->showMedal(4);
    auto* button = scene->getCommonHeader()->getChildByName("medal")->getChildByName<engine::ui::Widget>("btn_medal");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isTouchEnabled());
    EXPECT_EQ(button->getChildByName<engine::Label>("text_name")->getString(), "はじめての収穫");
    frames(20);
    EXPECT_EQ(button->getOpacity(), 255);
    EXPECT_FALSE(scene->getIsMedalPending());
    // 5.5 s is 165 frames, on top of the 20 already run.
    seconds(5.5f);
    EXPECT_FALSE(button->isTouchEnabled());
    EXPECT_EQ(button->getOpacity(), 0);
    EXPECT_TRUE(scene->getIsMedalPending());
}

TEST_F(SceneVexTest, ATapMovedTenPointsIsATapAndTenAndAHalfIsAScroll) {
    auto* button = scene->getCommonHeader()->getChildByName<engine::ui::Widget>("nav_0");
    ASSERT_NE(button, nullptr);
    for (float dy : {10.0f, 10.5f}) {
        // The point is given in the button's own coordinates and converted, so the case does not
        // depend on where the header places the button.
        const engine::Vec2 start = button->convertToWorldSpace(engine::Vec2(48, 40));
        engine::Touch* touch = engine::Touch::create(1, start);
        ASSERT_TRUE(button->onTouchBegan(touch));
        touch->setLocation(engine::Vec2(start.x, start.y + dy));
        button->onTouchEnded(touch);
        // The limit is exclusive: a move of exactly 10 is still a tap, and 10.5 cancels it.
        EXPECT_EQ(scene->shouldCancelTap(button), dy > 10.0f) << dy;
    }
}

TEST_F(SceneVexTest, AFinishedVideoRestoresTheVolumesAndRunsTheCallbackOnce) {
    auto* game = GameManager::getInstance();
    SceneFlags* sceneFlags = SceneFlags::getInstance();
    game->getParameterMap()["maxBgmVolume"] = 0.6f;
    game->getParameterMap()["maxSeVolume"] = 1.0f;
    game->setBgmVolume(50);
    game->setSeVolume(80);
    int calls = 0;
    scene->showVideo([&] { ++calls; });
    // Both volumes drop to zero when the video is requested, before its start event arrives.
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.0f);
    auto* events = engine::Director::getInstance()->getEventDispatcher();
    events->dispatchCustomEvent("adstirVideoOnStart");
    EXPECT_TRUE(sceneFlags->getIsVideoPlaying());
    events->dispatchCustomEvent("adstirVideoOnFinished");
    EXPECT_FALSE(sceneFlags->getIsVideoPlaying());
    frames(2);
    EXPECT_EQ(calls, 1);
    // The stored volumes are percentages of the maximum: 50 % of 0.6 gives 0.3 and 80 % of 1.0
    // gives 0.8.
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.8f);
    // A repeated result notice must not run the callback a second time.
    scene->noticeVideoResult();
    EXPECT_EQ(calls, 1);
}
