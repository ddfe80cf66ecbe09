// The balance simulator's budget: 30 days of the three player models on the build's catalogue, one after another on
// one core, as `simulate --days 30` runs them (the report's files are not written). The figure to read is the
// whole run's wall time ("seconds" per iteration; the goal is 3 s).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "BenchScratch.h"
#include "Catalogue.h"
#include "PlayerModel.h"
#include "Simulation.h"
#include "SproutSettings.h"

#include "engine/Log.h"

namespace {

void BM_Simulate30Days3Models(benchmark::State& state) {
    engine::Log::setStderrEnabled(false);
    BenchScratch scratch("sprout-bench-simulate");
    simulate::Catalogue catalogue;
    std::string error;
    if (!catalogue.prepare(SPROUT_BUILD_MASTER_DIR, scratch.file("catalogue"), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    simulate::Options options;
    options.days = 30;
    options.workDir = scratch.file("work");
    long pulls = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const simulate::PlayerModel& model : simulate::PlayerModel::all()) {
            simulate::Result result;
            if (!simulate::runSimulation(catalogue, model, options, result, error)) {
                state.SkipWithError(error.c_str());
                return;
            }
            pulls += result.totalPulls;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["pulls"] = static_cast<double>(pulls) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Simulate30Days3Models)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
