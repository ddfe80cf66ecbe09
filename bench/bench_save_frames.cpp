// The field's saves in a real window: the game plays in this process in an SDL window with the desktop host (run it
// on a display, Xvfb with a window manager for instance: DISPLAY=:N bench/bench_save_frames), its periodic save
// brought down to every 2 s of play so that a run of 40 s holds about twenty, while a sprout is pulled every
// two thirds of a second so that the field keeps changing (as a player's would). Each frame's work (from the end of
// its wait to the end of the frame) and the time between frames are measured, and reported for the frames that
// saved and for those that did not, so a save that stutters the window shows as a longest frame above the frame
// interval. Without a display the figure is skipped. Figures are read, never asserted.
#include "BenchScratch.h"

#include "DesktopHost.h"
#include "HostOverlay.h"
#include "InstallLayout.h"
#include "WindowView.h"

#include "GameApplication.h"
#include "Manager/GameManager.h"
#include "rules/Field.h"
#include "scene/MainScene.h"

#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/EngineThreadQueue.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/SdlView.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

MainScene* runningField() {
    auto* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (auto* child : scene->getChildren())
        if (auto* field = dynamic_cast<MainScene*>(child)) return field;
    return nullptr;
}
bool onTheField() { return runningField() != nullptr; }

// A pull of the first mature sprout, as a finger's would be, so the field keeps changing.
void pullOne() {
    MainScene* scene = runningField();
    Field* field = scene ? scene->getField() : nullptr;
    if (!field) return;
    for (int hole = 0; hole < field->getHoleCount(); ++hole) {
        if (!field->touchHole(hole)) continue;
        field->pull(hole);
        field->releaseTouches();
        return;
    }
}

// Counts the database statements of a save (the log's debug lines of each REPLACE).
int g_statements = 0;
void countStatements(engine::LogLevel, std::string_view line, void*) {
    if (line.find("REPLACE INTO") != std::string_view::npos) ++g_statements;
}

void BM_LongestFrameAroundASaveInAWindow(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("needs a display (DISPLAY=:N, an Xvfb with a window manager will do)");
        return;
    }
    BenchScratch scratch("sprout-bench-save-frames");
    engine::Log::setStderrEnabled(false);
    engine::EngineThreadQueue::getInstance().setEngineThread(std::this_thread::get_id());
    engine::Random::seed(3);
    engine::WallClock::setFixed(1700000000.0);
    auto* files = engine::FileUtils::getInstance();
    files->setResourceRoots({host::InstallLayout::current().resourcesDir});
    files->setWritablePath(scratch.file("data") + "/");

    std::vector<double> savingWork, savingGap, plainWork, plainGap;
    int saves = 0;
    for (auto _ : state) {
        auto sdl = engine::SdlView::createWindow("Sprout", 450, 800);
        if (!sdl) {
            state.SkipWithError("no window could be opened on the display");
            return;
        }
        host::HostOverlay overlay;
        auto window = std::make_unique<host::WindowView>(std::move(sdl), overlay);
        window->attach();
        host::DesktopHost::Config config;
        config.writableDir = scratch.file("data") + "/";
        config.opener = {"true"};
        {
            host::DesktopHost desktop(config);
            desktop.registerAll();
            GameApplication app;
            app.setView(window.get());
            if (!app.launch()) {
                state.SkipWithError("the game did not launch");
                return;
            }
            auto* director = engine::Director::getInstance();
            director->setSkipsUnchangedFrames(true);
            Clock::time_point workStart;
            app.setFrameCallback([&workStart] { workStart = Clock::now(); });
            auto frame = [&] {
                app.stepFrame();
                desktop.advance(1.0 / 30.0);
                desktop.waitIdle();
            };
            for (int i = 0; i < 30 * 60 && !onTheField(); ++i) frame();
            if (!onTheField()) {
                state.SkipWithError("the field never came");
                return;
            }
            // Saves every 2 s of play instead of every minute, each writing what two seconds of growth changed.
            GameManager::getInstance()->getParameterMap()["fieldSaveInterval"] = 2.0f;
            engine::Log::setLevel(engine::LogLevel::Debug);
            const int sink = engine::Log::addSink(&countStatements, nullptr);
            Clock::time_point last = Clock::now();
            for (int i = 0; i < 30 * 40; ++i) {
                const int before = g_statements;
                if (i % 20 == 0) pullOne();
                frame();
                const auto end = Clock::now();
                const double work = std::chrono::duration<double, std::milli>(end - workStart).count();
                const double gap = std::chrono::duration<double, std::milli>(end - last).count();
                last = end;
                if (g_statements > before) {
                    ++saves;
                    savingWork.push_back(work);
                    savingGap.push_back(gap);
                } else {
                    plainWork.push_back(work);
                    plainGap.push_back(gap);
                }
            }
            engine::Log::removeSink(sink);
            engine::Log::setLevel(engine::LogLevel::Info);
            app.setFrameCallback(nullptr);
            engine::HttpClient::getInstance()->shutdown();
            engine::EngineThreadQueue::getInstance().discard();
            director->reset();
        }
    }
    auto longest = [](const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); };
    auto median = [](std::vector<double> v) {
        if (v.empty()) return 0.0;
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    state.counters["saves"] = saves;
    state.counters["saving_frame_work_longest_ms"] = longest(savingWork);
    state.counters["saving_frame_work_median_ms"] = median(savingWork);
    state.counters["saving_frame_gap_longest_ms"] = longest(savingGap);
    state.counters["other_frame_work_longest_ms"] = longest(plainWork);
    state.counters["other_frame_work_median_ms"] = median(plainWork);
    state.counters["other_frame_gap_longest_ms"] = longest(plainGap);
}
BENCHMARK(BM_LongestFrameAroundASaveInAWindow)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
