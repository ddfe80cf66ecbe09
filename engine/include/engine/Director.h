// Director: runs the scene, the frame loop's steps, the design resolution and the engine-wide services
// (scheduler, action manager, event dispatcher). A singleton on the engine thread.
//
// The frame loop itself belongs to the application (engine/Application.h): it calls `mainLoop(dt)` once per frame
// with the frame's delta, measured in a window and fixed in headless runs and tests, which therefore step frames
// with no sleeping. See Node.h for the order of work inside a frame.
//
// Scenes: the director retains the running scene (and a pending or fading one). runWithScene enters the first
// scene at once; replaceScene switches at the start of the next frame: without a fade the old scene exits (and is
// cleaned up) before the new one enters; with a fade the new one enters at once, the old one is drawn above it
// with falling opacity for the given time (its timers and actions still run, its listeners are quiet), then exits.
// A second replace before the switch wins over the first; a replace during a fade ends that fade first.
//
// Drawing, when a renderer is set: view->beginFrame() (with a view), the running scene's visit with the identity
// transform (scene points), the fading scene's above it, view->present().
//
// Which frames are drawn: every one by default (a window). With setDrawsEveryFrame(false) (headless play) a frame
// is drawn only when something will look at it: a capture is pending on the director's renderer
// (Renderer::requestCapture, which ScreenCapture::captureScreen and the host's screenshots use), or someone called
// requestDraw() since the last drawn frame. Nothing of the game's state may depend on drawing, so both ways give
// the same game; a frame that is not drawn skips the whole visit.
//
// A window can also leave unchanged pictures alone (setSkipsUnchangedFrames): each frame is first visited with the
// renderer fingerprinting (see Renderer), and drawn and presented only when the fingerprint differs from the last
// drawn frame's, so a still screen costs a visit per frame and an animated one draws at its own pace. A capture
// or requestDraw() always draws (the window's exposure asks for one). A renderer that redraws only what changed
// (Renderer::setRedrawsChangesOnly, the software-drawn window) uses that visit to redraw only the changed places;
// requestDraw() makes it redraw the whole picture.
#pragma once

#include "engine/Types.h"

#include <cstdint>
#include <functional>

namespace engine {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;
class View;

enum class ResolutionPolicy {
    // The scene is always `width` points wide; its height follows the window's aspect ratio.
    FixedWidth,
};

class Director {
public:
    static Director* getInstance();

    // ---- scenes ----
    void runWithScene(Scene* scene);
    // Replaces at the start of the next frame (the old scene exits, then the new one enters).
    void replaceScene(Scene* scene);
    // Cross-fade over `seconds`: the new scene enters at once, the old one fades out above it and then exits.
    void replaceScene(Scene* scene, float seconds);
    Scene* getRunningScene() const;
    bool isInTransition() const;

    // ---- frame loop ----
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const;
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const;
    // One frame: queue, scheduler, actions, draw (when a renderer is set), autorelease pool. Does nothing but
    // drain the queue while the loop is stopped.
    void mainLoop(float dt);
    uint64_t getTotalFrames() const;
    // Whether every frame is drawn (true, the default) or only frames something looks at (see above).
    void setDrawsEveryFrame(bool every);
    bool getDrawsEveryFrame() const;
    // The next frame is drawn (this one, when called before its drawing), whichever way frames are drawn.
    void requestDraw();
    // Frames drawn so far (reset() starts again at 0).
    uint64_t getDrawnFrames() const;
    // Whether a frame whose picture would not change is left undrawn (false, the default: every frame drawn).
    void setSkipsUnchangedFrames(bool skips);
    bool getSkipsUnchangedFrames() const;
    // The delta of the frame being run (or of the last one).
    float getDeltaTime() const;
    // Whether the wall clock, when fixed, moves with each frame's delta (default true).
    void setAdvancesFixedClock(bool advances);

    // ---- resolution ----
    // Dispatched (a custom event, no payload) whenever the visible size changes once something is laid out: a
    // window resized, full screen entered or left, the banner strip shown or hidden.
    static constexpr const char* kEventVisibleSizeChanged = "director_visible_size_changed";
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // The window's (or offscreen surface's) size in pixels; recomputes the visible size.
    void setFrameSize(float widthPixels, float heightPixels);
    Size getFrameSize() const;
    Size getDesignResolutionSize() const;
    // The scene's visible area in points, and its origin.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Size getWinSize() const { return getVisibleSize(); }
    // Pixels per point.
    float getContentScale() const;
    void setDisplayStats(bool show);
    bool isDisplayStats() const;

    // ---- services ----
    Scheduler* getScheduler() const;
    ActionManager* getActionManager() const;
    EventDispatcher* getEventDispatcher() const;
    // The renderer draws the running scene each frame; none in pure-logic tests.
    void setRenderer(Renderer* renderer);
    Renderer* getRenderer() const;
    void setView(View* view);
    View* getView() const;

    // Thread-safe: runs `task` on the engine thread at the start of the next frame.
    void runOnEngineThread(std::function<void()> task);

    // Ends the running scene (exit callbacks run) and forgets every scheduled timer, action and listener, the
    // renderer and the view; the frame loop settings go back to their defaults. For tests and process shutdown.
    void reset();

    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

private:
    Director();
    void setNextScene();
    void finishFade();
    void updateVisibleSize();
    // The running scene and the fading one above it, between the view's beginFrame and present.
    void drawScenes();
    struct State;
    State* m_state;
};

}  // namespace engine
