// A crash loses at most a minute of play: the real `sprout` executable plays a new player's first minutes on the
// field (the tutorial, pulls, sprays, its fever, new kinds' cards) and is killed (SIGKILL) at instants picked at
// random, by its play script's `kill` at a random frame and from outside at a random moment. Each kill's save is
// checked against replays of the same script: it holds at least what the game had a minute before the kill and no
// more than it had at the kill (yen, pulls, kinds). A restart on it plays on and gives nothing twice: no fever
// begins again that had begun, no card of a kind already found shows, no fever or medal is counted again. The day's
// share bonus, a video's reward, a tutorial step and an event's trophy killed right after they were given are
// neither lost nor given again, and the fever a pull won, killed before its delay ended, begins once after a restart.
#include "SproutRun.h"

#include "database/TableDAO.h"
#include "database/sqliteDAO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

using playtest::RunResult;
using playtest::savedRows;
using sprout::test::TempDir;

namespace {

constexpr long kClock = 1700000000;
constexpr int kFramesPerMinute = 30 * 60;

// One script line after the field came up, and how many frames the play-script runner spends on it.
struct Line {
    std::string text;
    long frames = 0;
};

Line framesLine(long frames) { return {"frames " + std::to_string(frames), frames}; }
Line tapIfShown(const std::string& node) { return {"tap-if-shown " + node, 2}; }
Line pull(int hole) {
    std::string drag = playtest::dragUp(hole);
    drag.pop_back();       // the line's own newline
    return {drag, 2 + 6};  // a press, 0.2 s of moves, a release
}

// A new player's first minutes on the field, every wait written in frames so that any frame can be cut at.
std::vector<Line> firstMinutes() {
    std::vector<Line> s = {
        framesLine(60),  tapIfShown("btn_ok"),    framesLine(60), tapIfShown("btn_ok"), framesLine(1200), pull(13),
        framesLine(105), tapIfShown("btn_close"), framesLine(60), tapIfShown("btn_ok"), framesLine(30)};
    for (int hole = 17; hole >= 1; --hole) s.push_back(pull(hole));
    for (const Line& l : {framesLine(90), tapIfShown("btn_ok"), framesLine(60), tapIfShown("btn_ok"), framesLine(45),
                          tapIfShown("btn_spray"), framesLine(45), tapIfShown("btn_ok"), framesLine(30)})
        s.push_back(l);
    for (int i = 0; i < 16; ++i) {
        s.push_back(tapIfShown("btn_spray"));
        s.push_back(framesLine(9));
    }
    for (const Line& l : {framesLine(30), tapIfShown("btn_ok"), framesLine(45), tapIfShown("btn_ok"), framesLine(60)})
        s.push_back(l);
    for (int round = 0; round < 3; ++round) {
        for (int hole = 17; hole >= 1; --hole) {
            s.push_back(pull(hole));
            s.push_back(framesLine(105));
            s.push_back(tapIfShown("btn_close"));
            s.push_back(framesLine(30));
        }
        s.push_back(tapIfShown("btn_ok"));
        s.push_back(framesLine(600));
    }
    return s;
}

long totalFrames(const std::vector<Line>& lines) {
    long total = 0;
    for (const Line& l : lines) total += l.frames;
    return total;
}

// The script played up to `frames` frames after the field came up (a frames line is cut inside), then `ending`.
std::string scriptUpTo(const std::vector<Line>& lines, long frames, const std::string& ending) {
    std::string s = "wait-scene MainScene 20\n";
    long at = 0;
    for (const Line& l : lines) {
        if (at + l.frames > frames) {
            if (l.text.rfind("frames ", 0) == 0 && frames > at) s += "frames " + std::to_string(frames - at) + "\n";
            break;
        }
        s += l.text + "\n";
        at += l.frames;
    }
    return s + ending + "\n";
}

// What a save holds of the play.
struct Progress {
    bool saved = false;
    uint64_t yen = 0, totalYen = 0;
    long pulls = 0, kinds = 0;
    int feverCount = 0, tutorialStep = 0;
    int pendingFever = 0;  // 1 a fever owed, 2 a pull's fever held for its delay (not counted yet)
    long lastPlayedAt = 0;
    std::set<std::string> medals;
};

Progress progressOf(const std::string& data) {
    Progress p;
    const auto status = savedRows<DatabaseSchema::kUserStatus>(data);
    if (status.empty()) return p;
    p.saved = true;
    p.yen = std::stoull(status[0].at("yen"));
    p.totalYen = std::stoull(status[0].at("totalYen"));
    p.feverCount = std::stoi(status[0].at("feverCount"));
    p.tutorialStep = std::stoi(status[0].at("tutorialStep"));
    p.pendingFever = std::stoi(status[0].at("pendingFever"));
    p.lastPlayedAt = std::stol(status[0].at("lastPlayedAt"));
    for (const auto& row : savedRows<DatabaseSchema::kUserSprout>(data)) {
        const long count = std::stol(row.at("count"));
        p.pulls += count;
        p.kinds += count > 0;
    }
    for (const auto& row : savedRows<DatabaseSchema::kUserMedal>(data)) p.medals.insert(row.at("id"));
    return p;
}

std::string describe(const Progress& p) {
    return "yen " + std::to_string(p.yen) + ", pulls " + std::to_string(p.pulls) + ", kinds " +
           std::to_string(p.kinds) + ", fevers " + std::to_string(p.feverCount);
}

// `a` holds no more of the play than `b`.
void expectNoMoreThan(const Progress& a, const Progress& b, const std::string& what) {
    EXPECT_LE(a.totalYen, b.totalYen) << what;
    EXPECT_LE(a.yen, b.yen) << what;
    EXPECT_LE(a.pulls, b.pulls) << what;
    EXPECT_LE(a.kinds, b.kinds) << what;
}

bool shown(const nlohmann::json& dump, const std::string& node) {
    return playtest::sceneNode(dump, node, true) != nullptr;
}
// A fever on screen: its opening effect, then its background.
bool feverShown(const nlohmann::json& dump) { return shown(dump, "bg_fever_effect") || shown(dump, "bg_fever"); }

class KillWhilePlaying : public ::testing::Test {
protected:
    std::vector<std::string> args(const std::string& data, const std::string& script, long clock) const {
        return {"--headless", "--data-dir", data, "--script", script, "--seed", "5", "--clock", std::to_string(clock)};
    }
    // Runs the script text on a fresh data folder; the folder.
    std::string play(const std::string& tag, const std::string& script, long clock = kClock) {
        const std::string data = dir.file(tag) + "/";
        playtest::writeFile(dir.file(tag + ".txt"), script);
        const RunResult r = playtest::runSprout(dir, tag, args(data, dir.file(tag + ".txt"), clock));
        EXPECT_EQ(r.exitCode, 0) << tag << ": " << r.err;
        return data;
    }
    // The game started again on a copy of what a kill left: it comes up, plays on a few seconds without a touch,
    // and must give nothing twice.
    void restartAfter(const std::string& killed, const Progress& atKill, const std::string& tag) {
        const std::string data = dir.file(tag) + "/";
        std::filesystem::create_directories(data);
        std::filesystem::copy_file(killed + "sprout.db", data + "sprout.db");
        const std::string dump = dir.file(tag + ".json");
        playtest::writeFile(dir.file(tag + ".txt"),
                            "wait-scene MainScene 20\nframes 150\ndump-scene " + dump + "\nquit\n");
        const RunResult r = playtest::runSprout(dir, tag, args(data, dir.file(tag + ".txt"), atKill.lastPlayedAt + 5));
        ASSERT_EQ(r.exitCode, 0) << tag << ": " << r.err;
        const Progress after = progressOf(data);
        EXPECT_EQ(after.pulls, atKill.pulls) << tag;
        EXPECT_EQ(after.kinds, atKill.kinds) << tag;
        EXPECT_EQ(after.totalYen, atKill.totalYen) << tag;
        // A pull's fever held for its delay is counted when it is asked for, after the restart; once.
        EXPECT_EQ(after.feverCount, atKill.feverCount + (atKill.pendingFever == 2)) << tag << ": a fever counted again";
        EXPECT_GE(after.tutorialStep, atKill.tutorialStep) << tag;
        EXPECT_TRUE(std::includes(after.medals.begin(), after.medals.end(), atKill.medals.begin(), atKill.medals.end()))
            << tag;
        EXPECT_EQ(after.pendingFever, 0) << tag << ": the owed fever never began";
        const auto tree = playtest::readScene(dump);
        ASSERT_TRUE(tree.is_object()) << tag;
        EXPECT_FALSE(shown(tree, "popup_pirrin")) << tag << ": a card of a kind already found";
        // A fever shows only when one was owed: one that had begun before the kill is not begun again.
        EXPECT_EQ(feverShown(tree), atKill.pendingFever != 0) << tag;
    }

    // A player past the tutorial (a short first play at `clock`, its status then set so), with `changes` besides;
    // the folder.
    std::string pastTheTutorial(const std::map<std::string, std::string>& changes, long clock = kClock) {
        const std::string prepared = play("prepared", "wait-scene MainScene 20\nframes 30\nquit\n", clock);
        sqliteDAO::setDatabasePath(prepared + "sprout.db");
        auto status = TableDAO<DatabaseSchema::kUserStatus>::getInstance()->getAllData().at(0);
        status["tutorialStep"] = "1000";
        for (const auto& [column, value] : changes) status[column] = value;
        std::string columns;
        std::vector<std::string> values;
        for (const auto& [column, value] : status) {
            columns += (columns.empty() ? "" : ",") + column;
            values.push_back(value);
        }
        EXPECT_EQ(TableDAO<DatabaseSchema::kUserStatus>::getInstance()->replaceBySentence(columns, values), 0);
        sqliteDAO::setDatabasePath("");
        return prepared;
    }

    TempDir dir;
};

TEST_F(KillWhilePlaying, AKillAnywhereLosesAtMostTheLastMinuteAndARestartGivesNothingTwice) {
    const std::vector<Line> lines = firstMinutes();
    const long total = totalFrames(lines);
    ASSERT_GT(total, 4 * kFramesPerMinute);
    const Progress whole = progressOf(play("whole", scriptUpTo(lines, total, "quit")));
    ASSERT_TRUE(whole.saved);
    ASSERT_GT(whole.kinds, 2) << describe(whole);
    ASSERT_GE(whole.feverCount, 1) << "the tutorial's fever belongs to these minutes";

    // Instants picked at random (a fixed seed, so a failure can be run again), past the field's first minute.
    std::mt19937 random(20270103);
    std::uniform_int_distribution<long> instant(kFramesPerMinute + 30, total);
    for (int i = 0; i < 8; ++i) {
        const long at = instant(random);
        const std::string tag = "kill" + std::to_string(i);
        SCOPED_TRACE(tag + " at frame " + std::to_string(at) + " of the field");
        const std::string killedData = dir.file(tag) + "/";
        playtest::writeFile(dir.file(tag + ".txt"), scriptUpTo(lines, at, "kill"));
        const RunResult killed = playtest::runSprout(dir, tag, args(killedData, dir.file(tag + ".txt"), kClock));
        ASSERT_EQ(killed.exitCode, 128 + SIGKILL) << killed.err;
        const Progress atKill = progressOf(killedData);
        ASSERT_TRUE(atKill.saved) << "a minute on the field and nothing saved";

        // Replays of the same script: up to the kill, and up to a minute before it.
        const Progress upToKill = progressOf(play(tag + "-replay", scriptUpTo(lines, at, "quit")));
        const Progress minuteBefore = progressOf(
            play(tag + "-before", scriptUpTo(lines, at - kFramesPerMinute, "quit")));
        expectNoMoreThan(atKill, upToKill,
                         "the save holds more than was played: " + describe(atKill) + " against " + describe(upToKill));
        expectNoMoreThan(minuteBefore, atKill,
                         "more than a minute lost: " + describe(atKill) + " against " + describe(minuteBefore));
        restartAfter(killedData, atKill, tag + "-restart");
    }
}

// Killed from outside at a random moment of the same play: whatever instant it was, the save it left is whole, no
// further than the play went, and a restart on it plays on and gives nothing twice.
TEST_F(KillWhilePlaying, AKillFromOutsideAtARandomMomentLeavesAWholeSaveToPlayOn) {
    const std::vector<Line> lines = firstMinutes();
    const std::string script = scriptUpTo(lines, totalFrames(lines), "quit");
    const auto started = std::chrono::steady_clock::now();
    const Progress whole = progressOf(play("whole", script));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    playtest::writeFile(dir.file("play.txt"), script);

    std::mt19937 random(20270104);
    // The moments are drawn from the part of the run where a kill can strike the play: a kill that came before the
    // field's first save moves the earliest moment up to it, one that came after the end moves the latest down to
    // it (a run's pace on a loaded machine differs from the timed one's, and most of a run is its start).
    double earliest = seconds * 0.3, latest = seconds * 0.98;
    int struck = 0;
    for (int i = 0; i < 16 && (i < 8 || struck == 0); ++i) {
        const std::string tag = "outside" + std::to_string(i);
        const std::string data = dir.file(tag) + "/";
        const double after = std::uniform_real_distribution<double>(earliest, latest)(random);
        SCOPED_TRACE(tag + " after " + std::to_string(after) + " s");
        playtest::SproutProcess game(dir, tag, args(data, dir.file("play.txt"), kClock));
        std::this_thread::sleep_for(std::chrono::duration<double>(after));
        game.signal(SIGKILL);
        const RunResult r = game.wait();
        if (r.exitCode != 128 + SIGKILL) {  // it was done before the kill came
            latest = std::max(earliest, after);
            continue;
        }
        const Progress atKill = progressOf(data);
        if (!atKill.saved) {  // killed before the field's first save
            earliest = std::min(latest, after);
            continue;
        }
        ++struck;
        expectNoMoreThan(atKill, whole, describe(atKill) + " against the whole play's " + describe(whole));
        restartAfter(data, atKill, tag + "-restart");
    }
    EXPECT_GT(struck, 0) << "no kill struck during play";
}

// The frames of `lines` through the end of its `n`th pull (from 1).
long framesThroughPull(const std::vector<Line>& lines, int n) {
    long at = 0;
    for (const Line& l : lines) {
        at += l.frames;
        if (l.text.rfind("drag ", 0) == 0 && --n == 0) return at;
    }
    return -1;
}

// A pull that wins the fever asks for it "delayStartFever" (0.8 s) later. Killed inside that delay, the save owes
// the fever as held and not yet counted; a restart begins it and counts it once (restartAfter).
TEST_F(KillWhilePlaying, APullsFeverKilledInsideItsDelayBeginsOnceAfterARestart) {
    const std::vector<Line> lines = firstMinutes();
    // The pull of these minutes that brings the tutorial's fever (the field's 31st pick: "startTutorialFeverCount").
    const long pulled = framesThroughPull(lines, 32);
    for (const long after : {1L, 12L}) {
        const std::string tag = "delay" + std::to_string(after);
        SCOPED_TRACE(tag + ": killed " + std::to_string(after) + " frames after the pull");
        const std::string data = dir.file(tag) + "/";
        playtest::writeFile(dir.file(tag + ".txt"), scriptUpTo(lines, pulled + after, "kill"));
        const RunResult killed = playtest::runSprout(dir, tag, args(data, dir.file(tag + ".txt"), kClock));
        ASSERT_EQ(killed.exitCode, 128 + SIGKILL) << killed.err;
        const Progress atKill = progressOf(data);
        ASSERT_EQ(atKill.pendingFever, 2) << "the fever the pull won is not in the save";
        ASSERT_EQ(atKill.feverCount, 0);
        restartAfter(data, atKill, tag + "-restart");
    }
}

// The day's share bonus, killed right after it is given: before its fever begins (the share popup still open) and
// during the fever. A restart the same day begins the fever owed in the first case and not in the second, and
// offers the day's bonus in neither (no balloon, no bonus text under the picture).
TEST_F(KillWhilePlaying, TheDailyShareKilledBeforeOrDuringItsFeverIsNeitherLostNorOfferedAgain) {
    // A player past the tutorial, whose shares earn their bonus.
    const std::string prepared = pastTheTutorial({});
    const std::string share =
        "wait-scene MainScene 20\nframes 30\ntap btn_camera\nframes 30\ntap btn_tw\nframes 30\n"
        "tap alert_button_send\nframes 15\n";
    const struct {
        const char* tag;
        const char* then;
        bool feverOwed;
    } cases[] = {{"before-fever", "kill\n", true}, {"during-fever", "tap btn_close\nframes 120\nkill\n", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        const std::string data = dir.file(c.tag) + "/";
        std::filesystem::create_directories(data);
        std::filesystem::copy_file(prepared + "sprout.db", data + "sprout.db");
        playtest::writeFile(dir.file(std::string(c.tag) + ".txt"), share + c.then);
        const RunResult killed = playtest::runSprout(dir, c.tag,
                                                     args(data, dir.file(std::string(c.tag) + ".txt"), kClock + 10));
        ASSERT_EQ(killed.exitCode, 128 + SIGKILL) << killed.err;
        auto saved = savedRows<DatabaseSchema::kUserStatus>(data).at(0);
        EXPECT_EQ(saved["isDailyShare"], "0");
        EXPECT_EQ(saved["shareCount"], "1");
        EXPECT_EQ(saved["pendingFever"], c.feverOwed ? "1" : "0");

        // The same day, a few seconds on: the field, then the camera's popup.
        const std::string again = dir.file(std::string(c.tag) + "-again") + "/";
        std::filesystem::create_directories(again);
        std::filesystem::copy_file(data + "sprout.db", again + "sprout.db");
        const std::string field = dir.file(std::string(c.tag) + "-field.json");
        const std::string popup = dir.file(std::string(c.tag) + "-popup.json");
        playtest::writeFile(dir.file(std::string(c.tag) + "-again.txt"),
                            "wait-scene MainScene 20\nframes 45\ndump-scene " + field +
                                "\ntap btn_camera\nframes 30\ndump-scene " + popup + "\nquit\n");
        const RunResult r = playtest::runSprout(
            dir, std::string(c.tag) + "-again",
            args(again, dir.file(std::string(c.tag) + "-again.txt"), std::stol(saved["lastPlayedAt"]) + 5));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto onField = playtest::readScene(field);
        const auto withPopup = playtest::readScene(popup);
        EXPECT_EQ(feverShown(onField), c.feverOwed) << "the fever owed begins, one given is not given again";
        EXPECT_FALSE(shown(onField, "camera_balloon")) << "the day's bonus is offered again";
        const auto* text = playtest::sceneNode(withPopup, "share_bg/text_share", true);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ((*text)["text"], "") << "the popup promises the day's fever again";
        auto after = savedRows<DatabaseSchema::kUserStatus>(again).at(0);
        EXPECT_EQ(after["isDailyShare"], "0");
        EXPECT_EQ(after["pendingFever"], "0");
    }
}

// A video watched to its end refills the sprays and uses one of the day's videos. Killed right after the reward,
// the save holds both, and a restart gives the reward no second time (no second refill, no video given back).
TEST_F(KillWhilePlaying, TheVideoRewardKilledRightAfterItIsGivenIsNeitherLostNorGivenAgain) {
    const std::string prepared = pastTheTutorial({{"sprayCount", "2"}, {"availableVideoCount", "3"}});
    const std::string data = dir.file("video") + "/";
    std::filesystem::create_directories(data);
    std::filesystem::copy_file(prepared + "sprout.db", data + "sprout.db");
    // The offer, its OK, the house video's ten seconds and a little more for the reward to come (well inside the
    // field's minute between periodic saves).
    playtest::writeFile(
        dir.file("video.txt"),
        "wait-scene MainScene 20\nframes 30\ntap btn_supply\nframes 30\ntap //btn_ok\nwait 12\nframes 6\n"
        "kill\n");
    const RunResult killed = playtest::runSprout(dir, "video", args(data, dir.file("video.txt"), kClock + 10));
    ASSERT_EQ(killed.exitCode, 128 + SIGKILL) << killed.err;
    auto saved = savedRows<DatabaseSchema::kUserStatus>(data).at(0);
    ASSERT_EQ(saved["availableVideoCount"], "2") << "the video used is not in the save";
    const int sprays = std::stoi(saved["sprayCount"]);
    ASSERT_GT(sprays, 2) << "the sprays the video gave are not in the save";

    const std::string again = dir.file("video-again") + "/";
    std::filesystem::create_directories(again);
    std::filesystem::copy_file(data + "sprout.db", again + "sprout.db");
    const std::string field = dir.file("video-again.json");
    playtest::writeFile(dir.file("video-again.txt"),
                        "wait-scene MainScene 20\nframes 150\ndump-scene " + field + "\nquit\n");
    const RunResult r = playtest::runSprout(
        dir, "video-again", args(again, dir.file("video-again.txt"), std::stol(saved["lastPlayedAt"]) + 5));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto after = savedRows<DatabaseSchema::kUserStatus>(again).at(0);
    EXPECT_EQ(after["availableVideoCount"], "2");
    EXPECT_EQ(std::stoi(after["sprayCount"]), sprays) << "the reward given again, or its sprays lost";
    EXPECT_FALSE(shown(playtest::readScene(field), "recovery_balloon")) << "the refill told again";
}

// A tutorial step done (its lesson's OK) and killed right after: the step is in the save, and a restart does not
// give that lesson again.
TEST_F(KillWhilePlaying, ATutorialStepKilledRightAfterItIsDoneIsNotTaughtAgain) {
    const std::string data = dir.file("lesson") + "/";
    const std::string before = dir.file("lesson-before.json");
    playtest::writeFile(dir.file("lesson.txt"),
                        "wait-scene MainScene 20\nframes 60\ndump-scene " + before + "\ntap btn_ok\nframes 2\nkill\n");
    const RunResult killed = playtest::runSprout(dir, "lesson", args(data, dir.file("lesson.txt"), kClock));
    ASSERT_EQ(killed.exitCode, 128 + SIGKILL) << killed.err;
    const auto beforeTree = playtest::readScene(before);
    const auto* taught = playtest::sceneNode(beforeTree, "tutorial_bg/text_tutorial", true);
    ASSERT_NE(taught, nullptr) << "no lesson showed";
    const std::string lesson = (*taught)["text"];
    const Progress atKill = progressOf(data);
    const Progress replay = progressOf(
        play("lesson-replay", "wait-scene MainScene 20\nframes 60\ntap btn_ok\nframes 2\nquit\n"));
    ASSERT_GT(replay.tutorialStep, 0);
    EXPECT_EQ(atKill.tutorialStep, replay.tutorialStep) << "the step done is not in the save";

    const std::string again = dir.file("lesson-again") + "/";
    std::filesystem::create_directories(again);
    std::filesystem::copy_file(data + "sprout.db", again + "sprout.db");
    const std::string field = dir.file("lesson-again.json");
    playtest::writeFile(dir.file("lesson-again.txt"),
                        "wait-scene MainScene 20\nframes 60\ndump-scene " + field + "\nquit\n");
    const RunResult r = playtest::runSprout(dir, "lesson-again",
                                            args(again, dir.file("lesson-again.txt"), atKill.lastPlayedAt + 5));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto fieldTree = playtest::readScene(field);
    const auto* shownNow = playtest::sceneNode(fieldTree, "tutorial_bg/text_tutorial", true);
    if (shownNow) EXPECT_NE((*shownNow)["text"], lesson) << "the lesson done is taught again";
    EXPECT_EQ(progressOf(again).tutorialStep, atKill.tutorialStep);
}

// The winter event's trophy, killed right after it is awarded (its popup just opened): the save holds it, and a
// restart in the same results period neither awards it again nor shows its popup again. The desktop's own ranking
// service answers, from its file in the data folder.
TEST_F(KillWhilePlaying, ATrophyKilledRightAfterItIsAwardedIsNeitherLostNorAwardedAgain) {
    constexpr long kDuringTheEvent = 1797735600;  // 2026-12-20 03:00 UTC, while the winter event runs
    constexpr long kResults = 1800414000;         // 2027-01-20 03:00 UTC, in its results period
    const std::string prepared = pastTheTutorial({}, kDuringTheEvent);
    {
        sqliteDAO::setDatabasePath(prepared + "sprout.db");
        ASSERT_EQ(TableDAO<DatabaseSchema::kUserRanking>::getInstance()->replaceBySentence(
                      "id,rankingId,hasSeen,hasAwarded,rankingOrder,rankingGrade,rankingPickCount",
                      {"2", "2", "1", "0", "-1", "-1", "40"}),
                  0);
        sqliteDAO::setDatabasePath("");
    }
    const std::string data = dir.file("trophy") + "/";
    std::filesystem::create_directories(data);
    std::filesystem::copy_file(prepared + "sprout.db", data + "sprout.db");
    playtest::writeFile(data + "ranking.json", R"({"userName":"プレイヤー","rankings":{"sprout_winter_2026":[
        {"name":"もやし王","score":50},{"name":"プレイヤー","score":40,"self":true}]}})");
    const std::string opened = dir.file("trophy.json");
    playtest::writeFile(dir.file("trophy.txt"),
                        "wait-scene MainScene 20\nframes 30\ndump-scene " + opened + "\nkill\n");
    const RunResult killed = playtest::runSprout(dir, "trophy", args(data, dir.file("trophy.txt"), kResults));
    ASSERT_EQ(killed.exitCode, 128 + SIGKILL) << killed.err;
    const auto openedTree = playtest::readScene(opened);
    ASSERT_TRUE(shown(openedTree, "popup_trophy")) << "no trophy was awarded";
    auto award = [](const std::string& folder) {
        for (const auto& row : savedRows<DatabaseSchema::kUserRanking>(folder))
            if (row.at("rankingId") == "2") return row.at("hasAwarded") + "/" + row.at("rankingOrder");
        return std::string("no record");
    };
    ASSERT_EQ(award(data), "1/2") << "the trophy is not in the save";

    const std::string again = dir.file("trophy-again") + "/";
    std::filesystem::create_directories(again);
    std::filesystem::copy_file(data + "sprout.db", again + "sprout.db");
    std::filesystem::copy_file(data + "ranking.json", again + "ranking.json");
    const std::string field = dir.file("trophy-again.json");
    playtest::writeFile(dir.file("trophy-again.txt"),
                        "wait-scene MainScene 20\nframes 90\ndump-scene " + field + "\nquit\n");
    const RunResult r = playtest::runSprout(dir, "trophy-again",
                                            args(again, dir.file("trophy-again.txt"), kResults + 60));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(shown(playtest::readScene(field), "popup_trophy")) << "the trophy awarded again";
    EXPECT_EQ(award(again), "1/2");
}

}  // namespace
