// The way into the game, end to end: the `sprout` executable on a temporary data directory, its master data from
// the published documents of this build — read from disk by default, or over HTTP from a real server on 127.0.0.1
// serving the same folder — then the loading scene, the downloads, the field, and what quitting saved.
#include "SproutRun.h"

#include "HttpTestServer.h"
#include "MasterDocumentBuilder.h"

#include "SproutSettings.h"
#include "database/DatabaseConnection.h"
#include "database/DatabaseSchema.h"
#include "database/TableDAO.h"

#include "engine/ZipReader.h"

#include <gtest/gtest.h>

#include <algorithm>

using playtest::reportedScreens;
using playtest::RunResult;
using playtest::savedRows;
using sprout::test::HttpTestServer;
using sprout::test::MasterDocumentBuilder;
using sprout::test::TempDir;

namespace {

// These paths begin with a slash because they serve twice: appended to the folder of the published
// documents when a file is read, and compared as they stand with the paths the HTTP server was
// asked for.
const std::string kVersion = "/prd/version-ver3.json.encrypted.zip";
const std::string kGame = "/prd/game-ver3.json.encrypted.zip";
const std::string kSprout = "/prd/sprout-ver3.json.encrypted.zip";
const std::string kSproutEvent = "/prd/sproutEvent-ver3.json.encrypted.zip";
const char* kNoNetworkMessage = "通信状態の良い場所でアプリを再起動してください";

// The script waits for each scene by name with a limit, lets the field run three frames and quits.
// The tests read the saved tables only after the process has ended.
const char* kToTheField =
    "wait-scene LoadingScene 5\n"
    "wait-scene MainScene 20\n"
    "frames 3\n"
    "quit\n";
// Stays for a fixed time instead of waiting for the field, so a run that rightly never gets there
// still ends by quit with exit code 0.
const char* kStayOnLoading =
    "wait-scene LoadingScene 5\n"
    "wait 3\n"
    "quit\n";

// The row follows the column order of the version table: (1, 4, 1, false) becomes 0, 1, 4, 1, 0.
// The last column makes the game download every document whatever the versions say. The zip is
// binary, so the string is built from the byte range and not from a C string.
std::string versionDocument(int game, int sprout, int sproutEvent, bool everyTime) {
    const auto bytes = MasterDocumentBuilder::forDocument(DatabaseSchema::kMasterVersion)
                           .row("version", {0, game, sprout, sproutEvent, everyTime ? 1 : 0})
                           .zip();
    return std::string(bytes.begin(), bytes.end());
}

std::string publishedFile(const std::string& path) { return playtest::readFile(SPROUT_BUILD_MASTER_DIR + path); }

// The published "game" document with one parameter set to another value, so an import that did nothing shows.
std::string gameDocumentWith(const std::string& parameter, double value) {
    // Undoes the packing step by step, unzip, unscramble and parse, then packs the changed
    // document again with the same key and entry name. A failure on the way returns an empty
    // string, which the game cannot import, so the caller's check of the new version fails.
    const std::string published = publishedFile(kGame);
    engine::ZipReader zip;
    if (!zip.openFromMemory(reinterpret_cast<const uint8_t*>(published.data()), published.size())) return {};
    std::string entryName;
    const auto entry = zip.readFirstEntry(&entryName);
    if (!entry) return {};
    std::string text(entry->begin(), entry->end());
    // XOR with the same key is its own inverse: this pass makes the text readable, and zipText
    // with that key scrambles it again.
    for (char& c : text) c = static_cast<char>(c ^ static_cast<char>(SPROUT_SCRAMBLE_KEY));
    // With exceptions off, broken JSON comes back as a discarded value, which is not an object and
    // is caught by the next line.
    auto document = nlohmann::json::parse(text, nullptr, false);
    if (!document.is_object()) return {};
    // A parameter's name is in key_1 and its value in key_2. If no row matches, the document goes
    // out unchanged and the comparison of the value after the import fails.
    for (auto& row : document["parameter"])
        if (row.contains("key_1") && row["key_1"] == parameter && row.contains("key_2") && row["key_2"].is_number())
            row["key_2"] = value;
    const auto bytes = MasterDocumentBuilder::zipText(document.dump(), static_cast<uint8_t>(SPROUT_SCRAMBLE_KEY),
                                                      entryName);
    return std::string(bytes.begin(), bytes.end());
}

double savedParameter(const std::string& dataDir, const std::string& key) {
    for (const auto& row : savedRows<DatabaseSchema::kParameter>(dataDir))
        if (row.at("key") == key) return std::stod(row.at("value"));
    return -1.0;
}

// One player's data directory, started again and again.
struct Player {
    // The order of the members matters: data is initialised from dir, so dir has to be declared
    // first. The path ends in a slash because file names such as sprout.log are appended to it
    // directly.
    TempDir dir;
    std::string data = dir.file("data") + "/";
    int runs = 0;

    RunResult start(const std::string& script, const std::string& masterUrl = "") {
        const std::string scriptFile = dir.file("play" + std::to_string(runs) + ".txt");
        playtest::writeFile(scriptFile, script);
        std::vector<std::string> args = {"--headless", "--data-dir", data,
                                         "--script",   scriptFile,   "--seed",
                                         "5",          "--clock",    std::to_string(1700000000 + runs * 86400)};
        if (!masterUrl.empty()) args.insert(args.end(), {"--master-url", masterUrl});
        return playtest::runSprout(dir, "run" + std::to_string(runs++), args);
    }
    sqliteDAO::Row status() const {
        auto rows = savedRows<DatabaseSchema::kUserStatus>(data);
        return rows.empty() ? sqliteDAO::Row{} : rows.front();
    }
    std::string log() const { return playtest::readFile(data + "sprout.log"); }
};

bool reachedTheField(const std::string& dataDir) {
    const auto screens = reportedScreens(dataDir);
    return std::find(screens.begin(), screens.end(), "MainScene") != screens.end();
}

}  // namespace

TEST(LoadingFlow, FirstStartFromTheBuiltInDataReachesAGrownFieldAndQuitSavesTheFirstGame) {
    Player player;
    const RunResult r = player.start(kToTheField);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(reportedScreens(player.data), (std::vector<std::string>{"LoadingScene", "MainScene"}));
    const std::string log = player.log();
    for (const char* size : {"unzip size[", "server versions game 1, sprout 1, sproutEvent 1"})
        EXPECT_NE(log.find(size), std::string::npos) << size;
    // One unzip per document: version, game, sprout, sproutEvent.
    size_t unzips = 0;
    for (size_t at = log.find("unzip size["); at != std::string::npos; at = log.find("unzip size[", at + 1)) ++unzips;
    EXPECT_EQ(unzips, 4u);

    const auto status = player.status();
    ASSERT_FALSE(status.empty());
    EXPECT_EQ(status.at("versionGame"), "1");
    EXPECT_EQ(status.at("versionSprout"), "1");
    EXPECT_EQ(status.at("versionSproutEvent"), "1");
    EXPECT_EQ(status.at("moistLevel"), "3");
    EXPECT_EQ(status.at("sprayCount"), "200");
    EXPECT_EQ(status.at("laboratoryGrade"), "1");
    const auto holes = savedRows<DatabaseSchema::kUserFieldStatus>(player.data);
    ASSERT_EQ(holes.size(), 17u);
    for (const auto& hole : holes) {
        EXPECT_EQ(hole.at("sproutId"), "1") << hole.at("id");
        EXPECT_EQ(hole.at("growth"), "2") << hole.at("id");
    }
}

TEST(LoadingFlow, SameVersionsDownloadNothingAndEveryTimeUpdateDownloadsAll) {
    HttpTestServer server;
    server.serveDirectory(SPROUT_BUILD_MASTER_DIR);
    Player player;
    ASSERT_EQ(player.start(kToTheField, server.baseUrl()).exitCode, 0);
    // The order is checked too: the version document comes first because it decides which of the
    // others are needed.
    EXPECT_EQ(server.requestedPaths(), (std::vector<std::string>{kVersion, kGame, kSprout, kSproutEvent}));

    // The server's list grows from run to run, so it is emptied before each start whose requests
    // are to be compared.
    server.clearRequests();
    ASSERT_EQ(player.start(kToTheField, server.baseUrl()).exitCode, 0);
    EXPECT_EQ(server.requestedPaths(), (std::vector<std::string>{kVersion}));
    EXPECT_TRUE(reachedTheField(player.data));

    server.clearRequests();
    // The versions equal the saved ones, so the last argument alone is the reason for the three
    // further downloads.
    server.setResponse(kVersion, HttpTestServer::Response::ok(versionDocument(1, 1, 1, true)));
    ASSERT_EQ(player.start(kToTheField, server.baseUrl()).exitCode, 0);
    EXPECT_EQ(server.requestedPaths(), (std::vector<std::string>{kVersion, kGame, kSprout, kSproutEvent}));

    // Only the document whose version rose is fetched, and its new version is kept.
    server.clearRequests();
    // The sprout document on the server is still the published one. The 4 saved afterwards
    // therefore comes from the version document.
    server.setResponse(kVersion, HttpTestServer::Response::ok(versionDocument(1, 4, 1, false)));
    ASSERT_EQ(player.start(kToTheField, server.baseUrl()).exitCode, 0);
    EXPECT_EQ(server.requestedPaths(), (std::vector<std::string>{kVersion, kSprout}));
    EXPECT_EQ(player.status().at("versionSprout"), "4");
}

TEST(LoadingFlow, ServerDownAtFirstStartShowsTheMessageAndNeverTheField) {
    Player player;
    // Nothing listens on this port, so the connection fails without any server having to be
    // stopped.
    const std::string down = "http://127.0.0.1:" + std::to_string(HttpTestServer::closedPort());
    const RunResult r = player.start(kStayOnLoading, down);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(kNoNetworkMessage), std::string::npos) << r.out;
    EXPECT_EQ(reportedScreens(player.data), (std::vector<std::string>{"LoadingScene"}));

    // Still nothing to play on at the next start without a server: the same message, not an empty field.
    const RunResult again = player.start(kStayOnLoading, down);
    EXPECT_NE(again.out.find(kNoNetworkMessage), std::string::npos);
    EXPECT_FALSE(reachedTheField(player.data));
}

TEST(LoadingFlow, ServerDownAtALaterStartPlaysOnThePreviousData) {
    HttpTestServer server;
    server.serveDirectory(SPROUT_BUILD_MASTER_DIR);
    Player player;
    ASSERT_EQ(player.start(kToTheField, server.baseUrl()).exitCode, 0);

    const std::string down = "http://127.0.0.1:" + std::to_string(HttpTestServer::closedPort());
    const RunResult r = player.start(kToTheField, down);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.find(kNoNetworkMessage), std::string::npos);
    EXPECT_NE(player.log().find("starting on the data already here"), std::string::npos);
    EXPECT_EQ(savedRows<DatabaseSchema::kUserFieldStatus>(player.data).size(), 17u);
    EXPECT_EQ(player.status().at("versionGame"), "1");
}

TEST(LoadingFlow, AFailedDocumentKeepsThePreviousDataAndIsFetchedAgainNextStart) {
    struct Fault {
        const char* name;
        HttpTestServer::Response response;
    };
    const std::string game = publishedFile(kGame);
    const Fault faults[] = {
        {"cut short", HttpTestServer::Response::ok(game).truncatedAfter(game.size() / 2)},
        {"server error", HttpTestServer::Response::withStatus(500, "busy")},
        {"not an archive", HttpTestServer::Response::ok("<html>maintenance</html>")},
        {"rejected document", HttpTestServer::Response::ok([] {
             const auto bytes = MasterDocumentBuilder::zipText("{\"parameter\": [");
             return std::string(bytes.begin(), bytes.end());
         }())},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        HttpTestServer server;
        server.serveDirectory(SPROUT_BUILD_MASTER_DIR);
        Player player;
        ASSERT_EQ(player.start(kToTheField, server.baseUrl()).exitCode, 0);

        // Version 2 of "game" is announced, but its download or import fails.
        server.clearRequests();
        server.setResponse(kVersion, HttpTestServer::Response::ok(versionDocument(2, 1, 1, false)));
        server.setResponse(kGame, fault.response);
        const RunResult failed = player.start(kToTheField, server.baseUrl());
        EXPECT_EQ(failed.exitCode, 0) << failed.err;
        EXPECT_EQ(server.requestedPaths(), (std::vector<std::string>{kVersion, kGame}));
        EXPECT_NE(player.log().find("\"game\" document was not updated"), std::string::npos);
        EXPECT_EQ(player.status().at("versionGame"), "1");
        // The field still runs on the previous master data.
        EXPECT_EQ(savedRows<DatabaseSchema::kUserFieldStatus>(player.data).size(), 17u);

        // Next start: fetched again, and this time it goes through: version 2's content is what the game holds.
        const double feverTimeBefore = savedParameter(player.data, "feverTime");
        ASSERT_GT(feverTimeBefore, 0.0);
        server.clearRequests();
        server.setResponse(kGame,
                           HttpTestServer::Response::ok(gameDocumentWith("feverTime", feverTimeBefore + 1000.0)));
        ASSERT_EQ(player.start(kToTheField, server.baseUrl()).exitCode, 0);
        EXPECT_EQ(server.requestedPaths(), (std::vector<std::string>{kVersion, kGame}));
        EXPECT_EQ(player.status().at("versionGame"), "2");
        EXPECT_DOUBLE_EQ(savedParameter(player.data, "feverTime"), feverTimeBefore + 1000.0);
    }
}

TEST(LoadingFlow, MasterDataFoundUnusableIsDownloadedAgainInFullAtTheNextStart) {
    HttpTestServer server;
    server.serveDirectory(SPROUT_BUILD_MASTER_DIR);
    Player player;
    ASSERT_EQ(player.start(kToTheField, server.baseUrl()).exitCode, 0);

    // The saved master data lost a table the game cannot run without, while the versions say it is up to date.
    {
        DatabaseConnection connection;
        ASSERT_EQ(connection.open(player.data + "sprout.db"), 0);
        ASSERT_EQ(connection.exec("DELETE FROM parameter"), 0);
    }
    server.clearRequests();
    const RunResult stuck = player.start(kStayOnLoading, server.baseUrl());
    EXPECT_EQ(stuck.exitCode, 0) << stuck.err;
    EXPECT_NE(stuck.out.find(kNoNetworkMessage), std::string::npos);
    EXPECT_EQ(server.requestedPaths(), (std::vector<std::string>{kVersion}));
    EXPECT_NE(player.log().find("table parameter is empty"), std::string::npos);
    for (const char* column : {"versionGame", "versionSprout", "versionSproutEvent"})
        EXPECT_EQ(player.status().at(column), "0") << column;

    server.clearRequests();
    ASSERT_EQ(player.start(kToTheField, server.baseUrl()).exitCode, 0);
    EXPECT_EQ(server.requestedPaths(), (std::vector<std::string>{kVersion, kGame, kSprout, kSproutEvent}));
    EXPECT_EQ(player.status().at("versionGame"), "1");
    EXPECT_EQ(savedRows<DatabaseSchema::kUserFieldStatus>(player.data).size(), 17u);
}
