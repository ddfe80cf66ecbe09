#include "engine/SdlView.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/TextInput.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

EventKeyboard::KeyCode mapKey(SDL_Keycode key) {
    using K = EventKeyboard::KeyCode;
    // The range mappings need the KeyCode letters, digits and function keys to be consecutive and
    // in SDL's order: SDLK_c is 2 past SDLK_a, so it becomes kA + 2. Keypad digits lie outside
    // these ranges and end as kUnknown.
    if (key >= SDLK_a && key <= SDLK_z) return K(int(K::kA) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return K(int(K::k0) + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return K(int(K::kF1) + (key - SDLK_F1));
    switch (key) {
        case SDLK_ESCAPE: return K::kEscape;
        case SDLK_AC_BACK: return K::kBack;
        case SDLK_MENU: return K::kMenu;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return K::kEnter;
        case SDLK_SPACE: return K::kSpace;
        case SDLK_BACKSPACE: return K::kBackspace;
        case SDLK_TAB: return K::kTab;
        case SDLK_LEFT: return K::kLeft;
        case SDLK_RIGHT: return K::kRight;
        case SDLK_UP: return K::kUp;
        case SDLK_DOWN: return K::kDown;
        default: return K::kUnknown;
    }
}

}  // namespace

std::unique_ptr<SdlView> SdlView::createWindow(const std::string& title, int width, int height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::error("SdlView: cannot start SDL video: %s", SDL_GetError());
        return nullptr;
    }
    // From here on a failed step just returns: the unique_ptr destroys the half-built view, and
    // the destructor copes with a missing window or renderer.
    std::unique_ptr<SdlView> view(new SdlView());
    view->m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!view->m_window) {
        Log::error("SdlView: cannot open a %dx%d window: %s", width, height, SDL_GetError());
        return nullptr;
    }
    view->m_renderer = Renderer::createForWindow(view->m_window);
    if (!view->m_renderer) return nullptr;
    // Touch screens also send synthetic mouse events; we take the fingers themselves.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // SDL 2 may switch text input on when video starts; it should run only while a text field is
    // active, which the observer set in attach() takes care of.
    SDL_StopTextInput();
    return view;
}

std::unique_ptr<SdlView> SdlView::createOffscreen(int width, int height) {
    // m_window stays null, and that is how the other methods recognise an offscreen view.
    std::unique_ptr<SdlView> view(new SdlView());
    view->m_renderer = Renderer::createOffscreen(width, height);
    if (!view->m_renderer) return nullptr;
    return view;
}

SdlView::~SdlView() {
    Director* director = Director::getInstance();
    // Another view may have been attached since, so the shared pointers are cleared only if they
    // still belong to this one.
    if (director->getView() == this) {
        director->setView(nullptr);
        director->setRenderer(nullptr);
        TextInput::getInstance().setStateObserver(nullptr);
    }
    if (Renderer::getCurrent() == m_renderer.get()) Renderer::setCurrent(nullptr);
    // The renderer draws into the window and has to go first. Left to the member destructors, it
    // would be released only after SDL_DestroyWindow.
    m_renderer.reset();
    if (m_window) SDL_DestroyWindow(m_window);
}

void SdlView::attach() {
    Director* director = Director::getInstance();
    director->setView(this);
    director->setRenderer(m_renderer.get());
    Renderer::setCurrent(m_renderer.get());
    frameSizeChanged();
    if (m_window) {
        TextInput::getInstance().setStateObserver([this](bool active, const Rect& area) {
            if (active) {
                // SDL wants the input area in window coordinates (origin top-left); the input method's window
                // opens below it.
                const float k = Director::getInstance()->getContentScale() / pixelRatio();
                const Size frame = getFrameSize();
                SDL_Rect r{int(area.origin.x * k), int((frame.height / pixelRatio()) - (area.getMaxY() * k)),
                           int(area.size.width * k), int(area.size.height * k)};
                SDL_SetTextInputRect(&r);
                if (!m_textInputActive) SDL_StartTextInput();
            } else if (m_textInputActive) {
                SDL_StopTextInput();
            }
            m_textInputActive = active;
        });
    }
}

Size SdlView::getFrameSize() const {
    if (!m_renderer) return Size::ZERO;
    return Size(float(m_renderer->getPixelWidth() - 2 * getSideInset()),
                float(m_renderer->getPixelHeight() - getBottomInset()));
}

void SdlView::setWidestAspect(float widthOverHeight) {
    // Zero, negative, infinite and NaN values all become 0, which means no side bars. Doing this
    // before the comparison matters, as NaN would never equal the stored value.
    const float aspect = widthOverHeight > 0.0f && std::isfinite(widthOverHeight) ? widthOverHeight : 0.0f;
    if (aspect == m_widestAspect) return;
    m_widestAspect = aspect;
    frameSizeChanged();
}

// Width of one side bar in pixels, 0 if the picture is not wider than allowed. For 1920x1080 with
// a widest aspect of 1.5 the column is 1620 wide, so each bar gets 150. An odd remainder is
// rounded down, which leaves the frame one pixel wider than the column.
int SdlView::getSideInset() const {
    if (!m_renderer || m_widestAspect <= 0.0f) return 0;
    const int width = m_renderer->getPixelWidth();
    const int column = static_cast<int>(
        std::lround(float(m_renderer->getPixelHeight() - getBottomInset()) * m_widestAspect));
    return column > 0 && column < width ? (width - column) / 2 : 0;
}

int SdlView::getBottomInset() const {
    if (!m_renderer) return 0;
    // Limited on reading rather than on storing, so a window that shrinks and grows again gets its
    // full inset back. At least one pixel row stays for the frame: 900 asked of a 600 high picture
    // gives 599.
    return std::clamp(m_bottomInset, 0, std::max(0, m_renderer->getPixelHeight() - 1));
}

void SdlView::setBottomInset(int pixels) {
    const int inset = std::max(0, pixels);
    if (inset == m_bottomInset) return;
    m_bottomInset = inset;
    frameSizeChanged();
}

bool SdlView::setFrameSize(int width, int height) {
    if (m_window) {
        // Here the size is in window units, while an offscreen view takes pixels; on a high-DPI
        // screen the resulting frame can therefore be larger than the numbers passed in.
        SDL_SetWindowSize(m_window, width, height);
        m_renderer->resize(0, 0);
    } else if (!m_renderer->resize(width, height)) {
        return false;
    }
    frameSizeChanged();
    return true;
}

void SdlView::frameSizeChanged() {
    const Size frame = getFrameSize();
    Director* director = Director::getInstance();
    // An empty frame, as from a window without area, is not passed on, so the Director keeps its
    // last usable size.
    if (director->getView() == this && frame.width > 0 && frame.height > 0) {
        director->setFrameSize(frame.width, frame.height);
    }
}

// Pixels per window unit, for instance 1600 pixels across 800 units gives 2. Without a window, or
// with one of zero width, it is 1.
float SdlView::pixelRatio() const {
    if (!m_window) return 1.0f;
    int w = 0, h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    return w > 0 ? float(m_renderer->getPixelWidth()) / float(w) : 1.0f;
}

void SdlView::beginFrame() {
    m_renderer->setPointScale(Director::getInstance()->getContentScale());
    const int inset = getBottomInset();
    const int side = getSideInset();
    m_renderer->setViewport(inset > 0 || side > 0
                                ? Rect(float(side), 0.0f, float(m_renderer->getPixelWidth() - 2 * side),
                                       float(m_renderer->getPixelHeight() - inset))
                                : Rect());
    m_renderer->beginFrame();
}

void SdlView::present() { m_renderer->endFrame(); }

void SdlView::dispatchTouch(const SdlTouchDecoder::Decoded& touch) {
    // A filter that returns true consumes the touch, and the game's handlers never see it.
    if (m_touchFilter && m_touchFilter(touch)) return;
    const std::vector<TouchPoint> points{{touch.id, touch.x, touch.y}};
    switch (touch.phase) {
        case SdlTouchDecoder::kPhase::kBegan: handleTouchesBegin(points); break;
        case SdlTouchDecoder::kPhase::kMoved: handleTouchesMove(points); break;
        case SdlTouchDecoder::kPhase::kEnded: handleTouchesEnd(points); break;
        case SdlTouchDecoder::kPhase::kCancelled: handleTouchesCancel(points); break;
    }
}

void SdlView::pollEvents() {
    if (!m_window) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleSdlEvent(event);
}

bool SdlView::handleEditingKey(const SDL_KeyboardEvent& key, bool pressed) {
    using Move = TextInputDelegate::kCaretMove;
    TextInput& input = TextInput::getInstance();
    const bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
    const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    auto move = [&](Move m) {
        if (pressed) input.moveCaret(m, shift);
        return true;
    };
    switch (key.keysym.sym) {
        case SDLK_BACKSPACE:
            if (pressed) input.deleteBackward();
            return true;
        case SDLK_DELETE:
            if (pressed) input.deleteForward();
            return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            if (pressed) input.returnPressed();
            return true;
        case SDLK_LEFT: return move(Move::kLeft);
        case SDLK_RIGHT: return move(Move::kRight);
        case SDLK_UP: return move(Move::kUp);
        case SDLK_DOWN: return move(Move::kDown);
        case SDLK_HOME: return move(ctrl ? Move::kTextStart : Move::kLineStart);
        case SDLK_END: return move(ctrl ? Move::kTextEnd : Move::kLineEnd);
        default: break;
    }
    if (!ctrl) return false;
    switch (key.keysym.sym) {
        case SDLK_a:
            if (pressed) input.selectAll();
            return true;
        case SDLK_c:
        case SDLK_x:
            if (pressed) {
                const std::string selected = input.getSelectedText();
                if (!selected.empty()) {
                    SDL_SetClipboardText(selected.c_str());
                    if (key.keysym.sym == SDLK_x) input.deleteBackward();
                }
            }
            return true;
        case SDLK_v:
            if (pressed && SDL_HasClipboardText()) {
                char* text = SDL_GetClipboardText();
                if (text) input.insertText(text);
                SDL_free(text);
            }
            return true;
        default: return false;
    }
}

void SdlView::handleSdlEvent(const SDL_Event& event) {
    // Finger positions are fractions of the whole picture, strip and side bars included.
    const Size drawable(float(m_renderer->getPixelWidth()), float(m_renderer->getPixelHeight()));
    if (const auto touch = m_touchDecoder.decode(event, pixelRatio(), drawable)) {
        dispatchTouch(*touch);
        return;
    }
    switch (event.type) {
        case SDL_QUIT: m_closeRequested = true; break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_RESIZED) {
                m_renderer->resize(0, 0);
                frameSizeChanged();
                Director::getInstance()->requestDraw();
            } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SHOWN ||
                       event.window.event == SDL_WINDOWEVENT_RESTORED) {
                // What the window showed may be gone: draw it again even if the picture is the same.
                Director::getInstance()->requestDraw();
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Releases may never come now: the filter hears of its touches ending, the game's end at once.
                for (const SdlTouchDecoder::Decoded& touch : m_touchDecoder.cancelAll())
                    if (m_touchFilter) m_touchFilter(touch);
                cancelAllTouches();
            }
            break;
        case SDL_TEXTINPUT: TextInput::getInstance().insertText(event.text.text); break;
        case SDL_TEXTEDITING: TextInput::getInstance().setCompositionText(event.edit.text); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool pressed = event.type == SDL_KEYDOWN;
            TextInput& input = TextInput::getInstance();
            if (input.isActive() && handleEditingKey(event.key, pressed)) break;
            if (event.key.repeat) break;
            handleKey(mapKey(event.key.keysym.sym), pressed);
            break;
        }
        default: break;
    }
}

}  // namespace engine
