// The loading scene run in this process: against a real HTTP server on 127.0.0.1 that answers late, what a quit in
// the middle of a download leaves behind; on the published master data, what is left of it once the field runs.
#include "GameApplication.h"
#include "master/LoadingScene.h"

#include "HttpTestServer.h"
#include "InProcessGame.h"
#include "TempDir.h"

#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "engine/Ref.h"
#include "engine/Scene.h"

#include <gtest/gtest.h>

#include <chrono>

using sprout::test::HttpTestServer;
using sprout::test::TempDir;

namespace {

LoadingScene* runningLoadingScene() {
    auto* running = engine::Director::getInstance()->getRunningScene();
    if (!running) return nullptr;
    for (auto* child : running->getChildren())
        if (auto* loading = dynamic_cast<LoadingScene*>(child)) return loading;
    return nullptr;
}

}  // namespace

TEST(LoadingInProcess, AQuitDuringADownloadLetsTheLoadingSceneGo) {
    TempDir dir;
    sprout::test::prepareInProcessGame(dir, 3);
    HttpTestServer server;
    server.setResponse(std::string("/") + LoadingScene::kVersionPath,
                       HttpTestServer::Response::ok("late").delayedBy(std::chrono::seconds(60)));
    GameApplication::setMasterUrl(server.baseUrl());
    GameApplication app;
    app.setFixedDelta(1.0f / 30.0f);
    // The frame must run while the download is still under way, not wait for its answer.
    app.setWaitsForAnswers(false);
    ASSERT_TRUE(app.launch());
    app.stepFrame();
    ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(10)));

    engine::RefPtr<LoadingScene> loading(runningLoadingScene());
    ASSERT_TRUE(loading);
    EXPECT_EQ(loading->getState(), LoadingScene::kFetchingVersion);
    // The quit: the download is cancelled and the scenes go. Nothing but this test holds the scene then.
    sprout::test::finishInProcessGame();
    EXPECT_EQ(loading->getReferenceCount(), 1u);
}

// The first start's usual path, on the published master files: once the field runs, nothing is left holding the
// loading scene. Every one of its requests held it; were the last of them let go on the network worker, its count
// would race the engine thread's (and, lost, keep its whole tree for the session) or the tree would be deleted there.
TEST(LoadingInProcess, OnceTheFieldRunsNothingHoldsTheLoadingScene) {
    TempDir dir;
    sprout::test::prepareInProcessGame(dir, 3);
    GameApplication app;
    app.setFixedDelta(1.0f / 30.0f);
    ASSERT_TRUE(app.launch());
    engine::RefPtr<LoadingScene> loading(runningLoadingScene());
    ASSERT_TRUE(loading);
    for (int frame = 0; frame < 300 && !sprout::test::runningField(); ++frame) app.stepFrame();
    ASSERT_TRUE(sprout::test::runningField());
    EXPECT_EQ(loading->getState(), LoadingScene::kDone);
    EXPECT_TRUE(loading->getFailed().empty());
    app.stepFrame();
    EXPECT_EQ(loading->getReferenceCount(), 1u);
    sprout::test::finishInProcessGame();
    EXPECT_EQ(loading->getReferenceCount(), 1u);
}
