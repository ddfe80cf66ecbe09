// PopupNotiConfirm: asks the player once whether the game may send notifications. Accepting runs pushStartCB,
// refusing pushCloseCB; either way the popup closes and removes itself from its parent.
//
// The field scene creates one for a single use (LaboLinkController::showNotiConfirmPopupIfPossible). Owns its layout
// "popup_push.csb" through the node tree. Engine thread only.
#pragma once

#include "popup/PopupVex.h"

#include <functional>

class PopupNotiConfirm : public PopupVex {
public:
    enum kButton { kButtonClose = 0, kButtonOk = 1 };
    static constexpr const char* kLayoutFile = "popup_push.csb";

    // Autoreleased; nullptr when the layout cannot be built.
    static PopupNotiConfirm* create();
    bool init() override;

    virtual std::function<void()> getPushStartCB() const { return m_pushStartCB; }
    virtual void setPushStartCB(std::function<void()> callback) { m_pushStartCB = std::move(callback); }
    virtual std::function<void()> getPushCloseCB() const { return m_pushCloseCB; }
    virtual void setPushCloseCB(std::function<void()> callback) { m_pushCloseCB = std::move(callback); }

    void show();
    void hide(std::function<void()> callback);
    void pushStart(engine::Ref* sender, engine::ui::Widget::kTouchEventType type);
    void pushClose(engine::Ref* sender, engine::ui::Widget::kTouchEventType type);

protected:
    PopupNotiConfirm();
    ~PopupNotiConfirm() override;

private:
    // Hides, runs `then` (one of the callbacks, copied: it may be cleared meanwhile), removes the popup.
    void closeWith(std::function<void()> then);

    std::function<void()> m_pushStartCB;
    std::function<void()> m_pushCloseCB;
    bool m_isClosing = false;
};
