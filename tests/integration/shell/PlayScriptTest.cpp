#include "Options.h"
#include "PlayScript.h"

#include "SproutSettings.h"

#include <gtest/gtest.h>

using host::PlayScript;
using host::ScriptCommand;
using kType = ScriptCommand::kType;

TEST(PlayScript, ParsesEveryCommandWithDefaultsAndComments) {
    const std::string text =
        "# a demo\n"
        "\n"
        "wait 1.5\n"
        "frames 10   # trailing comment\n"
        "wait-scene MainScene\n"
        "wait-scene BookScene 5\n"
        "touch 375 600\n"
        "drag 100 200 100 400\n"
        "drag 1 2 3 4 0.5\n"
        "tap //btn_close\n"
        "key escape\n"
        "type こんにちは world\n"
        "background\n"
        "foreground\n"
        "advance-clock 3600\n"
        "device shaken on\n"
        "device offline off\n"
        "screenshot out.png\n"
        "dump-scene scene.json\n"
        "tap popup_setting/btn_ok\n"
        "wait-file go\n"
        "wait-file /tmp/x/go 90\n"
        "quit\r\n";
    const PlayScript s = PlayScript::parse(text, "demo.txt");
    ASSERT_TRUE(s.isValid()) << s.error;
    ASSERT_EQ(s.commands.size(), 21u);
    EXPECT_EQ(s.commands[0].type, kType::kWait);
    EXPECT_DOUBLE_EQ(s.commands[0].numbers[0], 1.5);
    EXPECT_EQ(s.commands[0].line, 3);
    EXPECT_EQ(s.commands[1].type, kType::kFrames);
    EXPECT_EQ(s.commands[2].text, "MainScene");
    EXPECT_DOUBLE_EQ(s.commands[2].numbers[0], PlayScript::kDefaultSceneTimeout);
    EXPECT_DOUBLE_EQ(s.commands[3].numbers[0], 5.0);
    EXPECT_EQ(s.commands[5].numbers.size(), 5u);
    EXPECT_DOUBLE_EQ(s.commands[5].numbers[4], PlayScript::kDefaultDragSeconds);
    EXPECT_DOUBLE_EQ(s.commands[6].numbers[4], 0.5);
    EXPECT_EQ(s.commands[7].text, "//btn_close");
    EXPECT_EQ(s.commands[9].type, kType::kType);
    EXPECT_EQ(s.commands[9].text, "こんにちは world");
    EXPECT_EQ(s.commands[13].type, kType::kDevice);
    EXPECT_TRUE(s.commands[13].on);
    EXPECT_FALSE(s.commands[14].on);
    EXPECT_EQ(s.commands[15].text, "out.png");
    EXPECT_EQ(s.commands[16].type, kType::kDumpScene);
    EXPECT_EQ(s.commands[16].text, "scene.json");
    EXPECT_EQ(s.commands[17].text, "popup_setting/btn_ok");
    EXPECT_EQ(s.commands[18].type, kType::kWaitFile);
    EXPECT_EQ(s.commands[18].text, "go");
    EXPECT_DOUBLE_EQ(s.commands[18].numbers[0], PlayScript::kDefaultSceneTimeout);
    EXPECT_EQ(s.commands[19].text, "/tmp/x/go");
    EXPECT_DOUBLE_EQ(s.commands[19].numbers[0], 90.0);
    EXPECT_EQ(s.commands[20].type, kType::kQuit);
}

TEST(PlayScript, MalformedLinesAreNamedWithFileAndLine) {
    struct Case {
        const char* line;
        const char* why;
    };
    const Case cases[] = {
        {"jump 3", "unknown command 'jump'"},
        {"wait", "wait needs SECONDS"},
        {"wait -1", "wait needs SECONDS"},
        {"wait soon", "wait needs SECONDS"},
        {"frames 2.5", "frames needs a whole number"},
        {"wait-scene", "wait-scene needs NAME"},
        {"wait-scene MainScene 0", "TIMEOUT"},
        {"wait-file", "wait-file needs FILE"},
        {"wait-file a b c", "wait-file needs FILE"},
        {"wait-file go soon", "wait-file TIMEOUT"},
        {"wait-file go 1e300", "wait-file 1e300"},
        {"touch 10", "touch needs X Y"},
        {"touch 10 y", "touch needs X Y"},
        {"drag 1 2 3", "drag needs"},
        {"tap", "tap needs"},
        {"key", "key needs"},
        {"type", "type needs TEXT"},
        {"quit now", "quit takes nothing"},
        {"device shaken maybe", "device needs STATE on|off"},
        {"device levitating on", "unknown device state 'levitating'"},
        {"screenshot", "screenshot needs"},
        {"dump-scene", "dump-scene needs one FILE"},
        {"dump-scene a.json b.json", "dump-scene needs one FILE"},
        {"tap //", "tap needs one NODE"},
        {"tap-if-shown a b", "tap-if-shown needs one NODE"},
        {"advance-clock inf", "advance-clock needs"},
        {"finger 0 press 1 2", "finger needs ID down|move|up X Y"},
        {"finger 1.5 down 1 2", "finger needs"},
        // Numbers beyond what a frame count, a point or a clock time holds, named in the message.
        {"advance-clock 1e300", "advance-clock 1e300: a jump beyond the years 1970 to 9999"},
        {"advance-clock 253402300800", "advance-clock 253402300800"},
        {"wait 1e300", "wait 1e300"},
        {"frames 1e300", "frames 1e300"},
        {"wait-scene MainScene 1e300", "wait-scene 1e300"},
        {"touch 1e39 5", "touch 1e39: a point far outside the screen"},
        {"drag 1 2 3 4 1e300", "drag 1e300"},
        {"finger 99999999999 down 1 2", "finger 99999999999"},
        {"finger 1 down 1 -1e300", "finger -1e300"},
    };
    for (const auto& c : cases) {
        const PlayScript s = PlayScript::parse("wait 1\n# comment\n" + std::string(c.line) + "\nquit\n", "s.txt");
        EXPECT_FALSE(s.isValid()) << c.line;
        EXPECT_TRUE(s.commands.empty()) << c.line;
        EXPECT_EQ(s.error.rfind("s.txt:3: ", 0), 0u) << s.error;
        EXPECT_NE(s.error.find(c.why), std::string::npos) << s.error;
        EXPECT_NE(s.error.find(c.line), std::string::npos) << s.error;
    }
}

TEST(PlayScript, MissingFileIsAnError) {
    const PlayScript s = PlayScript::load("/nonexistent/dir/script.txt");
    EXPECT_FALSE(s.isValid());
    EXPECT_NE(s.error.find("/nonexistent/dir/script.txt"), std::string::npos);
}

TEST(Options, DefaultsOverridesAndErrors) {
    host::Options o;
    ASSERT_TRUE(host::parseOptions({}, o).ok);
    EXPECT_EQ(o.masterUrl, SPROUT_MASTER_URL);
    EXPECT_EQ(o.rankingUrl, SPROUT_RANKING_URL);
    EXPECT_FALSE(o.headless);
    EXPECT_FALSE(o.seed.has_value());
    // The folder ends in a slash so that file names can be appended directly; below, "/tmp/x"
    // becomes "/tmp/x/".
    EXPECT_EQ(o.dataDir.back(), '/');

    host::Options p;
    auto r = host::parseOptions(
        {"--headless", "--data-dir", "/tmp/x", "--master-url", "http://127.0.0.1:1/m", "--script", "s.txt", "--seed",
         "42", "--clock", "1700000000", "--fps", "60", "--ranking-url", "https://ranking.example/"},
        p);
    // Has to stop the test on failure, because seed and clock are optionals that are dereferenced
    // below without a check.
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(p.headless);
    EXPECT_EQ(p.dataDir, "/tmp/x/");
    EXPECT_EQ(p.masterUrl, "http://127.0.0.1:1/m");
    EXPECT_EQ(p.scriptPath, "s.txt");
    EXPECT_EQ(*p.seed, 42u);
    EXPECT_DOUBLE_EQ(*p.clock, 1700000000.0);
    // The option takes frames per second, but what is stored is the length of one frame: 60 gives
    // 1/60 s.
    EXPECT_DOUBLE_EQ(p.frameDelta, 1.0 / 60.0);
    EXPECT_EQ(p.rankingUrl, "https://ranking.example/");

    // Covers values of the wrong form or range, options at the end without their value, an unknown
    // option, and addresses with another scheme, no host or a space in the host.
    const std::vector<std::vector<std::string>> bad = {{"--seed", "-3"},
                                                       {"--seed"},
                                                       {"--clock", "yesterday"},
                                                       {"--clock", "-5"},
                                                       {"--data-dir"},
                                                       {"--window-size", "10x10"},
                                                       {"--fps", "0"},
                                                       {"--frobnicate"},
                                                       {"--ranking-url"},
                                                       {"--ranking-url", "file:///tmp/x"},
                                                       {"--ranking-url", "http://"},
                                                       {"--ranking-url", "http://a b"}};
    for (const auto& args : bad) {
        // A new object for each row, so nothing set by one case can affect the next.
        host::Options q;
        EXPECT_FALSE(host::parseOptions(args, q).ok) << args[0];
    }
}

TEST(Options, ClockTimesOutsideTheYears1970To9999AreRefusedByValue) {
    // 9.3e18 is above the largest 64-bit signed integer, about 9.22e18, so the range has to be
    // checked before any conversion to whole seconds.
    for (const char* clock : {"9.3e18", "1e300", "253402300800", "-0.5"}) {
        host::Options o;
        const auto r = host::parseOptions({"--clock", clock}, o);
        EXPECT_FALSE(r.ok) << clock;
        // The message repeats the number as it was typed: "9.3e18" must not come back reformatted.
        EXPECT_NE(r.error.find(std::string("--clock ") + clock + " lies outside the years 1970 to 9999"),
                  std::string::npos)
            << r.error;
    }
    // Both ends belong to the range: 0 is the start of 1970 and 253402300799 the last second of
    // 9999, in UTC.
    for (const char* clock : {"0", "253402300799"}) {
        host::Options o;
        EXPECT_TRUE(host::parseOptions({"--clock", clock}, o).ok) << clock;
    }
}

TEST(Options, HelpListsEveryOptionWithDefaultsAndNoSecret) {
    const std::string help = host::helpText();
    for (const char* option :
         {"--data-dir", "--master-url", "--headless", "--script", "--seed", "--clock", "--notify-due", "--help",
          "--version", "--fps", "--window-size", "--photos-dir", "--ranking-url"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    for (const char* command :
         {"wait SECONDS", "frames N", "wait-scene NAME [TIMEOUT]", "wait-file FILE [TIMEOUT]", "touch X Y",
          "drag X1 Y1 X2 Y2 [SECONDS]", "tap NODE", "key NAME", "background", "foreground", "advance-clock SECONDS",
          "device STATE on|off", "screenshot FILE", "quit"})
        EXPECT_NE(help.find(command), std::string::npos) << command;
    EXPECT_NE(help.find("default"), std::string::npos);
    EXPECT_EQ(help.find(SPROUT_DB_KEY), std::string::npos);
}
