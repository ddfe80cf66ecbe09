/*
 * Steps the director by hand and checks what a frame does to scenes, fades, queued calls, timers,
 * the fixed wall clock and the resolution. The scene tests request a change, call step and compare
 * the journal, since a replacement stays pending until a frame runs. The wall clock is reached
 * through static calls, so the tests that fix it switch back to system time before they end.
 */
#include "CoreFixture.h"

#include "engine/Clock.h"
#include "engine/View.h"

#include <thread>

using namespace engine;
using sprout_test::CountedNode;
using sprout_test::JournalNode;
using sprout_test::JournalScene;

namespace {

class DirectorTest : public sprout_test::CoreTest {};

TEST_F(DirectorTest, ReplaceSceneSwitchesAtTheNextFrame) {
    Scene* first = JournalScene::create("first", &journal);
    first->addChild(JournalNode::create("child", &journal));
    director()->runWithScene(first);
    step(1);
    journal.clear();

    Scene* second = JournalScene::create("second", &journal);
    director()->replaceScene(second);
    EXPECT_EQ(director()->getRunningScene(), first) << "nothing changes before the next frame";
    EXPECT_TRUE(journal.empty());

    step(1);
    EXPECT_EQ(director()->getRunningScene(), second);
    // Leaving and exit are two full passes over the old scene, children before parent in both. The
    // new scene enters only after them.
    EXPECT_EQ(journal, (std::vector<std::string>{"leaving child", "leaving first", "exit child", "exit first",
                                                 "enter second", "entered second"}));
}

TEST_F(DirectorTest, OldSceneIsReleasedAndLastReplaceWins) {
    CountedNode::live = 0;

    Scene* first = Scene::create();
    first->addChild(CountedNode::create());
    director()->runWithScene(first);
    step(1);

    // Both requests fall between the same two frames. The second overrides the first, so "skipped"
    // never enters and leaves no journal entry.
    director()->replaceScene(JournalScene::create("skipped", &journal));
    director()->replaceScene(JournalScene::create("final", &journal));
    step(1);
    EXPECT_EQ(director()->getRunningScene()->getName(), "final");
    EXPECT_EQ(journal, (std::vector<std::string>{"enter final", "entered final"}));
    EXPECT_EQ(CountedNode::live, 0) << "the old scene and its nodes are gone";
}

TEST_F(DirectorTest, CrossFadeKeepsTheOldSceneUntilTheFadeEnds) {
    director()->runWithScene(JournalScene::create("old", &journal));
    step(1);
    journal.clear();

    Scene* incoming = JournalScene::create("new", &journal);
    director()->replaceScene(incoming, 0.5f);
    // The frame that starts the fade adds no time to it. If it did, this step and the next four
    // would reach 0.5 s, yet the fade is still on after them and ends one step later.
    step(1);
    EXPECT_EQ(director()->getRunningScene(), incoming);
    EXPECT_TRUE(director()->isInTransition());
    EXPECT_EQ(journal, (std::vector<std::string>{"leaving old", "enter new"}));

    step(4);  // 0.4 s of fade
    EXPECT_TRUE(director()->isInTransition());
    EXPECT_EQ(journal.size(), 2u);

    step(1);
    EXPECT_FALSE(director()->isInTransition());
    EXPECT_EQ(journal, (std::vector<std::string>{"leaving old", "enter new", "exit old", "entered new"}));
}

TEST_F(DirectorTest, ReplaceDuringAFadeEndsTheFadeFirst) {
    director()->runWithScene(JournalScene::create("a", &journal));
    director()->replaceScene(JournalScene::create("b", &journal), 1.0f);
    step(1);
    // This forces the 1 s fade to finish after a single frame. Scene b still gets its "entered"
    // before it is told to leave, so its callbacks stay paired.
    director()->replaceScene(JournalScene::create("c", &journal));
    step(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"enter a", "entered a", "leaving a", "enter b", "exit a", "entered b",
                                                 "leaving b", "exit b", "enter c", "entered c"}));
    EXPECT_FALSE(director()->isInTransition());
}

TEST_F(DirectorTest, EngineThreadQueueRunsAtTheStartOfTheFrame) {
    director()->runWithScene(Scene::create());
    std::vector<std::string> order;
    director()->getRunningScene()->scheduleOnce([&](float) { order.push_back("timer"); }, 0.0f, "t");
    // The join guarantees that the call is queued before the frame starts. The timer was scheduled
    // earlier with no delay, so "posted" coming first shows that the queue is drained ahead of the
    // timers.
    std::thread worker([&] { director()->runOnEngineThread([&] { order.push_back("posted"); }); });
    worker.join();
    step(1);
    EXPECT_EQ(order, (std::vector<std::string>{"posted", "timer"}));
}

TEST_F(DirectorTest, StoppedLoopOnlyDrainsTheQueue) {
    director()->runWithScene(Scene::create());
    int ticks = 0;
    int posted = 0;
    director()->getRunningScene()->schedule([&](float) { ++ticks; }, "tick");
    director()->stopAnimation();
    director()->runOnEngineThread([&] { ++posted; });
    // The queue is drained even while stopped, and the posted call runs once, not once per frame.
    // Timers and the frame count stand still.
    step(3);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(director()->getTotalFrames(), 0u);
    director()->startAnimation();
    step(2);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(director()->getTotalFrames(), 2u);
}

TEST_F(DirectorTest, FixedWallClockMovesWithEachFrame) {
    WallClock::setFixed(1000.0);
    // Ten frames of 0.5 s add 5 s to the fixed time of 1000.
    step(10, 0.5f);
    EXPECT_DOUBLE_EQ(WallClock::now(), 1005.0);
    director()->setAdvancesFixedClock(false);
    step(2, 0.5f);
    EXPECT_DOUBLE_EQ(WallClock::now(), 1005.0);
    WallClock::useSystem();
}

TEST_F(DirectorTest, FixedWallClockStaysWithinTheYears1970To9999) {
    WallClock::setFixed(1e300);
    EXPECT_DOUBLE_EQ(WallClock::now(), WallClock::kLatest);
    WallClock::setFixed(1000.0);
    // Advancing is clamped just like setting: the result is the last second of year 9999 in UTC. A
    // negative time is raised to 0.
    WallClock::advance(1e300);
    EXPECT_EQ(WallClock::nowSeconds(), 253402300799);
    WallClock::setFixed(-5.0);
    EXPECT_EQ(WallClock::nowSeconds(), 0);
    WallClock::useSystem();
}

TEST_F(DirectorTest, FixedWidthResolution) {
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 30.0);
    director()->setDesignResolutionSize(750, 1334, ResolutionPolicy::FixedWidth);
    director()->setFrameSize(375, 812);
    // Fixed width takes the scale from the widths, 375 / 750 = 0.5, and lets the height follow:
    // 812 / 0.5 = 1624. The second frame size gives scale 2 and height 2000 / 2 = 1000.
    EXPECT_FLOAT_EQ(director()->getContentScale(), 0.5f);
    EXPECT_EQ(director()->getVisibleSize(), Size(750, 1624));
    EXPECT_EQ(director()->getVisibleOrigin(), Vec2::ZERO);
    director()->setFrameSize(1500, 2000);
    EXPECT_EQ(director()->getVisibleSize(), Size(750, 1000));

    Scene* scene = Scene::create();
    EXPECT_EQ(scene->getContentSize(), Size(750, 1000));

    HeadlessView view(Size(1500, 2000));
    // At scale 2 the point is x = 300 / 2 = 150 and, with y flipped, 1000 - 200 / 2 = 900.
    Vec2 p = view.convertPixelToPoint(300, 200);  // pixels, y down
    EXPECT_FLOAT_EQ(p.x, 150);
    EXPECT_FLOAT_EQ(p.y, 900);
    // No frame runs in this test, so the pool is drained by hand to free the scene.
    AutoreleasePool::getInstance().clear();
}

}  // namespace
