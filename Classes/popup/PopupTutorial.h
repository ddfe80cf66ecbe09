// PopupTutorial: one tutorial step on screen — the step's text from the tutorial master record, an OK button, and
// for chained steps (nextPage) the following pages in the same popup.
//
// A scene opens it through SceneVex::showTutorialPopup, which creates it per request, names it
// "nameTutorialPopup", counts the last page in its hide callback and removes it. Owns its layout
// "popup_tutorial.csb" through the node tree; opening and closing follow PopupVex, and its hide callback stays set
// across pages. The OK button takes touches only from "delayTutorialPopupClose" seconds after a page's animation
// ended, so a double tap turns one page. Engine thread only.
#pragma once

#include "popup/PopupVex.h"

#include <string>

class PopupTutorial : public PopupVex {
public:
    enum kButton { kButtonOk = 0 };
    static constexpr const char* kLayoutFile = "popup_tutorial.csb";
    static constexpr const char* kOkTimerKey = "tutorialOkEnable";

    // Autoreleased; nullptr when the layout cannot be built.
    static PopupTutorial* create();
    bool init() override;

    void show(const std::string& key);
    void commonShow(const std::string& animationName);
    void showNextPage();
    void hide();
    void pushClose(engine::Ref* sender, engine::ui::Widget::kTouchEventType type);

    const std::string& getCurrentKey() const { return m_currentKey; }

protected:
    PopupTutorial();
    ~PopupTutorial() override;

private:
    std::string m_currentKey;
};
