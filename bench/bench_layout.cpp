// Building a 200-node layout (with a timeline) from cached bytes, as the game's layout cache does for every
// scene it shows; and making its timeline. Figures are read, not asserted.
#include "engine/LayoutLoader.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Timeline.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

// 20 panels of 9 children each, plus the panels and the root: 201 nodes, one track per panel.
std::string makeLayout() {
    using Json = nlohmann::json;
    Json children = Json::array();
    Json tracks = Json::array();
    for (int p = 0; p < 20; ++p) {
        Json panel = {{"type", "Node"},
                      {"name", "panel_" + std::to_string(p)},
                      {"position", {30, 60 * p}},
                      {"size", {690, 56}},
                      {"children", Json::array()}};
        for (int c = 0; c < 9; ++c) {
            // Cells sit 70 apart, from x = 0 to 560, inside the panel's width of 690. Even columns
            // are visible, so 5 of the 9 cells in each panel start shown and 4 hidden.
            panel["children"].push_back({{"type", "Node"},
                                         {"name", "cell_" + std::to_string(c)},
                                         {"position", {70 * c, 0}},
                                         {"size", {64, 56}},
                                         {"anchor", {0, 0}},
                                         {"opacity", 255},
                                         {"color", "#FFFFFF"},
                                         {"visible", c % 2 == 0}});
        }
        // push_back copies the panel, so its cells have to be in place by now; any added later
        // would not reach the layout.
        children.push_back(panel);
        // The track refers to its panel by name, so this text must match the name given above.
        // Each panel slides from x = 30 to 0 and keeps its own y, such as 180 for panel_3.
        tracks.push_back({{"node", "panel_" + std::to_string(p)},
                          {"property", "position"},
                          {"keyframes",
                           {{{"frame", 0}, {"value", {30, 60 * p}}},
                            {{"frame", 30}, {"value", {0, 60 * p}}, {"ease", "quadOut"}}}}});
    }
    // At 30 frames per second the "show" animation lasts one second, while the timeline itself
    // runs on to frame 60.
    Json layout = {{"format", "sprout-layout"},
                   {"version", 1},
                   {"root", {{"type", "Node"}, {"name", "bench_root"}, {"size", {750, 1334}}, {"children", children}}},
                   {"timeline",
                    {{"frameRate", 30},
                     {"endFrame", 60},
                     {"animations", {{{"name", "show"}, {"start", 0}, {"end", 30}}}},
                     {"tracks", tracks}}}};
    return layout.dump();
}

void BM_LayoutFromCachedBytes(benchmark::State& state) {
    // Built before the loop so that generating and dumping the JSON stays out of the measured
    // time.
    const std::string bytes = makeLayout();
    for (auto _ : state) {
        engine::Node* root = engine::LayoutLoader::createNodeFromData(bytes, "bench.csb");
        benchmark::DoNotOptimize(root);
        // Emptying the pool in each iteration stops autoreleased objects from piling up over the
        // run; its cost is part of the figure.
        engine::AutoreleasePool::getInstance().clear();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_LayoutFromCachedBytes)->Unit(benchmark::kMicrosecond);

// Starts from the same text as BM_LayoutFromCachedBytes, so the two times can be set side by side.
void BM_TimelineFromCachedBytes(benchmark::State& state) {
    const std::string bytes = makeLayout();
    for (auto _ : state) {
        engine::Timeline* timeline = engine::LayoutLoader::createTimelineFromData(bytes, "bench.csb");
        benchmark::DoNotOptimize(timeline);
        engine::AutoreleasePool::getInstance().clear();
    }
}
BENCHMARK(BM_TimelineFromCachedBytes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
