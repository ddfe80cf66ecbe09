// The field's rules without drawing: one frame of the main scene with 17 growing holes, and the catch-up after
// 30 days away. Each reports its time as a percentage of a 33 ms frame ("frame_pct").
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "Manager/GameManager.h"
#include "Manager/MedalManager.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "Manager/GameRules.h"
#include "rules/Field.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 30.0;
constexpr long kNow = 1715310000;

void buildGame() {
    GameManager::resetForTesting();
    GameManager* gm = GameManager::getInstance();
    gm->setAppVersion("2.1.0.0");
    auto& p = gm->getParameterMap();
    const std::pair<const char*, float> parameters[] = {
        {"minGrowthWater", 200000},
        {"maxGrowthWater", 300000},
        {"germinationWater", 30},
        {"waterIntake", 600},
        {"skinnyBeanSproutId", 90},
        {"reviewBonusBeanSproutId", 80},
        {"humidityLevelUpThreshold", 4},
        {"decreaseMoistIntervalAfterSpray", 3},
        {"maxSprayCount", 20},
        {"sprayRecoveryInterval", 60000},
        {"videoRecoveryCount", 5},
        {"feverTime", 10000},
        {"randomFeverProbability", 5},
        {"randomFeverInterval", 600},
        {"delayStartFever", 1},
        {"startTutorialFeverCount", 5},
        {"maxFarmCount", 17},
        {"rankingInterval", 60},
        {"timezone", 900},
        {"maxDailyPlayVideoAdCount", 3},
    };
    for (const auto& [key, value] : parameters) p[key] = value;
    for (int level = 1; level <= 5; ++level) gm->getHumidityMap()[level] = {level, "", 600000, 10.0f * level};
    for (int id = 1; id <= 60; ++id) {
        MasterRecords::Base base;
        base.id = base.sproutId = id;
        base.minLaboratoryGrade = 1;
        base.minimumRank = 1;
        base.androidVersion = "1.0.0.0";
        gm->getBaseMap()[id] = base;
        MasterRecords::RelativeFrequency weights;
        weights.id = weights.sproutId = id;
        weights.grade1 = id;
        gm->getRelativeFrequencyMap()[id] = weights;
    }
    gm->getSkinnySproutMap()[1] = {1, 86400, 10};
    gm->getSkinnySproutMap()[2] = {2, 7 * 86400, 50};
    gm->setMoistLevel(5);
    gm->setMoistPercent(100);
    gm->setSprayCount(10);
    gm->setLaboratoryGrade(1);
    gm->setReviewVersion("2.1.0.0");
    for (int hole = 1; hole <= 17; ++hole) gm->getUserFieldStatusMap().edit(hole) = {hole, 1, -1, 0.0f, 250000.0f, 0};
    MedalManager::getInstance()->reset();
}

// Percent of a 33 ms frame that one iteration takes, from the measured seconds.
void setFramePercent(benchmark::State& state, double measuredSeconds) {
    // For example, 0.5 s over 1000 iterations is 0.5 ms each, or 1.5 percent; 100 would fill the
    // whole frame.
    const double perIteration = measuredSeconds / static_cast<double>(state.iterations());
    state.counters["frame_pct"] = perIteration / kFrameSeconds * 100.0;
}

// Reads steady_clock because engine::WallClock is pinned at kNow and would show no time passing.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_MainSceneUpdate17Holes(benchmark::State& state) {
    engine::Log::setLevel(engine::LogLevel::Error);
    engine::WallClock::setFixed(kNow);
    engine::Random::seed(1);
    buildGame();
    GameManager::getInstance()->setLastUpdateTime(-1);
    Field field(GameRules::context());
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        field.update(static_cast<float>(kFrameSeconds));
        benchmark::ClobberMemory();
    }
    setFramePercent(state, secondsSince(start));
}
BENCHMARK(BM_MainSceneUpdate17Holes);

void BM_CatchUp30DaysAway(benchmark::State& state) {
    engine::Log::setLevel(engine::LogLevel::Error);
    engine::WallClock::setFixed(kNow);
    engine::Random::seed(1);
    double measured = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        buildGame();
        GameManager::getInstance()->getParameterMap()["minGrowthWater"] = 50;
        GameManager::getInstance()->getParameterMap()["maxGrowthWater"] = 100;
        for (int hole = 1; hole <= 17; ++hole)
            GameManager::getInstance()->getUserFieldStatusMap().edit(hole).maxWater = 80;
        GameManager::getInstance()->setLastUpdateTime(kNow - 30L * 86400);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        Field field(GameRules::context());
        field.flushDelayed();
        measured += secondsSince(start);
        benchmark::DoNotOptimize(field.getSprout(0).getGrowth());
    }
    setFramePercent(state, measured);
}
BENCHMARK(BM_CatchUp30DaysAway);

}  // namespace

BENCHMARK_MAIN();
