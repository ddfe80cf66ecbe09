// A ranking event played by the `sprout` executable itself, headless, from a play script, with the desktop host's
// local ranking service: a save past the tutorial with a field of grown event sprouts, the event's introduction,
// the ranking screen and a name typed into its field, the pulls, then the clock advanced across the event's end
// in the background; the saved rows show the trophy awarded once, and a second start later keeps it as it was.
#include "SproutRun.h"

#include "Manager/GameManager.h"
#include "database/TableDAO.h"
#include "Manager/TutorialUtil.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <string>

using playtest::RunResult;
using playtest::savedRows;
using sprout::test::TempDir;

namespace {

// 2026-10-20 12:00 in the master data's zone (+09:00): the autumn event (sprout 65) runs until 11-15.
constexpr long kDuringTheEvent = 1792465200;
// Its results period runs from 11-16 to 11-30.
constexpr long kFourWeeks = 28L * 86400;

constexpr std::array<std::array<int, 2>, 5> kFrontHoles = {{{327, 175}, {563, 175}, {92, 175}, {209, 154}, {445, 154}}};

std::string pull(int x, int y) {
    return "drag " + std::to_string(x) + " " + std::to_string(y + 180) + " " + std::to_string(x) + " " +
           std::to_string(y + 300) + " 0.2\n";
}

struct EventPlayer {
    TempDir dir;
    std::string data = dir.file("data") + "/";
    std::string shots = dir.file("shot_");
    int runs = 0;

    RunResult play(const std::string& script, long clock) {
        const std::string file = dir.file("play" + std::to_string(runs) + ".txt");
        playtest::writeFile(file, script);
        return playtest::runSprout(
            dir, "run" + std::to_string(runs++),
            {"--headless", "--data-dir", data, "--script", file, "--seed", "5", "--clock", std::to_string(clock)});
    }
    // The save of a player past the whole tutorial, with every hole holding a grown event sprout.
    void pastTheTutorialWithEventSprouts() {
        sqliteDAO::setDatabasePath(data + "sprout.db");
        GameManager::resetForTesting();
        GameManager* gm = GameManager::getInstance();
        gm->initialize();
        gm->setTutorialStep(14);  // "researchLabo2", the last step
        auto& holes = gm->getUserFieldStatusMap();
        for (const auto& [hole, saved] : holes) {
            auto& record = holes.edit(hole);
            record.sproutId = 65;
            record.dateConditionId = 0;
            record.growth = 2;
            record.water = record.maxWater = 100;
        }
        ASSERT_TRUE(gm->saveData());
        GameManager::resetForTesting();
        sqliteDAO::setDatabasePath("");
    }
    nlohmann::json store() const {
        return nlohmann::json::parse(playtest::readFile(data + "ranking.json"), nullptr, false);
    }
};

}  // namespace

TEST(RankingEventScript, AnEventThroughTheExecutableEndsWithOneTrophySaved) {
    EventPlayer player;
    ASSERT_EQ(player.play("wait-scene MainScene 20\nframes 3\nquit\n", kDuringTheEvent).exitCode, 0);
    player.pastTheTutorialWithEventSprouts();
    // Someone else already pulled 9 at the service.
    playtest::writeFile(
        player.data + "ranking.json",
        R"({"userName":"プレイヤー","rankings":{"sprout_autumn_2026":[{"name":"ライバル","score":9}]}})");

    std::string s = "wait-scene MainScene 20\nwait 2\n";
    s += "screenshot " + player.shots + "intro.png\n";
    s += "tap share_bg/btn_ok\nwait-scene RankingScene 10\nwait 1.5\n";
    s += "tap btn_name\nwait 2\n";
    for (int i = 0; i < 5; ++i) s += "key backspace\n";
    s += "type 名無しのもやし\nwait 0.5\ntap share_bg/btn_ok\nwait 1\n";
    s += "tap ranking_header/btn_back\nwait-scene MainScene 10\nwait 1\n";
    // The first of its kind brings its card; then the other four.
    s += pull(kFrontHoles[0][0], kFrontHoles[0][1]) + "wait 3.5\ntap //btn_close\nwait 1\n";
    for (size_t i = 1; i < kFrontHoles.size(); ++i) s += pull(kFrontHoles[i][0], kFrontHoles[i][1]) + "wait 0.3\n";
    s += "background\nadvance-clock " + std::to_string(kFourWeeks) + "\nforeground\nwait 14\n";
    s += "screenshot " + player.shots + "trophy.png\ntap node_popup/btn_close\nwait 1\nquit\n";
    const RunResult run = player.play(s, kDuringTheEvent);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const auto store = player.store();
    EXPECT_EQ(store["userName"], "名無しのもやし");
    const auto rows = savedRows<DatabaseSchema::kUserRanking>(player.data);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("rankingId"), "1");
    EXPECT_EQ(rows[0].at("hasSeen"), "1");
    EXPECT_EQ(rows[0].at("rankingPickCount"), "5");
    EXPECT_EQ(rows[0].at("hasAwarded"), "1");
    EXPECT_EQ(rows[0].at("rankingOrder"), "2") << "9 beats 5";
    EXPECT_EQ(rows[0].at("rankingGrade"), "1");
    EXPECT_EQ(playtest::readFile(player.shots + "trophy.png").substr(1, 3), "PNG");

    // A later start in the results period: the trophy is not given again, the row stays as it was.
    const RunResult again = player.play("wait-scene MainScene 20\nwait 5\nbackground\nforeground\nwait 5\nquit\n",
                                        kDuringTheEvent + kFourWeeks + 3600);
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(savedRows<DatabaseSchema::kUserRanking>(player.data), rows);
}
