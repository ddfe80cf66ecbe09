// Scene benchmarks: a headless start with the data already present (launch, loading scene, field shown, first
// save, as a new process would: the database key is derived afresh), set beside one passphrase key derivation; and
// one frame of the field with 17 growing sprouts (the rules' update and an offscreen draw) as a share of the
// 33 ms frame. Figures are read, never asserted.
#include "GameApplication.h"
#include "Manager/GameManager.h"
#include "Manager/MedalManager.h"
#include "database/DatabaseKey.h"
#include "database/sqliteDAO.h"
#include "scene/MainScene.h"

#include "SproutSettings.h"

#include "engine/AudioEngine.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/EngineThreadQueue.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <memory>
#include <thread>

namespace {

constexpr float kFrame = 1.0f / 30.0f;

struct Scratch {
    Scratch() {
        char pattern[] = "/tmp/sprout-bench-scenes-XXXXXX";
        dir = mkdtemp(pattern);
    }
    ~Scratch() { std::filesystem::remove_all(dir); }
    std::string path() const { return dir + "/"; }
    std::string file(const std::string& name) const { return dir + "/" + name; }
    std::string dir;
};

Scratch& scratch() {
    static Scratch s;
    return s;
}

engine::Renderer* renderer() {
    static std::unique_ptr<engine::Renderer> r = engine::Renderer::createOffscreen(750, 1334);
    return r.get();
}

MainScene* runningField() {
    auto* running = engine::Director::getInstance()->getRunningScene();
    if (!running) return nullptr;
    for (auto* child : running->getChildren())
        if (auto* main = dynamic_cast<MainScene*>(child)) return main;
    return nullptr;
}

// A fresh start of the game on the scratch data directory, stepped until the field runs.
MainScene* startGame(GameApplication& app) {
    engine::Director::getInstance()->reset();
    engine::Director::getInstance()->setRenderer(renderer());
    engine::Renderer::setCurrent(renderer());
    GameManager::resetForTesting();
    MedalManager::getInstance()->getAcquiredMedalQueue().clear();
    app.setFixedDelta(kFrame);
    if (!app.launch()) return nullptr;
    MainScene* field = nullptr;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(field = runningField()) && std::chrono::steady_clock::now() < deadline) {
        app.stepFrame();
        if (!field) std::this_thread::yield();
    }
    if (field) app.stepFrame();  // the field drawn once
    return field;
}

void prepare() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::Log::setStderrEnabled(false);
    engine::EngineThreadQueue::getInstance().setEngineThread(std::this_thread::get_id());
    auto* files = engine::FileUtils::getInstance();
    files->setResourceRoots({SPROUT_BUILD_RESOURCES_DIR});
    files->setWritablePath(scratch().path());
    sqliteDAO::setDatabasePath(scratch().file("sprout.db"));
    engine::AudioEngine::getInstance()->setDriver(engine::AudioEngine::kDriver::kSilent);
    engine::WallClock::setFixed(1700000000.0);
    engine::Random::seed(3);
    GameApplication::setMasterUrl("");
    // A first start imports every document and saves: later starts find the data present.
    GameApplication app;
    if (startGame(app)) GameManager::getInstance()->saveData();
    engine::Director::getInstance()->reset();
}

void BM_PassphraseKeyDerivation(benchmark::State& state) {
    std::vector<uint8_t> salt(16, 0x5A);
    for (auto _ : state) benchmark::DoNotOptimize(DatabaseKey::derive(salt));
}
BENCHMARK(BM_PassphraseKeyDerivation)->Unit(benchmark::kMillisecond);

void BM_HeadlessStartToFieldToFirstSave(benchmark::State& state) {
    prepare();
    for (auto _ : state) {
        DatabaseKey::clearCache();
        GameApplication app;
        MainScene* field = startGame(app);
        if (!field) {
            state.SkipWithError("the field never came");
            break;
        }
        benchmark::DoNotOptimize(GameManager::getInstance()->saveData());
        state.PauseTiming();
        engine::Director::getInstance()->reset();
        engine::AutoreleasePool::getInstance().clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HeadlessStartToFieldToFirstSave)->Unit(benchmark::kMillisecond)->Iterations(10);

// state.range(0): 1 draws each frame offscreen, 0 runs the update alone (to tell the rules from the fill).
void BM_FieldFrame17Growing(benchmark::State& state) {
    prepare();
    GameApplication app;
    MainScene* field = startGame(app);
    if (!field) {
        state.SkipWithError("the field never came");
        return;
    }
    if (state.range(0) == 0) engine::Director::getInstance()->setRenderer(nullptr);
    auto reseed = [field] {
        for (size_t i = 0; i < field->getSprouts().size(); ++i) {
            Sprout& sprout = field->getField()->getSprout(static_cast<int>(i));
            sprout.setGrowth(0);
            sprout.setWater(0.0f);
            field->getSprouts()[i]->playAnimation(true);
        }
    };
    reseed();
    int frames = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        // Seeds mature within a few hundred frames at the starting moisture; keep them growing.
        if (++frames % 240 == 0) {
            state.PauseTiming();
            reseed();
            state.ResumeTiming();
        }
        const auto start = std::chrono::steady_clock::now();
        app.stepFrame();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["share_of_33ms_frame"] = seconds / static_cast<double>(frames) / (1.0 / 30.0);
    engine::Director::getInstance()->reset();
}
BENCHMARK(BM_FieldFrame17Growing)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
