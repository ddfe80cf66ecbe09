#include "scene/DebugScene.h"

#include "scene/LaboScene.h"
#include "scene/MainScene.h"

#include "Manager/SceneFlags.h"

#include "engine/Director.h"
#include "engine/LayoutLoader.h"
#include "engine/Log.h"

DebugScene::DebugScene() = default;
DebugScene::~DebugScene() = default;

DebugScene* DebugScene::create() { return engine::finishCreate(new DebugScene()); }

engine::Scene* DebugScene::createScene() {
    DebugScene* debug = create();
    if (!debug) return nullptr;
    auto* scene = engine::Scene::create();
    scene->addChild(debug);
    return scene;
}

void DebugScene::layOutForHeightChange(float dy) {
    if (m_csb) m_csb->setPositionY(m_csb->getPositionY() + dy);
}

bool DebugScene::init() {
    if (!SceneVex::init()) return false;
    setName("DebugScene");
    // The press state is class-wide and its reset timer belongs to the previous scene's layout, so
    // a lock-out could otherwise carry over into this scene.
    initBtn();
    SceneFlags::getInstance()->setCurrentSceneType(kSceneDebug);
    engine::Node* csb = engine::LayoutLoader::createNode(kLayoutFile);
    if (!csb) {
        engine::Log::warning("DebugScene: %s could not be built; the screen stays plain", kLayoutFile);
        return true;
    }
    const float screenHeight = engine::Director::getInstance()->getVisibleSize().height;
    // A 960 high layout in a 1136 high window moves up by 176, which puts its top at the window's
    // top.
    csb->setPositionY(screenHeight - csb->getContentSize().height);
    addChild(csb);
    setCsb(csb);
    addBtnDefaultInfo(kButtonLabo, csb, "btn_labo");
    registerBtnFuncEnded(kButtonLabo,
                         [this](engine::Ref*, engine::ui::Widget::kTouchEventType) { moveScene(kSceneLabo); });
    addBtnDefaultInfo(kButtonMain, csb, "btn_main");
    registerBtnFuncEnded(kButtonMain,
                         [this](engine::Ref*, engine::ui::Widget::kTouchEventType) { moveScene(kSceneMain); });
    return true;
}

void DebugScene::onMoveScene(int target) { replaceSceneWith(target, {kSceneLabo, kSceneMain}, kTransitionSeconds); }
