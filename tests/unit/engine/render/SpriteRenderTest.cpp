#include "RenderFixture.h"

#include "LogCapture.h"
#include "TempDir.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"

#include <fstream>
#include <iterator>

using namespace engine;
using sprout_test::near;

namespace sprout_test {

TEST_F(RenderTest, SpriteDrawsItsTextureAtItsPositionWithAnchor) {
    Sprite* s = Sprite::createWithTexture(solid(Color4B(255, 0, 0, 255), 10, 10));
    // With the anchor in the middle, the 10x10 sprite at (50, 30) covers x 45..55 and y 25..35.
    // The sample at (46, 26) therefore lies just inside the lower left corner.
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
    // Only the parent is hidden; the child keeps its own visible flag. The second render must skip
    // the whole subtree and must also clear the green left by the first.
    parent->setVisible(false);
    render();
    EXPECT_TRUE(near(at(25, 25), Color4B(0, 0, 0, 255)));
}

TEST_F(RenderTest, OpacityAndColourMultiplyDownTheTree) {
    Node* parent = Node::create();
    // Neither opacity nor colour is set on the child, so whatever tint it shows has come down from
    // this parent.
    parent->setOpacity(128);
    parent->setColor(Color3B(255, 0, 0));
    Sprite* child = Sprite::createWithTexture(solid(Color4B(255, 255, 255, 255)));
    child->setAnchorPoint(Vec2::ZERO);
    child->setPosition(10, 10);
    parent->addChild(child);
    // A sibling outside the tinted parent is the control: it must show its own blue at full
    // strength, which fails if the parent's tint or opacity leaks into the nodes drawn after it.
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
    // The one with the higher z is added first on purpose. Drawing in order of insertion would
    // leave red on top, so blue at (30, 30) proves that z decides.
    scene->addChild(above, 2);
    scene->addChild(below, 1);
    // A wide bar turned 90 degrees becomes tall.
    Sprite* bar = Sprite::createWithTexture(solid(Color4B(0, 255, 0, 255), 40, 4));
    bar->setPosition(75, 50);
    // Unrotated, the 40x4 bar would cover x 55..95 and y 48..52. Turned, it covers x 73..77 and y
    // 30..70, so (75, 65) becomes green and (90, 50), which it would have covered before, stays
    // black.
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
    // The sprite starts out green, so any green in the samples would mean that the old texture was
    // still being drawn.
    Sprite* s = Sprite::createWithTexture(solid(Color4B(0, 255, 0, 255)));
    s->setAnchorPoint(Vec2::ZERO);
    s->setPosition(10, 10);
    scene->addChild(s);
    // The image is moved into the texture, so `image` must not be used after this line.
    s->setTexture(Texture::createWithImage(std::move(image)));
    render();
    EXPECT_TRUE(near(at(11, 15), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(near(at(18, 15), Color4B(0, 0, 255, 255)));
    // Mirroring happens inside the sprite's own rectangle, which stays at x 10..20: the blue half
    // now lies at x 10..15, where red was sampled before.
    s->setFlippedX(true);
    render();
    EXPECT_TRUE(near(at(11, 15), Color4B(0, 0, 255, 255)));
}

// Pictures from files are decoded at their first draw, not when the sprite is made: the size comes from the
// header, and a file whose pixels are broken behind a good header draws nothing and says so.
TEST_F(RenderTest, FilePicturesAreDecodedOnceAtTheirFirstDraw) {
    sprout::test::TempDir dir;
    // Width and height differ so that a swapped pair would be noticed in the size checks.
    Image red(12, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 12; ++x) red.setPixel(x, y, Color4B(255, 0, 0, 255));
    ASSERT_TRUE(red.saveToFile(dir.file("red.png")));
    ASSERT_TRUE(red.saveToFile(dir.file("red.jpg")));
    for (const char* name : {"red.png", "red.jpg"}) {
        std::ifstream in(dir.file(name), std::ios::binary);
        // The empty braces make the end-of-stream iterator, so this reads the file to its end.
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        int w = 0, h = 0;
        EXPECT_TRUE(Image::readSize(bytes.data(), bytes.size(), &w, &h)) << name;
        EXPECT_EQ(w, 12) << name;
        EXPECT_EQ(h, 7) << name;
        // Ten bytes end before the size fields of either format, so reading must fail instead of
        // giving a size from half a header.
        EXPECT_FALSE(Image::readSize(bytes.data(), 10, &w, &h)) << name;
    }

    Texture* texture = TextureCache::getInstance()->addImage(dir.file("red.png"));
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->isDecoded());
    // The same path must give the same object, not a second texture.
    EXPECT_EQ(TextureCache::getInstance()->addImage(dir.file("red.png")), texture);
    Sprite* s = Sprite::createWithTexture(texture);
    EXPECT_EQ(s->getContentSize(), Size(12, 7));
    s->setAnchorPoint(Vec2::ZERO);
    s->setPosition(20, 20);
    scene->addChild(s);
    // Creating the sprite, asking for its size and adding it to the scene must all leave the
    // pixels undecoded; only the draw below may trigger that.
    EXPECT_FALSE(texture->isDecoded());
    render();
    EXPECT_TRUE(texture->isDecoded());
    EXPECT_TRUE(near(at(25, 23), Color4B(255, 0, 0, 255)));

    // A good header over broken pixels.
    std::ifstream in(dir.file("red.png"), std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    // A PNG signature takes 8 bytes and the header chunk 25, so 40 bytes keep the size intact and
    // cut the file off inside the chunk after it.
    bytes.resize(40);
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // cache opens the file.
    std::ofstream(dir.file("broken.png"), std::ios::binary) << bytes;
    // Capturing starts before the broken file is first touched, so a message from loading it would
    // be counted as well as one from drawing it.
    sprout::test::LogCapture log;
    Texture* broken = TextureCache::getInstance()->addImage(dir.file("broken.png"));
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->getContentSize(), Size(12, 7));
    Sprite* b = Sprite::createWithTexture(broken);
    b->setAnchorPoint(Vec2::ZERO);
    b->setPosition(60, 60);
    scene->addChild(b);
    render();
    // The second render checks that the failure is remembered: a renewed decoding attempt in each
    // frame would log the complaint twice.
    render();
    EXPECT_TRUE(near(at(65, 63), Color4B(0, 0, 0, 255)));
    std::size_t complaints = 0;
    for (const auto& line : log.lines())
        complaints += line.find("broken.png\" is not a readable picture") != std::string::npos;
    EXPECT_EQ(complaints, 1u);
    // A file that cannot be found gives null at once, unlike a broken one, which gives a texture
    // with a size that draws nothing.
    EXPECT_EQ(TextureCache::getInstance()->addImage(dir.file("missing.png")), nullptr);
    // The cache is a singleton, so without this its entries for files in the temporary directory
    // would stay for later tests.
    TextureCache::getInstance()->removeAllTextures();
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
    // This pixel would be yellow if the points were drawn unscaled, so it shows that the position
    // is scaled and not just the size.
    EXPECT_TRUE(near(at(15, 15), Color4B(0, 0, 0, 255)));
}

// A picture whose pixels are already the window's (a web page drawn at the window's pixel size) is copied pixel
// for pixel in a window smaller than the game's points, where other pictures get a shrunk copy: its one-pixel
// detail (a page's text) stays black and white instead of blurring to grey.
TEST_F(RenderTest, PicturesThatKeepTheirPixelsAreCopiedAsTheyAreInASmallWindow) {
    renderer->setPointScale(0.6f);
    const auto checkerboard = [] {
        engine::Image image(30, 30);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x)
                image.setPixel(x, y, (x + y) % 2 ? Color4B(255, 255, 255, 255) : Color4B(0, 0, 0, 255));
        return Texture::createWithImage(std::move(image));
    };
    const auto greys = [&](int left) {
        int count = 0;
        for (int y = 2; y < 28; ++y)
            for (int x = left + 2; x < left + 28; ++x) {
                const Color4B p = at(x, y);
                count += p.r > 40 && p.r < 215;
            }
        return count;
    };
    Texture* kept = checkerboard();
    kept->setKeepsPixels(true);
    EXPECT_TRUE(kept->keepsPixels());
    for (auto [texture, left] : {std::pair{kept, 0}, std::pair{checkerboard(), 50}}) {
        // As the web view shows its page: 30 pixels over 50 points, which are 30 pixels here.
        Sprite* s = Sprite::createWithTexture(texture);
        s->setAnchorPoint(Vec2::ZERO);
        s->setScale(1.0f / 0.6f);
        s->setPosition(float(left) / 0.6f, 0.0f);
        scene->addChild(s);
    }
    render();
    EXPECT_EQ(greys(0), 0) << "the kept picture blurred";
    EXPECT_GT(greys(50), 26 * 26 / 2) << "the other picture was not shrunk first";
}

}  // namespace sprout_test
