// Header only (the test programs that include it link the game). Shared set-up for running the whole game inside a
// test process, headless: a fresh data directory, the build's
// Resources and published master data, a silent audio driver, a fixed clock and seed, and game state as on a
// first start. Engine thread: the test's own.
#pragma once

#include "GameApplication.h"
#include "Manager/GameManager.h"
#include "Manager/MedalManager.h"
#include "database/sqliteDAO.h"
#include "scene/MainScene.h"

#include "HttpTestServer.h"
#include "SproutSettings.h"
#include "TempDir.h"

#include "engine/AudioEngine.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/EngineThreadQueue.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/HostBridge.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"

#include <cstdint>
#include <thread>

namespace sprout::test {

inline void prepareInProcessGame(const TempDir& dir, uint64_t seed, double clock = 1700000000.0) {
    engine::Log::setStderrEnabled(false);
    engine::HostBridge::getInstance().unregisterAll();
    engine::EngineThreadQueue::getInstance().setEngineThread(std::this_thread::get_id());
    auto* files = engine::FileUtils::getInstance();
    files->setResourceRoots({SPROUT_BUILD_RESOURCES_DIR});
    files->setWritablePath(dir.path());
    sqliteDAO::setDatabasePath(dir.file("sprout.db"));
    engine::AudioEngine::getInstance()->setDriver(engine::AudioEngine::kDriver::kSilent);
    engine::WallClock::setFixed(clock);
    engine::Random::seed(seed);
    GameManager::resetForTesting();
    MedalManager::getInstance()->getAcquiredMedalQueue().clear();
    GameApplication::setMasterUrl("");
    // The build's native-ad address is a loopback port that any game started by a test running beside this one
    // answers with its own house ads, in its own rotation: a game in a test asks a port of its own that nothing
    // answers (a test with an ad server sets its address before the launch).
    GameApplication::setNativeAdUrl("http://127.0.0.1:" + std::to_string(HttpTestServer::closedPort()));
}

// Undoes what a game run in the test left behind: the running scene with its timers and listeners, host methods,
// the fixed clock, the database path, the quiet log. Safe to call when the run never started.
inline void finishInProcessGame() {
    engine::HttpClient::getInstance()->shutdown();
    engine::EngineThreadQueue::getInstance().discard();
    engine::Director::getInstance()->reset();
    engine::HostBridge::getInstance().unregisterAll();
    engine::WallClock::useSystem();
    sqliteDAO::setDatabasePath("");
    engine::Log::setStderrEnabled(true);
}

// The field scene when it is what runs (it sits under the scene the director runs), else nullptr.
inline MainScene* runningField() {
    auto* running = engine::Director::getInstance()->getRunningScene();
    if (!running) return nullptr;
    for (auto* child : running->getChildren())
        if (auto* main = dynamic_cast<MainScene*>(child)) return main;
    return nullptr;
}

}  // namespace sprout::test
