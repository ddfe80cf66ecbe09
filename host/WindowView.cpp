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

using kPhase = HostOverlay::kTouchPhase;

// Touch ids the overlay sees: the mouse is 0 (as in the game), fingers are numbered from here by SDL's id.
constexpr int kFingerIdBase = 1000;

int fingerTouchId(SDL_FingerID finger) { return kFingerIdBase + static_cast<int>(finger & 0x3fffffff); }

bool isDismissKey(SDL_Keycode key) {
    return key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE || key == SDLK_ESCAPE || key == SDLK_AC_BACK;
}

}  // namespace

WindowView::WindowView(std::unique_ptr<engine::SdlView> inner, HostOverlay& overlay)
    : m_inner(std::move(inner)), m_overlay(overlay) {
    // A box over the game ends the touches the game had under way, as a phone's dialog does.
    m_overlay.setModalObserver([this] { m_inner->cancelAllTouches(); });
    m_overlay.setStripObserver([this] { syncStrip(); });
}

WindowView::~WindowView() {
    auto* director = engine::Director::getInstance();
    if (director->getView() == this) {
        director->setView(nullptr);
        director->setRenderer(nullptr);
    }
    m_overlay.setModalObserver(nullptr);
    m_overlay.setStripObserver(nullptr);
    // The SDL view installed it for itself but was never the director's view, so it would not clear it.
    engine::TextInput::getInstance().setStateObserver(nullptr);
}

void WindowView::attach() {
    m_inner->attach();
    engine::Director::getInstance()->setView(this);
    syncStrip();
}

void WindowView::syncStrip() {
    auto* director = engine::Director::getInstance();
    const float designWidth = director->getDesignResolutionSize().width;
    const float pixelsWide = m_inner->getFrameSize().width;
    const float strip = m_overlay.getBottomStripHeight();
    const int inset = designWidth > 0.0f && strip > 0.0f
                          ? static_cast<int>(std::lround(strip * pixelsWide / designWidth))
                          : 0;
    m_inner->setBottomInset(inset);
    frameSizeChanged();
}

void WindowView::frameSizeChanged() {
    const engine::Size frame = getFrameSize();
    auto* director = engine::Director::getInstance();
    if (director->getView() == this && frame.width > 0.0f && frame.height > 0.0f)
        director->setFrameSize(frame.width, frame.height);
}

void WindowView::setFullscreen(bool fullscreen) {
    SDL_Window* window = m_inner->getWindow();
    if (!window || fullscreen == isFullscreen()) return;
    if (fullscreen) m_windowed = getPlacement();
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
    return placement;
}

bool WindowView::isFullscreen() const {
    SDL_Window* window = m_inner->getWindow();
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

float WindowView::pixelRatio() const {
    SDL_Window* window = m_inner->getWindow();
    if (!window) return 1.0f;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return w > 0 ? getFrameSize().width / static_cast<float>(w) : 1.0f;
}

void WindowView::pollEvents() {
    // WebKit's work (page loads, snapshots, its reports to the web views) runs here, on the engine thread.
    WebKitRuntime::pump();
    if (!m_inner->getWindow()) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleSdlEvent(event);
}

void WindowView::present() {
    m_overlay.draw(m_inner->getRenderer());
    m_inner->present();
}

bool WindowView::offerTouch(int id, int phase, float pixelX, float pixelY) {
    return m_overlay.handleTouch(id, static_cast<kPhase>(phase), m_inner->convertPixelToPoint(pixelX, pixelY));
}

void WindowView::handleSdlEvent(const SDL_Event& event) {
    const float ratio = pixelRatio();
    // Finger positions are fractions of the whole window, strip and side bars included.
    const engine::Size frame(static_cast<float>(m_inner->getRenderer()->getPixelWidth()),
                             static_cast<float>(m_inner->getRenderer()->getPixelHeight()));
    switch (event.type) {
        case SDL_WINDOWEVENT: {
            m_inner->handleSdlEvent(event);
            syncStrip();
            const auto what = event.window.event;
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
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID &&
                offerTouch(0, static_cast<int>(event.type == SDL_MOUSEBUTTONDOWN ? kPhase::kBegan : kPhase::kEnded),
                           static_cast<float>(event.button.x) * ratio, static_cast<float>(event.button.y) * ratio))
                return;
            break;
        case SDL_MOUSEMOTION:
            if ((event.motion.state & SDL_BUTTON_LMASK) && event.motion.which != SDL_TOUCH_MOUSEID &&
                offerTouch(0, static_cast<int>(kPhase::kMoved), static_cast<float>(event.motion.x) * ratio,
                           static_cast<float>(event.motion.y) * ratio))
                return;
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const kPhase phase = event.type == SDL_FINGERDOWN ? kPhase::kBegan
                                 : event.type == SDL_FINGERUP ? kPhase::kEnded
                                                              : kPhase::kMoved;
            if (offerTouch(fingerTouchId(event.tfinger.fingerId), static_cast<int>(phase),
                           event.tfinger.x * frame.width, event.tfinger.y * frame.height))
                return;
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (event.type == SDL_KEYDOWN && !event.key.repeat && event.key.keysym.sym == SDLK_q &&
                (event.key.keysym.mod & KMOD_CTRL)) {
                engine::Log::info("window: Ctrl+Q, quitting");
                m_inner->requestClose();
                return;
            }
            if (m_overlay.isModal()) {
                if (event.type == SDL_KEYDOWN && !event.key.repeat && isDismissKey(event.key.keysym.sym))
                    m_overlay.dismissMessage();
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
