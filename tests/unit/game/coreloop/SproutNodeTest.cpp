// The sprout node over the real layouts: the idle, touch, pull and grow animations in the order the field relies
// on, growth the model made during another animation shown once it ends, and the picture and badge per kind and
// rank. The node never changes the model.
#include "CoreLoopFixture.h"

#include "Manager/GameRules.h"
#include "scene/SproutNode.h"

#include "engine/Sprite.h"
#include "engine/Timeline.h"

using coreloop::CoreLoopTest;

namespace {

class SproutNodeTest : public CoreLoopTest {
public:
    // A node observing a sprout of its own, as the field's nodes observe the field's sprouts.
    SproutNode* makeSprout(int growth, int sproutId = 1) {
        SproutNode* node = SproutNode::create();
        EXPECT_NE(node, nullptr);
        auto sprout = std::make_unique<Sprout>(GameRules::context());
        node->observe(*sprout);
        sprout->setObserver(node);
        sprout->setSproutId(sproutId);
        sprout->setGrowth(growth);
        models[node] = std::move(sprout);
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
    Sprout& model(const SproutNode* node) { return *models.at(node); }
    static std::string label(SproutNode* node) { return node->getBodyTimeline()->getCurrentAnimationName(); }
    engine::Node* pirrin(SproutNode* node, const std::string& name) {
        return node->getLayoutRoot()
            ->getChildByName("panel_mask")
            ->getChildByName("pirrin_body")
            ->getChildByName("node_pirrin")
            ->getChildByName(name);
    }

    std::map<const SproutNode*, std::unique_ptr<Sprout>> models;
};

// The rules hold and release the sprout (Field::touchHole / releaseHole); the node only shows it.
TEST_F(SproutNodeTest, HeldSproutShowsTheTouchUntilReleasedThenIdlesAgain) {
    SproutNode* node = makeSprout(2);
    EXPECT_EQ(label(node), "wait_2");
    model(node).setState(Sprout::kStateHeld);
    node->onTouchBeginInScene();
    step(node, 20);  // well past the touch animation and any animation that ends near it
    EXPECT_EQ(model(node).getState(), Sprout::kStateHeld);
    EXPECT_EQ(label(node), "tap_began");
    model(node).setState(Sprout::kStateIdle);
    node->onTouchCancelledAndEndedInScene();
    step(node, 15);
    EXPECT_EQ(label(node), "wait_2");
}

TEST_F(SproutNodeTest, PullShowsTheLeavingSproutThenANewSeedAndLeavesTheModelAlone) {
    SproutNode* node = makeSprout(2, 2);
    model(node).pull();  // what Field::pull does before it asks the node to show the pull
    const float maxWater = model(node).getMaxWater();
    node->onTouchMovedInScene(true);
    EXPECT_EQ(model(node).getState(), Sprout::kStateIdle);
    EXPECT_EQ(model(node).getGrowth(), Sprout::kGrowthSeed);
    EXPECT_EQ(model(node).getMaxWater(), maxWater);
    EXPECT_EQ(gm->getUserSproutMap().get(2).count, 1);
    EXPECT_TRUE(pirrin(node, "node_fever")->isVisible());
    EXPECT_EQ(label(node), "tap_pull");

    step(node, 20);
    EXPECT_EQ(label(node), "grow_0");
    step(node, 25);
    EXPECT_EQ(label(node), "wait_0");
    // The mark stays until the hole is pulled again.
    EXPECT_TRUE(pirrin(node, "node_fever")->isVisible());
}

// Growth is the model's at once; the body shows each change (with its sound) once it idles in its wait animation.
TEST_F(SproutNodeTest, GrowthHappensAtOnceAndIsShownWhenTheRunningAnimationEnds) {
    SproutNode* node = makeSprout(0, 1);
    model(node).setMaxWater(100);
    model(node).setWater(0);
    // Germination at level 5 (50 water a minute): 70 water needed minus 30 for germination.
    model(node).growSprout(5, 90, false);
    EXPECT_EQ(model(node).getGrowth(), Sprout::kGrowthSprouted);
    EXPECT_EQ(label(node), "grow_1");
    EXPECT_EQ(audio->getEffectHistory().back().find("se_pirrin_grow01") != std::string::npos, true);
    // Enough water to mature while the germination still plays: mature and touchable now, shown afterwards.
    audio->clearEffectHistory();
    EXPECT_TRUE(model(node).growSprout(5, 120, false));
    EXPECT_EQ(model(node).getGrowth(), Sprout::kGrowthMature);
    EXPECT_TRUE(model(node).isTouchable());
    EXPECT_EQ(label(node), "grow_1");
    EXPECT_EQ(node->getShownGrowth(), Sprout::kGrowthSprouted);
    EXPECT_TRUE(audio->getEffectHistory().empty());
    step(node, 30);
    EXPECT_EQ(node->getShownGrowth(), Sprout::kGrowthMature);
    EXPECT_EQ(audio->getEffectHistory().back().find("se_pirrin_grow02") != std::string::npos, true);
    step(node, 30);
    EXPECT_EQ(label(node), "wait_2");
}

TEST_F(SproutNodeTest, ASeedMaturedDuringThePullComesUpGrownAndATouchShowsItAtOnce) {
    for (bool touchEarly : {false, true}) {
        SproutNode* node = makeSprout(2, 2);
        model(node).pull();
        node->onTouchMovedInScene(false);
        // A fever waters the seed to maturity while the pulled sprout is still flying out.
        EXPECT_TRUE(model(node).growSprout(1, 60, true));
        EXPECT_TRUE(model(node).isTouchable());
        EXPECT_EQ(label(node), "tap_pull");
        if (touchEarly) {
            model(node).setState(Sprout::kStateHeld);
            node->onTouchBeginInScene();
            EXPECT_EQ(node->getShownGrowth(), Sprout::kGrowthMature);
            EXPECT_EQ(label(node), "tap_began");
            step(node, 60);  // the pull's seed animation is not played over the held sprout
            EXPECT_EQ(label(node), "tap_began");
            continue;
        }
        step(node, 20);
        EXPECT_EQ(label(node), "grow_0");
        step(node, 25);
        EXPECT_EQ(label(node), "grow_2");
        step(node, 30);
        EXPECT_EQ(label(node), "wait_2");
    }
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
