/*
 * Drives the application's loop without a real window or real time, and checks launch, frame
 * deltas, pacing, background changes and how a run ends. The test application logs its lifecycle
 * calls and has the running scene record the delta of each frame. A fake clock and a fake windowed
 * view stand in for the platform: the view spends clock time when polled, and the loop's sleeps
 * move the clock on. Tests either call run() with something that ends it, or launch once and step
 * frames by hand.
 */
#include "CoreFixture.h"

#include "engine/Application.h"
#include "engine/EngineThreadQueue.h"
#include "engine/Log.h"
#include "engine/View.h"

using namespace engine;

namespace {

class TestApplication : public Application {
public:
    bool applicationDidFinishLaunching() override {
        log.push_back("launch");
        // The log entry comes first, so a refused launch is recorded too. No scene is started in
        // that case.
        if (!launchSucceeds) return false;
        Director::getInstance()->runWithScene(Scene::create());
        Director::getInstance()->getRunningScene()->schedule([this](float dt) { deltas.push_back(dt); }, "dt");
        return true;
    }
    void initContextAttributes() override {
        log.push_back("attributes");
        ContextAttributes attributes;
        attributes.stencilBits = 0;
        setContextAttributes(attributes);
    }
    void applicationDidEnterBackground() override {
        log.push_back("background");
        // Stops the scene's timers, so frames stepped in the background add nothing to deltas.
        Director::getInstance()->stopAnimation();
    }
    void applicationWillEnterForeground() override {
        log.push_back("foreground");
        Director::getInstance()->startAnimation();
    }

    bool launchSucceeds = true;
    std::vector<std::string> log;
    std::vector<float> deltas;
};

// Time that moves only when the loop sleeps (and by a fixed cost per frame), to check pacing without waiting.
class FakeClock : public FrameClock {
public:
    double now() override { return m_now; }
    void sleepUntil(double time) override {
        // Notes the requested wait before moving the clock: from 100.01 to 100.10 it records 0.09.
        // A time already past is recorded as zero or less and does not turn the clock back.
        sleeps.push_back(time - m_now);
        if (time > m_now) m_now = time;
    }
    void spend(double seconds) { m_now += seconds; }
    std::vector<double> sleeps;

private:
    // The tests use only differences, so the starting value does not matter.
    double m_now = 100.0;
};

// A windowed view with no window behind it.
class FakeWindowView : public HeadlessView {
public:
    // This answer makes the application pace itself by the clock; a headless view runs without
    // sleeping.
    bool isHeadless() const override { return false; }
    void pollEvents() override {
        ++polls;
        // Without a clock, polling costs no time.
        if (clock) clock->spend(0.01);  // the frame's own work
    }
    int polls = 0;
    FakeClock* clock = nullptr;
};

class ApplicationTest : public sprout_test::CoreTest {};

TEST_F(ApplicationTest, HeadlessRunStepsTheAnimationIntervalWithoutSleeping) {
    TestApplication app;
    HeadlessView view(Size(1500, 2668));
    FakeClock clock;
    app.setFrameClock(&clock);
    app.setView(&view);
    app.setFrameLimit(5);
    EXPECT_EQ(Application::getInstance(), &app);
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(app.log, (std::vector<std::string>{"attributes", "launch"}));
    EXPECT_EQ(app.getContextAttributes().stencilBits, 0);
    // Compared exactly, because a headless frame takes the interval itself as its delta and does
    // not measure it.
    EXPECT_EQ(app.deltas, std::vector<float>(5, static_cast<float>(1.0 / 30.0)));
    EXPECT_TRUE(clock.sleeps.empty());
    EXPECT_FLOAT_EQ(director()->getContentScale(), 2.0f) << "the view's frame size reaches the director";
}

TEST_F(ApplicationTest, FixedDeltaAndQuitFromInsideAFrame) {
    TestApplication app;
    app.setFixedDelta(0.5f);
    int frames = 0;
    app.setFrameCallback([&] {
        // Asks to quit from a timer, in the middle of a frame. That frame is still completed and
        // counted, so the count and the deltas both reach 3.
        if (++frames == 3) Director::getInstance()->getRunningScene()->scheduleOnce([&](float) { app.quit(); }, 0, "q");
    });
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(app.getFrameCount(), 3u);
    EXPECT_EQ(app.deltas, std::vector<float>(3, 0.5f));
}

TEST_F(ApplicationTest, FailedLaunchEndsTheRun) {
    TestApplication app;
    app.launchSucceeds = false;
    Log::setStderrEnabled(false);
    // A failed launch makes run() return 1 before a single frame is stepped.
    EXPECT_EQ(app.run(), 1);
    Log::setStderrEnabled(true);
    EXPECT_EQ(app.getFrameCount(), 0u);
}

TEST_F(ApplicationTest, WindowedLoopPacesAtTheAnimationInterval) {
    TestApplication app;
    FakeClock clock;
    FakeWindowView view;
    view.clock = &clock;
    app.setFrameClock(&clock);
    app.setView(&view);
    app.setFrameLimit(4);
    director()->setAnimationInterval(0.1);
    EXPECT_EQ(app.run(), 0);
    // Each frame costs 0.01 s of work; the loop sleeps the rest of the 0.1 s beat.
    ASSERT_EQ(app.deltas.size(), 4u);
    for (float dt : app.deltas) EXPECT_NEAR(dt, 0.1f, 1e-4);
    // A lower limit only: the test does not fix whether the loop also sleeps around the first or
    // last frame.
    ASSERT_GE(clock.sleeps.size(), 3u);
    EXPECT_NEAR(clock.sleeps.back(), 0.09, 1e-6);
    EXPECT_EQ(view.polls, 4);
}

TEST_F(ApplicationTest, StalledWindowDoesNotFastForward) {
    TestApplication app;
    FakeClock clock;
    FakeWindowView view;
    app.setFrameClock(&clock);
    app.setView(&view);
    // Launched and stepped by hand so that the 5 s stall can fall between two frames. The second
    // delta is then capped at 0.25 s.
    app.launch();
    app.stepFrame();
    clock.spend(5.0);
    app.stepFrame();
    EXPECT_NEAR(app.deltas.back(), 0.25f, 1e-6);
}

TEST_F(ApplicationTest, BackgroundAndForegroundOncePerTransition) {
    TestApplication app;
    HeadlessView view;
    app.setView(&view);
    app.setFixedDelta(0.1f);
    ASSERT_TRUE(app.launch());
    // Puts a finger down and never lifts it, so there is a touch left for the background change to
    // cancel.
    view.handleTouchesInPoints(EventTouch::kEventCode::kBegan, {{0, Vec2(5, 5)}});
    app.stepFrame();
    app.enterBackground();
    // The repeated call must change nothing: the log at the end holds a single entry for each
    // direction.
    app.enterBackground();
    EXPECT_EQ(view.getActiveTouchCount(), 0u) << "touches still down are cancelled";
    app.stepFrame();
    app.stepFrame();
    EXPECT_EQ(app.deltas.size(), 1u) << "the game stopped its loop";
    app.enterForeground();
    app.enterForeground();
    app.stepFrame();
    EXPECT_EQ(app.deltas.size(), 2u);
    EXPECT_EQ(app.log, (std::vector<std::string>{"attributes", "launch", "background", "foreground"}));
}

TEST_F(ApplicationTest, CloseRequestEndsTheLoop) {
    TestApplication app;
    HeadlessView view;
    app.setView(&view);
    app.setFrameCallback([&] {
        // The condition holds at one frame count only, so the final count of 2 shows that the loop
        // ended right there.
        if (app.getFrameCount() == 2) view.requestClose();
    });
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(app.getFrameCount(), 2u);
}

}  // namespace

// Outside work asked in one frame is answered in the next: a headless frame settles the queue's answer sources (a
// host's services first, the downloads they may start last) before it drains. A window's frame, or a loop told not
// to wait, never settles.
TEST_F(ApplicationTest, HeadlessFramesSettleTheAnswerSourcesBeforeTheyDrain) {
    // The queue is shared by the whole program, and the sources added below capture this test's
    // locals by reference. They must be removed before the test ends.
    auto& queue = EngineThreadQueue::getInstance();
    std::vector<std::string> settled;
    bool asked = false;
    int64_t answeredInFrame = -1;
    TestApplication app;
    ASSERT_TRUE(app.launch());
    // Each source stands for a thread that answers while the frame waits for it.
    const uint64_t downloads = queue.addAnswerSource(
        "downloads",
        [&](double) {
            settled.push_back("downloads");
            // Posted while the frame is settling, so the drain that follows in the same frame can
            // run it. Clearing the flag afterwards gives one answer for one request.
            if (asked) queue.post([&] { answeredInFrame = static_cast<int64_t>(app.getFrameCount()); });
            asked = false;
            return true;
        },
        EngineThreadQueue::kSettleLast);
    const uint64_t host = queue.addAnswerSource("host", [&](double) {
        settled.push_back("host");
        return true;
    });

    struct Case {
        const char* name;
        bool window;
        bool waits;
    };
    // One launched application goes through all three cases, so the log and the answer are cleared
    // each time. Only a headless frame that is allowed to wait may settle.
    for (const Case& c :
         {Case{"headless", false, true}, Case{"window", true, true}, Case{"told not to", false, false}}) {
        SCOPED_TRACE(c.name);
        settled.clear();
        answeredInFrame = -1;
        HeadlessView headless;
        FakeWindowView window;
        FakeClock clock;
        app.setFrameClock(&clock);
        app.setView(c.window ? static_cast<View*>(&window) : &headless);
        app.setWaitsForAnswers(c.waits);
        // The drain runs before the frame is counted, so an answer given in this step sees this
        // same number.
        const auto before = static_cast<int64_t>(app.getFrameCount());
        asked = true;
        app.stepFrame();
        if (c.window || !c.waits) {
            EXPECT_TRUE(settled.empty());
            EXPECT_EQ(answeredInFrame, -1);
            asked = false;
        } else {
            EXPECT_EQ(settled, (std::vector<std::string>{"host", "downloads"}));
            EXPECT_EQ(answeredInFrame, before) << "the answer ran in the frame that waited for it";
        }
    }
    queue.removeAnswerSource(host);
    queue.removeAnswerSource(downloads);
    // The views lived inside the loop, so the application must not keep a pointer to the last one.
    app.setView(nullptr);
}
