// Shared set-up of the layout tests: a clean director running an empty scene, the fixture layouts on the search
// path, and frame stepping with the game's fixed delta (1/30 s).
#pragma once

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace sprout_test {

inline std::string layoutFixtureDir() {
    return (std::filesystem::path(SPROUT_TEST_FIXTURES_DIR) / "layout/").lexically_normal().string();
}

class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::getInstance()->reset();
        m_savedPaths = engine::FileUtils::getInstance()->getSearchPaths();
        engine::FileUtils::getInstance()->setSearchPaths({layoutFixtureDir()});
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        step(1);
    }
    void TearDown() override {
        engine::Director::getInstance()->reset();
        engine::FileUtils::getInstance()->setSearchPaths(m_savedPaths);
    }
    static void step(int frames, float dt = 1.0f / 30.0f) {
        for (int i = 0; i < frames; ++i) engine::Director::getInstance()->mainLoop(dt);
    }

    engine::Scene* scene = nullptr;

private:
    std::vector<std::string> m_savedPaths;
};

}  // namespace sprout_test
