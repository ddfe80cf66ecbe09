// What a desktop player expects of the game's window and data folder: the window comes back at the size it was
// left (and in full screen when it was left so), and a second copy started on the same data folder says so and
// exits without touching the game. The `sprout` executable as a process; windows on SDL's offscreen video driver.
#include "SproutRun.h"
#include "TempDir.h"

#include "engine/Image.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <thread>

using sprout::test::TempDir;

namespace {

using playtest::readFile;
using playtest::RunResult;
using playtest::writeFile;

bool waitForLog(const std::string& path, const std::string& text) {
    for (int i = 0; i < 2000; ++i) {
        if (readFile(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

TEST(DesktopWindow, TheWindowComesBackAsThePlayerLeftIt) {
    TempDir dir;
    const std::string data = dir.file("data") + "/";
    writeFile(dir.file("quit.txt"), "frames 5\nquit\n");
    writeFile(dir.file("look.txt"), "frames 5\nscreenshot " + dir.file("again.png") + "\nquit\n");

    RunResult r = playtest::runSprout(
        dir, "first", {"--data-dir", data, "--window-size", "320x560", "--script", dir.file("quit.txt")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string settings = readFile(data + "UserDefault.json");
    EXPECT_NE(settings.find("\"windowWidth\": 320"), std::string::npos) << settings;
    EXPECT_NE(settings.find("\"windowHeight\": 560"), std::string::npos) << settings;

    r = playtest::runSprout(dir, "again", {"--data-dir", data, "--script", dir.file("look.txt")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    engine::Image again;
    ASSERT_TRUE(again.initWithImageFile(dir.file("again.png")));
    EXPECT_EQ(again.getWidth(), 320);
    EXPECT_EQ(again.getHeight(), 560);
    // A window of the usual shape with the banner strip below the game is all game: no side bars.
    EXPECT_NE(again.getPixel(1, 280), engine::Color4B(0, 0, 0, 255));
    EXPECT_NE(again.getPixel(318, 280), engine::Color4B(0, 0, 0, 255));

    // Full screen is kept too, and the windowed size stays the one to come back to.
    r = playtest::runSprout(dir, "full", {"--data-dir", data, "--fullscreen", "--script", dir.file("quit.txt")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(readFile(data + "sprout.log").find("window: full screen"), std::string::npos);
    const std::string full = readFile(data + "UserDefault.json");
    EXPECT_NE(full.find("\"windowFullscreen\": true"), std::string::npos) << full;
    EXPECT_NE(full.find("\"windowWidth\": 320"), std::string::npos) << full;
}

TEST(DesktopWindow, ASecondCopyOnTheSameDataFolderSaysSoAndLeavesTheFirstPlaying) {
    TempDir dir;
    const std::string data = dir.file("data") + "/";
    playtest::SproutProcess first(dir, "first", {"--headless", "--data-dir", data});
    ASSERT_TRUE(waitForLog(data + "sprout.log", "launched; the first scene runs"));

    const RunResult second = playtest::runSprout(dir, "second", {"--headless", "--data-dir", data});
    EXPECT_EQ(second.exitCode, 5);
    EXPECT_NE(second.err.find("another copy of Sprout is already running on " + data), std::string::npos) << second.err;
    // A different data folder is another game and plays.
    writeFile(dir.file("quit.txt"), "frames 2\nquit\n");
    EXPECT_EQ(playtest::runSprout(dir, "other",
                                  {"--headless", "--data-dir", dir.file("other"), "--script", dir.file("quit.txt")})
                  .exitCode,
              0);

    first.signal(SIGTERM);
    EXPECT_EQ(first.wait().exitCode, 0);
    // Once the first copy is gone, the data folder is free again.
    EXPECT_EQ(playtest::runSprout(dir, "third", {"--headless", "--data-dir", data, "--script", dir.file("quit.txt")})
                  .exitCode,
              0);
}
