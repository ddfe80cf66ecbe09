// A game moved to another machine, end to end: the ranking service (server/ranking/run, a Redis of its own) on
// 127.0.0.1 and two data folders. A game with progress issues a transfer on the command line, a fresh folder
// restores it and holds the same game; the old game's token is refused and it plays on unranked, telling its
// player once; the restored game posts as the same player (one row in the event's top list). And the command
// line's answers to what goes wrong, with the folder it was to restore into left byte for byte as it was.
#include "RankingServiceProcess.h"
#include "SproutRun.h"

#include "EngineQueuePump.h"
#include "HttpTestServer.h"

#include "RemoteRankingService.h"
#include "popup/PopupTransfer.h"
#include "database/DatabaseConnection.h"
#include "database/TableDAO.h"

#include "engine/HttpClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <regex>
#include <thread>

using playtest::RunResult;
using playtest::savedRows;
using sprout::test::TempDir;

namespace {

// 2026-12-20 12:00 in the master data's zone (+0900): the winter event (id 2, "sprout_winter_2026") runs.
constexpr double kClock = 1797735600.0;
constexpr const char* kWinterEvent = "sprout_winter_2026";
constexpr const char* kPassword = "moyashi-2026";

// A headless game on `data`, `later` seconds after the first one played (a game's clock only moves on).
std::vector<std::string> gameArgs(const std::string& data, const std::string& script, const std::string& url,
                                  int later = 0) {
    return {"--headless",
            "--data-dir",
            data,
            "--script",
            script,
            "--seed",
            "5",
            "--clock",
            std::to_string(static_cast<long long>(kClock) + later),
            "--ranking-url",
            url};
}

// A game played headless on `data` from its first start (the transfer offer declined) by `script`, saved in
// `machine` under `tag`.
RunResult playFromFirstStart(const TempDir& machine, const std::string& tag, const std::string& data,
                             const std::string& script, const std::string& url) {
    const std::string file = machine.file(tag + ".txt");
    playtest::writeFile(file, playtest::declineTransferOffer() + script);
    return playtest::runSprout(machine, tag, gameArgs(data, file, url));
}

RunResult transfer(const TempDir& dir, const std::string& tag, const std::string& data, const std::string& url,
                   std::vector<std::string> what) {
    std::vector<std::string> args = {"--data-dir", data, "--ranking-url", url};
    args.insert(args.end(), what.begin(), what.end());
    return playtest::runSprout(dir, tag, args);
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> folderBytes(const std::string& dir) {
    std::map<std::string, std::string> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        if (entry.is_regular_file())
            out[std::filesystem::relative(entry.path(), dir).string()] = playtest::readFile(entry.path().string());
    return out;
}

// What a player sees of a game: yen, grade, the book's kinds with their counts, the medals.
std::string progress(const std::string& data) {
    std::string out;
    const auto status = savedRows<DatabaseSchema::kUserStatus>(data);
    if (status.empty()) return "no game";
    out += "yen " + status[0].at("yen") + " grade " + status[0].at("laboratoryGrade") + "\n";
    for (const auto& row : savedRows<DatabaseSchema::kUserSprout>(data))
        out += "kind " + row.at("sproutId") + " x" + row.at("count") + "\n";
    for (const auto& row : savedRows<DatabaseSchema::kUserMedal>(data)) out += "medal " + row.at("id") + "\n";
    return out;
}

nlohmann::json account(const std::string& data, const std::string& url) {
    const auto doc = nlohmann::json::parse(playtest::readFile(data + host::RemoteRankingService::kAccountFile), nullptr,
                                           false);
    return doc.is_object() && doc.contains("accounts") ? doc["accounts"].value(url, nlohmann::json::object())
                                                       : nlohmann::json::object();
}

// One request to the service from the test, as any client would send it.
engine::HttpResponse ask(const std::string& method, const std::string& url, const std::string& body = "",
                         const std::string& token = "") {
    engine::HttpRequest request;
    request.method = method;
    request.url = url;
    request.body = body;
    request.headers.emplace_back("Content-Type", "application/json");
    if (!token.empty()) request.headers.emplace_back("Authorization", "Bearer " + token);
    std::optional<engine::HttpResponse> answer;
    engine::HttpClient::getInstance()->send(request, [&](const engine::HttpResponse& r) { answer = r; });
    EXPECT_TRUE(sprout::test::pumpEngineQueueUntil([&] { return answer.has_value(); }, std::chrono::seconds(20)));
    return answer.value_or(engine::HttpResponse{});
}

// A request passed on to the service on 127.0.0.1:`port` as it came (one connection, closed after the answer).
sprout::test::HttpTestServer::Response forward(int port, const sprout::test::HttpTestServer::Request& request) {
    using Response = sprout::test::HttpTestServer::Response;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0) ::close(fd);
        return Response::withStatus(502, "the service cannot be reached");
    }
    const std::string out = request.method + " " + request.target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                            "Content-Type: application/json\r\nContent-Length: " + std::to_string(request.body.size()) +
                            "\r\nConnection: close\r\n\r\n" + request.body;
    for (std::size_t sent = 0; sent < out.size();) {
        const ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    std::string in;
    char buffer[65536];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) in.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    const auto headEnd = in.find("\r\n\r\n");
    if (in.rfind("HTTP/1.1 ", 0) != 0 || headEnd == std::string::npos)
        return Response::withStatus(502, "the service's answer is unreadable");
    return Response::withStatus(std::atoi(in.c_str() + 9), in.substr(headEnd + 4), "application/json");
}

// The player's database made to look as a newer game saved it (its layout one past this game's), or back.
void setLayout(const std::string& data, int layout) {
    DatabaseConnection connection;
    ASSERT_EQ(connection.open(data + "sprout.db"), 0);
    ASSERT_EQ(connection.exec(("PRAGMA user_version = " + std::to_string(layout)).c_str()), 0);
}

}  // namespace

TEST(TransferPlay, AGameMovesToAFreshFolderWithItsProgressItsIdentityAndItsOneRow) {
    TempDir serviceDir, oldMachine, newMachine;
    playtest::RankingServiceProcess service(serviceDir, kClock);
    ASSERT_TRUE(service.isReady()) << service.startLog();
    const std::string oldData = oldMachine.file("data") + "/";
    const std::string newData = newMachine.file("data") + "/";

    // The old machine: a player's first minutes, the event's sprout pulled and the score posted.
    const RunResult played = playFromFirstStart(oldMachine, "play", oldData, playtest::firstMinutesScript() + "quit\n",
                                                service.url());
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const std::string oldProgress = progress(oldData);
    const std::string oldToken = account(oldData, service.url()).value("token", "");
    const std::string playerId = account(oldData, service.url()).value("id", "");
    ASSERT_EQ(oldToken.size(), 32u);

    const RunResult issued = transfer(oldMachine, "issue", oldData, service.url(), {"--transfer-issue", kPassword});
    ASSERT_EQ(issued.exitCode, 0) << issued.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(issued.out, m,
                                 std::regex("transfer-id: ([23456789ABCDEFGHJKMNPQRSTUVWXYZ]{12})\n"
                                            "expires: (\\d{4}-\\d{2}-\\d{2})\n")))
        << issued.out;
    const std::string id = m[1];
    EXPECT_EQ(issued.out.find(kPassword), std::string::npos);

    // The new machine types the ID as a player would read it: grouped, in small letters.
    std::string typed = id.substr(0, 4) + "-" + id.substr(4, 4) + " " + id.substr(8);
    for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const RunResult restored = transfer(newMachine, "restore", newData, service.url(),
                                        {"--transfer-restore", typed, kPassword});
    ASSERT_EQ(restored.exitCode, 0) << restored.err;
    EXPECT_EQ(progress(newData), oldProgress);
    EXPECT_EQ(account(newData, service.url()).value("id", ""), playerId);
    const std::string newToken = account(newData, service.url()).value("token", "");
    EXPECT_EQ(newToken.size(), 32u);
    EXPECT_NE(newToken, oldToken);

    // The old token is refused everywhere.
    const std::string scores = service.url() + "/v1/events/" + kWinterEvent + "/scores";
    EXPECT_EQ(ask("POST", scores, R"({"score":"1"})", oldToken).statusCode, 401);

    // The restored game starts on the restored save (the field at once, no offer, no tutorial), plays and posts.
    const std::string playOn = newMachine.file("play-on.txt");
    playtest::writeFile(playOn, "wait-scene MainScene 30\nwait 5\n" + playtest::pullEveryHole(true) + "wait 3\nquit\n");
    const RunResult newPlay = playtest::runSprout(newMachine, "play-on",
                                                  gameArgs(newData, playOn, service.url(), 3600));
    ASSERT_EQ(newPlay.exitCode, 0) << newPlay.err;
    EXPECT_FALSE(std::filesystem::exists(newData + "transfer-backup")) << "the replaced game outlived a good start";
    const auto top = nlohmann::json::parse(
        ask("GET", service.url() + "/v1/events/" + kWinterEvent + "/top").getBodyAsString(), nullptr, false);
    ASSERT_TRUE(top.is_object()) << top.dump();
    ASSERT_TRUE(top.contains("orders")) << top.dump();
    ASSERT_EQ(top["orders"].size(), 1u) << top.dump();
    const auto winter = savedRows<DatabaseSchema::kUserRanking>(newData);
    std::string restoredScore;
    for (const auto& row : winter)
        if (row.at("rankingId") == "2") restoredScore = row.at("rankingPickCount");
    EXPECT_EQ(top["orders"][0].value("score", ""), restoredScore) << top.dump();

    // The old machine plays on: its post is refused, it forgets its account, says so once and stays unranked.
    const std::string again = oldMachine.file("again.txt");
    playtest::writeFile(again, "wait-scene MainScene 30\nwait 5\n" + playtest::pullEveryHole(true) +
                                   "background\nforeground\nwait 3\n" + playtest::pullEveryHole(true) +
                                   "background\nforeground\nwait 3\nquit\n");
    const RunResult oldPlay = playtest::runSprout(oldMachine, "again", gameArgs(oldData, again, service.url(), 7200));
    ASSERT_EQ(oldPlay.exitCode, 0) << oldPlay.err;
    EXPECT_TRUE(account(oldData, service.url()).value("revoked", false));
    EXPECT_FALSE(account(oldData, service.url()).contains("token"));
    const std::string told = std::string("message: ") + host::RemoteRankingService::kRevokedText;
    const auto first = oldPlay.out.find(told);
    EXPECT_NE(first, std::string::npos) << oldPlay.out;
    EXPECT_EQ(oldPlay.out.find(told, first + 1), std::string::npos) << "told twice";
    const auto topAfter = nlohmann::json::parse(
        ask("GET", service.url() + "/v1/events/" + kWinterEvent + "/top").getBodyAsString(), nullptr, false);
    EXPECT_EQ(topAfter["orders"].size(), 1u) << topAfter.dump();
}

// What goes wrong on the command line: a clear message, exit 1, and the folder to restore into left as it was.
TEST(TransferPlay, TheCommandLineSaysWhatWentWrongAndLeavesTheFolderUntouched) {
    TempDir serviceDir, shortServiceDir, oldMachine, newMachine;
    playtest::RankingServiceProcess service(serviceDir, kClock);
    ASSERT_TRUE(service.isReady()) << service.startLog();
    // Transfers that expire two seconds after they are issued.
    playtest::RankingServiceProcess shortLived(shortServiceDir, kClock, 0, {"--transfer-lifetime", "2"});
    ASSERT_TRUE(shortLived.isReady()) << shortLived.startLog();

    // A game with some progress; the folder to restore into holds a game of its own. (Issuing registers a game at
    // a service it has never spoken to.)
    const std::string oldData = oldMachine.file("data") + "/";
    const std::string newData = newMachine.file("data") + "/";
    const std::string quick = "wait-scene MainScene 30\nwait 3\nquit\n";
    const RunResult played = playFromFirstStart(oldMachine, "quick", oldData, quick, service.url());
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const RunResult mine = playFromFirstStart(newMachine, "quick", newData, quick, service.url());
    ASSERT_EQ(mine.exitCode, 0) << mine.err;

    auto issue = [&](const std::string& data, const playtest::RankingServiceProcess& s) {
        const RunResult r = transfer(oldMachine, "issue", data, s.url(), {"--transfer-issue", kPassword});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out.size() > 25 ? r.out.substr(13, 12) : std::string();
    };
    // One transfer used (the game it carried then lives in `spare`, which issues the open one), one expired.
    const std::string spare = oldMachine.file("spare") + "/";
    const std::string used = issue(oldData, service);
    ASSERT_EQ(transfer(oldMachine, "use", spare, service.url(), {"--transfer-restore", used, kPassword}).exitCode, 0);
    const std::string expired = issue(oldData, shortLived);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const std::string open = issue(spare, service);
    ASSERT_FALSE(open.empty());

    struct Case {
        const char* what;
        std::string url;
        std::vector<std::string> args;
        std::string says;
    };
    std::vector<Case> cases = {
        {"an ID that was never issued",
         service.url(),
         {"--transfer-restore", "ABCDEFGHJKMN", kPassword},
         "no such transfer ID"},
        {"not an ID at all", service.url(), {"--transfer-restore", "0O1lI-??", kPassword}, "is not a transfer ID"},
        {"an expired transfer", shortLived.url(), {"--transfer-restore", expired, kPassword}, "no such transfer ID"},
        {"a transfer used already", service.url(), {"--transfer-restore", used, kPassword}, "used already"},
        {"no service",
         "http://127.0.0.1:" + std::to_string(sprout::test::HttpTestServer::closedPort()),
         {"--transfer-restore", open, kPassword},
         "cannot be reached"},
    };
    for (int wrong = 1; wrong <= 9; ++wrong)
        cases.push_back({"a wrong password",
                         service.url(),
                         {"--transfer-restore", open, "not-the-password"},
                         "wrong password (" + std::to_string(10 - wrong) + " tries left)"});
    cases.push_back({"the tenth wrong password",
                     service.url(),
                     {"--transfer-restore", open, "not-the-password"},
                     "ended after ten wrong passwords"});
    cases.push_back({"the right password after ten wrong ones",
                     service.url(),
                     {"--transfer-restore", open, kPassword},
                     "ended after ten wrong passwords"});

    const auto before = folderBytes(newData);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " (case " + std::to_string(++n) + ")");
        const RunResult r = transfer(newMachine, "case", newData, c.url, c.args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_TRUE(folderBytes(newData) == before);
    }
    // A password too short to issue with is refused before anything is sent.
    const RunResult tooShort = transfer(oldMachine, "short", oldData, service.url(), {"--transfer-issue", "short"});
    EXPECT_EQ(tooShort.exitCode, 1);
    EXPECT_NE(tooShort.err.find("8 characters or more"), std::string::npos) << tooShort.err;
}

// The screens do what the command line does: データ引き継ぎ in the settings issues an ID a player reads off the
// popup, and a fresh game's offer takes it with the password and starts on the moved game.
TEST(TransferPlay, TheScreensIssueAndRestoreAsTheCommandLineDoes) {
    TempDir serviceDir, oldMachine, newMachine;
    playtest::RankingServiceProcess service(serviceDir, kClock);
    ASSERT_TRUE(service.isReady()) << service.startLog();
    const std::string oldData = oldMachine.file("data") + "/";
    const std::string newData = newMachine.file("data") + "/";
    const RunResult played = playFromFirstStart(oldMachine, "play", oldData, playtest::firstMinutesScript() + "quit\n",
                                                service.url());
    ASSERT_EQ(played.exitCode, 0) << played.err;

    // The old game: the record screen's settings, データ引き継ぎ, a password too short and then one long enough.
    const std::string shown = oldMachine.file("issued.json");
    const std::string issue = oldMachine.file("issue.txt");
    playtest::writeFile(issue,
                        "wait-scene MainScene 30\nwait 12\ntap-if-shown //btn_close\nwait 1\ntap nav_2\n"
                        "wait-scene RecordScene 20\nwait 1\ntap btn_setting\nwait 1\ntap btn_transfer\nwait 1.5\n"
                        "tap edit_password\ntype short\ntap btn_issue\nwait 0.5\ndump-scene " +
                            oldMachine.file("short.json") + "\ntype -enough\ntap btn_issue\nwait 2\ndump-scene " +
                            shown + "\nquit\n");
    const RunResult issued = playtest::runSprout(oldMachine, "issue", gameArgs(oldData, issue, service.url(), 600));
    ASSERT_EQ(issued.exitCode, 0) << issued.err;
    EXPECT_NE(playtest::readFile(oldMachine.file("short.json")).find(PopupTransfer::kShortPasswordMessage),
              std::string::npos);
    const std::string dump = playtest::readFile(shown);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(dump, m,
                                  std::regex("引き継ぎID\\\\n([2-9A-HJKMNP-Z]{4}-[2-9A-HJKMNP-Z]{4}-[2-9A-HJKMNP-Z]{4})"
                                             "\\\\n有効期限：(\\d{4})年")))
        << dump;
    const std::string id = m[1];

    // A fresh game: the offer, the ID as shown and the password, and the field of the moved game.
    const std::string restore = newMachine.file("restore.txt");
    playtest::writeFile(restore, "wait-scene PopupTransfer 30\nwait 1\ntap edit_id\ntype " + id +
                                     "\ntap edit_password\ntype short-enough\ntap btn_restore\n"
                                     "wait-scene MainScene 30\nwait 3\nquit\n");
    const RunResult restored = playtest::runSprout(newMachine, "restore",
                                                   gameArgs(newData, restore, service.url(), 1200));
    ASSERT_EQ(restored.exitCode, 0) << restored.err;
    const auto status = savedRows<DatabaseSchema::kUserStatus>(newData);
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(progress(newData).substr(0, progress(newData).find('\n')),
              progress(oldData).substr(0, progress(oldData).find('\n')));
    EXPECT_EQ(savedRows<DatabaseSchema::kUserSprout>(newData).size(),
              savedRows<DatabaseSchema::kUserSprout>(oldData).size());
    EXPECT_EQ(account(newData, service.url()).value("id", ""), account(oldData, service.url()).value("id", "x"));
    EXPECT_FALSE(std::filesystem::exists(newData + "transfer-backup"));
}

// The transfer is spent only once the new machine has checked the save and the service has handed it the new
// identity: a save this game cannot read, or a completion that never arrives, leaves the folder as it was, the
// transfer open and the old machine's token good; a completion whose answer was lost is asked again and answered.
TEST(TransferPlay, ATransferIsSpentOnlyOnceTheSaveWasCheckedAndTheNewIdentityArrived) {
    using Response = sprout::test::HttpTestServer::Response;
    TempDir serviceDir, oldMachine, newMachine;
    playtest::RankingServiceProcess service(serviceDir, kClock);
    ASSERT_TRUE(service.isReady()) << service.startLog();
    const std::string oldData = oldMachine.file("data") + "/";
    const std::string newData = newMachine.file("data") + "/";
    const std::string quick = "wait-scene MainScene 30\nwait 3\nquit\n";
    ASSERT_EQ(playFromFirstStart(oldMachine, "quick", oldData, quick, service.url()).exitCode, 0);
    ASSERT_EQ(playFromFirstStart(newMachine, "quick", newData, quick, service.url()).exitCode, 0);
    const std::string oldProgress = progress(oldData);
    const std::string playerId = account(oldData, service.url()).value("id", "");
    const std::string oldToken = account(oldData, service.url()).value("token", "");
    ASSERT_EQ(oldToken.size(), 32u);
    const std::string scores = service.url() + "/v1/events/" + kWinterEvent + "/scores";
    const auto before = folderBytes(newData);
    auto issue = [&] {
        const RunResult r = transfer(oldMachine, "issue", oldData, service.url(), {"--transfer-issue", kPassword});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out.size() > 25 ? r.out.substr(13, 12) : std::string();
    };

    // A save from a newer game: refused on arrival, and the old machine is still the player.
    setLayout(oldData, DatabaseSchema::kSchemaVersion + 1);
    const std::string newer = issue();
    ASSERT_FALSE(newer.empty());
    for (int attempt = 0; attempt < 2; ++attempt) {
        const RunResult r = transfer(newMachine, "newer", newData, service.url(),
                                     {"--transfer-restore", newer, kPassword});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("is newer than this game's"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("the transfer stays open"), std::string::npos) << r.err;
        EXPECT_TRUE(folderBytes(newData) == before);
        EXPECT_EQ(ask("POST", scores, R"({"score":"1"})", oldToken).statusCode, 200);
    }

    // Issued again with a save this game reads (the old token still issues), through a door that loses every
    // completion: nothing is replaced and the transfer stays open.
    setLayout(oldData, DatabaseSchema::kSchemaVersion);
    const std::string good = issue();
    ASSERT_FALSE(good.empty());
    sprout::test::HttpTestServer door;
    // Completions either never reach the service, or (once `reachService`) the first reaches it and its answer is
    // lost on the way back.
    std::atomic<int> completions{0};
    std::atomic<bool> reachService{false};
    door.setDefaultHandler([&](const sprout::test::HttpTestServer::Request& r) {
        const bool completion = r.path.size() > 9 && r.path.compare(r.path.size() - 9, 9, "/complete") == 0;
        if (!completion) return forward(service.port(), r);
        const int n = ++completions;
        if (!reachService) return Response::dropped();
        if (n > 1) return forward(service.port(), r);
        forward(service.port(), r);
        return Response::dropped();
    });
    const RunResult offline = transfer(newMachine, "offline", newData, door.baseUrl(),
                                       {"--transfer-restore", good, kPassword});
    EXPECT_EQ(offline.exitCode, 1);
    EXPECT_NE(offline.err.find("cannot be reached"), std::string::npos) << offline.err;
    EXPECT_EQ(completions.load(), host::RemoteRankingService::kCompleteAttempts);
    EXPECT_TRUE(folderBytes(newData) == before);
    EXPECT_EQ(ask("POST", scores, R"({"score":"1"})", oldToken).statusCode, 200);

    // Now the first completion gets through but its answer is lost: the game asks again with the same key and
    // is answered the same identity.
    completions = 0;
    reachService = true;
    const RunResult restored = transfer(newMachine, "restore", newData, door.baseUrl(),
                                        {"--transfer-restore", good, kPassword});
    ASSERT_EQ(restored.exitCode, 0) << restored.err;
    EXPECT_EQ(completions.load(), 2);
    EXPECT_EQ(progress(newData), oldProgress);
    const auto moved = account(newData, door.baseUrl());
    EXPECT_EQ(moved.value("id", ""), playerId);
    EXPECT_EQ(ask("POST", scores, R"({"score":"1"})", moved.value("token", "")).statusCode, 200);
    EXPECT_EQ(ask("POST", scores, R"({"score":"1"})", oldToken).statusCode, 401);
    // Used up now, the newer save's transfer with it (the second issue replaced it).
    EXPECT_NE(transfer(newMachine, "again", newData, service.url(), {"--transfer-restore", good, kPassword})
                  .err.find("used already"),
              std::string::npos);
}
