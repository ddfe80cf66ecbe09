#include "engine/Director.h"

#include "engine/ActionManager.h"
#include "engine/Assert.h"
#include "engine/Clock.h"
#include "engine/EngineThreadQueue.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/View.h"

#include <algorithm>
#include <memory>

namespace engine {

namespace {
constexpr double kDefaultInterval = 1.0 / 30.0;
constexpr float kDefaultDesignWidth = 750.0f;
constexpr float kDefaultFrameWidth = 750.0f;
constexpr float kDefaultFrameHeight = 1334.0f;
}  // namespace

// The scene pointers are counted references, so a scene stays alive while it runs, waits or fades.
// The renderer and view are raw pointers that are borrowed: nothing here deletes them, and reset
// only forgets them.
struct Director::State {
    std::unique_ptr<Scheduler> scheduler = std::make_unique<Scheduler>();
    std::unique_ptr<ActionManager> actionManager = std::make_unique<ActionManager>();
    std::unique_ptr<EventDispatcher> eventDispatcher = std::make_unique<EventDispatcher>();

    RefPtr<Scene> running;
    RefPtr<Scene> next;
    float nextFade = 0.0f;
    RefPtr<Scene> fading;
    // Greater than zero whenever fading is set, because setNextScene starts a fade only for a
    // positive length. drawScenes divides by it.
    float fadeDuration = 0.0f;
    float fadeElapsed = 0.0f;

    bool animating = true;
    double interval = kDefaultInterval;
    uint64_t totalFrames = 0;
    float deltaTime = 0.0f;
    bool advancesFixedClock = true;
    bool displayStats = false;
    bool drawsEveryFrame = true;
    bool drawRequested = false;
    uint64_t drawnFrames = 0;
    bool skipsUnchangedFrames = false;
    bool hasLastFingerprint = false;
    uint64_t lastFingerprint = 0;

    float designWidth = kDefaultDesignWidth;
    float designHeight = kDefaultFrameHeight;
    Size frameSize{kDefaultFrameWidth, kDefaultFrameHeight};
    Size visibleSize{kDefaultDesignWidth, kDefaultFrameHeight};
    float contentScale = 1.0f;

    Renderer* renderer = nullptr;
    View* view = nullptr;
};

Director* Director::getInstance() {
    // Never destroyed: nodes released during static destruction still reach their services.
    static Director* instance = new Director();
    return instance;
}

Director::Director() : m_state(new State()) {}

// ---- scenes ----

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        Log::error("Director::runWithScene: null scene");
        return;
    }
    // With a scene already running, this becomes an ordinary replacement without a fade, so the
    // switch waits for the next frame instead of happening here.
    if (m_state->running) {
        Log::warning("Director::runWithScene: a scene already runs; replacing it");
        replaceScene(scene);
        return;
    }
    // Stored before enterTree so that getRunningScene already returns this scene while its enter
    // callbacks run.
    m_state->running = scene;
    scene->enterTree();
    scene->enterTransitionDidFinishTree();
}

void Director::replaceScene(Scene* scene) { replaceScene(scene, 0.0f); }

void Director::replaceScene(Scene* scene, float seconds) {
    if (!scene) {
        Log::error("Director::replaceScene: null scene");
        return;
    }
    // With nothing running and nothing fading out there is no scene to protect, so the new one
    // starts at once and the fade length is ignored.
    if (!m_state->running && !m_state->fading) {
        runWithScene(scene);
        return;
    }
    // Only one replacement can wait. A second call before the next frame overwrites both the scene
    // and its fade, and the earlier scene is never entered.
    m_state->next = scene;
    m_state->nextFade = std::max(0.0f, seconds);
}

Scene* Director::getRunningScene() const { return m_state->running.get(); }

// True from the call to replaceScene, not just from the first faded frame, until the old scene has
// been torn down.
bool Director::isInTransition() const { return m_state->fading || m_state->next; }

// Ends a fade by tearing down the outgoing scene and then sending the running scene the
// enterTransitionDidFinishTree call that setNextScene held back. The pointer is moved out of State
// first, so callbacks made during teardown no longer see a fade in progress.
void Director::finishFade() {
    RefPtr<Scene> old = std::move(m_state->fading);
    m_state->fading = nullptr;
    if (old) {
        old->exitTree();
        old->cleanup();
    }
    if (m_state->running) m_state->running->enterTransitionDidFinishTree();
}

void Director::setNextScene() {
    // A replacement that arrives in mid-fade completes that fade first, so at most two scenes are
    // ever in their trees.
    if (m_state->fading) finishFade();
    // The pending scene and its fade are taken out before any callback runs. If a callback below
    // calls replaceScene, that request stays parked for the next frame.
    RefPtr<Scene> incoming = std::move(m_state->next);
    m_state->next = nullptr;
    const float fade = m_state->nextFade;
    RefPtr<Scene> old = m_state->running;
    // Replacing a scene with itself does nothing: it is neither exited nor entered again.
    if (old == incoming) return;
    if (old) old->exitTransitionDidStartTree();
    if (fade > 0.0f && old) {
        // In a fade the old scene only gets exitTransitionDidStartTree here. Its exitTree and
        // cleanup wait for finishFade, as does the new scene's enterTransitionDidFinishTree.
        m_state->fading = old;
        m_state->fadeDuration = fade;
        m_state->fadeElapsed = 0.0f;
        m_state->running = incoming;
        incoming->enterTree();
        return;
    }
    // Without a fade the old scene leaves completely before the new one enters, so the two never
    // overlap.
    if (old) {
        old->exitTree();
        old->cleanup();
    }
    m_state->running = incoming;
    incoming->enterTree();
    incoming->enterTransitionDidFinishTree();
}

// ---- frame loop ----

void Director::stopAnimation() { m_state->animating = false; }
void Director::startAnimation() { m_state->animating = true; }
bool Director::isAnimating() const { return m_state->animating; }

// The value is only stored and handed back; mainLoop does not read it and takes its time step from
// the caller.
void Director::setAnimationInterval(double seconds) {
    if (seconds <= 0.0) {
        Log::error("Director::setAnimationInterval: %f is not a positive interval", seconds);
        return;
    }
    m_state->interval = seconds;
}

double Director::getAnimationInterval() const { return m_state->interval; }

uint64_t Director::getTotalFrames() const { return m_state->totalFrames; }

float Director::getDeltaTime() const { return m_state->deltaTime; }

void Director::setAdvancesFixedClock(bool advances) { m_state->advancesFixedClock = advances; }

void Director::setDrawsEveryFrame(bool every) { m_state->drawsEveryFrame = every; }
bool Director::getDrawsEveryFrame() const { return m_state->drawsEveryFrame; }
void Director::requestDraw() { m_state->drawRequested = true; }
uint64_t Director::getDrawnFrames() const { return m_state->drawnFrames; }
void Director::setSkipsUnchangedFrames(bool skips) {
    m_state->skipsUnchangedFrames = skips;
    // Forgetting the last fingerprint means the next frame has nothing to compare with and cannot
    // be skipped as unchanged.
    m_state->hasLastFingerprint = false;
}
bool Director::getSkipsUnchangedFrames() const { return m_state->skipsUnchangedFrames; }

void Director::drawScenes() {
    if (m_state->view) m_state->view->beginFrame();
    // The scenes may be replaced by a callback during the visit; hold them for the frame.
    RefPtr<Scene> running = m_state->running;
    RefPtr<Scene> fading = m_state->fading;
    // The running scene is visited first so that the fading one is drawn over it and reveals it as
    // its opacity drops.
    if (running) running->visit(m_state->renderer, AffineTransform::IDENTITY, DrawParams());
    if (fading) {
        DrawParams params;
        const float left = 1.0f - m_state->fadeElapsed / m_state->fadeDuration;
        // Adding 0.5 rounds to the nearest step. After 0.25 s of a 1 s fade, left is 0.75, giving
        // 191.75 and so an opacity of 191. The clamp keeps a fade that has run past its end at 0.
        params.opacity = static_cast<uint8_t>(std::clamp(left, 0.0f, 1.0f) * 255.0f + 0.5f);
        fading->visit(m_state->renderer, AffineTransform::IDENTITY, params);
    }
    if (m_state->view) m_state->view->present();
}

// Runs one frame. The order matters: queued tasks come first, then the scene switch, then timers,
// then actions, and drawing last, so the picture shows everything that changed in this frame.
void Director::mainLoop(float dt) {
    SPROUT_ASSERT_ENGINE_THREAD();
    if (dt < 0.0f) dt = 0.0f;
    m_state->deltaTime = dt;
    if (m_state->advancesFixedClock && WallClock::isFixed()) WallClock::advance(dt);
    // Drained before the animation check, so tasks posted from other threads still run while the
    // animation is stopped.
    EngineThreadQueue::getInstance().drain();
    // A stopped frame still empties the autorelease pool, so objects released by the drained tasks
    // do not pile up. It does not count in totalFrames.
    if (!m_state->animating) {
        AutoreleasePool::getInstance().clear();
        return;
    }
    // A fade counts from the frame it starts in, as actions do.
    if (m_state->fading) m_state->fadeElapsed += dt;
    // Comes after the elapsed time is advanced, so a fade that starts here is drawn at full
    // opacity in its first frame.
    if (m_state->next) setNextScene();

    m_state->scheduler->update(dt);
    m_state->actionManager->update(dt);

    // Checked before drawing, so a fade whose time is up is not drawn again at zero opacity.
    if (m_state->fading && m_state->fadeElapsed >= m_state->fadeDuration) finishFade();

    Renderer* renderer = m_state->renderer;
    // Remembers whether someone explicitly wants this frame. Such a frame is drawn even when
    // drawsEveryFrame is off or its fingerprint has not changed.
    const bool asked = renderer && (m_state->drawRequested || renderer->hasPendingCapture());
    bool draw = renderer && (m_state->drawsEveryFrame || asked);
    // A requested draw is of the whole picture (what the window showed may be gone), and so is one that no
    // fingerprinting visit planned.
    if (draw && (m_state->drawRequested || !m_state->skipsUnchangedFrames)) renderer->invalidate();
    // In this mode the scenes are visited once with fingerprinting on, and a second time below
    // only if the result differs from the last frame's or the frame was asked for.
    if (draw && m_state->skipsUnchangedFrames) {
        renderer->setFingerprinting(true);
        drawScenes();
        renderer->setFingerprinting(false);
        const uint64_t fingerprint = renderer->getFingerprint();
        if (!asked && m_state->hasLastFingerprint && fingerprint == m_state->lastFingerprint) draw = false;
        // Stored even when the frame is skipped or was asked for, so the next comparison is always
        // with the latest visit.
        m_state->lastFingerprint = fingerprint;
        m_state->hasLastFingerprint = true;
    }
    if (draw) {
        // A request made while this frame draws is for the next one.
        m_state->drawRequested = false;
        ++m_state->drawnFrames;
        drawScenes();
    }

    AutoreleasePool::getInstance().clear();
    ++m_state->totalFrames;
}

// ---- resolution ----

void Director::updateVisibleSize() {
    State& s = *m_state;
    const Size before = s.visibleSize;
    if (s.frameSize.width > 0.0f && s.frameSize.height > 0.0f) {
        s.contentScale = s.frameSize.width / s.designWidth;
        s.designHeight = s.frameSize.height / s.contentScale;
    } else {
        s.contentScale = 1.0f;
    }
    s.visibleSize = Size(s.designWidth, s.designHeight);
    if (before.width == s.visibleSize.width && before.height == s.visibleSize.height) return;
    if (s.running) s.running->setContentSize(s.visibleSize);
    if (s.eventDispatcher) s.eventDispatcher->dispatchCustomEvent(kEventVisibleSizeChanged);
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy) {
    if (width <= 0.0f) {
        Log::error("Director::setDesignResolutionSize: width %f is not positive", width);
        return;
    }
    m_state->designWidth = width;
    // This height lasts only while there is no usable frame size; otherwise updateVisibleSize
    // replaces it with the one derived from the frame.
    m_state->designHeight = height > 0.0f ? height : width;
    updateVisibleSize();
}

void Director::setFrameSize(float widthPixels, float heightPixels) {
    if (widthPixels <= 0.0f || heightPixels <= 0.0f) {
        Log::error("Director::setFrameSize: %fx%f is not a usable size", widthPixels, heightPixels);
        return;
    }
    m_state->frameSize = Size(widthPixels, heightPixels);
    updateVisibleSize();
}

Size Director::getFrameSize() const { return m_state->frameSize; }
Size Director::getDesignResolutionSize() const { return Size(m_state->designWidth, m_state->designHeight); }
Size Director::getVisibleSize() const { return m_state->visibleSize; }
Vec2 Director::getVisibleOrigin() const { return Vec2::ZERO; }
float Director::getContentScale() const { return m_state->contentScale; }
void Director::setDisplayStats(bool show) { m_state->displayStats = show; }
bool Director::isDisplayStats() const { return m_state->displayStats; }

// ---- services ----

Scheduler* Director::getScheduler() const { return m_state->scheduler.get(); }
ActionManager* Director::getActionManager() const { return m_state->actionManager.get(); }
EventDispatcher* Director::getEventDispatcher() const { return m_state->eventDispatcher.get(); }
void Director::setRenderer(Renderer* renderer) { m_state->renderer = renderer; }
Renderer* Director::getRenderer() const { return m_state->renderer; }
void Director::setView(View* view) { m_state->view = view; }
View* Director::getView() const { return m_state->view; }

// Empty tasks are dropped here, because drain calls each entry without checking it. The rest run
// in a later drain, even when the caller is already on the engine thread.
void Director::runOnEngineThread(std::function<void()> task) {
    if (!task) return;
    EngineThreadQueue::getInstance().post(std::move(task));
}

// Returns to the starting state while keeping the service objects, so pointers from getScheduler
// and its siblings stay valid. Scenes are torn down before the services are emptied, since their
// exit and cleanup callbacks may still use them.
void Director::reset() {
    State& s = *m_state;
    s.next = nullptr;
    if (RefPtr<Scene> fading = std::move(s.fading)) {
        s.fading = nullptr;
        fading->exitTree();
        fading->cleanup();
    }
    if (RefPtr<Scene> running = std::move(s.running)) {
        s.running = nullptr;
        running->exitTransitionDidStartTree();
        running->exitTree();
        running->cleanup();
    }
    s.scheduler->unscheduleAll();
    s.actionManager->removeAllActions();
    s.eventDispatcher->removeAllEventListeners();
    s.eventDispatcher->setEnabled(true);
    s.scheduler->setTimeScale(1.0f);
    AutoreleasePool::getInstance().clear();
    s.animating = true;
    s.interval = kDefaultInterval;
    s.totalFrames = 0;
    s.deltaTime = 0.0f;
    s.advancesFixedClock = true;
    s.displayStats = false;
    s.drawsEveryFrame = true;
    s.drawRequested = false;
    s.drawnFrames = 0;
    s.skipsUnchangedFrames = false;
    s.hasLastFingerprint = false;
    s.designWidth = kDefaultDesignWidth;
    s.frameSize = Size(kDefaultFrameWidth, kDefaultFrameHeight);
    // Recomputes designHeight, contentScale and visibleSize from the defaults just restored, so
    // these three need no reset of their own.
    updateVisibleSize();
    s.renderer = nullptr;
    s.view = nullptr;
}

}  // namespace engine
