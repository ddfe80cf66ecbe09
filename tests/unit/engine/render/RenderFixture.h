// Shared fixture for the render tests: a clean director, an offscreen renderer of 100x100 pixels at one pixel per
// point, and helpers to make solid textures and read pixels in scene points (origin bottom-left).
#pragma once

#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Texture.h"

#include <gtest/gtest.h>

#include <memory>

namespace sprout_test {

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::getInstance()->reset();
        renderer = engine::Renderer::createOffscreen(100, 100);
        ASSERT_NE(renderer, nullptr);
        scene = engine::Scene::create();
        scene->retain();
    }
    void TearDown() override {
        scene->release();
        engine::Director::getInstance()->reset();
        engine::AutoreleasePool::getInstance().clear();
    }

    static engine::Texture* solid(const engine::Color4B& c, int w = 10, int h = 10) {
        engine::Image image(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) image.setPixel(x, y, c);
        return engine::Texture::createWithImage(std::move(image));
    }

    // Draws the scene and keeps the picture.
    void render() {
        renderer->renderFrame(scene);
        picture = renderer->readPixels();
    }
    // Pixel at scene point (x, y), y up.
    engine::Color4B at(int x, int y) const { return picture.getPixel(x, picture.getHeight() - 1 - y); }

    std::unique_ptr<engine::Renderer> renderer;
    engine::Scene* scene = nullptr;
    engine::Image picture;
};

inline bool near(const engine::Color4B& a, const engine::Color4B& b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

}  // namespace sprout_test
