// The `sprout` executable end to end: started as a process on a temporary data directory, headless, with play
// scripts, signals and the notification runner.
#include "Manager/GameManager.h"
#include "database/sqliteDAO.h"

#include "SproutSettings.h"
#include "SproutRun.h"
#include "TempDir.h"

#include "engine/Image.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

using sprout::test::TempDir;

namespace {

using playtest::readFile;
using playtest::RunResult;
using playtest::writeFile;
using Process = playtest::SproutProcess;

// Binds the shared runner to the program named sprout, so the tests give only arguments and, where
// needed, extra environment entries. The result holds the exit code and both output streams.
RunResult runSprout(const TempDir& dir, const std::vector<std::string>& args,
                    const std::vector<std::string>& env = {}) {
    return playtest::runSprout(dir, "sprout", args, env);
}

// Whether the game's database in `dataDir` holds a saved player status.
bool hasSavedGame(const std::string& dataDir) {
    // The file name is appended directly, so `dataDir` must end in a slash. A run that left no
    // database answers false here, before the database layer is pointed at the file.
    if (!std::filesystem::exists(dataDir + "sprout.db")) return false;
    // The database path is shared by this whole test process. It is set only for the one query and
    // cleared again, so a later test does not read this run's file; the answer is kept in a local
    // until then.
    sqliteDAO::setDatabasePath(dataDir + "sprout.db");
    const bool saved = !GameManager::isFirstGame();
    sqliteDAO::setDatabasePath("");
    return saved;
}

}  // namespace

// Checks both ends of the command line: help names each listed option and exits 0, while an
// unknown option exits 2 and is named on the error stream. The database key must not appear in the
// help.
TEST(SproutExecutable, HelpListsTheOptionsWithoutSecrets) {
    TempDir dir;
    const RunResult r = runSprout(dir, {"--help"});
    EXPECT_EQ(r.exitCode, 0);
    for (const char* option :
         {"--data-dir", "--master-url", "--headless", "--script", "--seed", "--clock", "--notify-due"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    EXPECT_EQ(r.out.find(SPROUT_DB_KEY), std::string::npos);
    const RunResult bad = runSprout(dir, {"--speed", "9"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("unknown option '--speed'"), std::string::npos);
}

TEST(SproutExecutable, ScriptedRunGoesAwayComesBackAndQuitsSaved) {
    TempDir dir;
    // The slash at the end is needed because the tests append file names such as sprout.db
    // directly to this path.
    const std::string data = dir.file("data") + "/";
    // The script goes through input, keys and a device state, then moves the clock an hour ahead
    // while the game is in the background, as if the player had been away. The picture and the
    // scene tree are taken one after the other, so they can be compared below.
    writeFile(dir.file("play.txt"),
              "# the shell's own flow until the loading scene exists\n"
              "wait 1\n"
              "touch 375 600\n"
              "drag 375 300 375 500 0.2\n"
              "key escape\n"
              "key f6\n"
              "device shaken on\n"
              "background\n"
              "advance-clock 3600\n"
              "foreground\n"
              "frames 5\n"
              "screenshot " +
                  dir.file("shot.png") +
                  "\n"
                  "dump-scene " +
                  dir.file("shot.json") +
                  "\n"
                  "quit\n");
    const RunResult r = runSprout(dir, {"--headless", "--data-dir", data, "--script", dir.file("play.txt"), "--seed",
                                        "3", "--clock", "1700000000"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(hasSavedGame(data));
    // The screenshot is the screen: the design size, and at the centre of each picture the scene shows, not the
    // empty frame's black.
    engine::Image shot;
    // Asserted, because the size and pixel checks below mean nothing without a decoded picture.
    ASSERT_TRUE(shot.initWithImageFile(dir.file("shot.png")));
    EXPECT_EQ(shot.getWidth(), 750);
    EXPECT_EQ(shot.getHeight(), 1334);
    const auto tree = playtest::readScene(dir.file("shot.json"));
    int pictures = 0;
    // A std::function is used so that the lambda can call itself through its own name and walk the
    // whole tree.
    const std::function<void(const nlohmann::json&)> look = [&](const nlohmann::json& node) {
        // Only visible pictures more than 40 units wide and high are sampled. The test for the
        // image key comes before the key is read, since nodes without a picture do not have it.
        if (node["visible"] == true && node.contains("image") && !node["image"].get<std::string>().empty() &&
            node["width"].get<double>() > 40 && node["height"].get<double>() > 40) {
            // The tree measures y upwards from the bottom and the picture counts rows downwards
            // from the top, so y is turned over: y = 0 becomes row 1333 and y = 1333 becomes row
            // 0.
            const int x = static_cast<int>(node["x"].get<double>());
            const int y = 1334 - 1 - static_cast<int>(node["y"].get<double>());
            // A node may have its centre off the screen, where there is no pixel to read.
            if (x >= 0 && x < 750 && y >= 0 && y < 1334) {
                ++pictures;
                EXPECT_NE(shot.getPixel(x, y), engine::Color4B(0, 0, 0, 255)) << node["image"];
            }
        }
        for (const auto& child : node["children"]) look(child);
    };
    look(tree);
    // Without this the test would also pass if the tree held no picture to look at.
    EXPECT_GT(pictures, 0);
    const std::string log = readFile(data + "sprout.log");
    EXPECT_NE(log.find("device shaken on"), std::string::npos);
    EXPECT_NE(log.find("device offline on"), std::string::npos);  // F6 toggles the offline state
    // The key must stay out of the log as well as out of the help text.
    EXPECT_EQ(log.find(SPROUT_DB_KEY), std::string::npos);
}

TEST(SproutExecutable, RelativeDataDirectoryHoldsTheFieldsAdPicture) {
    TempDir dir;
    writeFile(dir.file("play.txt"), "wait-scene MainScene 60\nwait 6\nquit\n");
    // The folder as a player types it, relative to where the game is started.
    const std::filesystem::path started = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const RunResult r = runSprout(dir, {"--headless", "--data-dir", "reldata", "--script", dir.file("play.txt"),
                                        "--seed", "3", "--clock", "1700000000"});
    std::filesystem::current_path(started);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string data = dir.file("reldata") + "/";
    EXPECT_TRUE(hasSavedGame(data));
    engine::Image picture;
    EXPECT_TRUE(picture.initWithImageFile(data + "infeedAd.png"));
    const std::string log = readFile(data + "sprout.log");
    EXPECT_EQ(log.find("cannot create"), std::string::npos) << log;
    EXPECT_EQ(log.find("the picture cannot be stored"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(data + "reldata"));
}

TEST(SproutExecutable, MalformedScriptLineExitsTwoNamingIt) {
    TempDir dir;
    writeFile(dir.file("bad.txt"), "wait 1\n\ntouch 10\nquit\n");
    const RunResult r = runSprout(dir, {"--headless", "--data-dir", dir.file("data"), "--script", dir.file("bad.txt")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(dir.file("bad.txt") + ":3: touch needs X Y"), std::string::npos) << r.err;
    // Nothing ran: no game was started or saved.
    EXPECT_FALSE(std::filesystem::exists(dir.file("data") + "/sprout.db"));
}

TEST(SproutExecutable, TimesOutsideTheYears1970To9999ExitTwoNamingTheValue) {
    TempDir dir;
    // 9.3e18 is just above the largest signed 64-bit integer, about 9.22e18, so a plain conversion
    // to whole seconds would overflow.
    const RunResult clock = runSprout(dir, {"--headless", "--data-dir", dir.file("data"), "--clock", "9.3e18"});
    EXPECT_EQ(clock.exitCode, 2);
    EXPECT_NE(clock.err.find("--clock 9.3e18 lies outside the years 1970 to 9999"), std::string::npos) << clock.err;
    writeFile(dir.file("jump.txt"), "wait 1\nadvance-clock 1e300\nquit\n");
    const RunResult jump = runSprout(
        dir, {"--headless", "--data-dir", dir.file("data"), "--script", dir.file("jump.txt"), "--clock", "1700000000"});
    EXPECT_EQ(jump.exitCode, 2);
    EXPECT_NE(jump.err.find(dir.file("jump.txt") + ":2: advance-clock 1e300"), std::string::npos) << jump.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("data") + "/sprout.db"));
}

TEST(SproutExecutable, SceneThatNeverComesExitsThreeAndStillSaves) {
    TempDir dir;
    const std::string data = dir.file("data") + "/";
    // The scene name is well formed but never appears, so the fault shows only while the game is
    // running. Unlike a malformed script, this run has a game to save before it exits with 3.
    writeFile(dir.file("wait.txt"), "wait-scene NoSuchScene 2\nquit\n");
    const RunResult r = runSprout(
        dir, {"--headless", "--data-dir", data, "--script", dir.file("wait.txt"), "--clock", "1700000000"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("wait.txt:1: wait-scene NoSuchScene timed out after 2 s"), std::string::npos) << r.err;
    EXPECT_TRUE(hasSavedGame(data));
}

// A script that waits for a file made from outside: one that is there lets the play go on to its end, one that
// never comes ends the run as a scene that never comes does.
TEST(SproutExecutable, AFileWaitedForGoesOnWhenThereAndExitsThreeWhenItNeverComes) {
    TempDir dir;
    const std::string data = dir.file("data") + "/";
    writeFile(dir.file("go"), "");
    writeFile(dir.file("there.txt"), "wait-scene MainScene\nwait-file " + dir.file("go") + " 2\ndump-scene " +
                                         dir.file("after.json") + "\nquit\n");
    const RunResult there = runSprout(
        dir, {"--headless", "--data-dir", data, "--script", dir.file("there.txt"), "--clock", "1700000000"});
    EXPECT_EQ(there.exitCode, 0) << there.err;
    EXPECT_TRUE(std::filesystem::exists(dir.file("after.json")));
    writeFile(dir.file("never.txt"), "wait-file " + dir.file("never") + " 2\nquit\n");
    const RunResult never = runSprout(
        dir, {"--headless", "--data-dir", data, "--script", dir.file("never.txt"), "--clock", "1700000000"});
    EXPECT_EQ(never.exitCode, 3);
    EXPECT_NE(never.err.find("never.txt:1: wait-file " + dir.file("never") + " timed out after 2 s"), std::string::npos)
        << never.err;
    EXPECT_TRUE(hasSavedGame(data));
}

TEST(SproutExecutable, MissingNodeForTapExitsFour) {
    TempDir dir;
    // The script is valid and its first line runs; the missing node is noticed only when the tap
    // looks for it. Exit code 4 keeps this apart from bad input, which gives 2, and a timed-out
    // wait, which gives 3.
    writeFile(dir.file("tap.txt"), "frames 2\ntap //btn_nothing\n");
    const RunResult r = runSprout(dir, {"--headless", "--data-dir", dir.file("data"), "--script", dir.file("tap.txt")});
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_NE(r.err.find("tap.txt:2: tap: no node '//btn_nothing'"), std::string::npos) << r.err;
}

// A script that looks: the scene's tree as JSON, and a tap that reaches a button by its parent's name. The
// first welcome page's OK (inside popup_tutorial) turns to the second page; a hidden node cannot be tapped.
TEST(SproutExecutable, DumpSceneWritesTheTreeAndPathTapsReachOnlyWhatAPlayerSees) {
    TempDir dir;
    const std::string data = dir.file("data") + "/";
    // The two dumps stand before and after the tap on OK, so they can be compared. The last line,
    // the seventh, taps a hidden popup on purpose and ends the run.
    writeFile(dir.file("look.txt"),
              "wait-scene MainScene 20\nwait 2\n"
              "dump-scene " +
                  dir.file("first.json") +
                  "\n"
                  "tap popup_tutorial/btn_ok\nwait 2\n"
                  "dump-scene " +
                  dir.file("second.json") +
                  "\n"
                  "tap popup_pirrin/node_popup\n");
    const RunResult r = runSprout(dir, {"--headless", "--data-dir", data, "--seed", "1", "--clock", "1700000000",
                                        "--script", dir.file("look.txt")});
    // Exit code 4 is the expected end here, caused by the last tap. Both dumps were written before
    // it, so they can still be read.
    EXPECT_EQ(r.exitCode, 4) << r.err;
    EXPECT_NE(r.err.find("look.txt:7: tap: no node 'popup_pirrin/node_popup' that a player can see"), std::string::npos)
        << r.err;

    const auto first = playtest::readScene(dir.file("first.json"));
    ASSERT_TRUE(first.is_object());
    EXPECT_EQ(first["width"], 750.0);
    EXPECT_EQ(first["height"], 1334.0);
    const auto* scene = playtest::sceneNode(first, "MainScene");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ((*scene)["type"], "MainScene");
    const auto* page = playtest::sceneNode(first, "popup_tutorial/text_tutorial", true);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ((*page)["type"], "Label");
    const auto* ok = playtest::sceneNode(first, "popup_tutorial/btn_ok", true);
    ASSERT_NE(ok, nullptr);
    // Enabled and with a width above zero, the button is something a player could really press,
    // which the tap in the script depends on.
    EXPECT_EQ((*ok)["enabled"], true);
    EXPECT_GT((*ok)["width"].get<double>(), 0.0);
    const auto* ground = playtest::sceneNode(first, "base_default");
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ((*ground)["type"], "Sprite");
    EXPECT_FALSE((*ground)["image"].get<std::string>().empty());
    // The popup that shows a pulled sprout is in the tree, hidden until a pull.
    const auto* card = playtest::sceneNode(first, "popup_pirrin");
    // The node exists and is only hidden, so the failed tap above was refused for its visibility
    // and not because the name was unknown.
    ASSERT_NE(card, nullptr);
    EXPECT_EQ((*card)["visible"], false);

    const auto second = playtest::readScene(dir.file("second.json"));
    const auto* next = playtest::sceneNode(second, "popup_tutorial/text_tutorial", true);
    ASSERT_NE(next, nullptr);
    // A changed text in the same label shows that the tap reached the button and turned the page.
    EXPECT_NE((*next)["text"], (*page)["text"]);
}

// A window taller than the design shape shows more sky, never a black band under the header, and the curtain
// covers it all.
TEST(SproutExecutable, TallWindowFillsItsSkyAndCurtain) {
    TempDir dir;
    writeFile(dir.file("tall.txt"), "wait-scene MainScene 20\nwait 2\nscreenshot " + dir.file("tall.png") +
                                        "\ndump-scene " + dir.file("tall.json") + "\nquit\n");
    // The window has the design width of 750 but is 1624 - 1334 = 290 units taller, and the sky
    // has to fill that extra height.
    const RunResult r = runSprout(dir, {"--headless", "--data-dir", dir.file("data"), "--window-size", "750x1624",
                                        "--seed", "1", "--clock", "1700000000", "--script", dir.file("tall.txt")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    engine::Image shot;
    ASSERT_TRUE(shot.initWithImageFile(dir.file("tall.png")));
    // The loop below reads fixed rows, so the height must be right first. It covers rows 154 to
    // 284 from the top in steps of 10, and columns 10 to 730 in steps of 60.
    ASSERT_EQ(shot.getHeight(), 1624);
    // Between the design height (1334) and the header's bottom (1624 - 150): sky, even under the tutorial's dim.
    for (int y = 1624 - 1470; y <= 1624 - 1340; y += 10)
        for (int x = 10; x < 750; x += 60) {
            const auto c = shot.getPixel(x, y);
            // Two checks are made for each point: a channel sum above 150 rules out a black band,
            // and more blue than red tells sky from another bright surface.
            EXPECT_GT(c.r + c.g + c.b, 150) << "black at " << x << "," << y;
            EXPECT_GT(c.b, c.r) << "not sky at " << x << "," << y;
        }
    const auto tree = playtest::readScene(dir.file("tall.json"));
    const auto* sky = playtest::sceneNode(tree, "background/base/sky");
    ASSERT_NE(sky, nullptr);
    // The sky's y is taken as its centre, so half the height is added to find its top edge. A sky
    // 1624 high centred at 812 would just reach the top of the window.
    EXPECT_GE((*sky)["y"].get<double>() + (*sky)["height"].get<double>() / 2, 1624.0);
    const auto* curtain = playtest::sceneNode(tree, "main_scene/fade");
    ASSERT_NE(curtain, nullptr);
    EXPECT_GE((*curtain)["height"].get<double>(), 1624.0);
}

TEST(SproutExecutable, TerminationSignalQuitsThroughTheSave) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        TempDir dir;
        const std::string data = dir.file("data") + "/";
        Process p(dir, "sprout", {"--headless", "--data-dir", data});
        // Wait until the game is past its launch (the tables exist), then ask it to stop.
        for (int i = 0;
             i < 1000 && readFile(data + "sprout.log").find("launched; the first scene runs") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        p.signal(sig);
        const RunResult r = p.wait();
        EXPECT_EQ(r.exitCode, 0) << sig << r.err;
        EXPECT_TRUE(hasSavedGame(data)) << sig;
    }
}

// Its output piped to a reader that has gone (a terminal's `| tee` ended by a logout): the writes fail and the game
// plays on to its save instead of being killed by the broken pipe at its first log line.
TEST(SproutExecutable, AnOutputReaderThatHasGoneDoesNotStopTheGameBeforeItsSave) {
    TempDir dir;
    const std::string data = dir.file("data") + "/";
    writeFile(dir.file("pull.txt"), "wait-scene MainScene 60\nwait 2\nquit\n");
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    close(pipeEnds[0]);
    std::string program = playtest::sproutPath();
    std::vector<std::string> args = {program, "--headless", "--data-dir", data, "--script", dir.file("pull.txt")};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(pipeEnds[1], 1);
        dup2(pipeEnds[1], 2);
        signal(SIGPIPE, SIG_DFL);  // as a shell starts it
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    EXPECT_TRUE(hasSavedGame(data));
    EXPECT_NE(readFile(data + "sprout.log").find("launched; the first scene runs"), std::string::npos);
}

// In a window (SDL's offscreen video driver stands in for a display): the script runs in real time, the message
// box of a first start without master data is drawn over the game and waits for its button, and quitting saves.
TEST(SproutExecutable, WindowShowsTheMessageBoxOverTheGameUntilOk) {
    TempDir dir;
    const std::string data = dir.file("data") + "/";
    writeFile(dir.file("window.txt"),
              "wait 1\n"
              "screenshot " +
                  dir.file("box.png") +
                  "\n"
                  "touch 40 40\n"
                  "screenshot " +
                  dir.file("still.png") +
                  "\n"
                  "dump-scene " +
                  dir.file("box.json") +
                  "\n"
                  "tap host_overlay/host_message_ok\n"
                  "frames 2\n"
                  "screenshot " +
                  dir.file("gone.png") +
                  "\n"
                  "quit\n");
    const RunResult r = runSprout(dir, {"--data-dir", data, "--master-url", "http://127.0.0.1:1/", "--window-size",
                                        "300x600", "--script", dir.file("window.txt")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(hasSavedGame(data));
    const std::string log = readFile(data + "sprout.log");
    EXPECT_NE(log.find("launched; the first scene runs in a window"), std::string::npos);
    EXPECT_NE(log.find("message: "), std::string::npos);
    // In a window the text is drawn, not printed.
    EXPECT_EQ(r.out.find("message: "), std::string::npos) << r.out;

    // The window's own message box is part of the dumped tree, over the scene.
    const auto tree = playtest::readScene(dir.file("box.json"));
    const auto* ok = playtest::sceneNode(tree, "host_overlay/host_message_ok", true);
    ASSERT_NE(ok, nullptr) << tree.dump();
    const auto* text = playtest::sceneNode(tree, "host_message_text", true);
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE((*text)["text"].get<std::string>().empty());
    EXPECT_NEAR((*ok)["x"].get<double>(), 375.0, 1.0);

    engine::Image box, still, gone;
    ASSERT_TRUE(box.initWithImageFile(dir.file("box.png")));
    ASSERT_TRUE(still.initWithImageFile(dir.file("still.png")));
    ASSERT_TRUE(gone.initWithImageFile(dir.file("gone.png")));
    EXPECT_EQ(box.getWidth(), 300);
    EXPECT_EQ(box.getHeight(), 600);
    // The box's cream margin (the box sits in the middle of the window), and the dimmed game around it.
    const int x = 35, y = 300;
    const engine::Color4B page(255, 253, 245, 255);
    EXPECT_EQ(box.getPixel(x, y), page);
    EXPECT_EQ(still.getPixel(x, y), page);  // a touch beside OK closes nothing
    EXPECT_NE(gone.getPixel(x, y), page);
    const auto brightness = [](const engine::Color4B& c) { return c.r + c.g + c.b; };
    EXPECT_LT(brightness(box.getPixel(5, 5)) * 10, brightness(gone.getPixel(5, 5)) * 7);
}

TEST(SproutExecutable, WindowStopsThroughTheSaveOnATerminationSignal) {
    TempDir dir;
    const std::string data = dir.file("data") + "/";
    Process p(dir, "sprout", {"--data-dir", data, "--window-size", "200x300"});
    // Waits for the launch line in the log, polling every 10 ms up to 1000 times, so that the
    // signal meets a running game and not a process still starting.
    for (int i = 0;
         i < 1000 && readFile(data + "sprout.log").find("launched; the first scene runs") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    p.signal(SIGTERM);
    const RunResult r = p.wait();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(hasSavedGame(data));
    // Confirms that the run really used a window. Otherwise this would only repeat the headless
    // signal test.
    EXPECT_NE(readFile(data + "sprout.log").find("in a window"), std::string::npos);
}

TEST(SproutExecutable, NotifyDueShowsDueNotificationsWithNotifySend) {
    TempDir dir;
    const std::string data = dir.file("data") + "/";
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(dir.file("bin"));
    const std::string shown = dir.file("shown.txt");
    writeFile(dir.file("bin/notify-send"),
              "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + shown + "'; done\n");
    // The script must be executable, or the search through PATH would not run it.
    chmod(dir.file("bin/notify-send").c_str(), 0755);
    // The first raw string needs its own delimiter because the text holds a closing bracket
    // followed by a quote, which would end a plain raw string early. The text also carries a shell
    // substitution that must arrive unchanged.
    writeFile(data + "notifications.json",
              R"x({"notifications":[{"id":1,"due":1000,"text":"もやしが育ちました; $(id)"},)x"
              R"({"id":2,"due":5000,"text":"later"}]})");
    const std::string path = std::string("PATH=") + dir.file("bin") + ":" + (getenv("PATH") ? getenv("PATH") : "");
    // A clock of 2000 lies between the two due times, 1000 and 5000, so exactly one notification
    // is due.
    const RunResult r = runSprout(dir, {"--notify-due", "--data-dir", data, "--clock", "2000"}, {path});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Three arguments arrive: the end-of-options mark, the title and the text. The substitution is
    // still there as written, so no shell has expanded it.
    EXPECT_EQ(readFile(shown), "--\nSprout\nもやしが育ちました; $(id)\n");
    // The notification that was shown is gone from the file, so a second run would not repeat it,
    // while the later one stays for its time.
    const std::string left = readFile(data + "notifications.json");
    EXPECT_EQ(left.find("もやし"), std::string::npos);
    EXPECT_NE(left.find("later"), std::string::npos);
}
