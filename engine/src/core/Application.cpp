#include "engine/Application.h"

#include "engine/Director.h"
#include "engine/EngineThreadQueue.h"
#include "engine/Log.h"
#include "engine/Types.h"
#include "engine/View.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace engine {

namespace {
Application* g_instance = nullptr;
// A window that stalled (dragged, suspended) must not fast-forward the game by the whole stall.
constexpr double kMaxMeasuredDelta = 0.25;
// Longer than any request's own time limit (the HTTP client's default is 30 s).
constexpr double kMaxAnswerWait = 120.0;
}  // namespace

double SteadyFrameClock::now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SteadyFrameClock::sleepUntil(double time) {
    const double wait = time - now();
    if (wait > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

Application* Application::getInstance() { return g_instance; }

Application::Application() {
    if (g_instance) Log::error("Application: a second instance replaces the first");
    g_instance = this;
    m_clock = &m_steadyClock;
}

Application::~Application() {
    if (g_instance == this) g_instance = nullptr;
}

void Application::setView(View* view) {
    m_view = view;
    Director* director = Director::getInstance();
    director->setView(view);
    if (view) {
        const Size size = view->getFrameSize();
        if (size.width > 0.0f && size.height > 0.0f) director->setFrameSize(size.width, size.height);
    }
}

void Application::setFrameClock(FrameClock* clock) {
    m_clock = clock ? clock : &m_steadyClock;
    m_pacingStarted = false;
}

bool Application::launch() {
    EngineThreadQueue::getInstance().setEngineThread(std::this_thread::get_id());
    initContextAttributes();
    if (!applicationDidFinishLaunching()) {
        Log::error("Application: the launch failed");
        return false;
    }
    return true;
}

float Application::nextDelta() {
    const double interval = Director::getInstance()->getAnimationInterval();
    if (m_fixedDelta > 0.0f) return m_fixedDelta;
    if (!m_view || m_view->isHeadless()) return static_cast<float>(interval);

    if (!m_pacingStarted) {
        m_pacingStarted = true;
        m_lastFrameTime = m_clock->now() - interval;
        m_nextFrameTime = m_lastFrameTime + interval;
    }
    if (m_clock->now() < m_nextFrameTime) m_clock->sleepUntil(m_nextFrameTime);
    const double now = m_clock->now();
    const double delta = std::clamp(now - m_lastFrameTime, 0.0, kMaxMeasuredDelta);
    m_lastFrameTime = now;
    // Keep the beat; after falling behind, start a fresh one instead of racing to catch up.
    m_nextFrameTime += interval;
    if (m_nextFrameTime < now) m_nextFrameTime = now + interval;
    return static_cast<float>(delta);
}

bool Application::shouldEnd() const {
    if (m_quitRequested) return true;
    if (m_view && m_view->isCloseRequested()) return true;
    return m_frameLimit > 0 && m_frames >= m_frameLimit;
}

bool Application::stepFrame() {
    if (shouldEnd()) return false;
    // The wait for the frame comes first, then input: a touch that arrives while the loop waits is handled and
    // drawn in the very next frame, never a frame later.
    const float dt = nextDelta();
    if (m_frameCallback) m_frameCallback();
    if (m_view) m_view->pollEvents();
    if (shouldEnd()) return false;
    // Everything asked of other threads so far (by the frames before, by the input just handled, by whatever the
    // host did between frames) is answered before this frame drains the queue.
    if (m_waitsForAnswers && (!m_view || m_view->isHeadless()))
        EngineThreadQueue::getInstance().settleAnswers(kMaxAnswerWait);
    Director::getInstance()->mainLoop(dt);
    ++m_frames;
    return !shouldEnd();
}

int Application::run() {
    if (!launch()) return 1;
    while (stepFrame()) {
    }
    return 0;
}

void Application::enterBackground() {
    if (m_inBackground) return;
    m_inBackground = true;
    if (m_view) m_view->cancelAllTouches();
    applicationDidEnterBackground();
}

void Application::enterForeground() {
    if (!m_inBackground) return;
    m_inBackground = false;
    // The time away is not a frame delta: the next paced frame starts a fresh beat.
    m_pacingStarted = false;
    applicationWillEnterForeground();
}

}  // namespace engine
