// Ranking events with many players, end to end: the ranking service (server/ranking/run, a Redis of its own)
// on 127.0.0.1, two headless games with data folders of their own playing the running event with --ranking-url,
// pulling its sprout and sending their scores; then each game, started again on its folder, asks the service
// through the desktop host for its place and the event's top list, and its ranking screen shows the right rank of
// the two and the other player's score.
#include "RankingServiceProcess.h"
#include "SproutRun.h"

#include "DesktopHost.h"
#include "EngineQueuePump.h"
#include "HttpTestServer.h"
#include "InProcessGame.h"
#include "LogCapture.h"

#include "GameApplication.h"
#include "Manager/GameManager.h"
#include "Manager/RankingManager.h"
#include "database/TableDAO.h"
#include "popup/PopupTransfer.h"
#include "scene/RankingScene.h"

#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "engine/Label.h"
#include "engine/ui/ListView.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <thread>
#include <tuple>

using playtest::RunResult;
using playtest::savedRows;
using sprout::test::TempDir;

namespace {

// 2026-12-20 12:00 in the master data's zone (+0900): the winter event (id 2, "sprout_winter_2026") runs, and the
// winter sprout grows now and then.
constexpr double kClock = 1797735600.0;
constexpr int kWinterEvent = 2;

// A new player's first minutes; quitting sends the score, as going to the background does.
std::string harvest() { return playtest::declineTransferOffer() + playtest::firstMinutesScript() + "quit\n"; }

using RankingService = playtest::RankingServiceProcess;

struct Player {
    TempDir dir;
    std::string data = dir.file("data") + "/";

    int score() const {
        for (const auto& row : savedRows<DatabaseSchema::kUserRanking>(data))
            if (std::stoi(row.at("rankingId")) == kWinterEvent) return std::stoi(row.at("rankingPickCount"));
        return -1;
    }
};

struct Seen {
    std::optional<std::tuple<int, std::string, int>> place;
    RankingManager::RankingListMap list;
    // The ranking screen: the player's own item, then one (name, rank, count) per listed row.
    std::array<std::string, 3> own;
    std::vector<std::array<std::string, 3>> rows;
};

std::string textOf(engine::Node* root, const std::string& name) {
    auto* label = root ? root->getChildByName<engine::Label>(name) : nullptr;
    return label ? label->getString() : std::string("<no ") + name + ">";
}

template <class T>
T* runningScene() {
    auto* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (auto* child : scene->getChildren())
        if (auto* game = dynamic_cast<T*>(child)) return game;
    return nullptr;
}

// The player's game started again on its folder, in this process: launched with the desktop host speaking to the
// service (with the kept account); the game's ranking manager asks for the place and the top list, and then the
// ranking screen opens, as the field's event button opens it. With `newName`, the player first sets a ranking name.
Seen lookAgain(const Player& player, const RankingService& service, const std::string& newName = {}) {
    TempDir game;
    std::filesystem::copy_file(player.data + "sprout.db", game.file("sprout.db"));
    std::filesystem::copy_file(player.data + host::RemoteRankingService::kAccountFile,
                               game.file(host::RemoteRankingService::kAccountFile));
    sprout::test::prepareInProcessGame(game, 1, kClock);
    Seen seen;
    {
        host::DesktopHost::Config config;
        config.writableDir = game.path();
        config.opener = {"true"};
        config.rankingUrl = service.url();
        host::DesktopHost desktop(config);
        desktop.registerAll();
        GameApplication app;
        constexpr float kFrame = 1.0f / 30.0f;
        app.setFixedDelta(kFrame);
        // A frame as the executable's headless loop runs it: the host and the downloads answer before the next.
        auto frame = [&] {
            app.stepFrame();
            desktop.advance(kFrame);
            desktop.waitIdle();
            engine::HttpClient::getInstance()->waitForTransfers(10.0);
        };
        auto framesUntil = [&](const std::function<bool()>& done, int limit) {
            for (int i = 0; i < limit && !done(); ++i) frame();
            return done();
        };
        EXPECT_TRUE(app.launch());
        EXPECT_TRUE(framesUntil([] { return sprout::test::runningField() != nullptr; }, 900));
        auto* ranking = RankingManager::getInstance();
        if (!newName.empty()) {
            ranking->updateUserName(newName);
            EXPECT_TRUE(framesUntil([&] { return !desktop.getRemoteRanking()->hasRequestsInFlight(); }, 300));
        }
        ranking->getRank(kWinterEvent, [&](int rank, const std::string& name, int score) {
            seen.place = std::make_tuple(rank, name, score);
        });
        bool listed = false;
        ranking->getRankingList(kWinterEvent, [&](RankingManager::RankingListMap list) {
            seen.list = std::move(list);
            listed = true;
        });
        EXPECT_TRUE(framesUntil([&] { return seen.place.has_value() && listed; }, 300));
        EXPECT_EQ(desktop.getRemoteRanking()->getPlayerId().size(), 16u);

        engine::Director::getInstance()->replaceScene(RankingScene::createScene());
        EXPECT_TRUE(framesUntil(
            [] { return runningScene<RankingScene>() && runningScene<RankingScene>()->isListBuilt(); }, 600));
        if (auto* screen = runningScene<RankingScene>()) {
            engine::Node* own = screen->getFirstItem();
            seen.own = {textOf(own, "text_name"), textOf(own, "text_ranking"), textOf(own, "text_count")};
            const auto& items = screen->getList()->getItems();
            // The first item is the player's own, the last the closing note.
            for (std::size_t i = 1; i + 1 < items.size(); ++i)
                seen.rows.push_back(
                    {textOf(items[i], "text_name"), textOf(items[i], "text_ranking"), textOf(items[i], "text_count")});
        }
        desktop.unregisterAll();
        sprout::test::finishInProcessGame();
    }
    return seen;
}

}  // namespace

TEST(RankingServicePlay, TwoPlayersSendTheirScoresAndEachSeesTheRightRankOfTwo) {
    TempDir serviceDir;
    RankingService service(serviceDir, kClock);
    ASSERT_TRUE(service.isReady()) << service.startLog();

    Player a, b;
    const std::string script = a.dir.file("harvest.txt");
    playtest::writeFile(script, harvest());
    auto args = [&](const Player& p, const char* seed) {
        return std::vector<std::string>{"--headless",
                                        "--data-dir",
                                        p.data,
                                        "--script",
                                        script,
                                        "--seed",
                                        seed,
                                        "--clock",
                                        std::to_string(static_cast<long long>(kClock)),
                                        "--ranking-url",
                                        service.url()};
    };
    // Both games play at the same time, as players do.
    playtest::SproutProcess gameA(a.dir, "a", args(a, "5"));
    playtest::SproutProcess gameB(b.dir, "b", args(b, "6"));
    const RunResult ra = gameA.wait(std::chrono::seconds(400));
    const RunResult rb = gameB.wait(std::chrono::seconds(400));
    ASSERT_EQ(ra.exitCode, 0) << ra.err;
    ASSERT_EQ(rb.exitCode, 0) << rb.err;

    // Each pulled the event's sprout and kept its count.
    const int scoreA = a.score(), scoreB = b.score();
    ASSERT_GT(scoreA, 0) << "no winter sprout was pulled with seed 5; pick a seed that grows one";
    ASSERT_GT(scoreB, 0) << "no winter sprout was pulled with seed 6; pick a seed that grows one";

    // Each registered once; the account is private and its token never reached the log.
    for (const Player* p : {&a, &b}) {
        const std::string account = p->data + host::RemoteRankingService::kAccountFile;
        struct stat st {};
        ASSERT_EQ(::stat(account.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        const auto doc = nlohmann::json::parse(playtest::readFile(account));
        const std::string token = doc["accounts"][service.url()]["token"].get<std::string>();
        EXPECT_EQ(playtest::readFile(p->data + "sprout.log").find(token), std::string::npos);
    }

    // The service has both scores; each game sees its own place among the two, and the other's score.
    const Seen seenA = lookAgain(a, service, "あおい");
    const Seen seenB = lookAgain(b, service);
    const int rankA = scoreA >= scoreB ? 1 : 2;
    const int rankB = scoreB >= scoreA ? 1 : 2;
    ASSERT_TRUE(seenA.place && seenB.place);
    EXPECT_EQ(*seenA.place, std::make_tuple(rankA, std::string("あおい"), scoreA));
    EXPECT_EQ(*seenB.place, std::make_tuple(rankB, std::string("プレイヤー"), scoreB));
    ASSERT_EQ(seenB.list.size(), 2u);
    // The ranking screens show it: the own place with the unit, and both players in the list, best first.
    EXPECT_EQ(seenA.own, (std::array<std::string, 3>{"あおい", std::to_string(rankA) + "位", std::to_string(scoreA)}));
    EXPECT_EQ(seenB.own,
              (std::array<std::string, 3>{"プレイヤー", std::to_string(rankB) + "位", std::to_string(scoreB)}));
    ASSERT_EQ(seenB.rows.size(), 2u);
    EXPECT_EQ(seenB.rows[0][2], std::to_string(std::max(scoreA, scoreB)));
    EXPECT_EQ(seenB.rows[1][2], std::to_string(std::min(scoreA, scoreB)));
    EXPECT_EQ(std::set<std::string>({seenB.rows[0][0], seenB.rows[1][0]}),
              (std::set<std::string>{"あおい", "プレイヤー"}));
    const auto& first = seenB.list.at(0);
    const auto& second = seenB.list.at(1);
    EXPECT_EQ(std::max(scoreA, scoreB), first.score);
    EXPECT_EQ(std::min(scoreA, scoreB), second.score);
    EXPECT_EQ(first.rank, 1);
    EXPECT_EQ(second.rank, scoreA == scoreB ? 1 : 2);
    std::set<std::pair<std::string, int>> rows = {{first.name, first.score}, {second.name, second.score}};
    EXPECT_EQ(rows, (std::set<std::pair<std::string, int>>{{"あおい", scoreA}, {"プレイヤー", scoreB}}));
}

namespace {

// 2027-01-20 12:00 +0900: the winter event ended on the 15th and its results period runs to the 31st.
constexpr double kResultsClock = 1800414000.0;

// A first start with the service offers to bring a game from another machine: the player starts afresh.
void declineTransferOffer() {
    auto* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return;
    for (auto* child : scene->getChildren())
        if (auto* offer = dynamic_cast<PopupTransfer*>(child))
            offer->pushStart(nullptr, engine::ui::Widget::kTouchEventType::kEnded);
}

// The game started on a copy of `from` (its save and its account at the service) in this process, its device clock
// at `clock`, speaking to `service`; `play` runs once the field is up, with a function that runs frames until its
// condition holds. What the game saved is copied back to `to`.
void playOnTheField(const std::string& from, const std::string& to, double clock, const RankingService& service,
                    const std::function<void(const std::function<bool(const std::function<bool()>&, int)>&)>& play) {
    TempDir game;
    for (const char* file : {"sprout.db", host::RemoteRankingService::kAccountFile})
        if (std::filesystem::exists(from + file)) std::filesystem::copy_file(from + file, game.file(file));
    sprout::test::prepareInProcessGame(game, 1, clock);
    {
        host::DesktopHost::Config config;
        config.writableDir = game.path();
        config.opener = {"true"};
        config.rankingUrl = service.url();
        host::DesktopHost desktop(config);
        desktop.registerAll();
        GameApplication app;
        constexpr float kFrame = 1.0f / 30.0f;
        app.setFixedDelta(kFrame);
        auto framesUntil = [&](const std::function<bool()>& done, int limit) {
            for (int i = 0; i < limit && !done(); ++i) {
                app.stepFrame();
                desktop.advance(kFrame);
                desktop.waitIdle();
                engine::HttpClient::getInstance()->waitForTransfers(10.0);
            }
            return done();
        };
        EXPECT_TRUE(app.launch());
        EXPECT_TRUE(framesUntil(
            [] {
                declineTransferOffer();
                return sprout::test::runningField() != nullptr;
            },
            900));
        play(framesUntil);
        EXPECT_TRUE(framesUntil([&] { return !desktop.getRemoteRanking()->hasRequestsInFlight(); }, 300));
        EXPECT_TRUE(GameManager::getInstance()->saveData());
        desktop.unregisterAll();
        sprout::test::finishInProcessGame();
    }
    std::filesystem::create_directories(to);
    for (const char* file : {"sprout.db", host::RemoteRankingService::kAccountFile})
        std::filesystem::copy_file(game.file(file), to + file, std::filesystem::copy_options::overwrite_existing);
}

}  // namespace

// A device clock moved into the event's results period wins nothing while the service's own clock has the event
// running; once the service's clock is in the results period the trophy of the place it reports is given, once.
TEST(RankingServicePlay, ATrophyComesOnlyWhenTheServicesClockIsInTheResultsPeriod) {
    TempDir serviceDir, player;
    const std::string save = player.file("save") + "/";
    std::optional<RankingService> service;
    service.emplace(serviceDir, kClock);
    ASSERT_TRUE(service->isReady()) << service->startLog();
    // A player past the tutorial with 40 winter sprouts sends them while the event runs.
    playOnTheField(save, save, kClock, *service, [](const auto&) {
        GameManager* gm = GameManager::getInstance();
        gm->setTutorialStep(1000);
        gm->getUserRankingMap().edit(kWinterEvent).setRankingPickCount(40);
        RankingManager::getInstance()->sendRanking();
    });

    auto awarded = [&] {
        for (const auto& row : savedRows<DatabaseSchema::kUserRanking>(save))
            if (std::stoi(row.at("rankingId")) == kWinterEvent)
                return row.at("hasAwarded") + "/" + row.at("rankingOrder");
        return std::string("no record");
    };
    // The device clock turned on into the results period; the service says the event still runs.
    sprout::test::LogCapture log;
    playOnTheField(save, save, kResultsClock, *service,
                   [](const auto& framesUntil) { framesUntil([] { return false; }, 90); });
    EXPECT_EQ(awarded(), "0/-1");
    EXPECT_TRUE(log.contains("is running by the ranking service's clock; no result yet"));

    // The service's clock reaches the results period (the same data and address, the service started again).
    const int port = service->port();
    service.reset();
    service.emplace(serviceDir, kResultsClock, port);
    ASSERT_TRUE(service->isReady()) << service->startLog();
    playOnTheField(save, save, kResultsClock, *service, [](const auto& framesUntil) {
        EXPECT_TRUE(framesUntil(
            [] { return GameManager::getInstance()->getUserRankingMap().get(kWinterEvent).hasAwarded; }, 300));
    });
    EXPECT_EQ(awarded(), "1/1");
}
