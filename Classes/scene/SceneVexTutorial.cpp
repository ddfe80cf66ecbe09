// The scene's side of the tutorial: one tutorial popup at a time, found by its node name.
#include "scene/SceneVex.h"

#include "Manager/GameManager.h"
#include "popup/PopupTutorial.h"

#include "engine/Actions.h"
#include "engine/Log.h"

void SceneVex::showTutorialPopup(const std::string& key, std::function<void()> callback) {
    if (getChildByName(m_tutorialPopupName)) return;
    const auto& tutorials = m_gameManager->getTutorialMap();
    const auto record = tutorials.find(key);
    if (record == tutorials.end()) {
        engine::Log::error("showTutorialPopup: no tutorial step \"%s\"", key.c_str());
        return;
    }
    PopupTutorial* popup = PopupTutorial::create();
    if (!popup) return;
    popup->setName(m_tutorialPopupName);
    addChild(popup, kTutorialPopupZOrder);
    m_hideTutorialPopupCB = std::move(callback);
    popup->setHideCB([this, popup] {
        // Keep the callback: removing the popup ends the closure that is running now.
        std::function<void()> then = m_hideTutorialPopupCB;
        m_gameManager->setTutorialStep(m_gameManager->getTutorialStep() + 1);
        // The OK press's lock-out timer runs on the popup, which goes now: lift the lock here, or every button
        // of the scene would stay locked.
        ButtonVex::initBtn();
        popup->removeFromParent();
        if (then) then();
    });
    popup->runAction(engine::Sequence::create(engine::DelayTime::create(record->second.delayShowPopup),
                                              engine::CallFunc::create([popup, key] { popup->show(key); })));
}

bool SceneVex::isTutorialPopupShown() const { return getChildByName(m_tutorialPopupName) != nullptr; }
