// The one test fixture that launches the whole game in this process, headless (InProcessGame.h), waits for the
// field, and gives the tests fingers and eyes: taps on named nodes through the view's touch input, frames of 1/30 s,
// the running SceneVex, pictures of the running scene (saved into $SPROUT_SHOTS_DIR as well when it is set, so a
// person can look at them). A test fixture derived from it chooses the seed, the clock and whether the desktop
// host's services answer, and hooks in what must happen before the launch (a test server, an address), after it
// (host methods of its own) and after every frame (a service thread of its own). Engine thread: the test's own.
#pragma once

#include "GameApplication.h"
#include "Manager/GameManager.h"
#include "scene/MainScene.h"
#include "scene/SceneVex.h"

#include "DesktopHost.h"
#include "InProcessGame.h"
#include "TempDir.h"

#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/Image.h"
#include "engine/ScreenCapture.h"
#include "engine/View.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace playtest {

class LaunchedGame : public ::testing::Test {
public:
    static constexpr float kFrame = 1.0f / 30.0f;

    void SetUp() override {
        sprout::test::prepareInProcessGame(dir, seed(), launchClock());
        gm = GameManager::getInstance();
        if (withDesktopHost()) {
            host::DesktopHost::Config config;
            config.writableDir = dir.path();
            config.opener = {"true"};  // pages are written, no browser is started
            desktop = std::make_unique<host::DesktopHost>(config);
            desktop->registerAll();
        }
        if (const engine::Size frame = frameSize(); frame.width > 0 && frame.height > 0)
            engine::Director::getInstance()->setFrameSize(frame.width, frame.height);
        beforeLaunch();
        app.setFixedDelta(kFrame);
        ASSERT_TRUE(app.launch());
        afterLaunch();
        // The documents are read on the network worker; frames drain their completions.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!(scene = sprout::test::runningField()) && std::chrono::steady_clock::now() < deadline) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_NE(scene, nullptr) << "the field never came";
        frames(2);
    }
    void TearDown() override {
        sprout::test::finishInProcessGame();
        desktop.reset();
    }

    // The seed of the game's random numbers and the wall-clock time of the launch; a test fixture may choose others.
    virtual uint64_t seed() const { return 7; }
    virtual double launchClock() const { return 1700000000.0; }
    // The window's inside in pixels, as the executable's window would report it (empty: the design size).
    virtual engine::Size frameSize() const { return {}; }
    // Whether the desktop host's services (the local ranking service among them) answer the game.
    virtual bool withDesktopHost() const { return false; }
    // Before the launch, with the data directory and the engine set up: test servers, addresses, host methods.
    virtual void beforeLaunch() {}
    // Right after the launch, before the loading scene's first frame.
    virtual void afterLaunch() {}
    // After every frame (and the desktop host's part of it): a service of the test's own finishes its work.
    virtual void afterFrame() {}

    // A frame; with the desktop host, its services then finish what the frame asked, so their answers are in the
    // engine's queue for the next frame, as in the executable's loop.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            app.stepFrame();
            if (desktop) {
                desktop->advance(kFrame);
                desktop->waitIdle();
            }
            afterFrame();
        }
    }
    void seconds(float s) { frames(static_cast<int>(s / kFrame + 0.5f)); }

    // The game's scene under the engine scene the director runs.
    template <class T = SceneVex>
    T* running() const {
        auto* scene = engine::Director::getInstance()->getRunningScene();
        if (!scene) return nullptr;
        for (auto* child : scene->getChildren())
            if (auto* game = dynamic_cast<T*>(child)) return game;
        return nullptr;
    }

    // Frames until the running game scene is a T (at most `limit` seconds).
    template <class T>
    T* waitFor(float limit = 5.0f) {
        for (int i = 0; i < static_cast<int>(limit / kFrame); ++i) {
            if (T* scene = running<T>()) return scene;
            frames(1);
        }
        return running<T>();
    }

    // A finger down and up at a point (design points), a frame after each.
    void tapAt(const engine::Vec2& point) {
        touchView.handleTouchesInPoints(engine::EventTouch::kEventCode::kBegan, {{1, point}});
        frames(1);
        touchView.handleTouchesInPoints(engine::EventTouch::kEventCode::kEnded, {{1, point}});
        frames(1);
    }
    // Taps the centre of a node; false when it is not there.
    bool tap(engine::Node* node) {
        if (!node) return false;
        const engine::Size size = node->getContentSize();
        tapAt(node->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f)));
        return true;
    }
    bool tap(const std::string& name) {
        SceneVex* scene = running();
        return scene && tap(scene->getChildByName(name.rfind("//", 0) == 0 ? name : "//" + name));
    }

    // The running scene drawn offscreen; kept as `name` in $SPROUT_SHOTS_DIR when that is set.
    engine::Image picture(const std::string& name) {
        engine::Image image = engine::ScreenCapture::captureNode(engine::Director::getInstance()->getRunningScene());
        if (const char* shots = std::getenv("SPROUT_SHOTS_DIR"); shots && *shots && !image.isEmpty())
            image.saveToFile(std::string(shots) + "/" + name);
        return image;
    }

    sprout::test::TempDir dir;
    std::unique_ptr<host::DesktopHost> desktop;
    GameApplication app;
    // Touches enter here, in design points, as the executable's headless input does.
    engine::HeadlessView touchView;
    GameManager* gm = nullptr;
    // The field scene as the launch left it (a test that leaves the field reads running<T>()).
    MainScene* scene = nullptr;
};

}  // namespace playtest
