// The desktop host's client of the ranking service for many players, against a real HTTP server on 127.0.0.1
// that answers as the service does: one registration kept private in the data folder, the token only in the
// Authorization header, answers passed on unchanged, every score send answered even when the service fails, a
// forgotten player registering again, a name kept until the service has it, the event page in the browser.
#include "Browser.h"
#include "HostFiles.h"
#include "RemoteRankingService.h"

#include "EngineQueuePump.h"
#include "HttpTestServer.h"
#include "LogCapture.h"
#include "TempDir.h"

#include "engine/EngineThreadQueue.h"
#include "engine/HttpClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>

using nlohmann::json;
using sprout::test::HttpTestServer;
using sprout::test::LogCapture;
using sprout::test::pumpEngineQueueUntil;
using sprout::test::TempDir;
using Response = HttpTestServer::Response;

namespace {

// The fake service gives out this same id and token at every registration, so only its counter
// tells a second registration from the first.
const std::string kId = "0123456789abcdef";
const std::string kToken = "fedcba9876543210fedcba9876543210";
// Tests compare this text and kTop byte for byte with what the game receives, so parsing and
// writing the JSON anew on the way could already fail them.
const std::string kRanks = R"({"rankings":[{"ranking":{"id":"ev"},"order":{"rank":"2","name":"もやし","score":"7"}}]})";
const std::string kTop = R"({"ranking":{"id":"ev"},"orders":[{"rank":"1","name":"A","score":"9"}]})";

// The service's paths, with switches for its failures.
struct FakeService {
    HttpTestServer server;
    std::atomic<int> registrations{0};
    std::atomic<int> scoreStatus{200};
    std::atomic<int> nameStatus{200};
    std::atomic<bool> knowsPlayer{true};
    // Registrations still to be answered 429 "too many at once", with this Retry-After.
    std::atomic<int> busyRegistrations{0};
    std::string retryAfter = "1";

    FakeService() {
        server.setHandler("/v1/players", [this](const HttpTestServer::Request&) {
            ++registrations;
            if (busyRegistrations > 0) {
                --busyRegistrations;
                Response busy = Response::withStatus(429, R"({"error":"too many new players at once"})");
                busy.headers.emplace_back("Retry-After", retryAfter);
                return busy;
            }
            knowsPlayer = true;
            return Response::withStatus(201, R"({"id":")" + kId + R"(","token":")" + kToken + R"("})",
                                        "application/json");
        });
        server.setDefaultHandler([this](const HttpTestServer::Request& r) {
            const bool authorised = knowsPlayer && r.header("Authorization") == "Bearer " + kToken;
            if (r.method == "POST" && r.path == "/v1/events/ev/scores") {
                if (!authorised) return Response::withStatus(401, R"({"error":"a valid token is needed"})");
                if (scoreStatus != 200)
                    return Response::withStatus(scoreStatus, R"({"error":"the ranking store is unavailable"})");
                return Response::ok(R"({"result":"ok","ranking":{"id":"ev"},"score":")" +
                                        json::parse(r.body)["score"].get<std::string>() + R"("})",
                                    "application/json");
            }
            if (r.method == "PUT" && r.path == "/v1/players/" + kId + "/name") {
                if (!authorised) return Response::withStatus(401, R"({"error":"a valid token is needed"})");
                return Response::withStatus(nameStatus, R"({"result":"ok"})", "application/json");
            }
            if (r.method == "GET" && r.path == "/v1/players/" + kId + "/ranks")
                return knowsPlayer ? Response::ok(kRanks, "application/json")
                                   : Response::withStatus(404, R"({"error":"no such player"})");
            if (r.method == "GET" && r.path == "/v1/events/ev/top") return Response::ok(kTop, "application/json");
            return Response::withStatus(404, R"({"error":"no such path"})");
        });
    }
};

struct Collected {
    std::mutex mutex;
    std::vector<std::string> sends, lists, details;
    std::vector<int64_t> sendTickets, listTickets, detailTickets;
    // Takes the lock itself, so it must not be called with the mutex held: std::mutex cannot be
    // locked twice by one thread.
    std::size_t total() {
        std::lock_guard<std::mutex> lock(mutex);
        return sends.size() + lists.size() + details.size();
    }
};

class RemoteRankingTest : public ::testing::Test {
protected:
    void SetUp() override { engine::EngineThreadQueue::getInstance().setEngineThread(std::this_thread::get_id()); }
    void TearDown() override {
        // The service goes first because it uses the client. The drain comes last, while `got` is
        // still alive, since queued answers write into it.
        service.reset();
        client.shutdown();
        engine::EngineThreadQueue::getInstance().drain();
    }

    // Answers that land in `got`, as the bridge would pass them to the game.
    host::RemoteRankingService::Answers collectAnswers() {
        auto into = [this](std::vector<std::string> Collected::*list, std::vector<int64_t> Collected::*tickets) {
            return [this, list, tickets](int64_t ticket, std::string s) {
                std::lock_guard<std::mutex> l(got.mutex);
                (got.*list).push_back(s);
                (got.*tickets).push_back(ticket);
            };
        };
        return {into(&Collected::sends, &Collected::sendTickets),
                into(&Collected::lists, &Collected::listTickets),
                into(&Collected::details, &Collected::detailTickets),
                {},
                [this] { ++revocations; }};
    }
    void start() {
        host::RemoteRankingService::Config config{fake.server.baseUrl(), dir.path() + "/", 2.0, 5.0, {}};
        // Waits are recorded and then run at once: the test need not sleep through them.
        config.later = [this](double seconds, std::function<void()> task) {
            waits.push_back(seconds);
            engine::EngineThreadQueue::getInstance().post(std::move(task));
        };
        service = std::make_unique<host::RemoteRankingService>(std::move(config), browser, collectAnswers(), &client);
    }
    int revocations = 0;  // how often the player was told the game moved to another machine
    // Runs the engine queue until `count` answers have come in all.
    void answers(std::size_t count) {
        ASSERT_TRUE(pumpEngineQueueUntil([&] { return got.total() >= count; })) << got.total();
    }
    void settle() {
        ASSERT_TRUE(pumpEngineQueueUntil([&] { return !service->hasRequestsInFlight(); }));
    }
    std::string accountFile() { return dir.path() + "/" + host::RemoteRankingService::kAccountFile; }

    LogCapture log;
    TempDir dir;
    FakeService fake;
    std::string opened = dir.file("opened.txt");
    host::Browser browser{{"/bin/sh", "-c", "printf '%s\\n' \"$0\" >> '" + opened + "'"}};
    engine::HttpClient client;
    Collected got;
    std::unique_ptr<host::RemoteRankingService> service;
    std::vector<double> waits;
    int64_t ticket = 0;  // of the last request
};

TEST_F(RemoteRankingTest, RegistersOnceKeepsTheTokenPrivateAndPassesAnswersOn) {
    start();
    service->sendRanking(++ticket, "ev", 12);
    service->getRankingList(++ticket);
    service->getRankingDetail(++ticket, "ev", 100);
    answers(3);
    EXPECT_EQ(fake.registrations, 1);
    EXPECT_EQ(got.sends.at(0), R"({"result":"ok","ranking":{"id":"ev"},"score":"12"})");
    EXPECT_EQ(got.lists.at(0), kRanks);
    EXPECT_EQ(got.details.at(0), kTop);
    // Each answer carries the ticket of its own request.
    EXPECT_EQ(got.sendTickets, (std::vector<int64_t>{1}));
    EXPECT_EQ(got.listTickets, (std::vector<int64_t>{2}));
    EXPECT_EQ(got.detailTickets, (std::vector<int64_t>{3}));
    EXPECT_EQ(service->getPlayerId(), kId);

    struct stat st {};
    ASSERT_EQ(::stat(accountFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The token travels only in the Authorization header of writes, and is never logged.
    for (const auto& r : fake.server.requests()) {
        EXPECT_EQ(r.target.find(kToken), std::string::npos) << r.target;
        EXPECT_EQ(r.body.find(kToken), std::string::npos) << r.body;
        if (r.method == "GET") {
            EXPECT_EQ(r.header("Authorization"), "");
        }
    }
    for (const auto& line : log.lines()) EXPECT_EQ(line.find(kToken), std::string::npos) << line;
    std::vector<std::string> targets;
    for (const auto& r : fake.server.requests()) targets.push_back(r.method + " " + r.target);
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets, (std::vector<std::string>{"GET /v1/events/ev/top?limit=100", "GET /v1/players/" + kId + "/ranks",
                                                 "POST /v1/events/ev/scores", "POST /v1/players"}));

    // A later start of the game uses the kept account: no second registration.
    service.reset();
    start();
    service->sendRanking(++ticket, "ev", 13);
    answers(4);
    EXPECT_EQ(fake.registrations, 1);
}

TEST_F(RemoteRankingTest, EverySendIsAnsweredAndARefusedTokenLeavesTheGameUnranked) {
    start();
    fake.scoreStatus = 503;
    service->sendRanking(++ticket, "ev", 5);
    answers(1);
    const json failed = json::parse(got.sends.at(0));
    EXPECT_EQ(failed["result"], "error");
    EXPECT_EQ(failed["ranking"]["id"], "ev");
    EXPECT_NE(failed["error"].get<std::string>().find("unavailable"), std::string::npos);

    // The game was moved to another machine: the next write is refused, the account goes, the player hears it once,
    // and the game plays on unranked, registering nobody, in this run and the next.
    fake.scoreStatus = 200;
    fake.knowsPlayer = false;
    service->sendRanking(++ticket, "ev", 6);
    answers(2);
    EXPECT_EQ(json::parse(got.sends.at(1))["result"], "error");
    EXPECT_EQ(service->getPlayerId(), "");
    EXPECT_TRUE(service->isRevoked());
    EXPECT_EQ(revocations, 1);
    service->sendRanking(++ticket, "ev", 6);
    answers(3);
    EXPECT_EQ(json::parse(got.sends.at(2))["result"], "error");
    service.reset();
    start();
    EXPECT_TRUE(service->isRevoked());
    service->sendRanking(++ticket, "ev", 7);
    service->updateUserName("あおい");
    settle();
    EXPECT_EQ(fake.registrations, 1);
    EXPECT_EQ(revocations, 1);
    std::ifstream kept(accountFile());
    const json account = json::parse(kept, nullptr, false);
    EXPECT_EQ(account.dump().find(kToken), std::string::npos) << account.dump();
    // The unranked game's last send is answered too; what follows counts from the three before it.
    answers(4);
    got.sends.resize(3);

    // No service at all: still answered, quickly.
    service.reset();
    std::filesystem::remove(accountFile());
    service = std::make_unique<host::RemoteRankingService>(
        host::RemoteRankingService::Config{
            "http://127.0.0.1:" + std::to_string(HttpTestServer::closedPort()), dir.path() + "/", 2.0, 5.0, {}},
        browser, collectAnswers(), &client);
    service->sendRanking(++ticket, "ev", 7);
    service->getRankingList(++ticket);
    service->getRankingDetail(++ticket, "ev", 10);
    answers(6);
    EXPECT_EQ(json::parse(got.sends.at(3))["result"], "error");
    EXPECT_TRUE(json::parse(got.lists.at(0)).contains("error"));
    EXPECT_TRUE(json::parse(got.details.at(0)).contains("error"));
}

TEST_F(RemoteRankingTest, ABusyServiceIsAskedAgainAfterItsRetryAfter) {
    // A burst of new players: the service answers 429 twice, and the registration goes through on the third
    // send, after the waits it asked for; the score waiting on it is sent and answered.
    fake.busyRegistrations = 2;
    start();
    service->sendRanking(++ticket, "ev", 5);
    answers(1);
    settle();
    EXPECT_EQ(fake.registrations, 3);
    EXPECT_EQ(waits, (std::vector<double>{1.0, 1.0}));
    EXPECT_EQ(json::parse(got.sends.at(0))["score"], "5");

    // A service that stays busy: after kMaxRetries sends again the send is answered as failed, never left waiting.
    std::filesystem::remove(accountFile());
    fake.busyRegistrations = 1000;
    waits.clear();
    got.sends.clear();
    service.reset();
    start();
    service->sendRanking(++ticket, "ev", 6);
    answers(1);
    settle();
    EXPECT_EQ(static_cast<int>(waits.size()), host::RemoteRankingService::kMaxRetries);
    EXPECT_EQ(json::parse(got.sends.at(0))["result"], "error");
}

TEST(RemoteRankingRetry, TheWaitIsTheServicesWithinBounds) {
    using S = host::RemoteRankingService;
    const std::vector<std::pair<std::string, double>> cases = {
        {"3", 3.0},
        {" 2 ", 2.0},
        {"0", 1.0},
        {"", S::kDefaultRetrySeconds},
        {"abc", S::kDefaultRetrySeconds},
        {"Wed, 21 Oct 2026 07:28:00 GMT", S::kDefaultRetrySeconds},
        {"-4", S::kDefaultRetrySeconds},
        {"1.5", S::kDefaultRetrySeconds},
        {"600", S::kMaxRetrySeconds},
        {"99999999999999999999", S::kMaxRetrySeconds},
    };
    for (const auto& [header, seconds] : cases) EXPECT_EQ(S::retryDelay(header), seconds) << header;
}

TEST_F(RemoteRankingTest, ANameIsKeptUntilTheServiceHasIt) {
    start();
    fake.nameStatus = 503;
    service->updateUserName("もやし");
    settle();
    EXPECT_NE(host::readWholeFile(accountFile()).value_or("").find("もやし"), std::string::npos);
    // Sent again with the next request, once the service is back; then forgotten.
    fake.nameStatus = 200;
    service->getRankingList(++ticket);
    answers(1);
    settle();
    int puts = 0;
    for (const auto& r : fake.server.requests()) {
        if (r.method != "PUT") continue;
        ++puts;
        EXPECT_EQ(json::parse(r.body), json({{"name", "もやし"}}));
        EXPECT_EQ(r.header("Authorization"), "Bearer " + kToken);
    }
    EXPECT_EQ(puts, 2);
    EXPECT_EQ(host::readWholeFile(accountFile()).value_or("").find("もやし"), std::string::npos);
    // A name the service refuses is not sent again.
    fake.nameStatus = 400;
    service->updateUserName("\t");
    settle();
    service->getRankingList(++ticket);
    answers(2);
    settle();
    EXPECT_EQ(host::readWholeFile(accountFile()).value_or("").find("pendingName"), std::string::npos);
}

TEST_F(RemoteRankingTest, TheRankingScreenIsTheEventPageInTheBrowser) {
    start();
    service->presentRanking();
    service->getRankingDetail(++ticket, "ev", 100);
    answers(1);
    service->sendRanking(++ticket, "ev", 1);
    answers(2);
    service->presentRanking();
    std::string text;
    for (int i = 0; i < 500 && text.find("player=") == std::string::npos; ++i) {
        text = host::readWholeFile(opened).value_or("");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(text, fake.server.baseUrl() + "/events\n" + fake.server.baseUrl() + "/events/ev?player=" + kId + "\n");
}

TEST_F(RemoteRankingTest, AnAccountFileOthersCouldReadIsMadePrivate) {
    {
        // Accounts are filed under the service's address, so the key must be this server's base
        // URL for the account to be found.
        std::ofstream(accountFile()) << R"({"accounts":{")" << fake.server.baseUrl() << R"(":{"id":")" << kId
                                     << R"(","token":")" << kToken << R"("}}})";
    }
    ::chmod(accountFile().c_str(), 0644);
    // Starting alone has to tighten the mode from 0644 to 0600, before any request is made, and
    // still load the account from the file.
    start();
    struct stat st {};
    ASSERT_EQ(::stat(accountFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(service->getPlayerId(), kId);
    EXPECT_TRUE(log.contains("made private"));
}

}  // namespace
