// The game in a window (an offscreen SDL view behind the desktop host's window view) with the house-ad banner the
// launch asks for: the field's footer, with the spray button, its count and its refill time, lies wholly inside
// the game's part of the window, above the strip the banner takes, and the picture shows them uncovered.
#include "GameApplication.h"
#include "database/sqliteDAO.h"
#include "scene/MainScene.h"
#include "Manager/MedalManager.h"

#include "DesktopHost.h"
#include "HostOverlay.h"
#include "WindowView.h"

#include "SproutSettings.h"
#include "TempDir.h"
#include "InProcessGame.h"

#include "engine/AudioEngine.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/EngineThreadQueue.h"
#include "engine/FileUtils.h"
#include "engine/HostBridge.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/SdlView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

using sprout::test::TempDir;

namespace {

constexpr int kWidth = 750;
constexpr int kHeight = 1334;

// A node's bounding box in design points.
engine::Rect worldBox(const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    const engine::Vec2 a = node->convertToWorldSpace(engine::Vec2::ZERO);
    const engine::Vec2 b = node->convertToWorldSpace(engine::Vec2(size.width, size.height));
    return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

}  // namespace

TEST(FooterBanner, SprayButtonCountAndRefillTimeSitInsideTheGameAboveTheBanner) {
    TempDir dir;
    sprout::test::prepareInProcessGame(dir, 5);

    auto* director = engine::Director::getInstance();
    director->reset();
    {
        host::HostOverlay overlay;
        auto inner = engine::SdlView::createOffscreen(kWidth, kHeight);
        ASSERT_NE(inner, nullptr);
        host::WindowView view(std::move(inner), overlay);
        view.attach();
        host::DesktopHost::Config config;
        config.writableDir = dir.path();
        host::DesktopHost desktop(config);
        desktop.getAds().setOverlay(&overlay);
        desktop.registerAll();

        GameApplication app;
        app.setView(&view);
        app.setFixedDelta(1.0f / 30.0f);
        ASSERT_TRUE(app.launch());
        auto frame = [&] {
            app.stepFrame();
            desktop.advance(1.0 / 30.0);
            desktop.waitIdle();
        };
        MainScene* scene = nullptr;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!(scene = sprout::test::runningField()) && std::chrono::steady_clock::now() < deadline) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_NE(scene, nullptr) << "the field never came";
        for (int i = 0; i < 3; ++i) frame();

        ASSERT_TRUE(overlay.isBannerShown());
        const engine::Rect banner = overlay.getBannerRect();
        const engine::Size visible = director->getVisibleSize();
        EXPECT_FLOAT_EQ(visible.width, 750.0f);
        EXPECT_FLOAT_EQ(visible.height, 1334.0f - banner.size.height);
        EXPECT_LE(banner.getMaxY(), 0.0f);
        const int gameRows = kHeight - view.getSdlView().getBottomInset();

        // The full-screen ad the loading's end brings is closed first: its dimming would hide both.
        while (overlay.isMessageShown()) overlay.dismissMessage();
        engine::Renderer* renderer = view.getRenderer();
        engine::Image picture;
        renderer->requestCapture([&](const engine::Image& image) { picture = image.clone(); });
        frame();
        ASSERT_FALSE(picture.isEmpty());
        for (const char* name : {"btn_spray", "text_spray_current", "text_spray_time"}) {
            const engine::Node* node = scene->getChildByName(std::string("//") + name);
            ASSERT_NE(node, nullptr) << name;
            EXPECT_TRUE(node->isVisible()) << name;
            const engine::Rect box = worldBox(node);
            EXPECT_GE(box.getMinX(), 0.0f) << name;
            EXPECT_LE(box.getMaxX(), visible.width) << name;
            EXPECT_GE(box.getMinY(), 0.0f) << name;
            EXPECT_LE(box.getMaxY(), visible.height) << name;
            EXPECT_FALSE(box.intersectsRect(banner)) << name;
            // None of the box's pixels carries the banner's background: nothing of the banner is drawn over it.
            const engine::Color4B bannerColour(246, 251, 236, 255);
            for (float y = box.getMinY(); y < box.getMaxY(); y += 3.0f)
                for (float x = box.getMinX(); x < box.getMaxX(); x += 3.0f)
                    ASSERT_NE(picture.getPixel(static_cast<int>(x), gameRows - 1 - static_cast<int>(y)), bannerColour)
                        << name << " at " << x << "," << y;
        }
        // And the banner is there, in the rows below the game.
        EXPECT_EQ(picture.getPixel(kWidth - 5, kHeight - 10), engine::Color4B(246, 251, 236, 255));

        director->reset();
        desktop.unregisterAll();
    }
    sprout::test::finishInProcessGame();
    engine::AutoreleasePool::getInstance().clear();
}
