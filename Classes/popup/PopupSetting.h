// PopupSetting: the player's settings — effect and music volumes (sliders, 0 to 100 percent), the local
// notifications (a check box) and データ引き継ぎ, which opens the transfer popup (PopupTransfer) over it. Every change takes effect at once: the volume is set on the sound engine as
// percent × "maxSeVolume" (or "maxBgmVolume") ÷ 100 and the status is changed in GameManager, which writes it
// with the next save; the popup itself does not save.
//
// Created for one use by the screen that offers it; closing removes it from its parent. Owns its layout
// "popup_setting.csb" through the node tree. Engine thread only.
#pragma once

#include "popup/PopupVex.h"

#include "engine/ui/Slider.h"

#include <functional>

class SoundManager;

class PopupSetting : public PopupVex {
public:
    enum kButton { kButtonClose = 0, kButtonTransfer = 1 };
    static constexpr const char* kLayoutFile = "popup_setting.csb";

    // Autoreleased; nullptr when the layout cannot be built.
    static PopupSetting* create();
    bool init() override;

    void show();
    void hide(std::function<void()> callback);
    // The push sound of a touch that lands on a slider.
    void pushSlider(engine::Ref* sender, engine::ui::Slider::kEventType type);
    void pushClose(engine::Ref* sender, engine::ui::Widget::kTouchEventType type);
    // データ引き継ぎ: the transfer popup over this one (or, without a transfer service, why not).
    void pushTransfer(engine::Ref* sender, engine::ui::Widget::kTouchEventType type);

    // What a slider or the check box does when the player moves it (also what their listeners call).
    void changeSeVolume(int percent);
    void changeBgmVolume(int percent);
    void changeNotification(bool enabled);

protected:
    PopupSetting();
    ~PopupSetting() override;

private:
    engine::Node* settingBg() const;

    SoundManager* m_soundManager = nullptr;
    bool m_isClosing = false;
};
