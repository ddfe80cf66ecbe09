// The core loop played end to end: the `sprout` executable, headless, on a temporary data directory, driven by
// play scripts with a fixed seed and clock — a new player's first minutes through the tutorial to the first
// fever, what a restart keeps, the same script giving the same game (drawn or not), and the gestures that must pull
// nothing.
#include "SproutRun.h"

#include "database/DatabaseConnection.h"
#include "database/TableDAO.h"

#include "engine/Image.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

using playtest::RunResult;
using playtest::savedRows;
using sprout::test::TempDir;

namespace {

// The field's offset on screen: a finger at a hole's point (x, y + 180) lands on the lower part of its sprout.
constexpr int kFingerAbove = 180;

std::string dragUp(int hole, int distance, double seconds = 0.2) {
    const auto& h = playtest::holePoint(hole);
    const int y = h[1] + kFingerAbove;
    return "drag " + std::to_string(h[0]) + " " + std::to_string(y) + " " + std::to_string(h[0]) + " " +
           std::to_string(y + distance) + " " + std::to_string(seconds) + "\n";
}

// The opening: the two chained welcome pages, then the sprouts grow for 40 s.
const std::string kOpening =
    "wait-scene MainScene 20\n"
    "wait 2\n"
    "tap //btn_ok\n"
    "wait 2\n"
    "tap //btn_ok\n"
    "wait 40\n";

std::string firstMinutes(const std::string& shots) {
    std::string s = kOpening;
    s += dragUp(13, 120) + "wait 3.5\nscreenshot " + shots + "card.png\ndump-scene " + shots + "card.json\n";
    s += "tap //btn_close\nwait 2\ntap //btn_ok\nwait 1\n";  // the card, then the first-harvest page
    s += "screenshot " + shots + "harvest.png\n";
    s += playtest::pullEveryHole(false);
    s += "wait 3\ntap //btn_ok\nwait 2\n";  // many harvested: the field dries
    s += "tap //btn_ok\nwait 1.5\n";        // press the spray button
    s += "screenshot " + shots + "dry.png\ndump-scene " + shots + "dry.json\n";
    s += "tap //btn_spray\nwait 1.5\ntap //btn_ok\nwait 1\n";
    for (int i = 0; i < 16; ++i) s += "tap //btn_spray\nwait 0.3\n";
    s += "wait 1\ntap //btn_ok\nwait 1.5\ntap //btn_ok\nwait 2\n";  // soaked, then the two-page lesson
    s += "screenshot " + shots + "spray.png\ndump-scene " + shots + "spray.json\n";
    s += playtest::pullEveryHole(true);
    s += "wait 1.5\ntap //btn_ok\nwait 1\n";  // the tutorial fever's page, then the fever's opening
    s += "dump-scene " + shots + "fever_start.json\nwait 2\n";
    s += "screenshot " + shots + "fever.png\ndump-scene " + shots + "fever.json\n";
    s += "wait 25\ndump-scene " + shots + "after.json\nquit\n";
    return s;
}

// The database's content as a plain file, byte for byte: SQLCipher writes every page with a fresh random IV, so the
// encrypted files of two equal games differ; their plaintext copies must not.
std::string plainDatabase(const std::string& dataDir, const std::string& plainPath) {
    DatabaseConnection db;
    if (db.open(dataDir + "sprout.db") != 0) return {};
    const std::string sql = "ATTACH DATABASE '" + plainPath +
                            "' AS plain KEY '';"
                            "SELECT sqlcipher_export('plain'); DETACH DATABASE plain;";
    if (db.exec(sql.c_str()) != 0) return {};
    return playtest::readFile(plainPath);
}

struct Player {
    TempDir dir;
    std::string data = dir.file("data") + "/";
    std::string shots = dir.file("shot_");
    int runs = 0;

    RunResult play(const std::string& script, long clock = 1700000000, std::vector<std::string> extra = {}) {
        return start(script, clock, std::move(extra))->wait();
    }
    // The same run started, to be waited for later (while another player's runs).
    std::unique_ptr<playtest::SproutProcess> start(const std::string& script, long clock = 1700000000,
                                                   std::vector<std::string> extra = {}) {
        const std::string file = dir.file("play" + std::to_string(runs) + ".txt");
        playtest::writeFile(file, script);
        std::vector<std::string> args = {"--headless", "--data-dir", data,      "--script",           file,
                                         "--seed",     "5",          "--clock", std::to_string(clock)};
        args.insert(args.end(), extra.begin(), extra.end());
        return std::make_unique<playtest::SproutProcess>(dir, "run" + std::to_string(runs++), args);
    }
    sqliteDAO::Row status() const {
        auto rows = savedRows<DatabaseSchema::kUserStatus>(data);
        return rows.empty() ? sqliteDAO::Row{} : rows.front();
    }
    int pulls() const {
        int total = 0;
        for (const auto& row : savedRows<DatabaseSchema::kUserSprout>(data)) total += std::stoi(row.at("count"));
        return total;
    }
};

}  // namespace

// What the screens of the first minutes must show, from the scene dumps and the pictures: the ground following the
// moisture, the fever's words centred on the screen, the fever character out for the fever and gone after it.
static void checkWhatTheScreensShow(const std::string& shots) {
    using playtest::readScene;
    using playtest::sceneNode;
    // The first pull shows its new kind's card, with its close button on screen.
    const auto card = readScene(shots + "card.json");
    ASSERT_NE(sceneNode(card, "popup_pirrin", true), nullptr);
    ASSERT_NE(sceneNode(card, "popup_pirrin/btn_close", true), nullptr);
    const auto dry = readScene(shots + "dry.json");
    const auto wet = readScene(shots + "spray.json");
    ASSERT_TRUE(dry.is_object() && wet.is_object());
    const auto* dryGround = sceneNode(dry, "base/base_default", true);
    const auto* wetGround = sceneNode(wet, "base/base_default", true);
    ASSERT_NE(dryGround, nullptr);
    ASSERT_NE(wetGround, nullptr);
    EXPECT_EQ((*dryGround)["image"], "base/base_1.png");  // the lesson dries the field to level 2
    EXPECT_EQ((*wetGround)["image"], "base/base_4.png");  // soaked: level 5
    // The soil between the holes is darker once soaked.
    engine::Image dryShot, wetShot;
    ASSERT_TRUE(dryShot.initWithImageFile(shots + "dry.png"));
    ASSERT_TRUE(wetShot.initWithImageFile(shots + "spray.png"));
    const auto soil = [](const engine::Image& image) {
        // A strip below the lowest row of holes (design y 120..140 above the footer's top), across the field.
        int sum = 0;
        for (int x = 10; x < 740; x += 5)
            for (int y = image.getHeight() - 320; y < image.getHeight() - 300; y += 4) {
                const auto c = image.getPixel(x, y);
                sum += c.r + c.g + c.b;
            }
        return sum;
    };
    EXPECT_LT(soil(wetShot) * 10, soil(dryShot) * 8) << "a wet field is clearly darker than a dry one";

    const auto opening = readScene(shots + "fever_start.json");
    const auto* words = sceneNode(opening, "bg_fever_effect/text_fever", true);
    ASSERT_NE(words, nullptr) << "フィーバー！ shows as the fever opens";
    EXPECT_EQ((*words)["text"], "フィーバー！");
    const double width = (*words)["width"].get<double>();
    EXPECT_NEAR((*words)["x"].get<double>(), 375.0, 1.0);
    EXPECT_GE((*words)["x"].get<double>() - width / 2, 0.0) << "not cut at the left edge";
    EXPECT_LE((*words)["x"].get<double>() + width / 2, 750.0);
    EXPECT_NEAR((*words)["y"].get<double>(), 667.0, 60.0) << "on the middle of the screen, not low";

    const auto running = readScene(shots + "fever.json");
    const auto* chara = sceneNode(running, "main_footer/fever_chara");
    ASSERT_NE(chara, nullptr);
    EXPECT_EQ((*chara)["visible"], true) << "the fever character shows while the fever runs";
    EXPECT_EQ((*sceneNode(running, "bg_fever"))["visible"], true);

    const auto after = readScene(shots + "after.json");
    EXPECT_EQ((*sceneNode(after, "main_footer/fever_chara"))["visible"], false) << "and goes with it";
    EXPECT_EQ((*sceneNode(after, "bg_fever"))["visible"], false);
}

TEST(HarvestPlay, FirstMinutesThroughTheTutorialToTheFeverAndBackAfterARestart) {
    Player player;
    const RunResult first = player.play(firstMinutes(player.shots));
    ASSERT_EQ(first.exitCode, 0) << first.err;

    const auto status = player.status();
    ASSERT_FALSE(status.empty());
    // Every step up to the fever's page is done: welcome (2), harvest (2), spray (4), fever (1).
    EXPECT_EQ(std::stoi(status.at("tutorialStep")), 9);
    EXPECT_GE(std::stoi(status.at("feverCount")), 1);
    // The fever page comes once the pulls reach "startTutorialFeverCount" (30).
    const int pulls = player.pulls();
    EXPECT_GE(pulls, 30);
    const long yen = std::stol(status.at("yen"));
    EXPECT_GT(yen, 0);
    EXPECT_EQ(status.at("yen"), status.at("totalYen"));
    // The spray lesson refilled the stock to "maxSprayCount".
    EXPECT_EQ(std::stoi(status.at("sprayCount")), 60);
    EXPECT_EQ(savedRows<DatabaseSchema::kUserFieldStatus>(player.data).size(), 17u);
    // The play touched only what it meant to: no ad was clicked and no browser was started.
    const std::string ads = playtest::readFile(player.data + "ads.jsonl");
    EXPECT_EQ(ads.find("\"click\""), std::string::npos) << ads;
    const std::string log = playtest::readFile(player.data + "sprout.log");
    EXPECT_EQ(log.find("browser: opening"), std::string::npos) << log;
    for (const char* shot : {"card.png", "harvest.png", "dry.png", "spray.png", "fever.png"})
        EXPECT_EQ(playtest::readFile(player.shots + shot).substr(1, 3), "PNG") << shot;
    checkWhatTheScreensShow(player.shots);

    // A restart at the same moment: no time away, nothing changes but what a few frames of growth do.
    const auto sproutsBefore = savedRows<DatabaseSchema::kUserSprout>(player.data);
    const RunResult second = player.play("wait-scene MainScene 20\nframes 3\nquit\n");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    const auto again = player.status();
    for (const char* column :
         {"yen", "totalYen", "tutorialStep", "feverCount", "sprayCount", "continuousHarvestDates", "pickCountOnTheDay"})
        EXPECT_EQ(again.at(column), status.at(column)) << column;
    EXPECT_EQ(savedRows<DatabaseSchema::kUserSprout>(player.data), sproutsBefore);
}

TEST(HarvestPlay, TheSameScriptGivesTheSameDatabaseAndScreenshots) {
    Player a, b;
    auto script = [](const Player& run) {
        return kOpening + dragUp(13, 120) + dragUp(16, 120) + "wait 3.5\nscreenshot " + run.shots + "card.png\nquit\n";
    };
    ASSERT_EQ(a.play(script(a)).exitCode, 0);
    ASSERT_EQ(b.play(script(b)).exitCode, 0);
    EXPECT_EQ(a.status(), b.status());
    EXPECT_EQ(savedRows<DatabaseSchema::kUserSprout>(a.data), savedRows<DatabaseSchema::kUserSprout>(b.data));
    EXPECT_EQ(savedRows<DatabaseSchema::kUserFieldStatus>(a.data), savedRows<DatabaseSchema::kUserFieldStatus>(b.data));
    const std::string shotA = playtest::readFile(a.shots + "card.png");
    ASSERT_FALSE(shotA.empty());
    EXPECT_EQ(shotA, playtest::readFile(b.shots + "card.png"));
}

// Headless frames are drawn only when a screenshot looks at them; drawing must change nothing of the game. The same
// play, once with every frame drawn and screenshots along the way, once with nothing drawn at all (a frame in place
// of each screenshot), leaves the same database, byte for byte.
TEST(HarvestPlay, DrawnOrNotTheSamePlayLeavesTheSameDatabaseByteForByte) {
    Player drawn, undrawn;
    auto script = [](const std::string& shots) {
        auto shot = [&](const std::string& name) {
            return shots.empty() ? std::string("frames 1\n") : "screenshot " + shots + name + "\n";
        };
        return kOpening + shot("grown.png") + dragUp(13, 120) + "wait 3.5\n" + shot("card.png") +
               "tap //btn_close\nwait 2\ntap //btn_ok\nwait 1\n" + dragUp(16, 120) + dragUp(15, 120) +
               "wait 8\nbackground\nadvance-clock 1800\nforeground\nwait 5\n" + shot("back.png") + "quit\n";
    };
    // The two plays are independent processes on folders of their own: they run side by side.
    auto drawnRun = drawn.start(script(drawn.shots), 1700000000, {"--draw-every-frame"});
    const RunResult b = undrawn.play(script(""));
    const RunResult a = drawnRun->wait();
    ASSERT_EQ(a.exitCode, 0) << a.err;
    ASSERT_EQ(b.exitCode, 0) << b.err;
    EXPECT_GE(drawn.pulls(), 3);
    // The screenshots show the field, not an empty picture: the undrawn run skipped real work.
    engine::Image back;
    ASSERT_TRUE(back.initWithImageFile(drawn.shots + "back.png"));
    bool coloured = false;
    for (int y = 0; y < back.getHeight() && !coloured; y += 16)
        for (int x = 0; x < back.getWidth() && !coloured; x += 16) {
            const auto p = back.getPixel(x, y);
            coloured = p.r != p.g || p.g != p.b;
        }
    EXPECT_TRUE(coloured);

    const std::string plainDrawn = plainDatabase(drawn.data, drawn.dir.file("plain.db"));
    ASSERT_FALSE(plainDrawn.empty());
    EXPECT_TRUE(plainDrawn == plainDatabase(undrawn.data, undrawn.dir.file("plain.db")));
}

TEST(HarvestPlay, SeedsShortDragsAndTouchesPullNothingTwoFingersPullTwo) {
    Player player;
    const auto& h15 = playtest::holePoint(15);
    const auto& h17 = playtest::holePoint(17);
    auto at = [](const std::array<int, 2>& hole, int up) {
        return std::to_string(hole[0]) + " " + std::to_string(hole[1] + kFingerAbove + up);
    };
    // The field comes up grown: the first pull (hole 13) leaves a seed there, and its card and the first-harvest
    // page are closed before the gestures that must pull nothing.
    std::string s = kOpening + dragUp(13, 120) + "wait 3.5\ntap //btn_close\nwait 2\ntap //btn_ok\nwait 1\n" +
                    dragUp(13, 200) +   // a seed: nothing to hold
                    dragUp(14, 58) +    // short of the threshold
                    dragUp(14, -200) +  // downward
                    "touch " + at(playtest::holePoint(14), 0) + "\n" +
                    // Two fingers, each landing in its own event, pulled in the same moves.
                    "finger 0 down " + at(h15, 0) +
                    "\nframes 1\n"
                    "finger 1 down " +
                    at(h17, 0) + "\nframes 1\n";
    for (int step = 1; step <= 5; ++step) {
        s += "finger 0 move " + at(h15, step * 25) + "\nfinger 1 move " + at(h17, step * 25) + "\nframes 1\n";
    }
    s += "finger 0 up " + at(h15, 125) + "\nfinger 1 up " + at(h17, 125) + "\nwait 1\nquit\n";
    const RunResult r = player.play(s);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(player.pulls(), 3);
    const auto status = player.status();
    EXPECT_EQ(status.at("yen"), status.at("totalYen"));
    EXPECT_GT(std::stol(status.at("yen")), 0);
}
