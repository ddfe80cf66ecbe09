// The loader on real fixture layouts: every node kind with its properties, sprite sheets registered before the
// build, fresh trees from cached bytes, sprite-frame tracks, timelines of the bytes given.
#include "LayoutFixture.h"

#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/LabelAtlas.h"
#include "engine/LayoutLoader.h"
#include "engine/LayoutValidator.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Timeline.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/EditBox.h"
#include "engine/ClippingRectangleNode.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Slider.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;

// Builds node trees and timelines from JSON layouts, either by file name or from text held in
// memory, then looks nodes up by name and type to check what the loader set. Tests that only
// inspect properties leave the tree detached. Tests that need time add the root to the running
// scene first, because step drives the director, which reaches only what the scene holds. A
// timeline is created apart from its tree and joined to it by running it as an action on the root.
// Rejected layouts are expected to give null rather than an exception.
class LayoutLoaderTest : public sprout_test::LayoutTest {};

TEST_F(LayoutLoaderTest, BuildsEveryNodeKindWithItsProperties) {
    Node* root = LayoutLoader::createNode("widgets.csb");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "widgets");
    EXPECT_EQ(root->getContentSize(), Size(400, 300));
    // The test never loads a sheet itself; the frame is expected in the shared cache as a side
    // effect of createNode.
    EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("leaf_green.png"), nullptr);

    auto* leaf = root->getChildByName<Sprite>("leaf");
    // ASSERT_NE leaves the test at once, which matters because the lines below dereference the
    // pointer; EXPECT_NE would carry on into a null access.
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->getResourceName(), "leaf_green.png");
    EXPECT_EQ(leaf->getContentSize(), Size(32, 32));
    auto* picture = root->getChildByName<Sprite>("picture");
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->isFlippedX());
    EXPECT_FLOAT_EQ(picture->getScale(), 1.5f);

    auto* title = root->getChildByName<Label>("text_title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "もやし研究所");
    // The length counts characters, not bytes: these six characters take three bytes each in
    // UTF-8, 18 in all.
    EXPECT_EQ(title->getStringLength(), 6);
    EXPECT_FLOAT_EQ(title->getFontSize(), 28.0f);
    EXPECT_EQ(title->getOutlineSize(), 2);

    auto* ok = root->getChildByName<ui::Button>("btn_ok");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->getTitleText(), "OK");
    EXPECT_EQ(ok->getContentSize(), Size(96, 48));  // explicit size over the picture's
    // Bright is a state of its own: this button is not bright, yet it stays enabled and open to
    // touch.
    EXPECT_FALSE(ok->isBright());
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(ok->isTouchEnabled());

    auto* check = root->getChildByName<ui::CheckBox>("check_push");
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->isSelected());
    auto* slider = root->getChildByName<ui::Slider>("slider_se");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->getPercent(), 40);
    EXPECT_FALSE(slider->isTouchEnabled());
    auto* bar = root->getChildByName<ui::LoadingBar>("moist_bar_front");
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->getPercent(), 50.0f);
    auto* image = root->getChildByName<ui::ImageView>("image");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getTextureName(), "leaf_yellow.png");
    auto* particles = root->getChildByName<ParticleSystem>("particle_spray");
    ASSERT_NE(particles, nullptr);
    EXPECT_TRUE(particles->isActive());
}

TEST_F(LayoutLoaderTest, ContainersTakeTheirChildrenAsTheirKindWants) {
    Node* root = LayoutLoader::createNode("containers.csb");
    ASSERT_NE(root, nullptr);
    auto* panel = root->getChildByName<ui::Layout>("panel_bg");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isClippingEnabled());
    EXPECT_NE(panel->getChildByName("big"), nullptr);
    auto* list = root->getChildByName<ui::ListView>("listview");
    ASSERT_NE(list, nullptr);
    // The size is asserted before getItem(1) so that the call has an entry to return.
    ASSERT_EQ(list->getItems().size(), 3u);  // children become the list's items, in order
    EXPECT_EQ(list->getItem(1)->getName(), "row_1");
    EXPECT_FLOAT_EQ(list->getItemsMargin(), 4.0f);
    EXPECT_FALSE(list->isBounceEnabled());
    // row_2 sits inside the list, not directly under the root, so a plain name would not reach it;
    // the leading "//" makes the search go down the tree.
    EXPECT_NE(root->getChildByName("//row_2"), nullptr);
    auto* clip = root->getChildByName<ClippingRectangleNode>("clip");
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->isClippingEnabled());
}

TEST_F(LayoutLoaderTest, EachBuildFromCachedBytesIsAFreshTree) {
    auto bytes = FileUtils::getInstance()->getDataFromFile("timeline_basic.csb");
    // A failed read has to end the test here, since both builds dereference bytes.
    ASSERT_TRUE(bytes);
    Node* first = LayoutLoader::createNodeFromData(*bytes, "timeline_basic.csb");
    Node* second = LayoutLoader::createNodeFromData(*bytes, "timeline_basic.csb");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // Only the first tree's box moves. If the two builds shared nodes, the second box would read
    // (7, 7) as well instead of its own (0, 0).
    first->getChildByName("box")->setPosition(Vec2(7, 7));
    EXPECT_EQ(second->getChildByName("box")->getPosition(), Vec2(0, 0));
    // The deep search the game uses for popup buttons.
    EXPECT_NE(first->getChildByName("//inner"), nullptr);
    EXPECT_EQ(first->getChildByName("panel")->getChildByName("inner")->getColor(), Color3B(0xED, 0x38, 0x00));
    EXPECT_EQ(first->getChildByName("panel")->getChildByName("inner")->getOpacity(), 128);
    // The sheet names come from the document's bytes alone; no node has to be built to learn them.
    EXPECT_EQ(LayoutLoader::getSpriteSheets(*FileUtils::getInstance()->getDataFromFile("widgets.csb")),
              std::vector<std::string>{"sheet.json"});
}

TEST_F(LayoutLoaderTest, SpriteFrameTrackSwapsThePicture) {
    Node* root = LayoutLoader::createNode("widgets.csb");
    scene->addChild(root);
    Timeline* timeline = LayoutLoader::createTimeline("widgets.csb");
    // createTimeline is given no node, so running it on root is the only link between the tracks
    // and this tree. It comes before play and the steps, which would otherwise have nothing to
    // change.
    root->runAction(timeline);
    auto* leaf = root->getChildByName<Sprite>("leaf");
    timeline->play("wither", false);
    // A picture cannot be blended between two keys as a number can, so the test looks on both
    // sides of the change: the old one still shows after nine steps and the new one after the
    // tenth.
    step(9);
    EXPECT_EQ(leaf->getResourceName(), "leaf_green.png");
    step(1);
    EXPECT_EQ(leaf->getResourceName(), "leaf_yellow.png");
    step(10);
    EXPECT_FLOAT_EQ(leaf->getRotation(), 90.0f);
}

TEST_F(LayoutLoaderTest, ParticleNodeRunsWithTheFrameLoopAndRestarts) {
    Node* root = LayoutLoader::createNode("widgets.csb");
    scene->addChild(root);
    auto* particles = root->getChildByName<ParticleSystem>("particle_spray");
    step(30);  // one second at 30 per second
    // 30 steps of 1/30 s at 30 per second emit about 30 particles; the bound of 25 leaves room for
    // rounding.
    EXPECT_GE(particles->getParticleCount(), 25u);
    particles->stopSystem();
    // Stopping ends emission only. These two seconds let the particles already in the air live out
    // their time, which is why the count is read after them.
    step(60);
    EXPECT_EQ(particles->getParticleCount(), 0u);
    particles->resetSystem();
    // A third of a second at 30 per second gives about ten particles, enough to show that emission
    // has begun again.
    step(10);
    EXPECT_GT(particles->getParticleCount(), 0u);
}

TEST_F(LayoutLoaderTest, FileWithoutTimelineGivesAnEmptyTimeline) {
    Timeline* timeline = LayoutLoader::createTimelineFromData(
        R"({"format": "sprout-layout", "version": 1, "root": {"type": "Node"}})", "plain.csb");
    // No timeline in the document is not a fault: the result is an empty object, while null is
    // kept for a rejected document.
    ASSERT_NE(timeline, nullptr);
    EXPECT_TRUE(timeline->getAnimationInfos().empty());
    EXPECT_EQ(timeline->getDuration(), 0);
}

TEST_F(LayoutLoaderTest, ATimelineComesFromTheBytesGivenEvenForAFileReadBefore) {
    const auto basic = FileUtils::getInstance()->getStringFromFile("timeline_basic.csb");
    ASSERT_TRUE(basic);
    Timeline* first = LayoutLoader::createTimelineFromData(*basic, "changing.csb");
    ASSERT_NE(first, nullptr);
    ASSERT_FALSE(first->getAnimationInfos().empty());
    // The same file written anew without a timeline.
    Timeline* plain = LayoutLoader::createTimelineFromData(
        R"({"format": "sprout-layout", "version": 1, "root": {"type": "Node"}})", "changing.csb");
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->getAnimationInfos().empty());
    // Its first bytes again: a timeline of its own, with the same animations.
    Timeline* again = LayoutLoader::createTimelineFromData(*basic, "changing.csb");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, first);
    EXPECT_EQ(again->getAnimationInfos().size(), first->getAnimationInfos().size());
    EXPECT_EQ(again->getDuration(), first->getDuration());
}

TEST_F(LayoutLoaderTest, ANodeTreeComesFromTheBytesGivenEvenForAFileBuiltBefore) {
    const std::string withBox =
        R"({"format": "sprout-layout", "version": 1, "root": {"type": "Node", "children": [{"type": "Node", "name": "box"}]}})";
    const std::string withLid =
        R"({"format": "sprout-layout", "version": 1, "root": {"type": "Node", "children": [{"type": "Node", "name": "lid"}]}})";
    for (const std::string* bytes : {&withBox, &withLid, &withBox}) {
        Node* root = LayoutLoader::createNodeFromData(std::string_view(*bytes), "rewritten.csb");
        ASSERT_NE(root, nullptr);
        const bool box = bytes == &withBox;
        EXPECT_EQ(root->getChildByName("box") != nullptr, box);
        EXPECT_EQ(root->getChildByName("lid") != nullptr, !box);
    }
    // A document that does not parse is refused each time, not kept.
    EXPECT_EQ(LayoutLoader::createNodeFromData(std::string_view("{"), "rewritten.csb"), nullptr);
    EXPECT_EQ(LayoutLoader::createNodeFromData(std::string_view("{"), "rewritten.csb"), nullptr);
}

TEST_F(LayoutLoaderTest, CountersAndTextFieldsComeFromLayoutsToo) {
    const std::string document = R"({
  "format": "sprout-layout", "version": 1,
  "root": {"type": "Node", "name": "form", "size": [300, 200], "children": [
    {"type": "AtlasText", "name": "text_count", "charMap": "red.png", "itemWidth": 2, "itemHeight": 4,
     "startChar": "0", "text": "120", "position": [10, 10]},
    {"type": "EditBox", "name": "field_name", "size": [180, 40], "placeholder": "なまえ", "maxLength": 10,
     "text": "もやし", "fontSize": 20, "fontColor": "#402010", "position": [20, 80]}
  ]}
})";
    Node* root = LayoutLoader::createNodeFromData(document, "form.csb");
    ASSERT_NE(root, nullptr);
    auto* count = root->getChildByName<LabelAtlas>("text_count");
    ASSERT_NE(count, nullptr);
    EXPECT_TRUE(count->hasCharMap());
    EXPECT_EQ(count->getString(), "120");
    auto* field = root->getChildByName<ui::EditBox>("field_name");
    ASSERT_NE(field, nullptr);
    // The field has both a placeholder and a text; getText has to return the text, not the
    // placeholder.
    EXPECT_EQ(field->getText(), "もやし");
    EXPECT_EQ(field->getContentSize(), Size(180, 40));

    // The character map and its cell size are what a counter cannot do without.
    const std::string missingMap = R"({"format": "sprout-layout", "version": 1,
      "root": {"type": "AtlasText", "name": "bad", "itemWidth": 2, "itemHeight": 4}})";
    EXPECT_EQ(LayoutLoader::createNodeFromData(missingMap, "bad.csb"), nullptr);
    // The validator is given the same text, so that the loader's null goes together with at least
    // one reported issue.
    EXPECT_FALSE(LayoutValidator::validateData(missingMap, "bad.csb").empty());
}

}  // namespace

// Found by the layout fuzz target: a value of an unexpected JSON type where the checks read a text.
TEST_F(LayoutLoaderTest, ValuesOfTheWrongJsonTypeRejectTheLayoutInsteadOfThrowing) {
    // "format" is an object, a number and an array in turn; the last document has a number for its
    // timeline too.
    for (const char* text : {R"({"format": {}, "version": 1, "root": {"type": "Node"}})",
                             R"({"format": 7, "version": 1, "root": {"type": "Node"}})",
                             R"({"format": ["x"], "version": 1, "root": {"type": "Node"}, "timeline": 5})"}) {
        SCOPED_TRACE(text);
        // The comparison sits inside EXPECT_NO_THROW, so one line demands both a null result and
        // no exception.
        EXPECT_NO_THROW(EXPECT_EQ(LayoutLoader::createNodeFromData(std::string_view(text), "hostile.csb"), nullptr));
        // Nodes and timelines have separate entry points, and each must reject the document by
        // itself.
        EXPECT_NO_THROW(
            EXPECT_EQ(LayoutLoader::createTimelineFromData(std::string_view(text), "hostile.csb"), nullptr));
    }
}
