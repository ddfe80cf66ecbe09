// View: the window (or offscreen surface) the game shows in, as the frame loop sees it. The render layer
// implements it with SDL (a real window, or an offscreen surface for headless runs); HeadlessView below is the
// bare one for pure-logic runs and tests.
//
// Each frame the application asks the view to poll input, which the view turns into touch and key events with
// the helpers here (they convert window pixels to scene points and keep one Touch per finger), then the director
// runs the frame; when a renderer is set, the director calls beginFrame() before drawing and present() after.
//
// Owned by the application (or the test); the director only points at it. Engine thread only.
#pragma once

#include "engine/Event.h"
#include "engine/Types.h"

#include <map>
#include <vector>

namespace engine {

class Touch;

class View {
public:
    View();
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // The drawable size in pixels.
    virtual Size getFrameSize() const = 0;
    // Reads pending window input and dispatches it (through the handle* helpers).
    virtual void pollEvents() = 0;
    virtual void beginFrame() {}
    // Shows the finished frame.
    virtual void present() = 0;
    // The user asked to close the window (or a script asked to quit).
    virtual bool isCloseRequested() const = 0;
    virtual void requestClose() = 0;
    // No window: the frame loop steps a fixed delta and never sleeps.
    virtual bool isHeadless() const = 0;

    // ---- input, for implementations and scripted play ----
    struct TouchPoint {
        int id = 0;
        float x = 0.0f;  // window pixels, origin top-left
        float y = 0.0f;
    };
    void handleTouchesBegin(const std::vector<TouchPoint>& points);
    void handleTouchesMove(const std::vector<TouchPoint>& points);
    void handleTouchesEnd(const std::vector<TouchPoint>& points);
    void handleTouchesCancel(const std::vector<TouchPoint>& points);
    // The same with positions already in scene points (origin bottom-left, y up): scripted play and tests.
    void handleTouchesInPoints(EventTouch::kEventCode code, const std::vector<std::pair<int, Vec2>>& points);
    void handleKey(EventKeyboard::KeyCode key, bool pressed);
    // Cancels every touch still down (the window lost focus, the app went to the background).
    void cancelAllTouches();
    std::size_t getActiveTouchCount() const { return m_touches.size(); }

    // Window pixels (origin top-left) to scene points, with the director's content scale.
    Vec2 convertPixelToPoint(float x, float y) const;
    // Pixels left of the game's frame (a window wider than the game's widest shape shows it in a centred column).
    virtual float getFrameLeft() const { return 0.0f; }

private:
    void dispatch(EventTouch::kEventCode code, const std::vector<std::pair<int, Vec2>>& points);

    std::map<int, Touch*> m_touches;  // retained while the finger is down
};

// A view with no window: a fixed frame size, no input of its own (scripts feed it), nothing to present.
class HeadlessView : public View {
public:
    explicit HeadlessView(Size frameSizePixels = Size(750.0f, 1334.0f)) : m_frameSize(frameSizePixels) {}

    Size getFrameSize() const override { return m_frameSize; }
    void setFrameSize(const Size& size) { m_frameSize = size; }
    void pollEvents() override {}
    void present() override { ++m_presentedFrames; }
    bool isCloseRequested() const override { return m_closeRequested; }
    void requestClose() override { m_closeRequested = true; }
    bool isHeadless() const override { return true; }
    unsigned getPresentedFrames() const { return m_presentedFrames; }

private:
    Size m_frameSize;
    bool m_closeRequested = false;
    unsigned m_presentedFrames = 0;
};

}  // namespace engine
