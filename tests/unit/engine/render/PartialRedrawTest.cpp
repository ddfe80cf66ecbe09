// Redrawing only what changed: a picture kept from frame to frame and redrawn in the changed rectangles must come
// out pixel for pixel as a whole redraw of the same scene.
#include "RenderFixture.h"

#include "engine/ClippingRectangleNode.h"
#include "engine/DrawNode.h"
#include "engine/Sprite.h"

using namespace engine;

namespace sprout_test {

namespace {

// A picture whose every pixel differs from its neighbours, so a copy one pixel off shows.
Texture* pattern(int w, int h, uint8_t alpha) {
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, Color4B(uint8_t(x * 37 + y * 11), uint8_t(x * 5 + y * 23), uint8_t(x * y), alpha));
    return Texture::createWithImage(std::move(image));
}

// A sprout's picture: a figure off its middle, fully transparent margins about it.
Texture* standing(int w, int h) {
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool shown = x >= w / 10 && x < w / 2 && y >= h / 5 && y < h - 3;  // off centre
            image.setPixel(x, y,
                           Color4B(uint8_t(x * 37 + y * 11), uint8_t(x * 5 + y * 23), uint8_t(200 - y),
                                   shown ? uint8_t(150 + (x + y) % 100) : 0));
        }
    return Texture::createWithImage(std::move(image));
}

long redrawnArea(const Renderer& renderer) {
    long area = 0;
    for (const Rect& r : renderer.getRedrawnRegions()) area += long(r.size.width) * long(r.size.height);
    return area;
}

}  // namespace

// A shaded triangle, its colours blended from corner to corner (as a gradient background draws).
class Shaded : public Node {
public:
    static Shaded* create() {
        auto* node = new Shaded();
        node->init();
        node->autorelease();
        return node;
    }
    void draw(Renderer* renderer, const AffineTransform& transform, const DrawParams&) override {
        renderer->drawTriangles(transform, {{8, 2}, {95, 20}, {30, 96}},
                                {Color4B(255, 0, 0, 120), Color4B(0, 255, 0, 200), Color4B(0, 0, 255, 60)});
    }
};

// The same scene built twice, each with pictures of its own, so that each renderer keeps its device copies.
struct Field {
    explicit Field(Scene* scene) {
        background = add(scene, pattern(90, 90, 255), 50, 50);
        stretched = add(scene, pattern(12, 12, 200), 40, 30);
        stretched->setScale(1.7f);
        flipped = add(scene, pattern(14, 10, 180), 70, 70);
        flipped->setFlippedX(true);
        mover = add(scene, pattern(10, 8, 160), 10, 30);
        turner = add(scene, pattern(16, 6, 220), 75, 20);
        auto* clip = ClippingRectangleNode::create(Rect(0, 0, 30, 30));
        clip->setPosition(5, 60);
        scene->addChild(clip);
        clipped = Sprite::createWithTexture(pattern(20, 20, 255));
        clipped->setPosition(0, 15);
        clip->addChild(clipped);
        // Shapes over everything, cut by the rectangles of what moves beneath them.
        auto* shapes = DrawNode::create();
        shapes->drawSolidRect(Vec2(0, 0), Vec2(100, 100), Color4B(0, 0, 0, 90));
        shapes->drawDot(Vec2(45, 35), 9.5f, Color4B(250, 200, 10, 140));
        shapes->drawSegment(Vec2(3, 5), Vec2(97, 48), 3.3f, Color4B(10, 240, 90, 170));
        scene->addChild(shapes);
        scene->addChild(Shaded::create());
    }
    static Sprite* add(Scene* scene, Texture* texture, float x, float y) {
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setPosition(x, y);
        scene->addChild(sprite);
        return sprite;
    }
    void frame(int n) {
        mover->setPosition(10.0f + float(n) * 4.3f, 30.0f + float(n % 3));  // through the stretched one
        turner->setRotation(float(n) * 7.0f);
        clipped->setPosition(float(n) * 2.5f, 15.0f);
        flipped->setVisible(n < 6 || n >= 9);  // a call goes, and comes back
    }
    Sprite *background, *stretched, *flipped, *mover, *turner, *clipped;
};

class PartialRedrawTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        changesOnly = Renderer::createOffscreen(100, 100);
        ASSERT_NE(changesOnly, nullptr);
        changesOnly->setRedrawsChangesOnly(true);
        changesOnly->setClearColor(Color4B(20, 30, 40, 255));
        renderer->setClearColor(Color4B(20, 30, 40, 255));
        other = Scene::create();
        other->retain();
    }
    void TearDown() override {
        other->release();
        RenderTest::TearDown();
    }
    // One frame as the window draws it (a fingerprinting visit, then the drawing) beside a whole redraw.
    void drawBoth() {
        changesOnly->setFingerprinting(true);
        changesOnly->renderFrame(other);
        changesOnly->setFingerprinting(false);
        changesOnly->renderFrame(other);
        renderer->renderFrame(scene);
    }
    void expectSamePicture() {
        const Image cut = changesOnly->readPixels();
        const Image whole = renderer->readPixels();
        ASSERT_EQ(cut.getData().size(), whole.getData().size());
        int differing = 0;
        for (int y = 0; y < whole.getHeight(); ++y)
            for (int x = 0; x < whole.getWidth(); ++x)
                if (cut.getPixel(x, y) != whole.getPixel(x, y)) ++differing;
        EXPECT_EQ(differing, 0);
    }
    std::unique_ptr<Renderer> changesOnly;
    Scene* other = nullptr;
};

TEST_F(PartialRedrawTest, ChangedPlacesAloneAreRedrawnAndThePictureIsTheSameAsAWholeRedraw) {
    Field wholeField(scene), cutField(other);
    drawBoth();
    expectSamePicture();
    const std::vector<Rect> whole = {Rect(0, 0, 100, 100)};
    EXPECT_EQ(changesOnly->getRedrawnRegions(), whole);  // the first frame is drawn whole

    for (int frame = 1; frame <= 12; ++frame) {
        SCOPED_TRACE(frame);
        wholeField.frame(frame);
        cutField.frame(frame);
        drawBoth();
        expectSamePicture();
        EXPECT_FALSE(changesOnly->getRedrawnRegions().empty());
        EXPECT_LT(redrawnArea(*changesOnly), 100L * 100L / 2);
        EXPECT_NE(changesOnly->getRedrawnRegions(), whole);
    }

    // Nothing changed: nothing is redrawn. Asked to, the whole picture is.
    drawBoth();
    expectSamePicture();
    EXPECT_TRUE(changesOnly->getRedrawnRegions().empty());
    changesOnly->invalidate();
    drawBoth();
    expectSamePicture();
    EXPECT_EQ(changesOnly->getRedrawnRegions(), whole);
}

// A slow animation moves, stretches or turns a picture by less than a pixel most frames: the frames whose pixels
// would not change redraw nothing, and every frame is still the same picture as a whole redraw.
TEST_F(PartialRedrawTest, APictureDriftingByLessThanAPixelIsRedrawnOnlyWhenItsPixelsChange) {
    struct Drift {
        explicit Drift(Scene* scene) {
            Field::add(scene, pattern(100, 100, 255), 50, 50);
            slow = Field::add(scene, pattern(14, 9, 190), 30.2f, 40.6f);
            still = Field::add(scene, pattern(9, 9, 140), 70.4f, 70.7f);
            swaying = Field::add(scene, pattern(12, 30, 200), 72.3f, 30.1f);
            swaying->setAnchorPoint(Vec2(0.5f, 0.0f));
        }
        void frame(int n) {
            slow->setPosition(30.2f + 0.23f * float(n), 40.6f - 0.17f * float(n));
            slow->setScale(1.3f + 0.011f * float(n));
            still->setPosition(70.4f + 0.01f * float(n), 70.7f);  // never crosses a pixel
            swaying->setRotation(2.0f + 0.09f * float(n));        // a sprout's sway, its tip a third of a pixel
        }
        Sprite *slow, *still, *swaying;
    };
    Drift wholeDrift(scene), cutDrift(other);
    drawBoth();
    int quiet = 0;
    for (int frame = 1; frame <= 30; ++frame) {
        SCOPED_TRACE(frame);
        wholeDrift.frame(frame);
        cutDrift.frame(frame);
        drawBoth();
        expectSamePicture();
        if (changesOnly->getRedrawnRegions().empty()) ++quiet;
    }
    EXPECT_GT(quiet, 3);
    EXPECT_LT(quiet, 27);
}

// A row of turned pictures overlapping their neighbours, swaying out of step as the sprouts of a field do, under a
// half-transparent cover: only the places of those that moved are redrawn, each apart, not one rectangle about the
// row, and every frame is the same picture as a whole redraw.
TEST_F(PartialRedrawTest, NeighboursThatSwayApartAreRedrawnEachInItsOwnPlace) {
    struct Row {
        explicit Row(Scene* scene) {
            Field::add(scene, pattern(100, 100, 255), 50, 50);
            for (int i = 0; i < 6; ++i) {
                Sprite* sprout = Field::add(scene, pattern(10, 30, 210), 10.0f + 15.0f * float(i), 30.0f);
                sprout->setAnchorPoint(Vec2(0.5f, 0.0f));
                sprouts.push_back(sprout);
            }
            auto* cover = DrawNode::create();
            cover->drawSolidRect(Vec2(0, 0), Vec2(100, 100), Color4B(0, 0, 0, 90));
            scene->addChild(cover);
        }
        void frame(int n) {
            // Every third one moves in a frame; each overlaps its neighbours.
            for (std::size_t i = 0; i < sprouts.size(); ++i)
                if ((int(i) + n) % 3 == 0) sprouts[i]->setRotation(4.0f * float(n % 5) - 8.0f + float(i));
        }
        std::vector<Sprite*> sprouts;
    };
    Row wholeRow(scene), cutRow(other);
    drawBoth();
    for (int frame = 1; frame <= 10; ++frame) {
        SCOPED_TRACE(frame);
        wholeRow.frame(frame);
        cutRow.frame(frame);
        drawBoth();
        expectSamePicture();
        const auto& regions = changesOnly->getRedrawnRegions();
        ASSERT_FALSE(regions.empty());
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const Rect& r : regions) {
            x0 = std::min(x0, r.getMinX()), y0 = std::min(y0, r.getMinY());
            x1 = std::max(x1, r.getMaxX()), y1 = std::max(y1, r.getMaxY());
        }
        EXPECT_LT(redrawnArea(*changesOnly), long((x1 - x0) * (y1 - y0)) * 3 / 4);
    }
}

// A turned picture is drawn only about its visible part: at every angle, scale and flip it is the picture that
// blending its whole quad gives, and a sway redraws about the figure, not about the picture's margins.
TEST_F(PartialRedrawTest, ATurnedPictureDrawnAboutItsVisiblePartIsThePictureOfItsWholeQuad) {
    renderer->setClipsToVisiblePixels(false);  // the reference blends every pixel of the quad
    struct Case {
        float angle, scale;
        bool flipX, flipY;
    };
    const Case cases[] = {{3.0f, 1.0f, false, false}, {-11.5f, 0.6f, false, false}, {37.0f, 1.8f, true, false},
                          {95.0f, 1.0f, false, true}, {-170.0f, 1.3f, true, true},  {0.4f, 2.6f, false, false},
                          {-2.2f, 0.35f, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        scene->removeAllChildren();
        other->removeAllChildren();
        Sprite* sprouts[2];
        Scene* scenes[2] = {scene, other};
        for (int i = 0; i < 2; ++i) {
            Field::add(scenes[i], pattern(100, 100, 255), 50, 50);
            sprouts[i] = Field::add(scenes[i], standing(30, 48), 47.3f, 21.6f);
            sprouts[i]->setAnchorPoint(Vec2(0.5f, 0.0f));
            sprouts[i]->setScale(c.scale);
            sprouts[i]->setFlippedX(c.flipX);
            sprouts[i]->setFlippedY(c.flipY);
            sprouts[i]->setRotation(c.angle);
        }
        changesOnly->invalidate();
        drawBoth();
        expectSamePicture();
        for (int frame = 1; frame <= 8; ++frame) {
            SCOPED_TRACE(frame);
            for (Sprite* sprout : sprouts) sprout->setRotation(c.angle + 1.7f * float(frame % 4) - 2.0f);
            drawBoth();
            expectSamePicture();
        }
    }
    // Upright and swaying a little, the redrawn places hold the figure (a third of the picture's width), not the
    // whole picture.
    scene->removeAllChildren();
    other->removeAllChildren();
    Field::add(other, pattern(100, 100, 255), 50, 50);
    Sprite* sprout = Field::add(other, standing(45, 60), 50.0f, 20.0f);
    sprout->setAnchorPoint(Vec2(0.5f, 0.0f));
    sprout->setRotation(1.0f);
    changesOnly->invalidate();
    drawBoth();
    sprout->setRotation(2.5f);
    drawBoth();
    ASSERT_FALSE(changesOnly->getRedrawnRegions().empty());
    EXPECT_LT(redrawnArea(*changesOnly), 45L * 62L * 2 / 3);
}

}  // namespace sprout_test
