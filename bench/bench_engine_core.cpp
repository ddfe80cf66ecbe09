// Engine core figures: one frame of a scene with 2,000 nodes that all run actions, and the run-on-engine-thread
// queue fed by 4 producer threads while the engine thread drains it. Read the figures; nothing is asserted.
#include "engine/Actions.h"
#include "engine/ActionEase.h"
#include "engine/Director.h"
#include "engine/EngineThreadQueue.h"
#include "engine/Node.h"
#include "engine/Scene.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace engine;

namespace {

constexpr int kNodes = 2000;
constexpr float kFrame = 1.0f / 30.0f;

void buildScene(int nodes) {
    Director* director = Director::getInstance();
    director->reset();
    director->runWithScene(Scene::create());
    Scene* scene = director->getRunningScene();
    // A few layers deep, as layouts are: 40 panels of 50 nodes.
    Node* panel = nullptr;
    for (int i = 0; i < nodes; ++i) {
        if (i % 50 == 0) {
            panel = Node::create();
            scene->addChild(panel, i % 3);
        }
        Node* node = Node::create();
        node->setContentSize(Size(40, 40));
        node->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        node->setPosition(float(i % 750), float(i % 1334));
        panel->addChild(node, i % 5);
        const float period = 0.5f + float(i % 7) * 0.1f;
        node->runAction(
            RepeatForever::create(Sequence::create(EaseSineInOut::create(MoveBy::create(period, Vec2(20, 10))),
                                                   EaseSineInOut::create(MoveBy::create(period, Vec2(-20, -10))))));
        node->runAction(RepeatForever::create(RotateBy::create(2.0f, 360.0f)));
        if (i % 4 == 0)
            node->runAction(
                RepeatForever::create(Sequence::create(FadeTo::create(0.4f, 80), FadeTo::create(0.4f, 255))));
    }
    director->mainLoop(kFrame);  // settle the first tick
}

void BM_FrameWith2000ActionNodes(benchmark::State& state) {
    buildScene(kNodes);
    Director* director = Director::getInstance();
    for (auto _ : state) director->mainLoop(kFrame);
    state.SetItemsProcessed(state.iterations() * kNodes);
    state.counters["actions"] = double(kNodes * 2 + kNodes / 4);
    director->reset();
}
BENCHMARK(BM_FrameWith2000ActionNodes)->Unit(benchmark::kMicrosecond);

// The same frame plus the drawing walk (transforms and inherited opacity and colour) without a renderer.
void BM_FrameAndVisitWith2000ActionNodes(benchmark::State& state) {
    buildScene(kNodes);
    Director* director = Director::getInstance();
    for (auto _ : state) {
        director->mainLoop(kFrame);
        director->getRunningScene()->visit(nullptr, AffineTransform::IDENTITY, DrawParams());
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
    director->reset();
}
BENCHMARK(BM_FrameAndVisitWith2000ActionNodes)->Unit(benchmark::kMicrosecond);

// 4 producers post `perProducer` closures each; the engine thread drains until every one has run.
void BM_EngineThreadQueue4Producers(benchmark::State& state) {
    const int perProducer = static_cast<int>(state.range(0));
    constexpr int kProducers = 4;
    EngineThreadQueue& queue = EngineThreadQueue::getInstance();
    queue.setEngineThread(std::this_thread::get_id());
    uint64_t drains = 0;
    for (auto _ : state) {
        std::atomic<bool> go{false};
        int ran = 0;
        std::vector<std::thread> producers;
        for (int p = 0; p < kProducers; ++p) {
            producers.emplace_back([&] {
                while (!go.load(std::memory_order_acquire)) std::this_thread::yield();
                for (int i = 0; i < perProducer; ++i) queue.post([&ran] { ++ran; });
            });
        }
        go.store(true, std::memory_order_release);
        while (ran < kProducers * perProducer) {
            queue.drain();
            ++drains;
        }
        for (auto& t : producers) t.join();
    }
    state.SetItemsProcessed(state.iterations() * kProducers * perProducer);
    state.counters["drains/iter"] = benchmark::Counter(double(drains) / double(state.iterations()));
}
BENCHMARK(BM_EngineThreadQueue4Producers)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
