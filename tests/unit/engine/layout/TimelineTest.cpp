// The timeline player on real fixture layouts, stepped by the director with a fixed frame delta.
#include "LayoutFixture.h"

#include "engine/LayoutLoader.h"
#include "engine/Node.h"
#include "engine/Timeline.h"

#include <gtest/gtest.h>

namespace {

using engine::LayoutLoader;
using engine::Node;
using engine::Timeline;

// Plays named animations and frame ranges of one fixture layout and checks frame numbers,
// callbacks and the values written into its nodes. Before each test the tree is in the running
// scene and the timeline is attached to its root, but no animation has been started. A test then
// calls play or one of the goto methods and steps the director; one step moves the timeline by one
// frame, so expected frames can be counted by hand.
class TimelineTest : public sprout_test::LayoutTest {
protected:
    void SetUp() override {
        // The base goes first: it sets the search path that createNode needs and creates the scene
        // that the root is added to.
        LayoutTest::SetUp();
        root = LayoutLoader::createNode("timeline_basic.csb");
        ASSERT_NE(root, nullptr);
        scene->addChild(root);
        box = root->getChildByName("box");
        timeline = LayoutLoader::createTimeline("timeline_basic.csb");
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can use
        // these pointers without checking them.
        ASSERT_NE(timeline, nullptr);
        root->runAction(timeline);
    }

    Node* root = nullptr;
    Node* box = nullptr;
    Timeline* timeline = nullptr;
};

TEST_F(TimelineTest, PlayByNameShowsTheFirstFrameAtOnceAndAdvancesOneFramePerStep) {
    ASSERT_TRUE(timeline->play("show", false));
    EXPECT_EQ(timeline->getCurrentFrame(), 0);
    // No step has run yet; play itself applies the start frame to the nodes.
    EXPECT_EQ(box->getOpacity(), 0);
    EXPECT_EQ(box->getPosition(), engine::Vec2(0, 0));
    step(5);
    EXPECT_EQ(timeline->getCurrentFrame(), 5);
    EXPECT_FLOAT_EQ(box->getPositionX(), 50.0f);  // linear between frames 0 and 10
    // Halfway from 0 to 255 is 127.5, so the tolerance accepts rounding either way.
    EXPECT_NEAR(box->getOpacity(), 128, 1);
    step(5);
    EXPECT_EQ(timeline->getCurrentFrame(), 10);
    EXPECT_FALSE(timeline->isPlaying());
    step(5);  // a once-play stays at its end frame
    EXPECT_EQ(timeline->getCurrentFrame(), 10);
    EXPECT_EQ(timeline->getCurrentAnimationName(), "show");
}

TEST_F(TimelineTest, LastFrameCallbackRunsExactlyOncePerOncePlay) {
    int perPlay = 0;
    int persistent = 0;
    timeline->setLastFrameCallFunc([&] { ++persistent; });
    timeline->play("hide", false, [&] { ++perPlay; });
    // "hide" runs from frame 30 to 40: nine steps reach 39, still without a call, and the tenth
    // reaches the end. The callback given to play and the one set on the timeline both fire there.
    step(9);
    EXPECT_EQ(perPlay, 0);
    step(1);
    EXPECT_EQ(perPlay, 1);
    EXPECT_EQ(persistent, 1);
    step(30);
    EXPECT_EQ(perPlay, 1);
    EXPECT_EQ(persistent, 1);
    EXPECT_FALSE(box->isVisible());  // the visibility key at frame 35 was passed
}

TEST_F(TimelineTest, LoopWrapsToItsStartAndCallsBackOncePerPass) {
    int passes = 0;
    timeline->play("loop", true, [&] { ++passes; });
    // "loop" starts at frame 10. Of the 25 steps, 20 complete a pass and the other five lead to
    // frame 15; 20 more steps end on the same frame one pass later.
    step(25);  // 20 frames per pass
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(timeline->getCurrentFrame(), 15);
    EXPECT_TRUE(timeline->isPlaying());
    step(20);
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(timeline->getCurrentFrame(), 15);
}

TEST_F(TimelineTest, AHeldValueChangedByOtherCodeIsShownAgainAtTheNextStep) {
    // Frames 10 to 30 hold the box's opacity at 255 and its visibility on: the timeline still owns them.
    timeline->play("loop", true);
    step(3);
    ASSERT_EQ(box->getOpacity(), 255);
    box->setOpacity(40);
    box->setVisible(false);
    step(1);
    EXPECT_EQ(box->getOpacity(), 255);
    EXPECT_TRUE(box->isVisible());
    // Setting a place it already has keeps the node's transform; a new place moves it.
    root->setPosition(engine::Vec2(7, 9));
    const float before = root->getNodeToParentTransform().tx;
    root->setPosition(engine::Vec2(7, 9));
    EXPECT_EQ(root->getNodeToParentTransform().tx, before);
    root->setPosition(engine::Vec2(8, 9));
    EXPECT_FLOAT_EQ(root->getNodeToParentTransform().tx, before + 1.0f);
}

TEST_F(TimelineTest, ShowThenLoopFromTheCallbackAsPopupsDo) {
    std::vector<std::string> order;
    timeline->play("show", false, [&] {
        order.push_back("shown");
        // This play starts while the timeline is still reporting the end of "show", so it must not
        // be overwritten when the callback returns.
        timeline->play("loop", true);
    });
    step(10);
    EXPECT_EQ(order, std::vector<std::string>{"shown"});
    EXPECT_EQ(timeline->getCurrentAnimationName(), "loop");
    // Frame 10 ends "show" and begins "loop", and the new animation does not advance within the
    // step that started it. Three more steps therefore give 13.
    EXPECT_EQ(timeline->getCurrentFrame(), 10);
    step(3);
    EXPECT_EQ(timeline->getCurrentFrame(), 13);
    // The callback belonged to the first play and is not carried over to the second.
    EXPECT_EQ(order.size(), 1u);
}

TEST_F(TimelineTest, FrameRangeGotoAndPauseAndUnknownName) {
    bool ended = false;
    timeline->gotoFrameAndPlay(0, 5, false, [&] { ended = true; });
    step(5);
    EXPECT_TRUE(ended);
    EXPECT_EQ(timeline->getCurrentFrame(), 5);

    timeline->gotoFrameAndPause(20);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_EQ(timeline->getCurrentFrame(), 20);
    // Frame 20 lies on the quadIn segment 10..30 of the box's position: halfway in time is a quarter of the way.
    EXPECT_FLOAT_EQ(box->getPositionY(), 12.5f);
    // The layout itself gives this node the colour 0xED3800, so black shows that jumping to a
    // frame applies the colour track as well.
    EXPECT_EQ(root->getChildByName("panel")->getChildByName("inner")->getColor(), engine::Color3B(0, 0, 0));
    step(10);
    EXPECT_EQ(timeline->getCurrentFrame(), 20);

    // An unknown name is answered with false and does not set the paused timeline going.
    EXPECT_FALSE(timeline->play("missing", false));
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_TRUE(timeline->isAnimationInfoExists("hide"));
    EXPECT_EQ(timeline->getAnimationInfo("hide").startFrame, 30);
    EXPECT_EQ(timeline->getAnimationInfo("hide").endFrame, 40);
    EXPECT_EQ(timeline->getDuration(), 60);
}

TEST_F(TimelineTest, StoppingTheNodesActionsFromTheCallbackIsSafe) {
    int calls = 0;
    timeline->play("show", false, [&] {
        ++calls;
        // This removes the timeline from root while the timeline's own update is calling back. The
        // end comes at step 10, so two of the 12 steps run after the removal.
        root->stopAllActions();
    });
    step(12);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(root->getNumberOfRunningActions(), 0u);
}

TEST_F(TimelineTest, EmbeddedLayoutPlaysAsItsLayoutSaysAndAsTheOuterTimelineSwitchesIt) {
    Node* badge = root->getChildByName("badge");
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->getPosition(), engine::Vec2(150, 80));  // the embedding node's geometry wins
    Node* star = badge->getChildByName("star");
    // The embedded layout has a timeline of its own, reached through its node and separate from
    // the outer one.
    Timeline* inner = Timeline::getEmbedded(badge);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getCurrentAnimationName(), "pulse");
    EXPECT_TRUE(inner->isLooping());
    step(5);
    EXPECT_FLOAT_EQ(star->getScale(), 2.0f);
    step(10);  // wrapped: frame 5 of the next pass
    EXPECT_EQ(inner->getCurrentFrame(), 5);

    timeline->play("spin_badge", false);  // its keyframe at 40 switches the badge to "spin"
    // No step lies in between: play applies its start frame at once, and with it the key that
    // switches the badge.
    EXPECT_EQ(inner->getCurrentAnimationName(), "spin");
    step(5);
    EXPECT_FLOAT_EQ(star->getRotation(), 45.0f);
    step(10);
    // The star holds at 90 degrees and the inner timeline has ended, so "spin" plays once where
    // "pulse" looped.
    EXPECT_FLOAT_EQ(star->getRotation(), 90.0f);
    EXPECT_FALSE(inner->isPlaying());
}

TEST_F(TimelineTest, TwoCopiesOfOneLayoutAnimateIndependently) {
    Node* other = LayoutLoader::createNode("timeline_basic.csb");
    scene->addChild(other);
    Timeline* second = LayoutLoader::createTimeline("timeline_basic.csb");
    other->runAction(second);
    timeline->play("show", false);
    second->play("loop", true);
    step(5);
    EXPECT_EQ(timeline->getCurrentFrame(), 5);
    // "show" starts at frame 0 and "loop" at 10, so the same five steps leave the copies at 5 and
    // 15, each with its own box position.
    EXPECT_EQ(second->getCurrentFrame(), 15);
    EXPECT_FLOAT_EQ(box->getPositionX(), 50.0f);
    EXPECT_FLOAT_EQ(other->getChildByName("box")->getPositionX(), 100.0f);
}

TEST_F(TimelineTest, TracksFollowTheTreeAsItChanges) {
    timeline->play("show", false);
    step(2);
    box->retain();
    box->removeFromParent();
    step(2);  // the box track finds nothing and does no harm, nor moves the box that left
    EXPECT_FLOAT_EQ(box->getPositionX(), 20.0f);
    box->release();
    // A new node under the track's name is played from the next frame; a renamed one no longer is.
    Node* replacement = Node::create();
    root->addChild(replacement, 0, "box");
    step(1);
    EXPECT_FLOAT_EQ(replacement->getPositionX(), 50.0f);
    replacement->setName("moved");
    step(1);
    EXPECT_FLOAT_EQ(replacement->getPositionX(), 50.0f);
    step(4);
    EXPECT_EQ(timeline->getCurrentFrame(), 10);
}

}  // namespace
