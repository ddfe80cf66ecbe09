// The 2027 event calendar played by the `sprout` executable, headless, through one year: a player past the
// tutorial, whose scores the local ranking service already holds, meets every event of 2027 in its month. For each
// event the introduction leads to the ranking screen, which shows the event's own logo, its kind's picture and
// name; in the results week the trophy arrives with the event's logo and gold trophy. The scene dumps say which
// pictures are shown where, and the screenshots' pixels at the logo show the event's own ribbon colour.
// With SPROUT_SHOTS_DIR set, the screenshots are kept there.
#include "SproutRun.h"

#include "Manager/GameManager.h"
#include "database/TableDAO.h"
#include "engine/Image.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using playtest::RunResult;
using playtest::savedRows;
using playtest::sceneNode;
using sprout::test::TempDir;

namespace {

struct Event {
    int id;              // ranking id, also its picture set (rankingFileId)
    const char* lobiId;  // its id at the ranking service
    int sproutId;        // its kind
    const char* kind;    // the kind's name
    long running;        // a moment of its running period: day 3, 12:00 +0900
    long results;        // a moment of its results week: day 25, 12:00 +0900
    unsigned ribbon;     // the logo's ribbon colour (assets/ranking/events.tsv)
};

// Day `day` of a 2027 month at 12:00 in the master data's zone (+0900).
long noonOf(int month, int day) {
    static const int kDaysBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const long days2027 = 20819;  // days from 1970-01-01 to 2027-01-01
    return (days2027 + kDaysBefore[month - 1] + day - 1) * 86400L + 3 * 3600L;
}

const std::vector<Event>& calendar() {
    static const std::vector<Event> kEvents = {
        {3, "sprout_valentine_2027", 71, "チョコもやし", noonOf(2, 3), noonOf(2, 25), 0xd0587a},
        {4, "sprout_hinamatsuri_2027", 72, "おひなもやし", noonOf(3, 3), noonOf(3, 25), 0xe58fb4},
        {5, "sprout_hanami_2027", 73, "おはなみもやし", noonOf(4, 3), noonOf(4, 25), 0xf29ab8},
        {6, "sprout_kodomo_2027", 74, "こいのぼりもやし", noonOf(5, 3), noonOf(5, 25), 0x4a86d8},
        {7, "sprout_tsuyu_2027", 75, "あじさいもやし", noonOf(6, 3), noonOf(6, 25), 0x8a7ae8},
        {8, "sprout_tanabata_2027", 76, "たなばたもやし", noonOf(7, 3), noonOf(7, 25), 0x2c3e8c},
        {9, "sprout_summer_2027", 77, "すいかもやし", noonOf(8, 3), noonOf(8, 25), 0x3fb8a8},
        {10, "sprout_tsukimi_2027", 78, "おつきみもやし", noonOf(9, 3), noonOf(9, 25), 0xc08a2a},
        {11, "sprout_halloween_2027", 79, "かぼちゃもやし", noonOf(10, 3), noonOf(10, 25), 0x7a4aa8},
        {12, "sprout_harvest_2027", 80, "くりもやし", noonOf(11, 3), noonOf(11, 25), 0xc8782c},
        {13, "sprout_winter_2027", 81, "ゆきうさぎもやし", noonOf(12, 3), noonOf(12, 25), 0x48b0d0},
    };
    return kEvents;
}

std::string threeDigits(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%03d", n);
    return text;
}

// Whether the screenshot shows `rgb` at the fraction (fx, fy) of a node of the dump: the dump gives the centre and
// size of the node's box in design points with the origin at the bottom left; the screenshot runs top to bottom.
bool near(const engine::Image& shot, const nlohmann::json& node, float fx, float fy, unsigned rgb) {
    const double designHeight = shot.getHeight() * 750.0 / shot.getWidth();
    const double scale = shot.getWidth() / 750.0;
    const double left = node["x"].get<double>() - node["width"].get<double>() / 2;
    const double bottom = node["y"].get<double>() - node["height"].get<double>() / 2;
    const int px = static_cast<int>((left + node["width"].get<double>() * fx) * scale);
    const int py = static_cast<int>((designHeight - (bottom + node["height"].get<double>() * fy)) * scale);
    const auto c = shot.getPixel(px, py);
    auto close = [](int a, int b) { return std::abs(a - b) <= 6; };
    return close(c.r, (rgb >> 16) & 0xff) && close(c.g, (rgb >> 8) & 0xff) && close(c.b, rgb & 0xff);
}

}  // namespace

TEST(EventCalendarPlay, EveryEventOf2027ShowsItsOwnPicturesInTheRankingSceneAndItsTrophy) {
    TempDir dir;
    const std::string data = dir.file("data") + "/";
    const std::string shots = dir.file("shots") + "/";
    std::filesystem::create_directories(shots);
    const long start = calendar().front().running;
    const std::vector<std::string> args = {"--headless", "--data-dir", data, "--seed", "5"};

    // A first game, then a save past the whole tutorial.
    playtest::writeFile(dir.file("first.txt"), "wait-scene MainScene 20\nframes 3\nquit\n");
    auto first = args;
    first.insert(first.end(), {"--script", dir.file("first.txt"), "--clock", std::to_string(start)});
    ASSERT_EQ(playtest::runSprout(dir, "first", first).exitCode, 0);
    sqliteDAO::setDatabasePath(data + "sprout.db");
    GameManager::resetForTesting();
    GameManager::getInstance()->initialize();
    GameManager::getInstance()->setTutorialStep(14);  // "researchLabo2", the last step
    ASSERT_TRUE(GameManager::getInstance()->saveData());
    GameManager::resetForTesting();
    sqliteDAO::setDatabasePath("");

    // The service already holds the player's score of every event, behind 0, 10, 100 or 1000 rivals in turn: the
    // gold, silver and bronze trophies and the prize plaque (thresholds 10, 100, 1000, 10000).
    const int kRivalsAhead[] = {0, 10, 100, 1000};
    auto grade = [&](const Event& e) { return (e.id - 3) % 4 + 1; };
    nlohmann::json store = {{"userName", "もやし名人"}, {"rankings", nlohmann::json::object()}};
    for (const Event& e : calendar()) {
        nlohmann::json rows = {{{"self", true}, {"score", 120}}, {{"name", "ライバル"}, {"score", 80}}};
        for (int i = 0; i < kRivalsAhead[grade(e) - 1]; ++i)
            rows.push_back({{"name", "先輩" + std::to_string(i + 1)}, {"score", 200 + i}});
        store["rankings"][e.lobiId] = rows;
    }
    playtest::writeFile(data + "ranking.json", store.dump());

    std::string s = "wait-scene MainScene 20\n";
    long now = start;
    for (const Event& e : calendar()) {
        const std::string tag = std::to_string(e.id);
        if (e.running > now) s += "background\nadvance-clock " + std::to_string(e.running - now) + "\nforeground\n";
        s += "wait 3\ntap share_bg/btn_ok\nwait-scene RankingScene 10\nwait 1.5\n";
        s += "screenshot " + shots + "ranking_" + tag + ".png\ndump-scene " + shots + "ranking_" + tag + ".json\n";
        s += "tap ranking_header/btn_back\nwait-scene MainScene 10\nwait 1\n";
        s += "background\nadvance-clock " + std::to_string(e.results - e.running) + "\nforeground\nwait 14\n";
        s += "screenshot " + shots + "trophy_" + tag + ".png\ndump-scene " + shots + "trophy_" + tag + ".json\n";
        s += "tap node_popup/btn_close\nwait 1.5\n";
        now = e.results;
    }
    // The record book's trophy tab lists them all.
    s += "tap nav_2\nwait-scene RecordScene 10\nwait 1.5\ntap btn_trophy\nwait 1.5\n";
    s += "screenshot " + shots + "record.png\ndump-scene " + shots + "record.json\nquit\n";
    playtest::writeFile(dir.file("year.txt"), s);
    auto year = args;
    year.insert(year.end(), {"--script", dir.file("year.txt"), "--clock", std::to_string(start)});
    const RunResult run = playtest::runSprout(dir, "year", year);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const char* keep = std::getenv("SPROUT_SHOTS_DIR");
    for (const Event& e : calendar()) {
        SCOPED_TRACE(e.lobiId);
        const std::string tag = std::to_string(e.id);
        const std::string logo = "ranking/logo/logo_" + tag + ".png";

        const auto ranking = playtest::readScene(shots + "ranking_" + tag + ".json");
        const auto* rankingLogo = sceneNode(ranking, "ranking_logo", true);
        ASSERT_NE(rankingLogo, nullptr);
        EXPECT_EQ((*rankingLogo)["image"], logo);
        const auto* pirrin = sceneNode(ranking, "panel_pirrin/pirrin", true);
        ASSERT_NE(pirrin, nullptr);
        EXPECT_EQ((*pirrin)["image"], "pirrin/original/pirrin_" + threeDigits(e.sproutId - 1) + ".png");
        const auto* name = sceneNode(ranking, "text_pirrin", true);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ((*name)["text"], e.kind);
        engine::Image rankingShot;
        ASSERT_TRUE(rankingShot.initWithImageFile(shots + "ranking_" + tag + ".png"));
        // The ribbon above the title's right half, where nothing else is drawn.
        EXPECT_TRUE(near(rankingShot, *rankingLogo, 0.75f, 0.72f, e.ribbon)) << "no ribbon of the event's colour";

        const auto trophy = playtest::readScene(shots + "trophy_" + tag + ".json");
        const auto* trophyLogo = sceneNode(trophy, "trophy_title/logo", true);
        const auto* cup = sceneNode(trophy, "trophy/trophy_image", true);
        ASSERT_NE(trophyLogo, nullptr) << "no trophy popup";
        ASSERT_NE(cup, nullptr);
        EXPECT_EQ((*trophyLogo)["image"], logo);
        EXPECT_EQ((*cup)["image"], "ranking/trophy/trophy_" + tag + "_" + std::to_string(grade(e) - 1) + ".png");

        if (keep && *keep)
            for (const char* shot : {"ranking_", "trophy_"})
                std::filesystem::copy_file(shots + shot + tag + ".png",
                                           std::string(keep) + "/event_" + shot + tag + ".png",
                                           std::filesystem::copy_options::overwrite_existing);
    }
    // Every event's result was taken once and its trophy kept, and the record book shows each one.
    const auto rows = savedRows<DatabaseSchema::kUserRanking>(data);
    const auto record = playtest::readScene(shots + "record.json");
    std::vector<std::string> shown;
    std::function<void(const nlohmann::json&)> collect = [&](const nlohmann::json& node) {
        if (node.value("name", "") == "trophy" && node.value("visible", false) && node.contains("image"))
            shown.push_back(node["image"]);
        for (const auto& child : node["children"]) collect(child);
    };
    collect(record);
    for (const Event& e : calendar()) {
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&](const auto& r) { return r.at("rankingId") == std::to_string(e.id); });
        ASSERT_NE(row, rows.end()) << e.lobiId;
        EXPECT_EQ(row->at("hasAwarded"), "1") << e.lobiId;
        EXPECT_EQ(row->at("rankingGrade"), std::to_string(grade(e))) << e.lobiId;
        const std::string picture = "ranking/trophy/trophy_" + std::to_string(e.id) + "_" +
                                    std::to_string(grade(e) - 1) + ".png";
        EXPECT_NE(std::find(shown.begin(), shown.end(), picture), shown.end()) << picture << " not in the record book";
    }
    if (keep && *keep)
        std::filesystem::copy_file(shots + "record.png", std::string(keep) + "/event_record.png",
                                   std::filesystem::copy_options::overwrite_existing);
}
