// The window's shape and keys: a window wider than the game's portrait shape (a wide desktop window, full screen)
// shows the game in a centred column with dark bars and maps touches from the column's edge; Ctrl+Q asks to quit.
// A WindowView around an offscreen SDL view, fed synthetic SDL events.
#include "HostOverlay.h"
#include "WindowView.h"

#include "../OverlayWindowTest.h"

#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/SdlView.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

class WindowShapeTest : public sprout::test::OverlayWindowTest {
protected:
    void press(int pixelX, int pixelY) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = pixelX;
        e.button.y = pixelY;
        view->handleSdlEvent(e);
        e.type = SDL_MOUSEBUTTONUP;
        view->handleSdlEvent(e);
    }
    void keyWith(SDL_Keycode code, Uint16 mod) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = code;
        e.key.keysym.mod = mod;
        view->handleSdlEvent(e);
    }
};

TEST_F(WindowShapeTest, AWideWindowShowsTheGameInACentredColumnAndMapsTouchesFromItsEdge) {
    auto& sdl = view->getSdlView();
    sdl.setWidestAspect(750.0f / 1334.0f);
    ASSERT_TRUE(sdl.setFrameSize(2 * kWidth, kHeight));
    windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED);
    // The game keeps its shape: 750 points wide, as tall as before, not a squat field 2,668 points wide.
    EXPECT_EQ(sdl.getSideInset(), kWidth / 2);
    EXPECT_FLOAT_EQ(engine::Director::getInstance()->getVisibleSize().width, 750.0f);
    EXPECT_FLOAT_EQ(engine::Director::getInstance()->getVisibleSize().height, 1334.0f);

    const engine::Image picture = frame();
    ASSERT_EQ(picture.getWidth(), 2 * kWidth);
    const int row = kHeight / 2;
    EXPECT_EQ(picture.getPixel(kWidth, row), kGround);          // the middle of the column
    EXPECT_EQ(picture.getPixel(kWidth / 2 + 5, row), kGround);  // just inside its left edge
    EXPECT_NE(picture.getPixel(kWidth / 2 - 5, row), kGround);  // the bar beside it
    EXPECT_NE(picture.getPixel(2 * kWidth - kWidth / 2 + 5, row), kGround);

    // A press at the column's left edge is at the scene's left edge; one on a bar is outside the scene.
    const engine::Vec2 edge = sdl.convertPixelToPoint(static_cast<float>(kWidth / 2 + 10), static_cast<float>(row));
    EXPECT_NEAR(edge.x, 10.0f, 0.01f);
    EXPECT_NEAR(edge.y, 1334.0f - row, 0.01f);
    EXPECT_LT(sdl.convertPixelToPoint(10.0f, static_cast<float>(row)).x, 0.0f);
    press(kWidth, row);
    EXPECT_EQ(gameTouches, (std::vector<std::string>{"began", "ended"}));

    // A narrow, tall window is all game, as before.
    ASSERT_TRUE(sdl.setFrameSize(kWidth, 2 * kHeight));
    windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED);
    EXPECT_EQ(sdl.getSideInset(), 0);
    EXPECT_FLOAT_EQ(engine::Director::getInstance()->getVisibleSize().height, 2 * 1334.0f);
}

TEST_F(WindowShapeTest, CtrlQAsksToQuitAndAPlainQGoesToTheGame) {
    keyWith(SDLK_q, KMOD_NONE);
    EXPECT_FALSE(view->isCloseRequested());
    EXPECT_EQ(gameKeys, 1);
    keyWith(SDLK_q, KMOD_LCTRL);
    EXPECT_TRUE(view->isCloseRequested());
    EXPECT_EQ(gameKeys, 1);
}

}  // namespace
