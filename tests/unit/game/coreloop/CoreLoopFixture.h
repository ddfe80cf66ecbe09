// Common ground of the field's presentation tests: the rules' small catalogue and fixed clock, plus the build's
// real Resources tree on the game's search paths, the silent audio driver and a running scene stepped with fixed
// 1/30 s frames.
#pragma once

#include "../rules/RulesFixture.h"

#include "SproutSettings.h"
#include "TempDir.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "ui/ButtonVex.h"

#include <string>

namespace coreloop {

inline constexpr float kFrame = 1.0f / 30.0f;

// The text of the label `name` anywhere under `root`; "<none>" when there is no such label.
inline std::string text(engine::Node* root, const std::string& name) {
    auto* label = dynamic_cast<engine::Label*>(root->getChildByName("//" + name));
    return label ? label->getString() : "<none>";
}

class CoreLoopTest : public rulestest::RulesTest {
public:
    void SetUp() override {
        RulesTest::SetUp();
        auto* files = engine::FileUtils::getInstance();
        files->setResourceRoots({SPROUT_BUILD_RESOURCES_DIR});
        files->setSearchPaths({"csb", "csb/android_share", "material", "houseWall", ""});
        files->setWritablePath(dir.path());
        engine::UserDefault::getInstance()->deleteValueForKey("SOUND_SWITCH");
        audio = engine::AudioEngine::getInstance();
        audio->setDriver(engine::AudioEngine::kDriver::kSilent);
        audio->stopAllEffects();
        audio->clearEffectHistory();
        engine::Director::getInstance()->reset();
        ButtonVex::initBtn();
        gm->getParameterMap()["delaySeNewGet"] = 0.2f;
        gm->getParameterMap()["delayTutorialPopupClose"] = 0.3f;
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        frames(1);
    }
    void TearDown() override {
        engine::Director::getInstance()->reset();
        RulesTest::TearDown();
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) engine::Director::getInstance()->mainLoop(kFrame);
    }
    void seconds(float s) { frames(static_cast<int>(s / kFrame + 0.5f)); }

    sprout::test::TempDir dir;
    engine::AudioEngine* audio = nullptr;
    engine::Scene* scene = nullptr;
};

}  // namespace coreloop
