// The sprout node over the real layouts: the idle, touch, pull and grow animations in the order the field relies
// on, the picture and badge per kind and rank, and the model effects of a pull.
#include "CoreLoopFixture.h"

#include "rules/SproutNode.h"

#include "engine/Sprite.h"
#include "engine/Timeline.h"

using coreloop::CoreLoopTest;

namespace {

class SproutNodeTest : public CoreLoopTest {
public:
    SproutNode* makeSprout(int growth, int sproutId = 1) {
        SproutNode* node = SproutNode::create();
        EXPECT_NE(node, nullptr);
        node->setSproutId(sproutId);
        node->setGrowth(growth);
        scene->addChild(node);
        node->playAnimation(true);
        return node;
    }
    // Frames of the field loop for this sprout alone.
    void step(SproutNode* node, int count) {
        for (int i = 0; i < count; ++i) {
            frames(1);
            node->playAnimation(false);
        }
    }
    static std::string label(SproutNode* node) { return node->getBodyTimeline()->getCurrentAnimationName(); }
    engine::Node* pirrin(SproutNode* node, const std::string& name) {
        return node->getLayoutRoot()->getChildByName("panel_mask")->getChildByName("pirrin_body")
            ->getChildByName("node_pirrin")->getChildByName(name);
    }
};

TEST_F(SproutNodeTest, HeldSproutStaysHeldUntilReleasedThenIdlesAgain) {
    SproutNode* node = makeSprout(2);
    EXPECT_EQ(label(node), "wait_2");
    node->onTouchBeginInScene();
    step(node, 20);  // well past the touch animation and any animation that ends near it
    EXPECT_EQ(node->getState(), SproutNode::kStateHeld);
    EXPECT_EQ(label(node), "tap_began");
    node->onTouchCancelledAndEndedInScene();
    EXPECT_EQ(node->getState(), SproutNode::kStateIdle);
    step(node, 15);
    EXPECT_EQ(label(node), "wait_2");
}

TEST_F(SproutNodeTest, PullShowsTheLeavingSproutThenANewSeedAndCountsTheKind) {
    SproutNode* node = makeSprout(2, 2);
    node->onTouchBeginInScene();
    node->onTouchMovedInScene(true);
    EXPECT_EQ(node->getState(), SproutNode::kStatePulled);
    EXPECT_EQ(node->getGrowth(), 0);
    EXPECT_FLOAT_EQ(node->getWater(), 0.0f);
    EXPECT_EQ(gm->getUserSproutMap().at(2).count, 1);
    EXPECT_TRUE(pirrin(node, "node_fever")->isVisible());
    EXPECT_EQ(label(node), "tap_pull");

    step(node, 20);
    EXPECT_EQ(label(node), "grow_0");
    step(node, 25);
    EXPECT_EQ(label(node), "wait_0");
    EXPECT_EQ(node->getState(), SproutNode::kStateIdle);
    // The mark stays until the hole is pulled again.
    EXPECT_TRUE(pirrin(node, "node_fever")->isVisible());
}

TEST_F(SproutNodeTest, GrowthWaitsForTheIdleAnimationAndPlaysItsOwnAnimations) {
    SproutNode* node = makeSprout(0, 1);
    node->setMaxWater(100);
    node->setWater(0);
    // Germination at level 5 (50 water a minute): 70 water needed minus 30 for germination.
    node->growSprout(5, 90, false);
    EXPECT_EQ(node->getGrowth(), 1);
    EXPECT_EQ(label(node), "grow_1");
    // Enough water to mature, but the germination animation is still running: nothing changes.
    node->growSprout(5, 120, false);
    EXPECT_EQ(node->getGrowth(), 1);
    step(node, 25);
    EXPECT_EQ(label(node), "wait_1");
    EXPECT_TRUE(node->growSprout(5, 1, false));
    EXPECT_EQ(node->getGrowth(), 2);
    EXPECT_EQ(node->getState(), SproutNode::kStateMatured);
    EXPECT_EQ(label(node), "grow_2");
    step(node, 30);
    EXPECT_EQ(label(node), "wait_2");
    EXPECT_EQ(node->getState(), SproutNode::kStateIdle);
}

TEST_F(SproutNodeTest, RankBadgeFromRankTwoOn) {
    SproutNode* node = makeSprout(2, 1);
    EXPECT_FALSE(pirrin(node, "pirrin_rank")->isVisible());
    addUserSprout(1, 1).rank = 5;
    node->updateImage();
    EXPECT_TRUE(pirrin(node, "pirrin_rank")->isVisible());
}

TEST_F(SproutNodeTest, LabelWindowsReachFivePastTheEnd) {
    SproutNode* node = makeSprout(0);
    engine::Timeline* body = node->getBodyTimeline();
    const auto info = body->getAnimationInfo("grow_0");
    body->gotoFrameAndPause(info.endFrame + 5);
    EXPECT_TRUE(SproutNode::currentLabel(body, "grow_0"));
    EXPECT_TRUE(SproutNode::currentLabelEnded(body, "grow_0"));
    body->gotoFrameAndPause(info.endFrame + 6);
    EXPECT_FALSE(SproutNode::currentLabelEnded(body, "grow_0"));
    body->gotoFrameAndPause(info.endFrame - 1);
    EXPECT_FALSE(SproutNode::currentLabelEnded(body, "grow_0"));
    EXPECT_TRUE(SproutNode::currentLabel(body, "grow_0"));
}

}  // namespace
