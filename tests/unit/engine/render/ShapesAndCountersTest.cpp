/*
 * Draws digit counters and simple shapes into the fixture's offscreen picture and samples single
 * pixels to see what landed where. Each test adds a node to the scene, renders, and compares
 * colours at scene points; a later change to the node needs another render() before it can be
 * seen. Sample points are chosen well inside or clearly outside a shape, so smoothed edges do not
 * matter.
 */
#include "RenderFixture.h"

#include "engine/DrawNode.h"
#include "engine/LabelAtlas.h"
#include "engine/Log.h"
#include "engine/TextureCache.h"

using namespace engine;

namespace sprout_test {

TEST_F(RenderTest, LabelAtlasDrawsDigitsFromItsCharacterMap) {
    // Cells of 4x6 pixels for '0'..'9', each digit a shade: '0' black ... '9' = 9 * 25 grey; '1' is pure red.
    Image map(40, 6);
    for (int d = 0; d < 10; ++d)
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 4; ++x)
                map.setPixel(
                    d * 4 + x, y,
                    d == 1 ? Color4B(255, 0, 0, 255) : Color4B(uint8_t(d * 25), uint8_t(d * 25), uint8_t(d * 25), 255));
    // The image is moved into the cache under a plain key, and the counter below finds it by that
    // same key.
    TextureCache::getInstance()->addImage(std::move(map), "digits_test");
    LabelAtlas* counter = LabelAtlas::create("191", "digits_test", 4, 6, U'0');
    ASSERT_TRUE(counter->hasCharMap());
    // Three characters of 4 points each make 12 by 6.
    EXPECT_EQ(counter->getContentSize(), Size(12, 6));
    counter->setAnchorPoint(Vec2::ZERO);
    counter->setPosition(10, 10);
    scene->addChild(counter);
    render();
    // The cells start at x = 10, 14 and 18, so each check reads one point inside its digit; the
    // middle "9" is 9 * 25 = 225.
    EXPECT_TRUE(near(at(11, 12), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(near(at(15, 12), Color4B(225, 225, 225, 255)));
    EXPECT_TRUE(near(at(19, 12), Color4B(255, 0, 0, 255)));

    Log::setStderrEnabled(false);
    LabelAtlas* fallback = LabelAtlas::create("1,234", "missing_digits.png", 20, 28, U'0');
    Log::setStderrEnabled(true);
    EXPECT_FALSE(fallback->hasCharMap());
    EXPECT_GT(fallback->getContentSize().width, 20.0f);  // drawn with the default font instead
}

TEST_F(RenderTest, DrawNodeFillsShapesWithTheNodesTint) {
    DrawNode* shapes = DrawNode::create();
    shapes->drawSolidRect(Vec2(10, 10), Vec2(30, 30), Color4B(0, 255, 0, 255));
    shapes->drawDot(Vec2(70, 70), 10, Color4B(255, 255, 255, 255));
    shapes->drawSegment(Vec2(10, 80), Vec2(40, 80), 4, Color4B(0, 0, 255, 255));
    scene->addChild(shapes);
    render();
    EXPECT_TRUE(near(at(20, 20), Color4B(0, 255, 0, 255)));
    EXPECT_TRUE(near(at(70, 70), Color4B(255, 255, 255, 255)));
    // It lies about 11.3 from the centre, against a radius of 10, but inside the square around the
    // dot, so a square fill would fail.
    EXPECT_TRUE(near(at(78, 78), Color4B(0, 0, 0, 255)));  // outside the circle's radius
    EXPECT_TRUE(near(at(25, 80), Color4B(0, 0, 255, 255)));
    shapes->setColor(Color3B(255, 0, 0));
    render();
    // White times the red tint gives red.
    EXPECT_TRUE(near(at(70, 70), Color4B(255, 0, 0, 255)));
    shapes->clear();
    render();
    EXPECT_TRUE(near(at(20, 20), Color4B(0, 0, 0, 255)));
}

}  // namespace sprout_test
