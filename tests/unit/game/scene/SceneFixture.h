// Common ground of the scene-framework tests: the build's real Resources tree on the game's search paths, a
// temporary writable directory (stored settings), the silent audio driver, a fresh director with a running scene
// and fixed 1/30 s frames.
#pragma once

#include <gtest/gtest.h>

#include "Manager/GameManager.h"
#include "Manager/MedalManager.h"
#include "SproutSettings.h"
#include "TempDir.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "ui/ButtonVex.h"

namespace scenetest {

inline constexpr float kFrame = 1.0f / 30.0f;
inline const std::vector<std::string> kSearchPaths{"csb", "csb/android_share", "material", "houseWall", ""};

class SceneTest : public ::testing::Test {
public:
    void SetUp() override {
        auto* files = engine::FileUtils::getInstance();
        files->setResourceRoots({SPROUT_BUILD_RESOURCES_DIR});
        files->setSearchPaths(kSearchPaths);
        files->setWritablePath(dir.path());
        engine::UserDefault::getInstance()->deleteValueForKey("SOUND_SWITCH");
        audio = engine::AudioEngine::getInstance();
        audio->setDriver(engine::AudioEngine::kDriver::kSilent);
        audio->stopAllEffects();
        audio->stopBackgroundMusic(true);
        audio->setBackgroundMusicVolume(1.0f);
        audio->setEffectsVolume(1.0f);
        audio->clearEffectHistory();
        engine::Director::getInstance()->reset();
        GameManager::resetForTesting();
        MedalManager::getInstance()->getAcquiredMedalQueue().clear();
        ButtonVex::initBtn();
    }
    void TearDown() override { engine::Director::getInstance()->reset(); }

    engine::Scene* runEmptyScene() {
        auto* scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        return scene;
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) engine::Director::getInstance()->mainLoop(kFrame);
    }
    void seconds(float s) { frames(static_cast<int>(s / kFrame + 0.5f)); }

    sprout::test::TempDir dir;
    engine::AudioEngine* audio = nullptr;
};

}  // namespace scenetest
