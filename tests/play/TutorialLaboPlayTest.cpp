// The tutorial's second half played end to end through the `sprout` executable, headless, as a new player who has
// just finished the spray lesson would: the fever page, the research step (the laboratory opened from the header's
// arrow, sprout 1 researched, back to the field), the grade step (a grade bought, the field's greeting) and the last
// page; then the saved rows: every step done, the rank and the grade raised, the yen down by exactly the master
// data's price and cost, the sprays refilled.
#include "SproutRun.h"

#include "Manager/GameManager.h"
#include "database/TableDAO.h"
#include "database/sqliteDAO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using playtest::RunResult;
using playtest::savedRows;
using sprout::test::TempDir;

namespace {

// Hole 13 and its neighbours on screen: a finger 180 points above a hole lands on its sprout.
std::string pull(int x, int y) {
    return "drag " + std::to_string(x) + " " + std::to_string(y + 180) + " " + std::to_string(x) + " " +
           std::to_string(y + 300) + " 0.2\n";
}
const std::string kPullFront = pull(327, 175) + pull(563, 175) + pull(92, 175) + pull(209, 154) + pull(445, 154);

struct Player {
    TempDir dir;
    std::string data = dir.file("data") + "/";
    std::string shots = dir.file("shot_");
    int runs = 0;

    RunResult play(const std::string& script) {
        const std::string file = dir.file("play" + std::to_string(runs) + ".txt");
        playtest::writeFile(file, script);
        return playtest::runSprout(
            dir, "run" + std::to_string(runs++),
            {"--headless", "--data-dir", data, "--script", file, "--seed", "8", "--clock", "1700000000"});
    }
    sqliteDAO::Row status() const {
        auto rows = savedRows<DatabaseSchema::kUserStatus>(data);
        return rows.empty() ? sqliteDAO::Row{} : rows.front();
    }
};

// The save of a player who has just finished the spray lesson: 30 sprouts of kind 1 pulled, 4,000 yen saved up, a
// field of mature sprouts.
void finishSprayLesson(const Player& player, int tutorialStep = 8) {
    sqliteDAO::setDatabasePath(player.data + "sprout.db");
    GameManager::resetForTesting();
    GameManager* gm = GameManager::getInstance();
    gm->initialize();
    gm->setTutorialStep(tutorialStep);
    gm->setYen(4000);
    gm->setTotalYen(4000);
    UserRecords::UserSprout& first = gm->getUserSproutMap().edit(1);
    first.id = first.sproutId = 1;
    first.count = 30;
    first.rank = 1;
    first.firstPickDate = 1699990000;
    ASSERT_TRUE(gm->saveData());
    GameManager::resetForTesting();
    sqliteDAO::setDatabasePath("");
}

}  // namespace

TEST(TutorialLaboPlay, FromTheFeverThroughResearchAndAGradeToTheEnd) {
    Player player;
    // A first start lays down the game; the save then stands where the spray lesson ends.
    ASSERT_EQ(player.play("wait-scene MainScene 20\nframes 3\nquit\n").exitCode, 0);
    finishSprayLesson(player);

    std::string s = "wait-scene MainScene 20\nwait 1\n";
    // The next pull brings the fever's page; the fever follows.
    s += pull(327, 175) + "wait 3\ntap tutorial_bg/btn_ok\nwait 2\n";
    s += kPullFront + "wait 22\n";
    // After the fever, a pull with the laboratory's badge up brings the research page; its arrow leads there.
    s += pull(679, 154) + "wait 2\nscreenshot " + player.shots + "research1.png\ntap tutorial_bg/btn_ok\nwait 1\n";
    s += "tap nav_0\nwait-scene LaboScene 10\nwait 2\nscreenshot " + player.shots + "labo.png\n";
    s += "tap contents_0/btn_select\nwait 1.5\ntap popup_bg/btn_ok\nwait 3\n";
    s += "screenshot " + player.shots + "research2.png\ntap tutorial_bg/btn_ok\n";
    // Back on the field the medal step counts as done; the next pull, with a grade's cost in hand, brings the grade
    // page, and its arrow leads to the grade tab.
    s += "wait-scene MainScene 10\nwait 3\n" + pull(445, 412) + "wait 2\ntap tutorial_bg/btn_ok\nwait 1\n";
    s += "tap nav_0\nwait-scene LaboScene 10\nwait 2\nscreenshot " + player.shots + "grade.png\n";
    s += "tap labo_contents_grade/btn_ok\nwait-scene MainScene 10\nwait 2\n";
    s += "screenshot " + player.shots + "greeting.png\ntap popup_bg/btn_close\nwait 2.5\n";
    s += "tap tutorial_bg/btn_ok\nwait 2\nquit\n";
    const RunResult run = player.play(s);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const auto status = player.status();
    ASSERT_FALSE(status.empty());
    EXPECT_EQ(std::stoi(status.at("tutorialStep")), 14) << "every step through \"researchLabo2\"";
    EXPECT_EQ(std::stoi(status.at("laboratoryGrade")), 2);
    EXPECT_EQ(std::stoi(status.at("sprayCount")), 60) << "a grade refills the sprays";
    // What was spent is exactly the rank-2 price of sprout 1 (500) and the cost of grade 2 (3,000).
    EXPECT_EQ(std::stoull(status.at("totalYen")) - std::stoull(status.at("yen")), 3500u);
    const auto sprouts = savedRows<DatabaseSchema::kUserSprout>(player.data);
    const auto first = std::find_if(sprouts.begin(), sprouts.end(),
                                    [](const auto& row) { return row.at("sproutId") == "1"; });
    ASSERT_NE(first, sprouts.end());
    EXPECT_EQ(first->at("rank"), "2");
    const auto screens = playtest::reportedScreens(player.data);
    EXPECT_EQ(std::count(screens.begin(), screens.end(), "LaboScene"), 2);
    EXPECT_NE(playtest::readFile(player.data + "analytics.jsonl").find("Grade:2"), std::string::npos);
    for (const char* shot : {"research1.png", "labo.png", "research2.png", "grade.png", "greeting.png"})
        EXPECT_EQ(playtest::readFile(player.shots + shot).substr(1, 3), "PNG") << shot;
}

TEST(TutorialLaboPlay, TheSettingsChangedInTheRecordBookAreKeptAcrossARestart) {
    Player player;
    ASSERT_EQ(player.play("wait-scene MainScene 20\nframes 3\nquit\n").exitCode, 0);
    finishSprayLesson(player, 9);
    // The effect slider's middle is 50 percent; the check box switches the notifications off.
    const RunResult run = player.play(
        "wait-scene MainScene 20\nwait 1\ntap nav_2\nwait-scene RecordScene 10\nwait 2\ntap btn_setting\nwait 1.5\n"
        "screenshot " +
        player.shots +
        "setting.png\ntap setting_bg/slider_se\nwait 0.6\ntap setting_bg/check_push\n"
        "wait 0.6\ntap setting_bg/btn_close\nwait 1\nquit\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto status = player.status();
    EXPECT_EQ(status.at("seVolume"), "50");
    EXPECT_EQ(status.at("bgmVolume"), "100");
    EXPECT_EQ(status.at("settingNotification"), "0");
    // While they are off, going to the background schedules no notification.
    ASSERT_EQ(player.play("wait-scene MainScene 20\nwait 1\nbackground\nforeground\nwait 1\nquit\n").exitCode, 0);
    EXPECT_EQ(player.status().at("seVolume"), "50");
    EXPECT_EQ(playtest::readFile(player.data + "notifications.json").find("\"due\""), std::string::npos);
    EXPECT_EQ(playtest::readFile(player.shots + "setting.png").substr(1, 3), "PNG");
}
