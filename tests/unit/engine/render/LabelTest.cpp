/*
 * Checks text labels in two ways: through the numbers they report, such as line count, content
 * size and letter positions, and through the pixels they leave in the fixture's 100x100 offscreen
 * picture. The tests that only measure do not add the label to the scene. The drawing tests put
 * the label's anchor at zero and give it a known position, so a letter's place in the scene is the
 * label's position plus the letter's own. A change to a label shows in the picture after the next
 * render().
 */
#include "RenderFixture.h"

#include "engine/Label.h"
#include "engine/Sprite.h"

using namespace engine;

namespace sprout_test {

namespace {
// How many lit pixels lie inside the scene-space rectangle.
int litPixels(const Image& picture, const Rect& r) {
    // Scene y runs up and picture rows run down, hence the flip below: in a picture 100 pixels
    // high, scene y 40 is row 59.
    int count = 0;
    // Bounds are cut to whole numbers and the far edges are left out, so rectangles that share an
    // edge count no pixel twice.
    for (int y = int(r.getMinY()); y < int(r.getMaxY()); ++y)
        for (int x = int(r.getMinX()); x < int(r.getMaxX()); ++x) {
            const Color4B c = picture.getPixel(x, picture.getHeight() - 1 - y);
            // The sum runs to 765, so black and faint smoothed edges do not count: (50, 50, 50)
            // gives exactly 150 and stays dark.
            if (c.r + c.g + c.b > 150) ++count;
        }
    return count;
}
}  // namespace

class LabelTest : public RenderTest {};

TEST_F(LabelTest, JapaneseTextIsMeasuredByGlyphs) {
    Label* label = Label::createWithTTF("こんにちは", "", 20);
    // Characters are counted, not bytes: each of these five takes three bytes in UTF-8.
    EXPECT_EQ(label->getStringLength(), 5);
    EXPECT_EQ(label->getStringNumLines(), 1);
    // Five full-width glyphs of a 20-point font: about 100 points wide.
    EXPECT_NEAR(label->getContentSize().width, 100.0f, 6.0f);
    Label* latin = Label::createWithTTF("abc", "", 20);
    // Three full-width glyphs would take about 60 points, so this fails if Latin letters get the
    // full-width advance.
    EXPECT_LT(latin->getContentSize().width, 45.0f);
}

TEST_F(LabelTest, WrapsWithinTheWidthAndKeepsClosingMarksOffLineStarts) {
    Label* label = Label::createWithTTF("あいうえおかきくけこ", "", 20, Size(60, 0));
    EXPECT_GE(label->getStringNumLines(), 3);
    // With a width given, the content size reports that width and not the longest line's; the
    // height of 0 lets the lines decide.
    EXPECT_EQ(label->getContentSize().width, 60.0f);
    EXPECT_NEAR(label->getContentSize().height, label->getLineHeight() * label->getStringNumLines(), 1.0f);

    // "あい。" in a box that fits two glyphs: the full stop may not begin the second line, so "い" goes with it.
    Label* kinsoku = Label::createWithTTF("あい。", "", 20, Size(44, 0));
    ASSERT_EQ(kinsoku->getStringNumLines(), 2);
    // On the first line the second glyph would be centred near x = 30; left of the middle of the
    // 44-point box it must have moved down.
    EXPECT_LT(kinsoku->getLetterPosition(1).x, 22.0f);

    Label* words = Label::createWithTTF("hello world", "", 20, Size(70, 0));
    EXPECT_EQ(words->getStringNumLines(), 2);
    Label* breaks = Label::createWithTTF("a\nb\nc", "", 20);
    EXPECT_EQ(breaks->getStringNumLines(), 3);
    EXPECT_EQ(breaks->getLetter(1), nullptr);  // the line break has no letter
}

TEST_F(LabelTest, LineHeightSetsTheDistanceBetweenLines) {
    Label* label = Label::createWithTTF("一\n二", "", 20);
    label->setLineHeight(44);
    EXPECT_EQ(label->getContentSize().height, 88.0f);
    // Index 1 is the line break, which still uses up an index, so the second line's glyph is
    // letter 2.
    EXPECT_NEAR(label->getLetterPosition(0).y - label->getLetterPosition(2).y, 44.0f, 0.5f);
}

TEST_F(LabelTest, HiddenLetterIsNotDrawnAndTheOthersAre) {
    Label* label = Label::createWithTTF("口口口", "", 24);
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(5, 40);
    scene->addChild(label);
    const float w = label->getContentSize().width / 3.0f;
    const float h = label->getContentSize().height;
    // The label starts at x = 5; two points are trimmed from each side of a letter's third, so a
    // neighbour's smoothed edge is not counted.
    auto letterArea = [&](int i) { return Rect(5 + w * i + 2, 40, w - 4, h); };
    render();
    for (int i = 0; i < 3; ++i) EXPECT_GT(litPixels(picture, letterArea(i)), 20) << i;

    Sprite* middle = label->getLetter(1);
    ASSERT_NE(middle, nullptr);
    middle->setVisible(false);
    render();
    EXPECT_GT(litPixels(picture, letterArea(0)), 20);
    EXPECT_EQ(litPixels(picture, letterArea(1)), 0);
    EXPECT_GT(litPixels(picture, letterArea(2)), 20);
}

TEST_F(LabelTest, LetterColourTextColourOutlineAndShadow) {
    Label* label = Label::createWithTTF("■", "", 30);
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(20, 20);
    label->setTextColor(Color4B(0, 255, 0, 255));
    scene->addChild(label);
    const Vec2 centre = label->getLetterPosition(0) + Vec2(20, 20);
    render();
    EXPECT_TRUE(near(at(int(centre.x), int(centre.y)), Color4B(0, 255, 0, 255), 10));

    // The text colour turns white in the same step, so the red expected below can come from the
    // letter's own colour alone.
    label->getLetter(0)->setColor(Color3B(255, 0, 0));
    label->setTextColor(Color4B(255, 255, 255, 255));
    render();
    EXPECT_TRUE(near(at(int(centre.x), int(centre.y)), Color4B(255, 0, 0, 255), 10));

    // A blue shadow shows down-right of the glyph, outside the glyph itself.
    label->enableShadow(Color4B(0, 0, 255, 255), Size(6, -6));
    render();
    bool sawShadow = false;
    // Steps diagonally out of the red glyph until a strongly blue pixel turns up; the glyph has
    // too much red to pass for shadow.
    for (int d = 1; d < 40 && !sawShadow; ++d) {
        const Color4B c = at(int(centre.x) + d, int(centre.y) - d);
        sawShadow = c.b > 200 && c.r < 50;
    }
    EXPECT_TRUE(sawShadow);
    EXPECT_TRUE(label->isShadowEnabled());
    label->disableEffect(Label::kEffect::Shadow);
    label->enableOutline(Color4B(255, 255, 0, 255), 3);
    EXPECT_TRUE(label->isOutlineEnabled());
    render();
    bool sawOutline = false;
    for (int d = 1; d < 40 && !sawOutline; ++d) {
        const Color4B c = at(int(centre.x) + d, int(centre.y));
        // Yellow needs red and green together, so the red glyph itself does not match.
        sawOutline = c.r > 200 && c.g > 200 && c.b < 60;
    }
    EXPECT_TRUE(sawOutline);
}

TEST_F(LabelTest, AlignmentPlacesLinesInsideTheDimensions) {
    Label* right = Label::createWithTTF("a", "", 20, Size(80, 60), TextHAlignment::Right, TextVAlignment::Bottom);
    const Vec2 p = right->getLetterPosition(0);
    // The position is the glyph's middle, so a narrow letter against the right edge of an 80-point
    // box lies a little short of 80.
    EXPECT_GT(p.x, 65.0f);
    EXPECT_LT(p.y, 20.0f);
    Label* centre = Label::createWithTTF("a", "", 20, Size(80, 60), TextHAlignment::Center, TextVAlignment::Center);
    EXPECT_NEAR(centre->getLetterPosition(0).x, 40.0f, 4.0f);
    EXPECT_NEAR(centre->getLetterPosition(0).y, 30.0f, 4.0f);
}

}  // namespace sprout_test
