// SdlView: the engine's View on SDL2. Two kinds:
//  - a window (resizable; the director keeps 750 points of width and lets the height follow the window's aspect
//    ratio), drawn with SDL's renderer; the mouse becomes touch 0, fingers of a touch screen become touches 1..n
//    (SdlTouchDecoder, the one place that reads SDL's pointer events), keys become keyboard events, and SDL text input (with IME composition) goes to the focused edit box,
//    with the editing keys (backspace, delete, return, the caret keys, Shift to select, Ctrl+A, Ctrl+X/C/V on the
//    system clipboard);
//  - an offscreen view: a software renderer on a surface of a fixed pixel size, no display and no input of its own
//    (scripts feed touches through View's helpers).
// attach() makes it the director's view and renderer (and the current renderer for screen capture).
//
// Either kind can keep a strip of rows at the bottom out of the game (setBottomInset; the desktop host draws its ad
// banner there): the frame size, and so the director's visible height, is the picture above the strip, the scene
// is drawn into that part only (the renderer's viewport), and window pixels still convert to scene points from the
// top, so a touch on the strip comes out below the scene (y < 0). Screenshots read the whole picture.
//
// A window wider than the game's widest shape (setWidestAspect; the game is a portrait game) shows the game in a
// centred column of that shape, with dark bars either side, instead of a squat field: the frame size is the
// column's, drawing goes into it, and pixels convert to points from its left edge (a touch on a bar lands outside
// the scene).
//
// Owns the window and the renderer. Engine thread only.
#pragma once

#include "engine/Renderer.h"
#include "engine/SdlTouchDecoder.h"
#include "engine/View.h"

#include <functional>
#include <memory>
#include <string>

struct SDL_Window;
struct SDL_KeyboardEvent;
union SDL_Event;

namespace engine {

class SdlView : public View {
public:
    // nullptr (and a log line) when no window can be opened (no display).
    static std::unique_ptr<SdlView> createWindow(const std::string& title, int widthPixels, int heightPixels);
    static std::unique_ptr<SdlView> createOffscreen(int widthPixels, int heightPixels);
    ~SdlView() override;

    // Director: this view, its renderer, the frame size. Renderer::setCurrent too.
    void attach();

    Size getFrameSize() const override;
    void pollEvents() override;
    void beginFrame() override;
    void present() override;
    bool isCloseRequested() const override { return m_closeRequested; }
    void requestClose() override { m_closeRequested = true; }
    bool isHeadless() const override { return m_window == nullptr; }

    Renderer* getRenderer() const { return m_renderer.get(); }
    SDL_Window* getWindow() const { return m_window; }
    // Offscreen: a new surface size (and the director's frame size when attached).
    bool setFrameSize(int widthPixels, int heightPixels);
    // Rows at the bottom of the picture kept out of the game (0: none; clamped to leave one row for the game).
    // Updates the director's frame size when this view is attached.
    void setBottomInset(int pixels);
    int getBottomInset() const;
    // The widest frame shape the game is shown in, width over height (0, the default: any shape).
    void setWidestAspect(float widthOverHeight);
    // Pixels on each side of the game's column (0 unless the picture is wider than the widest aspect).
    int getSideInset() const;
    float getFrameLeft() const override { return static_cast<float>(getSideInset()); }

    // One SDL event, as pollEvents handles it (tests feed synthetic events).
    void handleSdlEvent(const SDL_Event& event);
    // Sees every touch the decoder reads before the game does; true keeps that touch from the game (the desktop
    // host's overlay takes touches on its boxes and banner this way, with the game's touch ids). When the window
    // loses the focus the filter is handed each touch still down as cancelled.
    using TouchFilter = std::function<bool(const SdlTouchDecoder::Decoded& touch)>;
    void setTouchFilter(TouchFilter filter) { m_touchFilter = std::move(filter); }

private:
    SdlView() = default;
    void frameSizeChanged();
    float pixelRatio() const;
    // An editing key while a text field has the focus; true when it was the field's.
    bool handleEditingKey(const SDL_KeyboardEvent& key, bool pressed);
    // The filter first, then the game.
    void dispatchTouch(const SdlTouchDecoder::Decoded& touch);

    SDL_Window* m_window = nullptr;
    std::unique_ptr<Renderer> m_renderer;
    bool m_closeRequested = false;
    SdlTouchDecoder m_touchDecoder;
    TouchFilter m_touchFilter;
    int m_bottomInset = 0;
    float m_widestAspect = 0.0f;
    bool m_textInputActive = false;
};

}  // namespace engine
