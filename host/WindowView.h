// WindowView: the view `sprout` plays in when it has a window. It wraps the engine's SDL view: keys and text go to
// the host overlay first (the message box takes all input while it shows), the rest to the SDL view, which turns
// it into the game's touches, keys and text input. The SDL view's touch decoder hands each touch to the overlay
// before the game (its touch filter): the box, the banner and the text field take the touches on themselves. Each
// frame it draws the overlay above the scene before the picture is shown, so screenshots include it.
//
// While the overlay's banner takes a strip at the bottom, the SDL view keeps those rows out of the game
// (SdlView::setBottomInset): the frame size reported to the director is the window above the strip, so the scene
// stays 750 points wide and ends right above the banner; a touch on the strip comes out below the scene (y < 0),
// where the banner takes it.
//
// Window life: minimised or hidden → onHidden (the executable runs the background sequence), restored or shown →
// onShown (the foreground sequence). Losing the focus cancels touches under way and calls onFocusLost (the
// executable saves what changed): the game keeps running in a window that is visible behind another one, as an
// idle game should.
//
// Ctrl+Q asks to quit, as closing the window does (the game saves on the way out). Full screen (setFullscreen; the
// executable binds F11 to it) keeps the game's shape: a portrait column in the middle of a wide screen.
//
// Owns the SDL view; the overlay belongs to the caller and must outlive it. Engine thread only.
#pragma once

#include "WindowPlacement.h"

#include "engine/SdlView.h"
#include "engine/View.h"

#include <functional>
#include <memory>

union SDL_Event;

namespace host {

class HostOverlay;

class WindowView : public engine::View {
public:
    struct Callbacks {
        std::function<void()> onHidden;
        std::function<void()> onShown;
        std::function<void()> onFocusLost;
    };

    // `inner` is a window (or, in tests, an offscreen view fed with synthetic events).
    WindowView(std::unique_ptr<engine::SdlView> inner, HostOverlay& overlay);
    ~WindowView() override;

    // Makes this the director's view and the SDL view's renderer the director's renderer.
    void attach();
    void setCallbacks(Callbacks callbacks) { m_callbacks = std::move(callbacks); }

    engine::SdlView& getSdlView() { return *m_inner; }
    // Full screen on the window's display (desktop resolution) or back to the window it was.
    void setFullscreen(bool fullscreen);
    void toggleFullscreen() { setFullscreen(!isFullscreen()); }
    bool isFullscreen() const;
    // Where the window is, for the next run: its windowed size and position (those it had before full screen
    // while it is full screen) and whether it is full screen.
    WindowPlacement getPlacement() const;
    // The inside of the window should be at x, y: checked once more when the window manager has framed the window
    // (SDL learns the frame's thickness only then), and moved there if it is not.
    void expectPosition(int x, int y);
    engine::Renderer* getRenderer() const { return m_inner->getRenderer(); }
    bool isHidden() const { return m_hidden; }

    engine::Size getFrameSize() const override { return m_inner->getFrameSize(); }
    void pollEvents() override;
    void beginFrame() override { m_inner->beginFrame(); }
    void present() override;
    bool isCloseRequested() const override { return m_inner->isCloseRequested(); }
    void requestClose() override { m_inner->requestClose(); }
    bool isHeadless() const override { return m_inner->isHeadless(); }

    // One SDL event, as pollEvents handles it.
    void handleSdlEvent(const SDL_Event& event);

private:
    void frameSizeChanged();
    // The SDL view's bottom inset from the overlay's strip at the current scale, then the director's frame size.
    void syncStrip();

    std::unique_ptr<engine::SdlView> m_inner;
    HostOverlay& m_overlay;
    Callbacks m_callbacks;
    bool m_hidden = false;
    void checkExpectedPosition();

    WindowPlacement m_windowed;  // the window's geometry before it went full screen
    bool m_positionExpected = false;
    int m_expectedX = 0;
    int m_expectedY = 0;
};

}  // namespace host
