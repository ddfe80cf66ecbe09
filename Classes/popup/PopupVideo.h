// PopupVideo: the offer the field makes before a rewarded video: "watch a video to refill your sprays", with the
// videos left today ("text_current") against the day's allowance ("text_max"), an OK and a close button.
//
// The field creates one for every press of its video button, adds it as a child and shows it; the popup closes
// through either button, runs that button's callback (pushStartCB for OK, pushCloseCB for close) and removes
// itself from its parent. The counts are read once, when it is built. Owns its layout "popup_recovery.csb"
// through the node tree; opening and closing follow PopupVex. Engine thread only.
#pragma once

#include "popup/PopupVex.h"

#include <functional>

class PopupVideo : public PopupVex {
public:
    enum kButton { kButtonClose = 0, kButtonStart = 1 };
    static constexpr const char* kLayoutFile = "popup_recovery.csb";
    // Counts of two digits are drawn smaller so they stay inside their box.
    static constexpr float kLargeCurrentFontSize = 60.0f;
    static constexpr float kLargeMaxFontSize = 35.0f;

    // Autoreleased; nullptr when the layout cannot be built.
    static PopupVideo* create();
    bool init() override;

    void show();
    // Closes the popup, then runs `callback` if set.
    void hide(Callback callback);

    virtual Callback getPushStartCB() const { return m_pushStartCB; }
    virtual void setPushStartCB(Callback callback) { m_pushStartCB = std::move(callback); }
    virtual Callback getPushCloseCB() const { return m_pushCloseCB; }
    virtual void setPushCloseCB(Callback callback) { m_pushCloseCB = std::move(callback); }

    void pushStart(engine::Ref* sender, engine::ui::Widget::kTouchEventType type);
    void pushClose(engine::Ref* sender, engine::ui::Widget::kTouchEventType type);

protected:
    PopupVideo();
    ~PopupVideo() override;

private:
    // Closes, runs `callback` (a copy: it may replace the stored one) and leaves the parent.
    void closeAndLeave(Callback callback);

    Callback m_pushStartCB;
    Callback m_pushCloseCB;
    bool m_closing = false;
};
