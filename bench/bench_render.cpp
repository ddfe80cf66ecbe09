// Draws one frame of a 750x1334 scene offscreen: 300 sprites, 40 labels (Japanese and digits, some with outline
// and shadow) and 2 particle emitters, with the software renderer. Figures are read, never asserted.
#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/ParticleEmitter.h"
#include "engine/ParticleSystem.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace engine;

namespace {

// Alpha alternates like a chessboard: a pixel whose x + y is odd keeps c.a, the others get 200.
// Every call below passes 255, so half the pixels of each texture are slightly translucent.
Texture* makeTexture(int w, int h, const Color4B& c) {
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, Color4B(c.r, c.g, c.b, uint8_t((x + y) % 2 ? c.a : 200)));
    return Texture::createWithImage(std::move(image));
}

Scene* buildScene() {
    Scene* scene = Scene::create();
    scene->setContentSize(Size(750, 1334));
    Texture* textures[3] = {makeTexture(64, 64, Color4B(200, 80, 40, 255)),
                            makeTexture(120, 90, Color4B(40, 160, 90, 255)),
                            makeTexture(32, 48, Color4B(240, 220, 60, 255))};
    Sprite* background = Sprite::createWithTexture(makeTexture(750, 1334, Color4B(120, 170, 220, 255)));
    background->setPosition(375, 667);
    scene->addChild(background);
    for (int i = 0; i < 300; ++i) {
        Sprite* s = Sprite::createWithTexture(textures[i % 3]);
        // The steps 37 and 53 scatter the sprites without a random source, so every run draws the
        // same picture. Sprite 20 lands at x = 25 + 740 % 700 = 65 and y = 40 + 1060 % 1250 =
        // 1100; x stays within 25 to 724 and y within 40 to 1289, inside the scene.
        s->setPosition(float(25 + (i * 37) % 700), float(40 + (i * 53) % 1250));
        if (i % 5 == 0) s->setRotation(float(i % 90));
        if (i % 7 == 0) s->setOpacity(160);
        scene->addChild(s);
    }
    for (int i = 0; i < 40; ++i) {
        Label* l = Label::createWithTTF(i % 2 ? "もやしを育てよう" : std::to_string(1234567 * (i + 1)) + "円", "", 28);
        l->setPosition(float(100 + (i % 4) * 170), float(60 + i * 31));
        // Multiples of 4 and 6 are even, so outlines (10 labels) and shadows (7 labels) fall only
        // on the digit labels; labels 0, 12, 24 and 36 carry both.
        if (i % 4 == 0) l->enableOutline(Color4B(125, 55, 13, 255), 3);
        if (i % 6 == 0) l->enableShadow(Color4B(0, 0, 0, 128), Size(2, -2));
        scene->addChild(l);
    }
    for (int i = 0; i < 2; ++i) {
        std::string error;
        // A rate of 60 with a life of 2 levels off near 120 particles, below the cap of 150. The
        // 90 steps of 1/30 further down cover 3 seconds, longer than one life.
        auto config = ParticleConfig::parse(
            R"({"maxParticles": 150, "rate": 60, "life": 2, "speed": 120, "speedVariance": 40, "angle": 90,
                "angleVariance": 40, "gravity": {"x": 0, "y": -60}, "startSize": 16, "endSize": 4})",
            "bench.json", &error);
        if (!config) continue;
        ParticleSystem* p = ParticleSystem::createWithConfig(*config);
        if (!p) continue;
        p->setPosition(float(200 + 350 * i), 300);
        scene->addChild(p);
        // Fill the emitters up to their steady state.
        for (int k = 0; k < 90; ++k) p->update(1.0f / 30);
    }
    return scene;
}

void BM_RenderFrame750x1334(benchmark::State& state) {
    auto renderer = Renderer::createOffscreen(750, 1334);
    Scene* scene = buildScene();
    // Keeps the scene alive through the loop even if the autorelease pool is drained; the release
    // after the loop balances it.
    scene->retain();
    renderer->renderFrame(scene);  // warm the glyph and texture caches
    for (auto _ : state) {
        renderer->renderFrame(scene);
        benchmark::DoNotOptimize(renderer->getDrawCallCount());
    }
    state.counters["draw_calls"] = double(renderer->getDrawCallCount());
    scene->release();
    AutoreleasePool::getInstance().clear();
}
BENCHMARK(BM_RenderFrame750x1334)->Unit(benchmark::kMillisecond);

void BM_LabelLayoutJapanese(benchmark::State& state) {
    Label* label = Label::createWithTTF("", "", 28, Size(600, 0));
    label->retain();
    int i = 0;
    for (auto _ : state) {
        // The counter makes each string new, so a layout kept for equal text cannot be reused.
        // Reading the size inside the loop counts the wrapping even if the label puts it off until
        // asked.
        label->setString("次の研究まであと" + std::to_string(++i) + "本。長い説明文は幅の中で折り返されます。");
        benchmark::DoNotOptimize(label->getContentSize());
    }
    label->release();
}
BENCHMARK(BM_LabelLayoutJapanese)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
