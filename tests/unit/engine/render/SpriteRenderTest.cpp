#include "RenderFixture.h"

#include "engine/Sprite.h"

using namespace engine;
using sprout_test::near;

namespace sprout_test {

TEST_F(RenderTest, SpriteDrawsItsTextureAtItsPositionWithAnchor) {
    Sprite* s = Sprite::createWithTexture(solid(Color4B(255, 0, 0, 255), 10, 10));
    s->setAnchorPoint(Vec2(0.5f, 0.5f));
    s->setPosition(50, 30);
    scene->addChild(s);
    render();
    EXPECT_TRUE(near(at(50, 30), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(near(at(46, 26), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(near(at(56, 30), Color4B(0, 0, 0, 255)));  // just past the right edge
    EXPECT_TRUE(near(at(50, 36), Color4B(0, 0, 0, 255)));  // above: y points up
    EXPECT_EQ(s->getContentSize(), Size(10, 10));
}

TEST_F(RenderTest, HiddenNodeAndItsChildrenAreNotDrawn) {
    Node* parent = Node::create();
    Sprite* child = Sprite::createWithTexture(solid(Color4B(0, 255, 0, 255)));
    child->setAnchorPoint(Vec2::ZERO);
    child->setPosition(20, 20);
    parent->addChild(child);
    scene->addChild(parent);
    render();
    EXPECT_TRUE(near(at(25, 25), Color4B(0, 255, 0, 255)));
    parent->setVisible(false);
    render();
    EXPECT_TRUE(near(at(25, 25), Color4B(0, 0, 0, 255)));
}

TEST_F(RenderTest, OpacityAndColourMultiplyDownTheTree) {
    Node* parent = Node::create();
    parent->setOpacity(128);
    parent->setColor(Color3B(255, 0, 0));
    Sprite* child = Sprite::createWithTexture(solid(Color4B(255, 255, 255, 255)));
    child->setAnchorPoint(Vec2::ZERO);
    child->setPosition(10, 10);
    parent->addChild(child);
    Sprite* other = Sprite::createWithTexture(solid(Color4B(255, 255, 255, 255)));
    other->setAnchorPoint(Vec2::ZERO);
    other->setPosition(60, 60);
    other->setColor(Color3B(0, 0, 255));
    scene->addChild(parent);
    scene->addChild(other);
    render();
    // White tinted red at half opacity over black.
    EXPECT_TRUE(near(at(15, 15), Color4B(128, 0, 0, 255), 4));
    EXPECT_TRUE(near(at(65, 65), Color4B(0, 0, 255, 255)));
}

TEST_F(RenderTest, HigherLocalZDrawsOnTopAndRotationTurnsClockwise) {
    Sprite* below = Sprite::createWithTexture(solid(Color4B(255, 0, 0, 255), 20, 20));
    Sprite* above = Sprite::createWithTexture(solid(Color4B(0, 0, 255, 255), 20, 20));
    below->setPosition(30, 30);
    above->setPosition(30, 30);
    scene->addChild(above, 2);
    scene->addChild(below, 1);
    // A wide bar turned 90 degrees becomes tall.
    Sprite* bar = Sprite::createWithTexture(solid(Color4B(0, 255, 0, 255), 40, 4));
    bar->setPosition(75, 50);
    bar->setRotation(90);
    scene->addChild(bar);
    render();
    EXPECT_TRUE(near(at(30, 30), Color4B(0, 0, 255, 255)));
    EXPECT_TRUE(near(at(75, 65), Color4B(0, 255, 0, 255)));
    EXPECT_TRUE(near(at(90, 50), Color4B(0, 0, 0, 255)));
}

TEST_F(RenderTest, ReplacedTextureAndFlipShowTheNewPicture) {
    // Left half red, right half blue.
    Image image(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) image.setPixel(x, y, x < 5 ? Color4B(255, 0, 0, 255) : Color4B(0, 0, 255, 255));
    Sprite* s = Sprite::createWithTexture(solid(Color4B(0, 255, 0, 255)));
    s->setAnchorPoint(Vec2::ZERO);
    s->setPosition(10, 10);
    scene->addChild(s);
    s->setTexture(Texture::createWithImage(std::move(image)));
    render();
    EXPECT_TRUE(near(at(11, 15), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(near(at(18, 15), Color4B(0, 0, 255, 255)));
    s->setFlippedX(true);
    render();
    EXPECT_TRUE(near(at(11, 15), Color4B(0, 0, 255, 255)));
}

TEST_F(RenderTest, PointScaleMapsPointsToPixels) {
    renderer->setPointScale(2.0f);
    Sprite* s = Sprite::createWithTexture(solid(Color4B(255, 255, 0, 255), 10, 10));
    s->setAnchorPoint(Vec2::ZERO);
    s->setPosition(10, 10);
    scene->addChild(s);
    render();
    // Points (10..20) become pixels (20..40).
    EXPECT_TRUE(near(at(38, 38), Color4B(255, 255, 0, 255)));
    EXPECT_TRUE(near(at(15, 15), Color4B(0, 0, 0, 255)));
}

}  // namespace sprout_test
