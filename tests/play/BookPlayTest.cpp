// The pictorial book played end to end: the `sprout` executable, headless, with a fixed seed and clock. A new
// player harvests a first sprout, opens 図鑑 from the field's header, steps through every listed kind to the end
// and back, opens the found kind's card, closes it and goes back to the field. The scene dumps and a screenshot
// show what the player saw; the save keeps the selection.
#include "SproutRun.h"

#include "database/TableDAO.h"

#include "engine/Image.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

using playtest::RunResult;
using playtest::savedRows;
using sprout::test::TempDir;

namespace {

// The master kinds that count toward completion (all of this build's kinds suit its version), from the table the
// build publishes.
int countedKinds() {
    std::ifstream in(std::string(SPROUT_TEST_FIXTURES_DIR) + "/../../data/master/base.tsv");
    std::string line;
    std::getline(in, line);
    int column = -1, index = 0;
    for (std::size_t start = 0;; ++index) {
        const auto tab = line.find('\t', start);
        if (line.substr(start, tab - start) == "notIncludeCompRate") column = index;
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    int counted = 0;
    while (column >= 0 && std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::size_t start = 0;
        for (int i = 0; i < column; ++i) start = line.find('\t', start) + 1;
        counted += line[start] == '0';
    }
    return counted;
}

// Every node of a dump named `name`, in tree order.
void findAll(const nlohmann::json& node, const std::string& name, std::vector<const nlohmann::json*>& out) {
    if (node.value("name", "") == name) out.push_back(&node);
    if (node.contains("children"))
        for (const auto& child : node["children"]) findAll(child, name, out);
}

std::vector<const nlohmann::json*> named(const nlohmann::json& dump, const std::string& name) {
    std::vector<const nlohmann::json*> out;
    findAll(dump, name, out);
    return out;
}

nlohmann::json load(const std::string& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in, nullptr, false);
}

}  // namespace

TEST(BookPlay, OpenTheBookFromTheFieldBrowseEveryKindOpenTheFoundCardAndReturn) {
    TempDir dir;
    const std::string data = dir.file("data") + "/";
    const int counted = countedKinds();
    ASSERT_GT(counted, 10);

    std::string script =
        "wait-scene MainScene 20\nwait 2\ntap //btn_ok\nwait 2\ntap //btn_ok\nwait 40\n"
        // The first harvest (hole 13), its card and the harvest page.
        "drag 327 355 327 475 0.2\nwait 3.5\ntap //btn_close\nwait 2\ntap //btn_ok\nwait 1\n"
        "tap //nav_1\nwait-scene BookScene 10\nwait 2\n"
        "dump-scene " +
        dir.file("book.json") + "\nscreenshot " + dir.file("book.png") + "\n";
    // The found kind is the first one listed (the only one found): step to the last kind and back.
    for (int i = 0; i + 1 < counted; ++i) script += "tap //btn_right\nwait 0.1\n";
    script += "dump-scene " + dir.file("last.json") + "\n";
    for (int i = 0; i + 1 < counted; ++i) script += "tap //btn_left\nwait 0.1\n";
    script += "wait 1\ntap //btn_detail\nwait 2\ndump-scene " + dir.file("card.json") + "\n";
    script += "tap //btn_close\nwait 1.5\ntap //btn_back\nwait-scene MainScene 10\nwait 1\nquit\n";
    const std::string file = dir.file("book.txt");
    playtest::writeFile(file, script);
    const RunResult run = playtest::runSprout(
        dir, "book", {"--headless", "--data-dir", data, "--script", file, "--seed", "5", "--clock", "1700000000"});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // One kind found, and it is kind 1 at the top of the list.
    std::vector<int> found;
    for (const auto& row : savedRows<DatabaseSchema::kUserSprout>(data))
        if (std::stoi(row.at("count")) > 0) found.push_back(std::stoi(row.at("sproutId")));
    ASSERT_EQ(found, (std::vector<int>{1}));

    const auto book = load(dir.file("book.json"));
    ASSERT_FALSE(book.is_discarded());
    const auto rate = named(book, "text_per");
    ASSERT_EQ(rate.size(), 1u);
    EXPECT_EQ((*rate[0])["text"], std::to_string(100 / counted) + "%");
    // Every counted kind has its row (the ad row has no number).
    EXPECT_EQ(named(book, "text_num").size(), static_cast<std::size_t>(counted));
    const auto names = named(book, "text_name");
    ASSERT_FALSE(names.empty());
    EXPECT_EQ((*names.front())["text"], "もやし");
    const auto detail = named(book, "btn_detail");
    ASSERT_EQ(detail.size(), 1u);
    EXPECT_TRUE((*detail[0])["visible"].get<bool>());

    // At the end of the list the right step is gone and the left one is there.
    const auto last = load(dir.file("last.json"));
    ASSERT_FALSE(last.is_discarded());
    EXPECT_FALSE((*named(last, "btn_right").at(0))["visible"].get<bool>());
    EXPECT_TRUE((*named(last, "btn_left").at(0))["visible"].get<bool>());

    // The card opened in book mode shows the found kind.
    const auto card = load(dir.file("card.json"));
    bool cardShowsName = false;
    for (const auto* node : named(card, "text_name")) cardShowsName = cardShowsName || (*node)["text"] == "もやし";
    EXPECT_TRUE(cardShowsName);
    const auto popup = named(card, "popup_pirrin");
    ASSERT_FALSE(popup.empty());
    EXPECT_TRUE((*popup[0])["visible"].get<bool>());

    // The screenshot: the selected row (the first, under the detail panel) wears its highlight.
    engine::Image shot;
    ASSERT_TRUE(shot.initWithImageFile(dir.file("book.png")));
    ASSERT_EQ(shot.getWidth(), 750);
    const float scale = static_cast<float>(shot.getHeight()) / 1334.0f;
    const engine::Color4B highlight = shot.getPixel(375, static_cast<int>(898 * scale));
    EXPECT_NEAR(highlight.r, 0xff, 6);
    EXPECT_NEAR(highlight.g, 0xe8, 6);
    EXPECT_NEAR(highlight.b, 0xc8, 6);

    // Back on the field; the book's selection is saved.
    auto status = savedRows<DatabaseSchema::kUserStatus>(data);
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status.front().at("lastBookSproutId"), "1");
    EXPECT_NE(playtest::readFile(data + "analytics.jsonl").find("\"BookScene\""), std::string::npos);
}
