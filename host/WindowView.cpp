#include "WindowView.h"

#include "WebKitWebView.h"

#include "HostOverlay.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/TextInput.h"

#include <SDL.h>

#include <cmath>

namespace host {

namespace {

// The overlay's phases are the game's, one for one.
HostOverlay::kTouchPhase overlayPhase(engine::SdlTouchDecoder::kPhase phase) {
    using kPhase = engine::SdlTouchDecoder::kPhase;
    switch (phase) {
        case kPhase::kBegan: return HostOverlay::kTouchPhase::kBegan;
        case kPhase::kMoved: return HostOverlay::kTouchPhase::kMoved;
        case kPhase::kEnded: return HostOverlay::kTouchPhase::kEnded;
        case kPhase::kCancelled: return HostOverlay::kTouchPhase::kCancelled;
    }
    return HostOverlay::kTouchPhase::kCancelled;
}

bool isDismissKey(SDL_Keycode key) {
    return key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE || key == SDLK_ESCAPE || key == SDLK_AC_BACK;
}

}  // namespace

WindowView::WindowView(std::unique_ptr<engine::SdlView> inner, HostOverlay& overlay)
    : m_inner(std::move(inner)), m_overlay(overlay) {
    // A box over the game ends the touches the game had under way, as a phone's dialog does.
    m_overlay.setModalObserver([this] { m_inner->cancelAllTouches(); });
    m_overlay.setStripObserver([this] { syncStrip(); });
    // The SDL view decodes pointer events; the overlay sees each touch first, and keeps those on itself.
    m_inner->setTouchFilter([this](const engine::SdlTouchDecoder::Decoded& touch) {
        return m_overlay.handleTouch(touch.id, overlayPhase(touch.phase),
                                     m_inner->convertPixelToPoint(touch.x, touch.y));
    });
}

WindowView::~WindowView() {
    auto* director = engine::Director::getInstance();
    // Another view may have been attached since; in that case the director's view and renderer are
    // left alone.
    if (director->getView() == this) {
        director->setView(nullptr);
        director->setRenderer(nullptr);
    }
    // The overlay outlives this view and its observers capture `this`, so a later strip or box
    // change would call into a destroyed object if they stayed set.
    m_overlay.setModalObserver(nullptr);
    m_overlay.setStripObserver(nullptr);
    m_inner->setTouchFilter(nullptr);
    // The SDL view installed it for itself but was never the director's view, so it would not clear it.
    engine::TextInput::getInstance().setStateObserver(nullptr);
}

void WindowView::attach() {
    m_inner->attach();
    // Must come before syncStrip, whose size report is dropped unless this is already the
    // director's view.
    engine::Director::getInstance()->setView(this);
    syncStrip();
}

void WindowView::syncStrip() {
    auto* director = engine::Director::getInstance();
    const float designWidth = director->getDesignResolutionSize().width;
    const float pixelsWide = m_inner->getFrameSize().width;
    const float strip = m_overlay.getBottomStripHeight();
    // Converts design points to window pixels: a strip of 100 points at a design width of 750, in
    // a window 1500 pixels wide, gives an inset of 200. The width check avoids dividing by zero
    // while no design size is set.
    const int inset = designWidth > 0.0f && strip > 0.0f
                          ? static_cast<int>(std::lround(strip * pixelsWide / designWidth))
                          : 0;
    // Set before frameSizeChanged reads the frame size, so that the director gets the height
    // without the strip.
    m_inner->setBottomInset(inset);
    frameSizeChanged();
}

void WindowView::frameSizeChanged() {
    const engine::Size frame = getFrameSize();
    auto* director = engine::Director::getInstance();
    // An empty frame is not reported, so the director keeps the last size it was given.
    if (director->getView() == this && frame.width > 0.0f && frame.height > 0.0f)
        director->setFrameSize(frame.width, frame.height);
}

void WindowView::setFullscreen(bool fullscreen) {
    SDL_Window* window = m_inner->getWindow();
    if (!window || fullscreen == isFullscreen()) return;
    if (fullscreen) m_windowed = getPlacement();
    m_positionExpected = false;
    if (SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        engine::Log::warning("window: cannot %s full screen: %s", fullscreen ? "enter" : "leave", SDL_GetError());
        return;
    }
    // Back in a window, the window it was (not every video driver restores it by itself).
    if (!fullscreen && m_windowed.width > 0 && m_windowed.height > 0) {
        SDL_SetWindowSize(window, m_windowed.width, m_windowed.height);
        if (m_windowed.x && m_windowed.y) SDL_SetWindowPosition(window, *m_windowed.x, *m_windowed.y);
    }
    engine::Log::info("window: %s", fullscreen ? "full screen" : "windowed");
    m_inner->getRenderer()->resize(0, 0);
    syncStrip();
}

void WindowView::expectPosition(int x, int y) {
    m_positionExpected = true;
    m_expectedX = x;
    m_expectedY = y;
}

void WindowView::checkExpectedPosition() {
    SDL_Window* window = m_inner->getWindow();
    if (!m_positionExpected || !window) return;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0 || (top <= 0 && left <= 0)) return;
    m_positionExpected = false;
    int x = 0, y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    if (x == m_expectedX && y == m_expectedY) return;
    engine::Log::info("window: framed at %d,%d instead of %d,%d; moved back", x, y, m_expectedX, m_expectedY);
    SDL_SetWindowPosition(window, m_expectedX, m_expectedY);
}

WindowPlacement WindowView::getPlacement() const {
    if (isFullscreen()) {
        WindowPlacement placement = m_windowed;
        placement.fullscreen = true;
        return placement;
    }
    WindowPlacement placement;
    SDL_Window* window = m_inner->getWindow();
    if (!window) return placement;
    SDL_GetWindowSize(window, &placement.width, &placement.height);
    int x = 0, y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    placement.x = x;
    placement.y = y;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0) {
        placement.frameLeft = left;
        placement.frameTop = top;
    }
    return placement;
}

bool WindowView::isFullscreen() const {
    SDL_Window* window = m_inner->getWindow();
    // SDL's desktop full-screen flag contains this bit, so the test holds for both kinds of full
    // screen.
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void WindowView::pollEvents() {
    // WebKit's work (page loads, snapshots, its reports to the web views) runs here, on the engine thread.
    WebKitRuntime::pump();
    if (!m_inner->getWindow()) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleSdlEvent(event);
    checkExpectedPosition();
}

void WindowView::present() {
    m_overlay.draw(m_inner->getRenderer());
    m_inner->present();
}

void WindowView::handleSdlEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_WINDOWEVENT: {
            m_inner->handleSdlEvent(event);
            syncStrip();
            const auto what = event.window.event;
            if (what == SDL_WINDOWEVENT_FOCUS_LOST) {
                if (m_callbacks.onFocusLost) m_callbacks.onFocusLost();
                return;
            }
            if (what != SDL_WINDOWEVENT_MINIMIZED && what != SDL_WINDOWEVENT_HIDDEN &&
                what != SDL_WINDOWEVENT_RESTORED && what != SDL_WINDOWEVENT_SHOWN && what != SDL_WINDOWEVENT_MAXIMIZED)
                return;
            // The window's state now, not the event's: a window that is mapped sends a stale "hidden" first.
            bool away = what == SDL_WINDOWEVENT_MINIMIZED || what == SDL_WINDOWEVENT_HIDDEN;
            if (SDL_Window* window = m_inner->getWindow())
                away = (SDL_GetWindowFlags(window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
            if (away && !m_hidden) {
                m_hidden = true;
                m_inner->cancelAllTouches();
                if (m_callbacks.onHidden) m_callbacks.onHidden();
            } else if (!away && m_hidden) {
                m_hidden = false;
                if (m_callbacks.onShown) m_callbacks.onShown();
            }
            return;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (event.type == SDL_KEYDOWN && !event.key.repeat && event.key.keysym.sym == SDLK_q &&
                (event.key.keysym.mod & KMOD_CTRL)) {
                engine::Log::info("window: Ctrl+Q, quitting");
                m_inner->requestClose();
                return;
            }
            if (m_overlay.isVideoPlaying()) {
                // The video keeps the keyboard; F8 (stop the video) and F11 (full screen) still reach the desktop.
                if (event.key.keysym.sym != SDLK_F8 && event.key.keysym.sym != SDLK_F11) return;
                break;
            }
            if (m_overlay.isModal()) {
                // Full screen is the window's, not the game's: a box open over the game does not keep it.
                if (event.type == SDL_KEYDOWN && !event.key.repeat && event.key.keysym.sym == SDLK_F11) {
                    toggleFullscreen();
                    return;
                }
                if (event.type == SDL_KEYDOWN && !event.key.repeat && isDismissKey(event.key.keysym.sym))
                    m_overlay.dismissMessage();
                return;
            }
            // Escape ends the typing in the text field, as a phone's keyboard button would hide it.
            if (event.key.keysym.sym == SDLK_ESCAPE && m_overlay.isTextFieldEditing()) {
                if (event.type == SDL_KEYDOWN) m_overlay.endTextFieldEditing();
                return;
            }
            break;
        case SDL_TEXTINPUT:
        case SDL_TEXTEDITING:
            if (m_overlay.isModal()) return;
            break;
        default: break;
    }
    m_inner->handleSdlEvent(event);
}

}  // namespace host
