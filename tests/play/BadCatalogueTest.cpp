// Catalogues that are well formed but hold values no sane catalogue holds, served to the real `sprout` over HTTP
// on a save past the tutorial: the import refuses each whole (naming table, row and column in the log), the game
// plays on the previous data exactly as it would on a sound update, the document is asked for again next start,
// and a save that an earlier bad catalogue damaged heals at the next launch.
#include "SproutRun.h"

#include "HttpTestServer.h"
#include "MasterDocumentBuilder.h"

#include "SproutSettings.h"
#include "database/DatabaseSchema.h"
#include "database/TableDAO.h"

#include "engine/ZipReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using playtest::RunResult;
using playtest::savedRows;
using sprout::test::HttpTestServer;
using sprout::test::MasterDocumentBuilder;
using sprout::test::TempDir;

namespace {

const std::string kVersion = "/prd/version-ver3.json.encrypted.zip";

std::string documentPath(int masterType) {
    return std::string("/prd/") + DatabaseSchema::kDocumentNames[static_cast<std::size_t>(masterType)] +
           "-ver3.json.encrypted.zip";
}

std::string versionDocument(int game, int sprout) {
    const auto bytes = MasterDocumentBuilder::forDocument(DatabaseSchema::kMasterVersion)
                           .row("version", {0, game, sprout, 1, 0})
                           .zip();
    return std::string(bytes.begin(), bytes.end());
}

// The published document of that kind, edited.
std::string editedDocument(int masterType, const std::function<void(nlohmann::json&)>& edit) {
    const std::string published = playtest::readFile(SPROUT_BUILD_MASTER_DIR + documentPath(masterType));
    engine::ZipReader zip;
    zip.openFromMemory(reinterpret_cast<const uint8_t*>(published.data()), published.size());
    std::string entryName;
    const auto entry = zip.readFirstEntry(&entryName);
    std::string text = entry ? std::string(entry->begin(), entry->end()) : std::string();
    for (char& c : text) c = static_cast<char>(c ^ static_cast<char>(SPROUT_SCRAMBLE_KEY));
    auto document = nlohmann::json::parse(text);
    edit(document);
    const auto bytes = MasterDocumentBuilder::zipText(document.dump(), static_cast<uint8_t>(SPROUT_SCRAMBLE_KEY),
                                                      entryName);
    return std::string(bytes.begin(), bytes.end());
}

// Rows of a document table start at element 2 (0 and 1 are the names and definitions); `row` counts from 1.
nlohmann::json& documentRow(nlohmann::json& document, const std::string& table, std::size_t row) {
    return document[table][row + 1];
}

// Sets the columns of the user status row of a saved game.
void editSavedStatus(const std::string& dataDir, const std::map<std::string, std::string>& values) {
    sqliteDAO::setDatabasePath(dataDir + "sprout.db");
    auto row = TableDAO<DatabaseSchema::kUserStatus>::getInstance()->getAllData().at(0);
    for (const auto& [column, value] : values) row[column] = value;
    const auto& declaration = *DatabaseSchema::findTable(DatabaseSchema::kUserStatus);
    std::vector<std::string> ordered;
    for (const auto& name : DatabaseSchema::columnNames(declaration)) ordered.push_back(row[name]);
    TableDAO<DatabaseSchema::kUserStatus>::getInstance()->replaceBySentence(DatabaseSchema::saveColumnList(declaration),
                                                                            ordered);
    sqliteDAO::setDatabasePath("");
}

std::string dragUp(int hole) {
    const auto& h = playtest::holePoint(hole);
    const int y = h[1] + 180;
    return "drag " + std::to_string(h[0]) + " " + std::to_string(y) + " " + std::to_string(h[0]) + " " +
           std::to_string(y + 120) + " 0.2\n";
}

// A few pulls (a new kind's card closed by its button), then grade 2 bought in the laboratory.
std::string pullsAndAGrade() {
    std::string s = "wait-scene MainScene 20\nwait 2\n";
    for (int hole = 17; hole >= 12; --hole)
        s += dragUp(hole) + "wait 3.5\ntap-if-shown popup_pirrin/btn_close\nwait 1\n";
    s += "tap nav_0\nwait-scene LaboScene 10\nwait 2\ntap btn_grade\nwait 1\ntap labo_contents_grade/btn_ok\nwait 4\n";
    return s + "quit\n";
}

// A player past the tutorial with money for a grade, on the published catalogue served over HTTP.
struct Player {
    TempDir dir;
    std::string data = dir.file("data") + "/";
    int runs = 0;

    RunResult start(const std::string& script, const std::string& masterUrl) {
        const std::string scriptFile = dir.file("play" + std::to_string(runs) + ".txt");
        playtest::writeFile(scriptFile, script);
        return playtest::runSprout(dir, "run" + std::to_string(runs),
                                   {"--headless", "--data-dir", data, "--script", scriptFile, "--seed", "5", "--clock",
                                    std::to_string(1790000000 + 86400 * runs++), "--master-url", masterUrl});
    }
    sqliteDAO::Row status() const { return savedRows<DatabaseSchema::kUserStatus>(data).at(0); }
    std::string log() const { return playtest::readFile(data + "sprout.log"); }
    int medals() const {
        int earned = 0;
        for (const auto& row : savedRows<DatabaseSchema::kUserMedal>(data))
            earned += row.at("hasAcquired") == "1" ? 1 : 0;
        return earned;
    }
    void prepare(const std::string& masterUrl) {
        ASSERT_EQ(start("wait-scene MainScene 20\nframes 3\nquit\n", masterUrl).exitCode, 0);
        editSavedStatus(data, {{"tutorialStep", "14"}, {"yen", "1000000"}});
    }
};

struct Case {
    const char* name;
    int masterType;
    std::function<void(nlohmann::json&)> edit;
    const char* logged;  // the fault the import names
};

}  // namespace

TEST(BadCatalogue, EachBrokenDocumentIsRefusedWholeAndThePlayIsTheOneOfTheSoundCatalogue) {
    const int kGame = DatabaseSchema::kMasterGame;
    const int kSprout = DatabaseSchema::kMasterSprout;
    const std::vector<Case> cases = {
        {"maxSprayCount 3e38", kGame,
         [](nlohmann::json& d) {
             for (std::size_t r = 1; r + 1 < d["parameter"].size(); ++r)
                 if (documentRow(d, "parameter", r)["key_1"] == "maxSprayCount")
                     documentRow(d, "parameter", r)["key_2"] = 3e38;
         },
         "table parameter, row 26, column value: bad-value: maxSprayCount = "},
        {"every medal threshold 1e300", kGame,
         [](nlohmann::json& d) {
             for (std::size_t r = 1; r + 1 < d["medal"].size(); ++r)
                 for (const char* key : {"key_5", "key_6", "key_7", "key_8"}) documentRow(d, "medal", r)[key] = 1e300;
         },
         "table medal, row 1, column parameter1: bad-value"},
        {"selling prices 2^63-1", kSprout,
         [](nlohmann::json& d) {
             for (std::size_t r = 1; r + 1 < d["price"].size(); ++r)
                 for (const char* key : {"key_2", "key_3", "key_4", "key_5", "key_6"})
                     documentRow(d, "price", r)[key] = 9223372036854775807LL;
         },
         "table price, row 1, column rank1: bad-value"},
        {"grade 2 cost -5000", kGame, [](nlohmann::json& d) { documentRow(d, "laboratory", 2)["key_3"] = -5000; },
         "table laboratory, row 2, column cost: bad-value"},
        {"grade ids with a gap", kGame, [](nlohmann::json& d) { documentRow(d, "laboratory", 14)["key_0"] = 20; },
         "table laboratory, column id: missing-key: grades run 1 to 14 without gaps; grade 14 has no row"},
        {"fifteen grades", kGame,
         [](nlohmann::json& d) {
             auto extra = documentRow(d, "laboratory", 14);
             extra["key_0"] = 15;
             d["laboratory"].push_back(extra);
         },
         "table laboratory, column id: bad-value: the lottery weighs 14 grades at most, found 15"},
        {"two rank-up rows for one kind", kSprout,
         [](nlohmann::json& d) {
             auto extra = documentRow(d, "rankUpCondition", 1);
             extra["key_0"] = 1000;
             extra["key_2"] = 99999;
             d["rankUpCondition"].push_back(extra);
         },
         "column sproutId: duplicate-id"},
    };

    HttpTestServer server;
    server.serveDirectory(SPROUT_BUILD_MASTER_DIR);

    // The same play on a sound version 2 (the shipped documents again).
    Player reference;
    reference.prepare(server.baseUrl());
    server.setResponse(kVersion, HttpTestServer::Response::ok(versionDocument(2, 2)));
    const RunResult played = reference.start(pullsAndAGrade(), server.baseUrl());
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const auto expected = reference.status();
    ASSERT_EQ(expected.at("versionGame"), "2");
    ASSERT_EQ(expected.at("laboratoryGrade"), "2") << "the script buys grade 2";
    ASSERT_EQ(expected.at("sprayCount"), "60") << "a grade refills the sprays to maxSprayCount";
    ASSERT_GT(std::stoull(expected.at("totalYen")), 0u) << "the pulls earned something";

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setResponse(kVersion, HttpTestServer::Response::ok(versionDocument(1, 1)));
        Player player;
        player.prepare(server.baseUrl());
        const auto laboratoryBefore = savedRows<DatabaseSchema::kLaboratory>(player.data);

        server.setResponse(kVersion, HttpTestServer::Response::ok(versionDocument(2, 2)));
        server.setResponse(documentPath(c.masterType),
                           HttpTestServer::Response::ok(editedDocument(c.masterType, c.edit)));
        const RunResult run = player.start(pullsAndAGrade(), server.baseUrl());
        ASSERT_EQ(run.exitCode, 0) << run.err;

        const std::string log = player.log();
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_NE(log.find("document was refused whole; the previous master data stays"), std::string::npos);
        // Not taken, so asked for again at the next start; the other document of version 2 went through.
        const auto status = player.status();
        EXPECT_EQ(status.at(c.masterType == kGame ? "versionGame" : "versionSprout"), "1");
        EXPECT_EQ(status.at(c.masterType == kGame ? "versionSprout" : "versionGame"), "2");
        EXPECT_EQ(savedRows<DatabaseSchema::kLaboratory>(player.data), laboratoryBefore);
        // The play is the sound catalogue's, to the yen.
        for (const char* column : {"yen", "totalYen", "sprayCount", "laboratoryGrade", "feverCount"})
            EXPECT_EQ(status.at(column), expected.at(column)) << column;
        EXPECT_EQ(player.medals(), reference.medals());
        server.setResponse(
            documentPath(c.masterType),
            HttpTestServer::Response::ok(playtest::readFile(SPROUT_BUILD_MASTER_DIR + documentPath(c.masterType))));
    }
}

// What a bad catalogue of an earlier build left in a save (a spray stock of -2^31, a grade past the table, a
// moisture level of 9) is repaired at the next launch on sound master data, and the field plays again.
TEST(BadCatalogue, ADamagedSaveHealsAtTheNextLaunch) {
    HttpTestServer server;
    server.serveDirectory(SPROUT_BUILD_MASTER_DIR);
    Player player;
    player.prepare(server.baseUrl());
    editSavedStatus(player.data, {{"sprayCount", "-2147483648"}, {"laboratoryGrade", "40"}, {"moistLevel", "9"}});

    const RunResult run = player.start("wait-scene MainScene 20\nwait 2\ntap btn_spray\nwait 1\nquit\n",
                                       server.baseUrl());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto status = player.status();
    const int sprays = std::stoi(status.at("sprayCount"));
    EXPECT_GE(sprays, 0);
    EXPECT_LE(sprays, 200);
    EXPECT_EQ(status.at("laboratoryGrade"), "14");
    EXPECT_GE(std::stoi(status.at("moistLevel")), 1);
    EXPECT_LE(std::stoi(status.at("moistLevel")), 5);
    const std::string log = player.log();
    EXPECT_NE(log.find("save: sprayCount -2147483648 is outside 0..200; set to 0"), std::string::npos) << log;
    EXPECT_NE(log.find("save: laboratoryGrade 40 is outside 1..14; set to 14"), std::string::npos);
}
