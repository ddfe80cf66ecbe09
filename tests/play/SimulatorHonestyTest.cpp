// The balance simulator is only worth what it shares with the game: one save, the real game run in this process on
// one copy (launch, loading, the field scene, fingers on the screen) and the simulator on another, with the same
// seed, the same clock and the same harvest (rounds at a fixed rhythm pulling every ripe hole, front holes first,
// several fingers at once), must earn the same yen with the same pulls of the same kinds. The simulator holds and
// pulls hole by hole where the fingers hold them all and then pull; holding draws no random number and changes no
// yen, so both pull in the same order from the same stream. A random fever comes within the minutes played: the
// fever's growth and its closing, when nothing grows, take the same frames on the screen and in the simulator.
#include "Catalogue.h"
#include "PlayerModel.h"
#include "Simulation.h"

#include "GameApplication.h"
#include "Manager/GameManager.h"
#include "Manager/SceneFlags.h"
#include "rules/Field.h"
#include "rules/Sprout.h"
#include "scene/SproutNode.h"
#include "scene/MainScene.h"
#include "util/MasterValues.h"
#include "Manager/SproutUtil.h"

#include "InProcessGame.h"
#include "SimulatorSave.h"
#include "SproutSettings.h"
#include "TempDir.h"

#include "engine/Clock.h"
#include "engine/Event.h"
#include "engine/View.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <thread>
#include <utility>
#include <vector>

using sprout::test::TempDir;

namespace {

constexpr float kFrame = 1.0f / 30.0f;
constexpr int kFramesPerSecond = 30;
constexpr uint64_t kSeed = 21;

// 2027-03-01 10:00 local time: outside every ranking event and every dated kind's period, so no event popup shows.
double startClock() {
    std::tm t{};
    t.tm_year = 2027 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 1;
    t.tm_hour = 10;
    t.tm_isdst = -1;
    return static_cast<double>(std::mktime(&t));
}

struct Harvest {
    uint64_t yen = 0;
    long pulls = 0;
    int fevers = 0;
    std::map<int, long> pullsByKind;
    // Every hole at the end: kind, growth stage and the water drunk, which tells each frame of growth.
    std::vector<std::tuple<int, int, float, float>> holes;
};

std::vector<std::tuple<int, int, float, float>> holesNow() {
    std::vector<std::tuple<int, int, float, float>> holes;
    for (const auto& [hole, record] : GameManager::getInstance()->getUserFieldStatusMap())
        holes.emplace_back(record.sproutId, record.growth, record.water, record.maxWater);
    return holes;
}

// Every ripe hole held by a finger of its own (one touch-began event each, front holes first), then all fingers
// dragged up in one move, then lifted. Returns the holes pulled.
int pullEveryRipeHole(MainScene* scene, engine::HeadlessView& fingers, int& nextFinger) {
    using Code = engine::EventTouch::kEventCode;
    std::vector<std::pair<int, engine::Vec2>> held;
    const auto& sprouts = scene->getSprouts();
    for (int hole = static_cast<int>(sprouts.size()) - 1; hole >= 0; --hole) {
        SproutNode* sprout = sprouts[static_cast<size_t>(hole)];
        if (!sprout->getModel().isTouchable()) continue;
        engine::Node* panel = sprout->getTouchPanel();
        const engine::Size& size = panel->getContentSize();
        const engine::Vec2 point = panel->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
        const int finger = nextFinger++;
        fingers.handleTouchesInPoints(Code::kBegan, {{finger, point}});
        EXPECT_TRUE(sprout->getModel().isHeld()) << "hole " << hole + 1 << " was not grabbed";
        held.emplace_back(finger, point + engine::Vec2(0.0f, 200.0f));
    }
    if (held.empty()) return 0;
    fingers.handleTouchesInPoints(Code::kMoved, held);
    fingers.handleTouchesInPoints(Code::kEnded, held);
    return static_cast<int>(held.size());
}

Harvest countedSince(const Table<UserRecords::UserSprout>& before, uint64_t yenBefore) {
    Harvest h;
    GameManager* gm = GameManager::getInstance();
    h.yen = gm->getYen() - yenBefore;
    for (const auto& [sproutId, record] : gm->getUserSproutMap()) {
        const auto it = before.find(sproutId);
        const long pulled = record.count - (it == before.end() ? 0 : it->second.count);
        if (pulled <= 0) continue;
        h.pulls += pulled;
        h.pullsByKind[sproutId] = pulled;
    }
    return h;
}

// The real game on its own copy of the save: a round of pulls every `interval` seconds of the field's frames.
// `firstUpdate` is the clock at the field's first frame.
Harvest playTheGame(const std::string& save, double clock, int interval, int rounds, double& firstUpdate) {
    TempDir gameDir;
    sprout::test::prepareInProcessGame(gameDir, kSeed, clock);
    std::filesystem::copy_file(save, gameDir.file("sprout.db"));
    GameApplication app;
    app.setFixedDelta(kFrame);
    EXPECT_TRUE(app.launch());
    MainScene* scene = nullptr;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(scene = sprout::test::runningField()) && std::chrono::steady_clock::now() < deadline) {
        app.stepFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Field* field = scene ? scene->getField() : nullptr;
    if (!field) {
        ADD_FAILURE() << "the field never came";
        sprout::test::finishInProcessGame();
        return {};
    }
    // How long the loading takes depends on the network worker, so the field opens at a moment the test learns
    // only now. The simulator is started at the clock of the field's first frame (the time since the last spray
    // counts the frames from there), so that each frame of the rules sees the same time in both: the lottery's
    // time-of-day and interval conditions read it.
    int updates = static_cast<int>(std::lround(field->getPostSprayClock() / kFrame));
    firstUpdate = engine::WallClock::now() - static_cast<double>(kFrame) * (updates == 0 ? -1 : updates - 1);

    GameManager* gm = GameManager::getInstance();
    const auto sproutsBefore = gm->getUserSproutMap();
    const uint64_t yenBefore = gm->getYen();
    const int feversBefore = gm->getFeverCount();
    engine::HeadlessView fingers;
    int nextFinger = 1;
    int roundsWithPulls = 0;
    for (int round = 1; round <= rounds; ++round) {
        while (updates < round * interval * kFramesPerSecond) {
            app.stepFrame();
            ++updates;
        }
        roundsWithPulls += pullEveryRipeHole(scene, fingers, nextFinger) > 0;
    }
    Harvest harvest = countedSince(sproutsBefore, yenBefore);
    harvest.fevers = gm->getFeverCount() - feversBefore;
    harvest.holes = holesNow();
    sprout::test::finishInProcessGame();
    EXPECT_GE(roundsWithPulls, rounds / 2) << "the field should ripen again and again";
    return harvest;
}

}  // namespace

// A round a minute finds the whole field ripe; a round every ten seconds finds holes at every stage, some matured
// a moment before the fingers come, while others still show their pull. Rounds every three seconds and every
// second also pull during the fever's closing, so the holes pulled then only grow again once it has closed: on the
// screen and in the simulator after the same frames, or the harvests part.
TEST(SimulatorHonesty, TheGameAndTheSimulatorHarvestTheSameYenAndKindsFromTheSameSave) {
    TempDir dir;
    const double clock = startClock();
    const std::string save = simtest::makeEverythingFoundSave(dir, clock);
    ASSERT_FALSE(save.empty());

    struct Case {
        int interval;
        int rounds;
    };
    for (const Case c : {Case{60, 10}, Case{10, 30}, Case{3, 100}, Case{1, 300}}) {
        SCOPED_TRACE("a round every " + std::to_string(c.interval) + " s");
        double firstUpdate = 0.0;
        const Harvest game = playTheGame(save, clock, c.interval, c.rounds, firstUpdate);

        simulate::PlayerModel player;
        player.name = "honesty";
        player.sessions = {{0.0, c.interval * c.rounds / 60.0}};
        player.spray = simulate::PlayerModel::kSpray::kNever;
        player.rhythmSeconds = 0.0;  // every ripe hole at once, as the fingers do
        player.pullIntervalSeconds = c.interval;
        player.spendsYen = false;
        simulate::Options options;
        options.days = 1;
        options.seed = kSeed;
        options.startEpoch = firstUpdate;
        options.workDir = dir.file("simulate");
        options.fromSave = save;
        simulate::Result simulated;
        std::string error;
        ASSERT_TRUE(simulate::runSimulation(simulate::Catalogue(), player, options, simulated, error)) << error;

        EXPECT_GT(game.pulls, 3 * 17);
        EXPECT_GE(game.fevers, 1) << "the play should see a fever through";
        EXPECT_EQ(simulated.daily.at(0).fevers, game.fevers);
        EXPECT_EQ(simulated.totalPulls, game.pulls);
        EXPECT_EQ(simulated.totalEarned, game.yen);
        EXPECT_EQ(simulated.pullsByKind, game.pullsByKind);
        EXPECT_EQ(holesNow(), game.holes);
    }
}
