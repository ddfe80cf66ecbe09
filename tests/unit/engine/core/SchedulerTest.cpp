/*
 * Schedules timers and per-frame updates, steps fixed frames of 0.1 s unless a test passes another
 * delta, and checks how often, in what order and with what delta they run. The fixture supplies a
 * running scene, because node timers tick only inside it. Within a frame, updates run first by
 * priority and timers follow in scheduling order. Several callbacks remove or replace timers while
 * the scheduler is going through them, so it must tolerate changes in the middle of its walk.
 */
#include "CoreFixture.h"

#include "engine/Scheduler.h"

using namespace engine;
using sprout_test::CountedNode;

namespace {

class SchedulerTest : public sprout_test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        director()->runWithScene(Scene::create());
        scene = director()->getRunningScene();
    }
    Scene* scene = nullptr;
};

TEST_F(SchedulerTest, OneShotAndRepeatingTimersUnderFixedSteps) {
    std::vector<std::pair<std::string, float>> calls;
    scene->scheduleOnce([&](float dt) { calls.emplace_back("once", dt); }, 0.25f, "once");
    scene->schedule([&](float dt) { calls.emplace_back("every", dt); }, 0.2f, 2, 0.0f, "every");
    // "every" is due on the second step and "once", at 0.25 s, on the third. The repeating timer
    // is passed its interval of 0.2, not the frame delta of 0.1.
    step(3);  // t = 0.1, 0.2, 0.3
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].first, "every");
    EXPECT_FLOAT_EQ(calls[0].second, 0.2f);
    EXPECT_EQ(calls[1].first, "once");
    EXPECT_FALSE(scene->isScheduled("once"));
    EXPECT_TRUE(scene->isScheduled("every"));

    step(10);
    // "every" runs 1 + 2 repeats: at 0.2, 0.4, 0.6.
    int every = 0;
    for (auto& c : calls) every += c.first == "every";
    EXPECT_EQ(every, 3);
    EXPECT_FALSE(scene->isScheduled("every"));
}

TEST_F(SchedulerTest, LargeDeltaCatchesUp) {
    int calls = 0;
    scene->schedule(
        [&](float dt) {
            EXPECT_FLOAT_EQ(dt, 0.5f);
            ++calls;
        },
        0.5f, "tick");
    // One frame of 2 s holds four intervals of 0.5 s, so the timer fires four times, each time
    // with its own interval as the delta.
    director()->mainLoop(2.0f);
    EXPECT_EQ(calls, 4);
}

TEST_F(SchedulerTest, UpdatesByPriorityThenTimersInSchedulingOrder) {
    std::vector<std::string> order;
    class Updater : public Node {
    public:
        Updater(std::vector<std::string>* order, std::string name) : m_order(order), m_name(std::move(name)) {}
        void update(float) override { m_order->push_back(m_name); }

    private:
        std::vector<std::string>* m_order;
        std::string m_name;
    };
    // The node joins the running scene first, since it would not tick outside it. Its position
    // among the children does not decide the update order: "late" is added first and runs last
    // among the updates.
    auto make = [&](const std::string& name) {
        auto* node = new Updater(&order, name);
        node->autorelease();
        scene->addChild(node);
        return node;
    };
    make("late")->scheduleUpdate(5);
    make("first")->scheduleUpdate(-1);
    make("mid-a")->scheduleUpdate(0);
    make("mid-b")->scheduleUpdate(0);
    scene->schedule([&](float) { order.push_back("timer-1"); }, "t1");
    scene->schedule([&](float) { order.push_back("timer-2"); }, "t2");
    // Reusing the key "t1" drops the first timer instead of adding a second, and the new one takes
    // its place at the end of the queue.
    scene->schedule([&](float) { order.push_back("timer-1b"); }, "t1");  // replaces, goes last
    step(1);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "mid-a", "mid-b", "late", "timer-2", "timer-1b"}));
}

TEST_F(SchedulerTest, RemovalDuringACallbackIsSafe) {
    CountedNode::live = 0;
    Node* doomed = CountedNode::create();
    Node* other = CountedNode::create();
    scene->addChild(doomed);
    scene->addChild(other);
    int doomedCalls = 0;
    int otherCalls = 0;
    // The node removes itself and the node after it from inside its own timer.
    doomed->schedule(
        [&](float) {
            ++doomedCalls;
            // The timer of other is due later in the same pass and must be skipped. The next call
            // removes the timer that is running right now, so its closure has to survive until it
            // returns.
            other->removeFromParent();
            doomed->removeFromParent();
        },
        "kill");
    other->schedule([&](float) { ++otherCalls; }, "other");
    step(3);
    EXPECT_EQ(doomedCalls, 1);
    EXPECT_EQ(otherCalls, 0) << "a timer removed earlier in the same update never runs";
    EXPECT_EQ(CountedNode::live, 0) << "both nodes are deleted; nothing keeps them";
}

TEST_F(SchedulerTest, UnscheduleAndRescheduleFromInside) {
    int calls = 0;
    scene->schedule(
        [&](float) {
            ++calls;
            scene->unschedule("a");
            // The key is free again after the unschedule, so this new timer must not be swept away
            // with the old one. The total is 1 + 100: the repeating timer ran once and the
            // one-shot ran once.
            scene->scheduleOnce([&](float) { calls += 100; }, 0.0f, "a");
        },
        "a");
    step(3);
    EXPECT_EQ(calls, 101);
}

TEST_F(SchedulerTest, TimersPauseWithTheNodeAndLeaveWithCleanup) {
    // The RefPtr is needed here: the steps below drain the autorelease pool while the node has no
    // parent, which would otherwise delete it.
    RefPtr<Node> hold = Node::create();
    Node* node = hold.get();
    int calls = 0;
    node->schedule([&](float) { ++calls; }, "tick");
    step(2);
    EXPECT_EQ(calls, 0) << "not in the running scene yet";
    scene->addChild(node);
    step(2);
    EXPECT_EQ(calls, 2);
    node->pause();
    step(2);
    EXPECT_EQ(calls, 2);
    node->resume();
    step(1);
    EXPECT_EQ(calls, 3);

    node->removeFromParent(false);
    step(2);
    EXPECT_EQ(calls, 3) << "detached nodes do not tick";
    EXPECT_TRUE(node->isScheduled("tick"));
    scene->addChild(node);
    step(1);
    EXPECT_EQ(calls, 4) << "without cleanup the timer comes back with the node";
    node->removeFromParent();
    EXPECT_FALSE(node->isScheduled("tick"));
}

TEST_F(SchedulerTest, NonNodeTargets) {
    Scheduler* scheduler = director()->getScheduler();
    int owner = 0;
    int calls = 0;
    // The target serves only as an identity, so the address of a plain int will do. With no node
    // to clean up after it, the timer has to be unscheduled by hand.
    scheduler->schedule([&](float) { ++calls; }, &owner, 0.0f, Scheduler::REPEAT_FOREVER, 0.0f, false, "x");
    step(2);
    scheduler->pauseTarget(&owner);
    step(2);
    scheduler->resumeTarget(&owner);
    step(1);
    // Two calls before the pause, none during it and one after resuming; paused frames are not
    // made up for later.
    EXPECT_EQ(calls, 3);
    scheduler->unscheduleAllForTarget(&owner);
    step(1);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(scheduler->getTimerCount(), 0u);
}

}  // namespace
