// SceneVex's screen changes: the one table of which class runs which screen, and the replacement every scene's
// onMoveScene ends with.
#include "scene/SceneVex.h"

#include "scene/BookScene.h"
#include "scene/DebugScene.h"
#include "scene/LaboScene.h"
#include "scene/MainScene.h"
#include "scene/RankingScene.h"
#include "scene/RecordScene.h"

#include "engine/Director.h"
#include "engine/Log.h"

#include <algorithm>

// Turns a screen number into a new scene and puts it in place of the running one. replaceSceneWith
// tests the number against the caller's own list first and asks createScreen only after that, so a
// refused target builds no scene. A number without a case gives nullptr and ends on the same
// refusal path.
engine::Scene* SceneVex::createScreen(int target) {
    switch (target) {
        case kSceneBook: return BookScene::createScene();
        case kSceneDebug: return DebugScene::createScene();
        case kSceneLabo: return LaboScene::createScene();
        case kSceneMain: return MainScene::createScene();
        case kSceneRanking: return RankingScene::createScene();
        case kSceneRecord: return RecordScene::createScene();
        default: return nullptr;
    }
}

void SceneVex::replaceSceneWith(int target, std::initializer_list<int> reachable, float fadeSeconds) {
    const bool leadsThere = std::find(reachable.begin(), reachable.end(), target) != reachable.end();
    engine::Scene* next = leadsThere ? createScreen(target) : nullptr;
    if (!next) {
        engine::Log::warning("%s: screen %d cannot be opened from here; staying", getName().c_str(), target);
        // Without the cancel, moveScene would go on ignoring requests; without the fade-out, the
        // player would stay behind the closed curtain.
        cancelMoveScene();
        showFadeOut([] {});
        return;
    }
    engine::Director::getInstance()->replaceScene(next, fadeSeconds);
}
