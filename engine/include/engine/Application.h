// Application: the base of the game's application object, and the frame loop that drives the director.
//
// The game derives from it and implements the launch, background and foreground handlers; the host (desktop
// main(), tests, headless play) creates the one instance, gives it a view, and calls run() or steps frames itself.
// Exactly one Application exists at a time; getInstance() returns it.
//
// The loop, one frame per turn:
//   the wait for the frame (a window only; see below), the frame callback (scripted play injects input here),
//   view->pollEvents() (input is dispatched now), the wait for answers (headless only), Director::mainLoop(dt),
//   and the end check (quit(), the view's close request, the frame limit). Input is read after the wait, so what
//   arrives meanwhile shows in this frame.
// The wait for answers: a headless frame (no view, or a headless one) first lets every answer source of the
// engine's queue post what was asked of it (EngineThreadQueue::settleAnswers), so a download or a host service's
// answer lands on the frame after the one that asked, whatever the machine's speed. A window's frame never waits.
// The delta: with a fixed delta set, or with no view or a headless view, every frame is exactly that long
// (the animation interval unless set) and the loop never sleeps. In a window the loop waits on the frame clock
// until the next frame is due at the animation interval and hands over the measured time (at most 0.25 s, so a
// stalled window does not fast-forward the game).
//
// Background and foreground: enterBackground()/enterForeground() call the handlers once per transition (a second
// call in the same state does nothing) and cancel touches still down. The game's handlers stop and restart the
// director's frame loop themselves.
//
// Engine thread only: the thread that calls run() (or stepFrame()) is the engine thread.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

class View;

// Bit depths asked of the window's drawing surface.
struct ContextAttributes {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
};

// Monotonic time for frame pacing. Injectable so that a test can drive a "real-time" loop without waiting.
class FrameClock {
public:
    virtual ~FrameClock() = default;
    // Seconds from an arbitrary start.
    virtual double now() = 0;
    virtual void sleepUntil(double time) = 0;
};

// std::chrono::steady_clock, sleeping with std::this_thread.
class SteadyFrameClock : public FrameClock {
public:
    double now() override;
    void sleepUntil(double time) override;
};

class Application {
public:
    static Application* getInstance();

    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Called first by launch(); sets the context attributes before the view is made. Default: leave them.
    virtual void initContextAttributes() {}
    // Builds the first scene. Returning false ends the launch (run() returns 1).
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    void setContextAttributes(const ContextAttributes& attributes) { m_contextAttributes = attributes; }
    const ContextAttributes& getContextAttributes() const { return m_contextAttributes; }

    // ---- the loop ----
    // Not owned. Also hands the view and its frame size to the director.
    void setView(View* view);
    View* getView() const { return m_view; }
    // Every frame exactly this long, never sleeping (0: the default described above).
    void setFixedDelta(float seconds) { m_fixedDelta = seconds > 0.0f ? seconds : 0.0f; }
    float getFixedDelta() const { return m_fixedDelta; }
    // Not owned; null goes back to the steady clock.
    void setFrameClock(FrameClock* clock);
    // run() ends after this many frames (0: no limit).
    void setFrameLimit(uint64_t frames) { m_frameLimit = frames; }
    // Headless frames wait for answers (on by default). Off for a run that must see work still under way, as a
    // quit in the middle of a download.
    void setWaitsForAnswers(bool waits) { m_waitsForAnswers = waits; }
    bool getWaitsForAnswers() const { return m_waitsForAnswers; }
    // Runs at the start of every frame, before input is polled.
    void setFrameCallback(std::function<void()> callback) { m_frameCallback = std::move(callback); }

    // initContextAttributes, then applicationDidFinishLaunching. Marks this thread as the engine thread.
    bool launch();
    // One frame. False once the loop should end.
    bool stepFrame();
    // launch() and frames until the end; 0 on a normal end, 1 when the launch failed.
    int run();
    // Ends the loop after the current frame.
    void quit() { m_quitRequested = true; }
    bool isQuitRequested() const { return m_quitRequested; }
    uint64_t getFrameCount() const { return m_frames; }

    // ---- lifecycle transitions, from the host, the window or a script ----
    void enterBackground();
    void enterForeground();
    bool isInBackground() const { return m_inBackground; }

private:
    float nextDelta();
    bool shouldEnd() const;

    ContextAttributes m_contextAttributes;
    View* m_view = nullptr;
    float m_fixedDelta = 0.0f;
    FrameClock* m_clock = nullptr;
    SteadyFrameClock m_steadyClock;
    uint64_t m_frameLimit = 0;
    std::function<void()> m_frameCallback;
    bool m_waitsForAnswers = true;
    bool m_quitRequested = false;
    bool m_inBackground = false;
    uint64_t m_frames = 0;
    bool m_pacingStarted = false;
    double m_lastFrameTime = 0.0;
    double m_nextFrameTime = 0.0;
};

}  // namespace engine
