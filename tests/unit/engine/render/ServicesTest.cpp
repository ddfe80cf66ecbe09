// Screen capture, the web view's headless backend, the edit box and the SDL view.
#include "RenderFixture.h"

#include "TempDir.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/ScreenCapture.h"
#include "engine/SdlView.h"
#include "engine/Sprite.h"
#include "engine/Label.h"
#include "engine/TextInput.h"
#include "engine/TextureCache.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/WebView.h"

#include <SDL.h>

using namespace engine;
using namespace engine::ui;

namespace sprout_test {

// Gives each capture test a running scene with one red 20x20 square centred at (10, 90). In a
// 100x100 picture it covers columns 0 to 19 and rows 0 to 19 counted from the top. Files are
// written below a temporary directory of the test's own.
class CaptureTest : public RenderTest {
protected:
    void SetUp() override {
        // Must come first: it resets the director and creates the scene that the lines below fill
        // and run.
        RenderTest::SetUp();
        FileUtils::getInstance()->setWritablePath(dir.path());
        Sprite* s = Sprite::createWithTexture(solid(Color4B(255, 0, 0, 255), 20, 20));
        s->setPosition(10, 90);  // near the top-left corner
        scene->addChild(s);
        Director::getInstance()->runWithScene(scene);
    }
    sprout::test::TempDir dir;
};

TEST_F(CaptureTest, CapturesTheDrawnFrameToPngAndJpegAfterTheFrame) {
    auto view = SdlView::createOffscreen(100, 100);
    ASSERT_NE(view, nullptr);
    view->attach();
    // Design size and frame size are equal, so one scene point is one pixel and the checks below
    // can use scene numbers directly.
    Director::getInstance()->setDesignResolutionSize(100, 100, ResolutionPolicy::FixedWidth);
    Director::getInstance()->setFrameSize(100, 100);
    std::vector<std::pair<bool, std::string>> results;
    auto done = [&](bool ok, const std::string& path) { results.emplace_back(ok, path); };
    // Both captures are asked for before a frame runs, so one drawn frame has to serve several
    // requests, in the order they were made.
    ScreenCapture::captureScreen(done, "shot.png");
    ScreenCapture::captureScreen(done, "screenshot.jpg");
    EXPECT_TRUE(results.empty());  // never inside the call
    Director::getInstance()->mainLoop(1.0f / 30);
    Director::getInstance()->mainLoop(1.0f / 30);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[0].first);
    // The callback receives the full path below the writable directory, not the bare name that was
    // passed in.
    EXPECT_EQ(results[0].second, dir.file("shot.png"));
    EXPECT_EQ(results[1].second, dir.file("screenshot.jpg"));
    for (const char* name : {"shot.png", "screenshot.jpg"}) {
        Image image;
        ASSERT_TRUE(image.initWithImageFile(dir.file(name))) << name;
        EXPECT_EQ(image.getWidth(), 100);
        // Pixel (10, 10) counts from the top left and falls inside the red square, while (80, 80)
        // is bare background. The tolerance of 12 is for JPEG, which does not keep colours
        // exactly.
        EXPECT_TRUE(near(image.getPixel(10, 10), Color4B(255, 0, 0, 255), 12)) << name;
        EXPECT_TRUE(near(image.getPixel(80, 80), Color4B(0, 0, 0, 255), 12)) << name;
    }
    // The view goes while the director is still set up, before the fixture's TearDown resets it.
    view.reset();
}

// Headless play draws only the frames something looks at: a capture the game asks for, or requestDraw.
TEST_F(CaptureTest, OnDemandDrawingDrawsOnlyCapturedOrRequestedFrames) {
    auto view = SdlView::createOffscreen(100, 100);
    ASSERT_NE(view, nullptr);
    view->attach();
    Director* director = Director::getInstance();
    director->setDesignResolutionSize(100, 100, ResolutionPolicy::FixedWidth);
    director->setFrameSize(100, 100);
    director->setDrawsEveryFrame(false);
    // The loop still counts its frames when nothing is drawn: five in total, none drawn.
    for (int i = 0; i < 5; ++i) director->mainLoop(1.0f / 30);
    EXPECT_EQ(director->getDrawnFrames(), 0u);
    EXPECT_EQ(director->getTotalFrames(), 5u);

    bool saved = false;
    // The request itself makes the next frame draw. The result is looked at after a second loop,
    // which must not draw again, so the count stays at 1.
    ScreenCapture::captureScreen([&](bool ok, const std::string&) { saved = ok; }, "asked.png");
    director->mainLoop(1.0f / 30);
    EXPECT_EQ(director->getDrawnFrames(), 1u);
    director->mainLoop(1.0f / 30);
    EXPECT_TRUE(saved);
    EXPECT_EQ(director->getDrawnFrames(), 1u);
    Image image;
    ASSERT_TRUE(image.initWithImageFile(dir.file("asked.png")));
    EXPECT_TRUE(near(image.getPixel(10, 10), Color4B(255, 0, 0, 255)));

    // One request is good for one frame: two loops raise the count from 1 to 2.
    director->requestDraw();
    director->mainLoop(1.0f / 30);
    director->mainLoop(1.0f / 30);
    EXPECT_EQ(director->getDrawnFrames(), 2u);
    // Back in the usual mode both loops draw, from 2 to 4.
    director->setDrawsEveryFrame(true);
    director->mainLoop(1.0f / 30);
    director->mainLoop(1.0f / 30);
    EXPECT_EQ(director->getDrawnFrames(), 4u);
    view.reset();
}

// A window leaves a picture that would not change alone, and draws again when it does change or is asked to.
TEST_F(CaptureTest, UnchangedPicturesAreNotDrawnAgain) {
    auto view = SdlView::createOffscreen(100, 100);
    ASSERT_NE(view, nullptr);
    view->attach();
    Director* director = Director::getInstance();
    director->setDesignResolutionSize(100, 100, ResolutionPolicy::FixedWidth);
    director->setFrameSize(100, 100);
    director->setSkipsUnchangedFrames(true);
    // The first loop draws; the other three would give the same picture and are skipped.
    for (int i = 0; i < 4; ++i) director->mainLoop(1.0f / 30);
    EXPECT_EQ(director->getDrawnFrames(), 1u);

    // The red square added in SetUp, which is the scene's first child.
    Node* sprite = scene->getChildren().front();
    sprite->setPosition(30, 60);
    // The first loop draws the move and the second finds nothing new, so two loops add one drawn
    // frame.
    director->mainLoop(1.0f / 30);
    director->mainLoop(1.0f / 30);
    EXPECT_EQ(director->getDrawnFrames(), 2u);
    const Image moved = view->getRenderer()->readPixels();
    // Scene y 60 is 40 rows from the top, the middle of the moved square.
    EXPECT_TRUE(near(moved.getPixel(30, 40), Color4B(255, 0, 0, 255)));

    // A change of opacity alone, with nothing moved, also has to count as a changed picture.
    sprite->setOpacity(128);
    director->mainLoop(1.0f / 30);
    EXPECT_EQ(director->getDrawnFrames(), 3u);
    // From here the scene stays as it is: an explicit request draws once (4), and a capture draws
    // once more over its two loops (5).
    director->requestDraw();
    director->mainLoop(1.0f / 30);
    EXPECT_EQ(director->getDrawnFrames(), 4u);
    bool saved = false;
    ScreenCapture::captureScreen([&](bool ok, const std::string&) { saved = ok; }, "still.png");
    director->mainLoop(1.0f / 30);
    director->mainLoop(1.0f / 30);
    EXPECT_TRUE(saved);
    EXPECT_EQ(director->getDrawnFrames(), 5u);
    view.reset();
}

TEST_F(CaptureTest, WorksWithoutARendererAndRefusesUnknownFormats) {
    // No view is attached in this test, yet a capture still has to produce a correct picture.
    Director::getInstance()->setDesignResolutionSize(100, 100, ResolutionPolicy::FixedWidth);
    Director::getInstance()->setFrameSize(100, 100);
    std::vector<std::pair<bool, std::string>> results;
    auto done = [&](bool ok, const std::string& path) { results.emplace_back(ok, path); };
    ScreenCapture::captureScreen(done, "plain.png");
    // An extension that cannot be written still gets its callback, with false, so a caller waiting
    // for the result is not left hanging.
    ScreenCapture::captureScreen(done, "shot.bmp");
    // A single loop is enough here for both results.
    Director::getInstance()->mainLoop(1.0f / 30);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[0].first);
    EXPECT_FALSE(results[1].first);
    Image image;
    ASSERT_TRUE(image.initWithImageFile(dir.file("plain.png")));
    EXPECT_TRUE(near(image.getPixel(10, 10), Color4B(255, 0, 0, 255)));
}

TEST(ImageTest, RoundTripsAndRejectsGarbage) {
    sprout::test::TempDir dir;
    Image image(4, 3);
    // One marked pixel off the diagonal of a 4x3 image shows swapped axes or a flipped picture.
    // PNG is lossless, so the colour is compared exactly.
    image.setPixel(1, 2, Color4B(10, 200, 30, 255));
    ASSERT_TRUE(image.saveToFile(dir.file("a.png")));
    Image back;
    ASSERT_TRUE(back.initWithImageFile(dir.file("a.png")));
    EXPECT_EQ(back.getWidth(), 4);
    EXPECT_EQ(back.getPixel(1, 2), Color4B(10, 200, 30, 255));
    // The extension chooses the format, and an unsupported one makes the call return false.
    EXPECT_FALSE(image.saveToFile(dir.file("a.gif")));
    const uint8_t junk[] = {1, 2, 3, 4, 5};
    // The failed decode is expected, so its message is kept off the test output; logging is turned
    // on again below for the tests that follow.
    Log::setStderrEnabled(false);
    EXPECT_FALSE(back.initWithImageData(junk, sizeof junk));
    // A failed load does not keep the old picture: the 4x3 image read above is gone.
    EXPECT_TRUE(back.isEmpty());
    Log::setStderrEnabled(true);
}

class WebViewTest : public RenderTest {};

// Drives the web view through its headless backend, which keeps what it was asked to do and lets
// the test play the part of the page. The callbacks write into local vectors by reference, so
// those vectors have to outlive every load and navigation made here.
TEST_F(WebViewTest, HeadlessBackendRecordsRequestsAndReportsLoads) {
    Director::getInstance()->runWithScene(scene);
    WebView* web = WebView::create();
    web->setAnchorPoint(Vec2::ZERO);
    web->setPosition(10, 20);
    web->setContentSize(Size(300, 400));
    scene->addChild(web);
    auto* backend = static_cast<HeadlessWebViewBackend*>(web->getBackend());
    std::vector<std::string> finished, js;
    web->setOnDidFinishLoading([&](WebView*, const std::string& url) { finished.push_back(url); });
    web->setOnJSCallback([&](WebView*, const std::string& url) { js.push_back(url); });
    // Vetoes a load by returning false; here that is any address containing "blocked".
    web->setOnShouldStartLoading(
        [](WebView*, const std::string& url) { return url.find("blocked") == std::string::npos; });
    // Addresses with this scheme are messages from the page: they go to the JS callback and are
    // not loaded.
    web->setJavascriptInterfaceScheme("sprout");

    web->loadURL("http://127.0.0.1:18082/wall.html");
    // Loading is reported from the next frame, not from inside loadURL, so a caller may finish its
    // own setup first.
    EXPECT_TRUE(finished.empty());
    Director::getInstance()->mainLoop(1.0f / 30);
    EXPECT_EQ(finished, std::vector<std::string>{"http://127.0.0.1:18082/wall.html"});

    web->evaluateJS("orderBy('new')");
    EXPECT_EQ(backend->getEvaluatedScripts(), std::vector<std::string>{"orderBy('new')"});
    // False means the page did not move: the address was handed to the JS callback instead.
    EXPECT_FALSE(backend->simulateNavigation("sprout://market?id=1"));
    EXPECT_EQ(js, std::vector<std::string>{"sprout://market?id=1"});
    EXPECT_FALSE(backend->simulateNavigation("http://x/blocked"));
    EXPECT_TRUE(backend->simulateNavigation("http://x/next"));
    EXPECT_EQ(backend->getCurrentUrl(), "http://x/next");
    EXPECT_TRUE(web->canGoBack());
    // The first load and "next" finished; the message and the blocked address added nothing.
    EXPECT_EQ(finished.size(), 2u);

    EXPECT_TRUE(backend->isVisible());
    // With the anchor at zero the frame starts at the node's position, and it is not cut to the
    // 100x100 scene.
    EXPECT_EQ(backend->getFrame(), Rect(10, 20, 300, 400));
    web->setVisible(false);
    EXPECT_FALSE(backend->isVisible());
    // Shown again so that the hiding checked after removal comes from leaving the tree and not
    // from the call above.
    web->setVisible(true);
    // Held while the backend is looked at: leaving the tree hides it, and the parent's reference was the last.
    engine::RefPtr<WebView> held(web);
    web->removeFromParent();
    EXPECT_FALSE(backend->isVisible());
}

class EditBoxTest : public RenderTest {
protected:
    // Writes each callback down as one string, so the test can compare what happened and in which
    // order in a single check.
    struct Delegate : EditBoxDelegate {
        std::vector<std::string> log;
        void editBoxEditingDidBegin(EditBox*) override { log.push_back("begin"); }
        void editBoxEditingDidEnd(EditBox*) override { log.push_back("end"); }
        void editBoxTextChanged(EditBox*, const std::string& t) override { log.push_back("changed " + t); }
        void editBoxReturn(EditBox*) override { log.push_back("return"); }
    };
};

TEST_F(EditBoxTest, TapFocusesTypedUtf8IsInsertedAndReturnEnds) {
    Director::getInstance()->runWithScene(scene);
    Director::getInstance()->mainLoop(1.0f / 30);
    HeadlessView view(Size(100, 100));
    EditBox* box = EditBox::create(Size(80, 30));
    box->setPosition(50, 50);
    box->setPlaceHolder("ここに入力してください");
    scene->addChild(box);
    Delegate d;
    box->setDelegate(&d);
    TextInput& input = TextInput::getInstance();
    input.insertText("ignored");  // nobody has the focus yet
    // The tap lands on the box's position; both the press and the release are sent before the
    // focus is checked.
    view.handleTouchesInPoints(EventTouch::kEventCode::kBegan, {{1, Vec2(50, 50)}});
    view.handleTouchesInPoints(EventTouch::kEventCode::kEnded, {{1, Vec2(50, 50)}});
    EXPECT_TRUE(box->isEditing());
    // Text still being composed by an input method is not part of the value: getText stays empty
    // and no change is logged.
    input.setCompositionText("もや");
    EXPECT_EQ(box->getText(), "");
    input.insertText("もやし");
    // The line break is dropped and the "1" kept, so the log goes on with "もやし1".
    input.insertText("\n1");
    // Deletes a whole character and not a byte: the first call removes "1", the second the three
    // bytes of "し".
    input.deleteBackward();
    input.deleteBackward();
    EXPECT_EQ(box->getText(), "もや");
    // The delegate hears "return" before "end".
    input.returnPressed();
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(d.log, (std::vector<std::string>{"begin", "changed もやし", "changed もやし1", "changed もやし",
                                               "changed もや", "return", "end"}));
    // The limit counts characters and cuts the insertion instead of refusing it: "もや" already
    // holds two, so one of the five typed characters fits.
    box->setMaxLength(3);
    box->openKeyboard();
    input.insertText("あいうえお");
    EXPECT_EQ(box->getText(), "もやあ");
    render();  // draws text, caret and clip without trouble
    // Leaving the tree while editing must also give up the keyboard focus, or typed text would
    // still be meant for a box that is gone.
    box->removeFromParent();
    EXPECT_FALSE(input.isActive());
}

// A field's framed background stretched to another size and drawn at a fractional scale: its rim runs unbroken
// along every side (the nine pieces of the picture meet without a row or a column of the picture lost between
// them, which showed as gaps in the rim of the game's text fields).
TEST_F(EditBoxTest, TheStretchedFrameRunsUnbrokenAlongEverySide) {
    constexpr int kWidth = 480, kHeight = 80, kRim = 4;
    engine::Image frame(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool rim = x < kRim || y < kRim || x >= kWidth - kRim || y >= kHeight - kRim;
            frame.setPixel(x, y, rim ? Color4B(120, 80, 40, 255) : Color4B(255, 255, 255, 255));
        }
    TextureCache::getInstance()->addImage(std::move(frame), "test-field-frame");
    renderer = engine::Renderer::createOffscreen(400, 100);
    ASSERT_NE(renderer, nullptr);
    EditBox* box = EditBox::create(Size(520, 72), "test-field-frame");
    box->setAnchorPoint(Vec2::ZERO);
    box->setPosition(10, 10);
    box->setScale(0.6f);  // 312 x 43.2 pixels
    scene->addChild(box);
    render();
    const auto rimAt = [&](int x, int y) { return at(x, y).r < 200; };
    // Every column has the rim at the top and the bottom; every row has it at the left and the right.
    for (int x = 12; x <= 10 + 312 - 3; ++x) {
        EXPECT_TRUE(rimAt(x, 10) || rimAt(x, 11)) << "bottom rim broken at x " << x;
        EXPECT_TRUE(rimAt(x, 52) || rimAt(x, 51)) << "top rim broken at x " << x;
    }
    for (int y = 12; y <= 50; ++y) {
        EXPECT_TRUE(rimAt(10, y) || rimAt(11, y)) << "left rim broken at y " << y;
        EXPECT_TRUE(rimAt(321, y) || rimAt(320, y)) << "right rim broken at y " << y;
    }
    // Inside, the fill only: no seam between the pieces (the window's background showing through).
    for (int y = 14; y <= 48; ++y)
        for (int x : {15, 60, 118, 166, 224, 270, 316})
            EXPECT_TRUE(near(at(x, y), Color4B(255, 255, 255, 255), 8))
                << "a seam inside the field at " << x << "," << y;
}

// The multi-line field a player writes a message in: text goes in at the caret, replaces a selection, wraps and
// keeps line breaks; the caret keys move by letter and by line, Shift selects, and the input method's composition
// shows at the caret until it is committed there.
TEST_F(EditBoxTest, MultilineFieldEditsAtTheCaretAndSelects) {
    Director::getInstance()->runWithScene(scene);
    Director::getInstance()->mainLoop(1.0f / 30);
    HeadlessView view(Size(400, 400));
    EditBox* box = EditBox::create(Size(300, 200));
    box->setAnchorPoint(Vec2::ZERO);
    box->setInputMode(EditBox::kInputMode::kAny);
    box->setFontSize(24);
    scene->addChild(box);
    Delegate d;
    box->setDelegate(&d);
    TextInput& input = TextInput::getInstance();
    using Move = TextInputDelegate::kCaretMove;
    box->setText("もやしを育てています");
    box->openKeyboard();
    EXPECT_EQ(box->getCaret(), 10);

    // Return starts a line instead of ending the editing; a line break keeps its place.
    input.returnPressed();
    input.insertText("#sprout");
    EXPECT_TRUE(box->isEditing());
    EXPECT_EQ(box->getText(), "もやしを育てています\n#sprout");
    EXPECT_EQ(box->getTextLabel()->getStringNumLines(), 2);
    const Rect second = box->getCaretRect();
    input.moveCaret(Move::kUp, false);
    EXPECT_GT(box->getCaretRect().getMidY(), second.getMidY()) << "up goes to the first line";
    input.moveCaret(Move::kLineStart, false);
    EXPECT_EQ(box->getCaret(), 0);
    input.moveCaret(Move::kLineEnd, false);
    EXPECT_EQ(box->getCaret(), 10);
    input.moveCaret(Move::kDown, false);
    EXPECT_EQ(box->getTextLabel()->getCaretLine(box->getCaret()), 1);

    // In the middle: typed text goes in at the caret; Shift+Left selects, typing replaces the selection.
    box->setSelection(3, 3);
    input.insertText("の");
    EXPECT_EQ(box->getText(), "もやしのを育てています\n#sprout");
    input.moveCaret(Move::kLeft, true);
    input.moveCaret(Move::kLeft, true);
    EXPECT_EQ(input.getSelectedText(), "しの");
    input.insertText("し");
    EXPECT_EQ(box->getText(), "もやしを育てています\n#sprout");
    EXPECT_EQ(box->getCaret(), 3);
    input.deleteForward();
    input.deleteBackward();
    EXPECT_EQ(box->getText(), "もや育てています\n#sprout");

    // The composition shows at the caret, not in the text, and is committed there.
    input.setCompositionText("しを");
    EXPECT_EQ(box->getText(), "もや育てています\n#sprout");
    EXPECT_EQ(box->getTextLabel()->getString(), "もやしを育てています\n#sprout");
    EXPECT_EQ(box->getCompositionText(), "しを");
    input.insertText("しを");
    EXPECT_EQ(box->getText(), "もやしを育てています\n#sprout");
    EXPECT_EQ(box->getCaret(), 4);

    // A long line wraps inside the box; select all and delete empties it.
    box->setText(std::string(40 * 3, 'x').replace(0, 0, "もやし"));
    EXPECT_GT(box->getTextLabel()->getStringNumLines(), 2);
    EXPECT_LE(box->getTextLabel()->getContentSize().width, 300.0f);
    input.selectAll();
    input.deleteBackward();
    EXPECT_EQ(box->getText(), "");
    render();
    box->removeFromParent();
}

// A tap puts the caret where it lands and a drag selects the letters it passed over.
TEST_F(EditBoxTest, TapPlacesTheCaretAndDragSelects) {
    Director::getInstance()->runWithScene(scene);
    Director::getInstance()->mainLoop(1.0f / 30);
    HeadlessView view(Size(400, 400));
    EditBox* box = EditBox::create(Size(360, 100));
    box->setAnchorPoint(Vec2::ZERO);
    box->setInputMode(EditBox::kInputMode::kAny);
    box->setText("abcdefgh");
    scene->addChild(box);
    const Label* label = box->getTextLabel();
    const auto at = [&](int index) {
        return box->convertToWorldSpace(label->getPosition() + Vec2(label->getCaretRect(index).origin.x + 1.0f,
                                                                    label->getCaretRect(index).getMidY()));
    };
    view.handleTouchesInPoints(EventTouch::kEventCode::kBegan, {{1, at(2)}});
    EXPECT_TRUE(box->isEditing());
    EXPECT_EQ(box->getCaret(), 2);
    view.handleTouchesInPoints(EventTouch::kEventCode::kMoved, {{1, at(6)}});
    view.handleTouchesInPoints(EventTouch::kEventCode::kEnded, {{1, at(6)}});
    EXPECT_EQ(box->getSelectionStart(), 2);
    EXPECT_EQ(box->getSelectionEnd(), 6);
    EXPECT_EQ(box->getSelectedText(), "cdef");
    render();
    box->removeFromParent();
}

TEST(SdlViewTest, WindowTurnsMouseAndFingersIntoTouchesAndFollowsResizes) {
    auto view = SdlView::createWindow("test", 375, 667);
    // Creating a window needs a video driver; on machines without one the test is skipped and not
    // failed.
    if (!view) GTEST_SKIP() << "no video driver";
    Director* director = Director::getInstance();
    director->reset();
    director->setDesignResolutionSize(750, 1334, ResolutionPolicy::FixedWidth);
    view->attach();
    EXPECT_EQ(director->getVisibleSize().width, 750.0f);
    // The fixed-width policy keeps 750 across and takes the height from the window's shape: 750 *
    // 667 / 375 = 1334.
    EXPECT_NEAR(director->getVisibleSize().height, 750.0f * 667 / 375, 1.0f);
    SDL_SetWindowSize(view->getWindow(), 375, 375);
    SDL_Event resize{};
    resize.type = SDL_WINDOWEVENT;
    resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    // The event is built by hand and passed straight in, so the test does not depend on SDL's
    // queue. A square window gives 750 by 750.
    view->handleSdlEvent(resize);
    EXPECT_EQ(director->getVisibleSize().width, 750.0f);
    EXPECT_NEAR(director->getVisibleSize().height, 750.0f, 1.0f);

    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 10;
    e.button.y = 10;
    view->handleSdlEvent(e);
    EXPECT_EQ(view->getActiveTouchCount(), 1u);
    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.fingerId = 7;
    f.tfinger.x = 0.5f;
    f.tfinger.y = 0.5f;
    view->handleSdlEvent(f);
    // The mouse and the finger are separate touches and can be down together.
    EXPECT_EQ(view->getActiveTouchCount(), 2u);
    // The same event is sent again with just its type changed, so the finger id still matches the
    // one that went down.
    f.type = SDL_FINGERUP;
    view->handleSdlEvent(f);
    e.type = SDL_MOUSEBUTTONUP;
    view->handleSdlEvent(e);
    EXPECT_EQ(view->getActiveTouchCount(), 0u);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    view->handleSdlEvent(quit);
    // Quitting is recorded as a request; the view stays alive until its owner lets it go.
    EXPECT_TRUE(view->isCloseRequested());
    view.reset();
    // Checked before the reset, so it shows that the view's own destruction took it off the
    // director.
    EXPECT_EQ(director->getView(), nullptr);
    director->reset();
}

}  // namespace sprout_test
