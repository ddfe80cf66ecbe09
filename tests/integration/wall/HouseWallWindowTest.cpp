// The ad wall in a window, with the desktop's real WebKitGTK web view: the shipped wall page from a loopback server,
// the ordering script's result read back from the page, a "market" link and an outside link reaching the browser
// bridge and nothing else, a dead server showing "failed" and the reload button recovering, and a process without
// a display showing "failed" instead of crashing. A display is needed for GTK: the test starts its own Xvfb when
// none is set (CI runs without one).
#include "ad/HouseWall.h"

#include "HttpTestServer.h"
#include "PrivateDesktop.h"
#include "SproutSettings.h"
#include "WebKitWebView.h"
#include "WindowView.h"
#include "HostOverlay.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HostBridge.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/SdlView.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/ui/WebView.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using sprout::test::HttpTestServer;
using Response = sprout::test::HttpTestServer::Response;

// An X server of our own for this test process, when none is given.
class PrivateDisplay {
public:
    PrivateDisplay() {
        const char* given = std::getenv("DISPLAY");
        if (given && *given) return;
        m_desktop.emplace(1280, 1024, sprout::test::PrivateDesktop::kManager::kNone);
        if (!m_desktop->display().empty()) setenv("DISPLAY", m_desktop->display().c_str(), 1);
    }

private:
    std::optional<sprout::test::PrivateDesktop> m_desktop;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string typeOf(const std::string& path) {
    auto ends = [&](const char* e) {
        return path.size() >= std::strlen(e) && path.compare(path.size() - std::strlen(e), std::string::npos, e) == 0;
    };
    if (ends(".html") || ends("/")) return "text/html; charset=utf-8";
    if (ends(".css")) return "text/css";
    if (ends(".js")) return "application/javascript";
    if (ends(".svg")) return "image/svg+xml";
    return "application/octet-stream";
}

// Joins a loopback server, an offscreen window view and the WebKit backend around one scene. A
// test opens the wall with openWall() and then waits through until(), because page state and
// script answers arrive while frame() pumps WebKit and runs the director.
class HouseWallWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::setStderrEnabled(false);
        engine::HostBridge::getInstance().unregisterAll();
        auto* files = engine::FileUtils::getInstance();
        files->setResourceRoots({SPROUT_BUILD_RESOURCES_DIR});
        files->setSearchPaths({"csb", "csb/android_share", "material", "houseWall", ""});
        auto* director = engine::Director::getInstance();
        director->reset();
        auto inner = engine::SdlView::createOffscreen(750, 1334);
        // A fatal failure here makes gtest skip the test body but still run TearDown, so TearDown
        // has to cope with an empty view and overlay.
        ASSERT_NE(inner, nullptr);
        overlay = std::make_unique<host::HostOverlay>();
        view = std::make_unique<host::WindowView>(std::move(inner), *overlay);
        view->attach();
        director->setDesignResolutionSize(750.0f, 1334.0f, engine::ResolutionPolicy::FixedWidth);
        scene = engine::Scene::create();
        director->runWithScene(scene);

        // Records each address instead of opening a browser, so the tests can read from `browsed`
        // what left the wall and in which order.
        engine::HostBridge::getInstance().registerMethod(SPROUT_HOST_CLASS, "onLaunchBrowser", "(Ljava/lang/String;)V",
                                                         [this](const engine::HostArgs& a) {
                                                             browsed.push_back(engine::HostBridge::asString(a.at(0)));
                                                             return engine::HostValue{};
                                                         });
        // The shipped wall folder, or a dead server while `dead` is set.
        const std::string folder = std::string(SPROUT_BUILD_RESOURCES_DIR) + "/houseWall";
        // `folder` is captured by value because the handler outlives SetUp; `dead` is read anew
        // for each request, so a test can kill and revive the server midway.
        server.setDefaultHandler([this, folder](const HttpTestServer::Request& request) {
            if (dead) {
                Response r;
                r.dropConnection = true;
                return r;
            }
            std::string path = request.path;
            if (path.find("..") != std::string::npos) return Response::withStatus(403);
            // A folder request gets its index page: "/wall/" becomes "/wall/index.html" under the
            // houseWall folder.
            if (!path.empty() && path.back() == '/') path += "index.html";
            std::ifstream probe(folder + path);
            if (!probe) return Response::withStatus(404, "not found");
            return Response::ok(readFile(folder + path), typeOf(path));
        });
        // Set before any test calls openWall(), so that the wall is created with the loopback
        // address and the WebKit backend already in place.
        Vendelo::HouseWall::setWallUrl(server.url("/wall/"));
        host::WebKitRuntime::installBackend();
    }
    // The order matters: the director lets go of the scene first, WebKit is pumped once more while
    // its backend is still installed, and the view goes before the overlay it was built on. The
    // wall address, host methods and logging are process-wide, so they are put back for the next
    // test.
    void TearDown() override {
        engine::Director::getInstance()->reset();
        host::WebKitRuntime::pump(20);
        host::WebKitRuntime::uninstallBackend();
        Vendelo::HouseWall::setWallUrl(SPROUT_AD_WALL_URL);
        view.reset();
        overlay.reset();
        engine::AutoreleasePool::getInstance().clear();
        engine::HostBridge::getInstance().unregisterAll();
        engine::Log::setStderrEnabled(true);
    }

    // WebKit is pumped first so that what it delivers can be seen by the same director frame.
    // Scene time moves by a fixed 1/30 s, however long the frame really took.
    void frame() {
        host::WebKitRuntime::pump(8);
        engine::Director::getInstance()->mainLoop(1.0f / 30.0f);
    }
    // Runs frames until `done` holds or 20 seconds have passed.
    bool until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The condition is tested before the deadline: one that already holds runs no frame, and
        // one that comes true in the last frame still counts.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    // Needs an open wall, since it goes through `wall`. The cast gives null when the web view runs
    // on some other backend, which openWall() checks for.
    host::WebKitWebViewBackend* backend() {
        return dynamic_cast<host::WebKitWebViewBackend*>(wall->getWebView()->getBackend());
    }
    // The page's value of `script`, as text.
    std::string ask(const std::string& script) {
        // The answer comes through a callback, so frames run until it has arrived. A timeout fails
        // the test and returns an empty string.
        bool answered = false;
        std::string value;
        backend()->evaluateJS(script, [&](bool, const std::string& text) {
            answered = true;
            value = text;
        });
        EXPECT_TRUE(until([&] { return answered; })) << script;
        return value;
    }
    // Uses EXPECT because gtest's ASSERT macros cannot return from a function with a result; the
    // null return lets the caller's ASSERT_TRUE stop the test instead.
    Vendelo::HouseWall* openWall(Vendelo::HouseWall::kCategory category) {
        wall = Vendelo::HouseWall::create(scene, category);
        EXPECT_NE(wall, nullptr);
        if (!wall) return nullptr;
        EXPECT_NE(backend(), nullptr) << "the window's web view is WebKit's";
        wall->show();
        return wall;
    }
    bool failedShown() { return wall->getChildByName("//failed")->isVisible(); }
    // Taps the wall at a point of its web view (node points), through the window's touch input.
    void tapWebView(const engine::Vec2& nodePoint) {
        // Press and release use the same touch id, which makes them one tap, and each gets its own
        // frame so that the press is handled before the release arrives.
        const engine::Vec2 world = wall->getWebView()->convertToWorldSpace(nodePoint);
        view->getSdlView().handleTouchesInPoints(engine::EventTouch::kEventCode::kBegan, {{1, world}});
        frame();
        view->getSdlView().handleTouchesInPoints(engine::EventTouch::kEventCode::kEnded, {{1, world}});
        frame();
    }
    // The centre of the page's element `selector`, in the web view's node points.
    engine::Vec2 elementCentre(const std::string& selector) {
        // The script returns the centre and the page's inner size in CSS pixels. `selector` sits
        // inside single quotes, so it must not contain any itself.
        const std::string rect = ask("(function(){var r=document.querySelector('" + selector +
                                     "').getBoundingClientRect();return (r.left+r.width/2)+','+(r.top+r.height/2)+','+"
                                     "window.innerWidth+','+window.innerHeight;})()");
        // w and h start at 1 so that an unreadable answer does not divide by zero.
        float x = 0, y = 0, w = 1, h = 1;
        std::sscanf(rect.c_str(), "%f,%f,%f,%f", &x, &y, &w, &h);
        const engine::Size size = wall->getWebView()->getContentSize();
        // Scales from page to node and flips y, as the page counts from the top and the node from
        // the bottom. For a 400x600 page in a 600x900 node, (100, 150) becomes (150, 675).
        return engine::Vec2(x / w * size.width, size.height - y / h * size.height);
    }

    // Declared first, so it is built before the other members and destroyed after them: DISPLAY is
    // set by the time SetUp installs the backend.
    PrivateDisplay display;
    HttpTestServer server;
    std::unique_ptr<host::HostOverlay> overlay;
    std::unique_ptr<host::WindowView> view;
    engine::Scene* scene = nullptr;
    Vendelo::HouseWall* wall = nullptr;
    std::vector<std::string> browsed;
    // Atomic, so the server's handler may read it on another thread while a test changes it.
    std::atomic<bool> dead{false};
};

// Reads the app ids of the list entries in their current page order as one comma-separated string.
// It relies on the page's own jQuery.
const char* kOrder = "$('#js-service li').map(function(){return $(this).data('app');}).get().join(',')";

TEST_F(HouseWallWindowTest, ShippedPageLoadsFromALoopbackServerWithTheGenreAndHottestEntriesOnTop) {
    ASSERT_TRUE(openWall(Vendelo::HouseWall::kCategoryHouchi));
    ASSERT_TRUE(until([&] { return wall->getPageLoaded(); })) << "the wall page never loaded";
    // The shipped order, then the houchi entries moved up, then the hottest ones above them (each group in
    // its page order).
    EXPECT_EQ(ask(kOrder),
              "jp.sprout.factory,jp.sprout.idol,jp.sprout.garden,jp.sprout.dressup,jp.sprout.runner,"
              "jp.sprout.cafe,jp.sprout.puzzle");
    EXPECT_EQ(ask("typeof window.jQuery"), "function") << "jQuery is served with the page";
    // Laid out as on a phone whatever the window's size, and zoomed to the window's pixels.
    EXPECT_EQ(ask("String(window.innerWidth)"), "420");
    // Every app has its drawn icon, a picture that loaded, not a letter on a coloured square.
    EXPECT_EQ(ask("String(Array.from(document.querySelectorAll('#js-service .icon')).filter(i => i.tagName == 'IMG' "
                  "&& i.complete && i.naturalWidth > 0).length)"),
              "7");
    EXPECT_FALSE(failedShown());
    EXPECT_EQ(server.requestedPaths().front(), "/wall/");
    // The page is drawn inside the wall: its picture is a sprite of the web view's size.
    ASSERT_TRUE(until([&] { return backend()->getSnapshotCount() > 0; }));
    auto* picture = wall->getWebView()->getChildByName<engine::Sprite>("webViewPage");
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->isVisible());
    // At the window's pixels, and drawn as they are (never shrunk and blown up again), so the page's text is as
    // sharp as the game's.
    ASSERT_NE(picture->getTexture(), nullptr);
    EXPECT_TRUE(picture->getTexture()->keepsPixels());
    EXPECT_EQ(picture->getTexture()->getPixelsWide(),
              static_cast<int>(std::lround(wall->getWebView()->getContentSize().width)));
}

TEST_F(HouseWallWindowTest, MarketAndOutsideLinksGoToTheBrowserBridgeAndTheWallStays) {
    ASSERT_TRUE(openWall(Vendelo::HouseWall::kCategoryOthers));
    ASSERT_TRUE(until([&] { return wall->getPageLoaded(); }));
    until([&] { return wall->getNumberOfRunningActions() == 0; });
    const std::string page = backend()->getCurrentUrl();

    tapWebView(elementCentre("#js-service li a"));
    ASSERT_TRUE(until([&] { return !browsed.empty(); })) << "the tap reached no link";
    EXPECT_EQ(browsed[0].rfind("market://details?id=", 0), 0u) << browsed[0];
    EXPECT_EQ(backend()->getCurrentUrl(), page);
    EXPECT_TRUE(wall->isVisible());

    // The link under the list, scrolled into view as a player would.
    ask("document.querySelector('.more a').scrollIntoView({block: 'center'}); 'shown'");
    tapWebView(elementCentre(".more a"));
    ASSERT_TRUE(until([&] { return browsed.size() >= 2; }));
    EXPECT_EQ(browsed[1], "https://sprout.example.com/apps/");
    EXPECT_EQ(backend()->getCurrentUrl(), page) << "an outside page never loads in the wall";
}

TEST_F(HouseWallWindowTest, ADeadServerShowsFailedAndReloadRecovers) {
    // Set before the wall opens, so that its very first request is dropped.
    dead = true;
    ASSERT_TRUE(openWall(Vendelo::HouseWall::kCategoryHouchi));
    ASSERT_TRUE(until([&] { return failedShown(); })) << "no failed panel";
    EXPECT_FALSE(wall->getWebView()->isVisible());
    EXPECT_FALSE(wall->getPageLoaded());

    dead = false;
    // The button's position is read only once the wall has stopped moving, otherwise the touch
    // could land beside it.
    until([&] { return wall->getNumberOfRunningActions() == 0; });
    auto* reload = wall->getChildByName<engine::ui::Widget>("//btn_reload");
    ASSERT_NE(reload, nullptr);
    const engine::Vec2 at = reload->convertToWorldSpace(
        engine::Vec2(reload->getContentSize().width / 2, reload->getContentSize().height / 2));
    view->getSdlView().handleTouchesInPoints(engine::EventTouch::kEventCode::kBegan, {{2, at}});
    frame();
    view->getSdlView().handleTouchesInPoints(engine::EventTouch::kEventCode::kEnded, {{2, at}});
    ASSERT_TRUE(until([&] { return wall->getPageLoaded(); })) << "reload did not recover";
    EXPECT_FALSE(failedShown());
    EXPECT_TRUE(wall->getWebView()->isVisible());
    // The first 17 characters are exactly the first entry, enough to show that the ordering script
    // ran again after the reload.
    EXPECT_EQ(ask(kOrder).substr(0, 17), "jp.sprout.factory");
}

// No display at all: the web view cannot start, and the wall shows its reload panel rather than crashing.
TEST(HouseWallWithoutDisplay, ShowsFailedAndReloadFailsAgainQuietly) {
    // An earlier fixture in this process may have set DISPLAY, and GTK can also use Wayland, so
    // both variables have to go.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    engine::Log::setStderrEnabled(false);
    auto* files = engine::FileUtils::getInstance();
    files->setResourceRoots({SPROUT_BUILD_RESOURCES_DIR});
    files->setSearchPaths({"csb", "csb/android_share", "material", "houseWall", ""});
    auto* director = engine::Director::getInstance();
    director->reset();
    auto* scene = engine::Scene::create();
    director->runWithScene(scene);
    host::WebKitRuntime::installBackend();
    Vendelo::HouseWall* wall = Vendelo::HouseWall::create(scene, Vendelo::HouseWall::kCategoryHouchi);
    ASSERT_NE(wall, nullptr);
    EXPECT_FALSE(host::WebKitRuntime::isAvailable());
    wall->show();
    // Thirty frames of 1/30 s give the wall one second of scene time to show its panel.
    for (int i = 0; i < 30; ++i) director->mainLoop(1.0f / 30.0f);
    EXPECT_TRUE(wall->getChildByName("//failed")->isVisible());
    EXPECT_FALSE(wall->getWebView()->isVisible());
    auto* reload = wall->getChildByName<engine::ui::Widget>("//btn_reload");
    ASSERT_NE(reload, nullptr);
    // This test has no window view to send touches through, so the button's listener is called
    // directly with the end of a tap.
    reload->getTouchEventListener()(reload, engine::ui::Widget::kTouchEventType::kEnded);
    for (int i = 0; i < 5; ++i) director->mainLoop(1.0f / 30.0f);
    EXPECT_TRUE(wall->getChildByName("//failed")->isVisible());
    EXPECT_FALSE(wall->getPageLoaded());
    host::WebKitRuntime::uninstallBackend();
    director->reset();
    engine::Log::setStderrEnabled(true);
}

}  // namespace
