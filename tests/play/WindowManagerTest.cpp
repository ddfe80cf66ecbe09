// The game's window on a desktop with a window manager, as a player has it: an Xvfb display of the test's own with
// openbox placing, framing, resizing and full-screening the `sprout` window (PrivateDesktop.h). A window comes back
// where the player left it, start after start, and always wholly on the screen; a resize or full screen lays the
// field out for the new shape (the header at the top, the sky reaching it, every way out inside the window).
#include "PrivateDesktop.h"
#include "SproutRun.h"
#include "TempDir.h"

#include "engine/Image.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

using sprout::test::PrivateDesktop;
using sprout::test::TempDir;

namespace {

using playtest::readFile;
using playtest::writeFile;

struct WindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;  // the inside of the window, in screen pixels
};

class WindowManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (desktop.display().empty() || !desktop.hasWindowManager()) GTEST_SKIP() << desktop.skipReason();
    }
    std::vector<std::string> env() const {
        return {"DISPLAY=" + desktop.display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"};
    }
    // The game's window once it shows (its id), or empty after `seconds`.
    std::string waitForWindow(double seconds = 30) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            std::string id = desktop.run("xdotool search --onlyvisible --name '^Sprout$'");
            if (const auto nl = id.find('\n'); nl != std::string::npos) id.resize(nl);
            if (!id.empty()) return id;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return {};
    }
    WindowGeometry geometry(const std::string& id) const {
        const std::string info = desktop.run("xwininfo -id " + id);
        WindowGeometry g;
        std::smatch m;
        auto number = [&](const char* label) {
            return std::regex_search(info, m, std::regex(std::string(label) + ":\\s*(-?\\d+)")) ? std::stoi(m[1]) : 0;
        };
        g.x = number("Absolute upper-left X");
        g.y = number("Absolute upper-left Y");
        g.width = number("Width");
        g.height = number("Height");
        return g;
    }
    // Waits until `path` exists (the script wrote it), at most `seconds`.
    static bool waitForFile(const std::string& path, double seconds = 60) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!std::filesystem::exists(path)) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // written whole
        return true;
    }

    // A script that opens the field and plays on until the test makes `go` (then quits, saving the window's place).
    std::string untilGo(const std::string& name, const std::string& go) const {
        writeFile(dir.file(name), "wait-scene MainScene 60\nwait-file " + go + " 60\nquit\n");
        return dir.file(name);
    }
    static void say(const std::string& go) { writeFile(go, ""); }

    PrivateDesktop desktop;
    TempDir dir;
    std::string data = dir.file("data") + "/";
};

// The window's inside as the game's settings keep it.
std::pair<int, int> storedPosition(const std::string& data) {
    const std::string settings = readFile(data + "UserDefault.json");
    std::smatch x, y;
    if (!std::regex_search(settings, x, std::regex("\"windowX\": (-?\\d+)")) ||
        !std::regex_search(settings, y, std::regex("\"windowY\": (-?\\d+)")))
        return {-99999, -99999};
    return {std::stoi(x[1]), std::stoi(y[1])};
}

// Pictures a person should look at are kept in $SPROUT_SHOTS_DIR when it is set.
void keepShots(const std::string& prefix, std::initializer_list<const char*> names, const std::string& as) {
    const char* keep = std::getenv("SPROUT_SHOTS_DIR");
    if (!keep || !*keep) return;
    for (const char* name : names)
        std::filesystem::copy_file(prefix + name, std::string(keep) + "/" + as + name,
                                   std::filesystem::copy_options::overwrite_existing);
}

}  // namespace

TEST_F(WindowManagerTest, TheWindowComesBackWhereItWasLeftStartAfterStart) {
    const std::string moved = dir.file("moved");
    const std::vector<std::string> args = {"--data-dir", data,       "--window-size",
                                           "450x800",    "--script", untilGo("stay.txt", moved)};
    // The player moves the window near the top of the screen and quits.
    WindowGeometry left;
    {
        playtest::SproutProcess game(dir, "first", args, env());
        const std::string id = waitForWindow();
        ASSERT_FALSE(id.empty()) << "no window came";
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        desktop.run("xdotool windowmove " + id + " 379 39");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        left = geometry(id);
        say(moved);
        const auto r = game.wait();
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    EXPECT_EQ(storedPosition(data), std::make_pair(left.x, left.y));
    // Start after start it opens there, and keeps that place.
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        const std::string seen = dir.file("seen" + std::to_string(run));
        const std::string script = untilGo("again" + std::to_string(run) + ".txt", seen);
        playtest::SproutProcess game(dir, "again" + std::to_string(run), {"--data-dir", data, "--script", script},
                                     env());
        const std::string id = waitForWindow();
        ASSERT_FALSE(id.empty());
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        const WindowGeometry now = geometry(id);
        say(seen);
        EXPECT_EQ(now.x, left.x);
        EXPECT_EQ(now.y, left.y);
        const auto r = game.wait();
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(storedPosition(data), std::make_pair(left.x, left.y));
    }
}

// Dragged mostly off the screen's corner and left there: the next start brings it wholly back.
TEST_F(WindowManagerTest, AWindowLeftMostlyOffTheScreenComesBackWhollyOnIt) {
    const std::string moved = dir.file("moved"), seen = dir.file("seen");
    {
        playtest::SproutProcess game(
            dir, "away", {"--data-dir", data, "--window-size", "450x800", "--script", untilGo("stay.txt", moved)},
            env());
        const std::string id = waitForWindow();
        ASSERT_FALSE(id.empty());
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        desktop.run("xdotool windowmove " + id + " 1150 900");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const WindowGeometry away = geometry(id);
        say(moved);
        ASSERT_GT(away.x + away.width, 1280) << "the window went off the screen";
        ASSERT_EQ(game.wait().exitCode, 0);
    }
    playtest::SproutProcess game(dir, "back", {"--data-dir", data, "--script", untilGo("again.txt", seen)}, env());
    const std::string id = waitForWindow();
    ASSERT_FALSE(id.empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const WindowGeometry back = geometry(id);
    say(seen);
    EXPECT_GE(back.x, 0);
    EXPECT_GE(back.y, 0);
    EXPECT_LE(back.x + back.width, 1280);
    EXPECT_LE(back.y + back.height, 1024);
    EXPECT_EQ(game.wait().exitCode, 0);
}

TEST_F(WindowManagerTest, AResizeOrFullScreenLaysTheFieldOutForTheNewShape) {
    const std::string shots = dir.file("shot_");
    // Each shape is looked at once the test has made it (it makes "<stage>.go") and the game has had a moment
    // to lay the field out for it.
    std::string script = "wait-scene MainScene 60\nwait 2\ndump-scene " + shots + "start.json\n";
    for (const char* stage : {"tall", "wide", "full"})
        script += "wait-file " + shots + stage + ".go 60\nwait 1.5\ndump-scene " + shots + stage +
                  ".json\nscreenshot " + shots + stage + ".png\n";
    script += "quit\n";
    writeFile(dir.file("shapes.txt"), script);
    playtest::SproutProcess game(
        dir, "shapes", {"--data-dir", data, "--window-size", "450x800", "--script", dir.file("shapes.txt")}, env());
    const std::string id = waitForWindow();
    ASSERT_FALSE(id.empty()) << "no window came";
    ASSERT_TRUE(waitForFile(shots + "start.json"));
    desktop.run("xdotool windowsize " + id + " 450 980");
    say(shots + "tall.go");
    ASSERT_TRUE(waitForFile(shots + "tall.json"));
    desktop.run("xdotool windowsize " + id + " 900 600");
    say(shots + "wide.go");
    ASSERT_TRUE(waitForFile(shots + "wide.json"));
    // The full-screen ad the loading's end brings is still open: F11 must reach the window all the same.
    const auto wide = playtest::readScene(shots + "wide.json");
    EXPECT_NE(playtest::sceneNode(wide, "host_overlay/host_ad_close", true), nullptr) << "an ad box is open";
    desktop.run("xdotool windowactivate --sync " + id + " key F11");
    say(shots + "full.go");
    const auto r = game.wait();
    ASSERT_EQ(r.exitCode, 0) << r.err;

    for (const char* stage : {"tall", "wide", "full"}) {
        SCOPED_TRACE(stage);
        const auto tree = playtest::readScene(shots + stage + ".json");
        ASSERT_TRUE(tree.is_object());
        // The game's part of the window: above the banner strip, as tall as the field scene.
        const auto* field = playtest::sceneNode(tree, "MainScene");
        ASSERT_NE(field, nullptr);
        const double top = (*field)["height"].get<double>();
        const auto* header = playtest::sceneNode(tree, "MainScene/common_header", true);
        ASSERT_NE(header, nullptr);
        // The header hangs from the window's top, whatever its shape.
        const double headerTop = (*header)["y"].get<double>() + (*header)["height"].get<double>() / 2;
        EXPECT_NEAR(headerTop, top, 2.0) << "window " << tree["width"] << "x" << top;
        // The ways out of the field are inside the window, whole.
        for (const char* nav : {"nav_0", "nav_1", "nav_2"}) {
            const auto* button = playtest::sceneNode(*header, nav, true);
            ASSERT_NE(button, nullptr) << nav;
            const double y = (*button)["y"].get<double>(), h = (*button)["height"].get<double>();
            const double x = (*button)["x"].get<double>(), w = (*button)["width"].get<double>();
            EXPECT_LE(y + h / 2, top + 0.5) << nav;
            EXPECT_GE(y - h / 2, 0.0) << nav;
            EXPECT_GE(x - w / 2, -0.5) << nav;
            EXPECT_LE(x + w / 2, 750.5) << nav;
        }
        // The sky reaches the window's top: no black band above the field.
        engine::Image shot;
        ASSERT_TRUE(shot.initWithImageFile(shots + stage + ".png"));
        const engine::Color4B corner = shot.getPixel(shot.getWidth() / 2, 2);
        EXPECT_GT(int(corner.r) + corner.g + corner.b, 60) << "the top row is dark";
    }
    const auto full = playtest::readScene(shots + "full.json");
    EXPECT_NEAR((*playtest::sceneNode(full, "MainScene"))["height"].get<double>(), 1250.0, 0.5)
        << "full screen on a wide screen keeps the portrait column";
    engine::Image fullShot;
    ASSERT_TRUE(fullShot.initWithImageFile(shots + "full.png"));
    EXPECT_EQ(fullShot.getWidth(), 1280) << "F11 made the window full screen";
    EXPECT_EQ(fullShot.getHeight(), 1024);
    keepShots(shots, {"tall.png", "wide.png", "full.png"}, "window_field_");
}

TEST_F(WindowManagerTest, ASecondCopyStartedWithoutATerminalSaysSoInAWindow) {
    writeFile(dir.file("long.txt"), "wait-scene MainScene 60\nwait 40\nquit\n");
    playtest::SproutProcess first(dir, "first", {"--data-dir", data, "--script", dir.file("long.txt")}, env());
    const std::string game = waitForWindow();
    ASSERT_FALSE(game.empty()) << "no window came";
    // The second copy's output goes to files, as from the desktop's menu: no terminal to read it.
    playtest::SproutProcess second(dir, "second", {"--data-dir", data}, env());
    // The desktop's message box, a window of its own named after the game.
    const long gameId = std::stol(game);
    std::string box;
    for (int i = 0; i < 300 && box.empty(); ++i) {
        std::istringstream tree(desktop.run("xwininfo -root -tree"));
        for (std::string line; std::getline(tree, line);) {
            std::smatch m;
            if (std::regex_search(line, m, std::regex("(0x[0-9a-f]+) \"Sprout\"")) &&
                std::stol(m[1].str(), nullptr, 16) != gameId)
                box = m[1].str();
        }
        if (box.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(box.empty()) << "the second copy showed no window";
    // The game's own small window with the game's message box, whose Japanese text the desktop's box could not
    // draw: a cream page in the middle with dark text on it and the green OK button below.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string picture = dir.file("refusal.png");
    desktop.run("import -window " + box + " " + picture);
    engine::Image shot;
    ASSERT_TRUE(shot.initWithImageFile(picture));
    EXPECT_EQ(shot.getWidth(), 480);
    EXPECT_EQ(shot.getHeight(), 360);
    int page = 0, ink = 0, green = 0;
    for (int y = 0; y < shot.getHeight(); ++y) {
        for (int x = 0; x < shot.getWidth(); ++x) {
            const engine::Color4B p = shot.getPixel(x, y);
            if (p.r > 245 && p.g > 243 && p.b > 230 && p.b < 250) ++page;
            if (x > 100 && x < 380 && y > 90 && y < 190 && p.r < 140 && p.g < 120) ++ink;
            if (p.g > 180 && p.r < 150 && p.b < 120) ++green;
        }
    }
    EXPECT_GT(page, 480 * 360 / 4) << "no cream page";
    EXPECT_GT(ink, 1000) << "no text on the page";
    EXPECT_GT(green, 2000) << "no OK button";
    keepShots(dir.path() + "/", {"refusal.png"}, "window_second_copy_");
    desktop.run("xdotool windowactivate --sync " + box + " key Return");
    const auto refused = second.wait(std::chrono::seconds(30));
    EXPECT_EQ(refused.exitCode, 5);
    EXPECT_NE(refused.err.find("another copy of Sprout is already running"), std::string::npos) << refused.err;
    first.signal(SIGTERM);
    EXPECT_EQ(first.wait().exitCode, 0);
}
