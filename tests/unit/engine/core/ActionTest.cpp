/*
 * Runs actions on nodes of a live scene and checks the values they reach, the frame they end on
 * and what stopping, pausing or removing a node does to them. The fixture starts a scene holding
 * one node, and time moves only when a test steps the director. An action's first update counts as
 * time 0, so n steps of 0.1 s bring it to (n - 1) * 0.1 s. The last test runs one busy script
 * twice and compares the traces, to show that order never depends on anything but the steps.
 */
#include "CoreFixture.h"

#include "engine/ActionEase.h"
#include "engine/ActionManager.h"
#include "engine/Actions.h"
#include "engine/Log.h"

using namespace engine;
using sprout_test::CountedNode;

namespace {

class ActionTest : public sprout_test::CoreTest {
protected:
    // The base SetUp comes first, because the scene and the node are built on the director it
    // prepares. Adding the node to the running scene matters too: actions of a node outside it do
    // not advance.
    void SetUp() override {
        CoreTest::SetUp();
        director()->runWithScene(Scene::create());
        scene = director()->getRunningScene();
        node = Node::create();
        scene->addChild(node);
    }
    Scene* scene = nullptr;
    Node* node = nullptr;
};

TEST_F(ActionTest, DelayThenCallFiresOnTheExpectedFrame) {
    // Starts at -1 so that a callback that never fires is not taken for one that fired on frame 0.
    int firedAt = -1;
    int frame = 0;
    node->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { firedAt = frame; })));
    // The first action update counts as time 0; five more 0.1 s frames reach 0.5 s.
    for (frame = 0; frame < 10; ++frame) director()->mainLoop(0.1f);
    EXPECT_EQ(firedAt, 5);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, MoveScaleRotateFadeTintReachTheirEnds) {
    node->setPosition(10, 10);
    node->setRotation(350);
    // The parts of a Spawn run side by side and may differ in length: the fade ends at 0.5 s while
    // the others go on to 1.0 s.
    node->runAction(Spawn::create(MoveTo::create(1.0f, Vec2(110, 10)), ScaleBy::create(1.0f, 2.0f),
                                  RotateTo::create(1.0f, 10.0f), FadeTo::create(0.5f, 55),
                                  TintTo::create(1.0f, Color3B(0, 128, 255))));
    // Halfway, x is 10 + 100 / 2 = 60, the scale is midway from 1 to 2, and the fade has already
    // ended at 55.
    step(6);  // t = 0.5 s
    EXPECT_NEAR(node->getPositionX(), 60, 1e-3);
    EXPECT_NEAR(node->getScale(), 1.5f, 1e-4);
    EXPECT_NEAR(node->getRotation(), 360, 1e-3) << "the short way: 350 -> 370";
    EXPECT_EQ(node->getOpacity(), 55);
    step(5);
    EXPECT_EQ(node->getPosition(), Vec2(110, 10));
    EXPECT_FLOAT_EQ(node->getScale(), 2.0f);
    // The end angle stays 370 and is not wrapped back to 10.
    EXPECT_NEAR(node->getRotation(), 370, 1e-3);
    EXPECT_EQ(node->getColor(), Color3B(0, 128, 255));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, MoveByAndRepeatCompose) {
    std::vector<float> xs;
    // Each round moves on from where the last one ended, so the x values add up to 10, 20 and 30.
    // The callback sits after the move in the sequence and therefore sees the finished position.
    node->runAction(Repeat::create(Sequence::create(MoveBy::create(0.2f, Vec2(10, 0)),
                                                    CallFunc::create([&] { xs.push_back(node->getPositionX()); })),
                                   3));
    step(20);
    EXPECT_EQ(xs, (std::vector<float>{10, 20, 30}));
}

TEST_F(ActionTest, RepeatForeverKeepsGoingUntilStopped) {
    int rounds = 0;
    node->runAction(
        RepeatForever::create(Sequence::create(DelayTime::create(0.3f), CallFunc::create([&] { ++rounds; }))));
    // This step uses up the update at time 0, so the next 30 steps are a full 3 s: ten rounds of
    // 0.3 s.
    step(1);
    step(30);  // 3 s
    EXPECT_EQ(rounds, 10);
    node->stopAllActions();
    step(10);
    EXPECT_EQ(rounds, 10);
}

TEST_F(ActionTest, TagsStopByTagAndStopAll) {
    // Returns the action so that it can be tagged inside the call to runAction.
    auto tagged = [](Action* action, int tag) {
        action->setTag(tag);
        return action;
    };
    node->runAction(tagged(MoveBy::create(1.0f, Vec2(100, 0)), 1));
    node->runAction(tagged(RotateBy::create(1.0f, 90.0f), 2));
    // Shares tag 2 with the rotation, to tell the two calls apart: stopping one by tag leaves 2 of
    // the 3 actions, and stopping all by tag leaves only the move.
    node->runAction(tagged(ScaleTo::create(1.0f, 3.0f), 2));
    EXPECT_NE(node->getActionByTag(2), nullptr);
    node->stopActionByTag(2);  // the first with that tag
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    node->stopAllActionsByTag(2);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(node->getActionByTag(2), nullptr);
    step(3);
    // Both were stopped before the first step, so rotation and scale still have their starting
    // values.
    EXPECT_EQ(node->getRotation(), 0.0f);
    EXPECT_EQ(node->getScale(), 1.0f);
    EXPECT_GT(node->getPositionX(), 0.0f);
    node->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, StopAllFromInsideASequenceEndsIt) {
    bool after = false;
    Node* other = Node::create();
    scene->addChild(other);
    int otherSteps = 0;
    other->runAction(
        RepeatForever::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++otherSteps; }))));
    // The callback stops the very sequence that is calling it, and another node's actions as well,
    // all while the action manager is in its update. The last part must then not run, even though
    // it takes no time and would follow in the same frame.
    node->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] {
                                         node->stopAllActions();
                                         other->stopAllActions();
                                     }),
                                     CallFunc::create([&] { after = true; })));
    step(5);
    EXPECT_FALSE(after);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, NodeRemovedDuringItsActionIsFreed) {
    // The counter is static and shared between tests, so it is set to zero before the node is
    // made.
    CountedNode::live = 0;
    Node* doomed = CountedNode::create();
    scene->addChild(doomed);
    bool after = false;
    doomed->runAction(
        Sequence::create(DelayTime::create(0.2f), RemoveSelf::create(), CallFunc::create([&] { after = true; })));
    // Still has most of its 5 s to go when the node leaves, so the zero count below shows that
    // removal drops every action of the node and not just the sequence.
    doomed->runAction(RotateBy::create(5.0f, 360.0f));
    step(10);
    EXPECT_FALSE(after) << "cleanup stops the rest of the sequence";
    EXPECT_EQ(CountedNode::live, 0);
    EXPECT_EQ(director()->getActionManager()->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, NodeRemovedWithoutCleanupIsNotKeptAliveByItsActions) {
    CountedNode::live = 0;
    Node* detached = CountedNode::create();
    scene->addChild(detached);
    // Holding a reference keeps the action alive after the manager lets go of it, so its target
    // can be read at the end. The target must be null by then, or it would point to a deleted
    // node.
    RefPtr<Action> action = detached->runAction(RepeatForever::create(RotateBy::create(1.0f, 90.0f)));
    step(2);
    detached->removeFromParent(false);  // its actions are only paused...
    step(2);
    EXPECT_EQ(CountedNode::live, 0) << "...but the node is deleted once nobody owns it";
    EXPECT_EQ(director()->getActionManager()->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(action->getTarget(), nullptr);
}

TEST_F(ActionTest, ActionsPauseWithTheNode) {
    node->runAction(MoveBy::create(1.0f, Vec2(100, 0)));
    step(2);
    const float x = node->getPositionX();
    node->pause();
    step(3);
    EXPECT_EQ(node->getPositionX(), x);
    node->resume();
    step(1);
    EXPECT_GT(node->getPositionX(), x);

    // Has no parent to own it, so the RefPtr keeps it alive through the steps.
    RefPtr<Node> loose = Node::create();
    loose->runAction(MoveBy::create(0.1f, Vec2(5, 0)));
    step(3);
    EXPECT_EQ(loose->getPositionX(), 0.0f) << "actions of a node outside the running scene wait";
}

TEST_F(ActionTest, EasingBendsTheCurveButKeepsTheEnds) {
    node->runAction(EaseIn::create(MoveBy::create(1.0f, Vec2(100, 0)), 2.0f));
    step(6);  // t = 0.5
    // With rate 2 the eased time is 0.5 squared, or 0.25, so a quarter of the 100 is covered at
    // half time.
    EXPECT_NEAR(node->getPositionX(), 25, 1e-3);
    step(5);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100);

    struct Case {
        const char* name;
        ActionEase* ease;
    };
    // The curves are called directly and no frame runs. The inner DelayTime is only there because
    // an ease must wrap an action.
    const Case cases[] = {
        {"EaseOut", EaseOut::create(DelayTime::create(1), 3)},
        {"EaseInOut", EaseInOut::create(DelayTime::create(1), 2)},
        {"EaseSineIn", EaseSineIn::create(DelayTime::create(1))},
        {"EaseSineOut", EaseSineOut::create(DelayTime::create(1))},
        {"EaseSineInOut", EaseSineInOut::create(DelayTime::create(1))},
        {"EaseBackIn", EaseBackIn::create(DelayTime::create(1))},
        {"EaseBackOut", EaseBackOut::create(DelayTime::create(1))},
        {"EaseBounceOut", EaseBounceOut::create(DelayTime::create(1))},
        {"EaseElasticOut", EaseElasticOut::create(DelayTime::create(1))},
    };
    // A curve that missed 0 or 1 at its ends would make the wrapped action start or finish at the
    // wrong value.
    for (const Case& c : cases) {
        EXPECT_NEAR(c.ease->ease(0.0f), 0.0f, 1e-4) << c.name;
        EXPECT_NEAR(c.ease->ease(1.0f), 1.0f, 1e-4) << c.name;
    }
    EXPECT_GT(EaseOut::create(DelayTime::create(1), 2)->ease(0.5f), 0.5f);
}

TEST_F(ActionTest, OneActionRunsOnOneNodeCloneForAnother) {
    Node* second = Node::create();
    scene->addChild(second);
    Action* move = MoveBy::create(0.5f, Vec2(10, 0));
    node->runAction(move);
    // Running an action that already has a node is refused with a log message, which is kept out
    // of the test output.
    Log::setStderrEnabled(false);
    second->runAction(move);
    Log::setStderrEnabled(true);
    EXPECT_EQ(second->getNumberOfRunningActions(), 0u);
    // A clone has no node yet, so it can run on the second one, with its own progress.
    second->runAction(move->clone());
    step(10);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10);
    EXPECT_FLOAT_EQ(second->getPositionX(), 10);
}

TEST_F(ActionTest, BadPartsAreRefused) {
    Log::setStderrEnabled(false);
    EXPECT_EQ(Sequence::create(std::vector<FiniteTimeAction*>{}), nullptr);
    // One null part refuses the whole sequence; it is not skipped.
    EXPECT_EQ(Sequence::create(std::vector<FiniteTimeAction*>{DelayTime::create(1), nullptr}), nullptr);
    EXPECT_EQ(Repeat::create(nullptr, 2), nullptr);
    EXPECT_EQ(EaseIn::create(nullptr, 2), nullptr);
    EXPECT_EQ(node->runAction(nullptr), nullptr);
    Log::setStderrEnabled(true);
}

}  // namespace

namespace {

// Timers, actions and tree changes that feed each other; the same steps must give the same frame every time.
std::vector<std::string> runScript() {
    Director* director = Director::getInstance();
    director->reset();
    director->runWithScene(Scene::create());
    Scene* scene = director->getRunningScene();
    std::vector<std::string> trace;
    for (int i = 0; i < 20; ++i) {
        Node* node = Node::create();
        node->setName(std::string("n").append(std::to_string(i)));
        // Only three z-orders for 20 nodes, so many siblings tie and their order must come from a
        // stable rule.
        scene->addChild(node, i % 3);
        node->runAction(Sequence::create(MoveBy::create(0.1f * float(i % 4 + 1), Vec2(float(i), 1)),
                                         CallFunc::create([node, &trace] { trace.push_back(node->getName()); })));
        node->schedule(
            [node, scene, &trace, i](float) {
                trace.push_back(std::string("t").append(std::to_string(i)));
                // Nodes 0, 5, 10 and 15 remove themselves from inside their own timer. The others
                // reorder the node 7 places on, which may be gone already: node 3 looks for n10.
                // Hence the null check.
                if (i % 5 == 0) node->removeFromParent();
                else if (Node* other = scene->getChildByName(std::string("n").append(std::to_string((i + 7) % 20))))
                    other->setLocalZOrder(i);
            },
            0.1f * float(i % 3 + 1), 2, 0.0f, "t");
    }
    for (int f = 0; f < 15; ++f) director->mainLoop(0.05f);
    // The children's final order and positions join the trace, so a difference in sorting shows
    // even when the callbacks fired alike.
    for (Node* child : scene->getChildren())
        trace.push_back(child->getName() + "@" + std::to_string(child->getPositionX()));
    director->reset();
    return trace;
}

TEST(ActionDeterminism, SameStepsSameFrame) {
    const std::vector<std::string> first = runScript();
    const std::vector<std::string> second = runScript();
    // Guards the comparison below: two empty or very short traces would also be equal.
    EXPECT_GT(first.size(), 40u);
    EXPECT_EQ(first, second);
}

}  // namespace
