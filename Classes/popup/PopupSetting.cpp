#include "popup/PopupSetting.h"

#include "Manager/GameManager.h"
#include "Manager/SoundManager.h"
#include "native/CommonNativeBridge.h"
#include "native/TransferNativeBridge.h"
#include "popup/PopupTransfer.h"
#include "util/MasterValues.h"

#include "engine/ui/CheckBox.h"

#include <algorithm>

namespace {

// The cast keeps the arithmetic in float: 50 percent of a parameter of 0.8 gives 50 × 0.8 / 100 =
// 0.4.
float volumeFrom(int percent, const char* parameter) {
    return static_cast<float>(percent) * VDUtil::MasterValues::parameter(parameter) / 100.0f;
}

}  // namespace

PopupSetting::PopupSetting() = default;
PopupSetting::~PopupSetting() = default;

PopupSetting* PopupSetting::create() { return engine::finishCreate(new PopupSetting()); }

engine::Node* PopupSetting::settingBg() const { return getCsb() ? getCsb()->getChildByName("setting_bg") : nullptr; }

bool PopupSetting::init() {
    if (!initWithLayout(kLayoutFile)) return false;
    m_soundManager = SoundManager::getInstance();
    engine::Node* bg = settingBg();

    if (auto* check = bg ? bg->getChildByName<engine::ui::CheckBox>("check_push") : nullptr) {
        check->setSelected(m_gameManager->getSettingNotification());
        check->addEventListener([this](engine::Ref*, engine::ui::CheckBox::kEventType type) {
            changeNotification(type == engine::ui::CheckBox::kEventType::kSelected);
        });
    }
    struct Control {
        const char* name;
        int percent;
        void (PopupSetting::*change)(int);
    };
    const Control controls[] = {{"slider_se", m_gameManager->getSeVolume(), &PopupSetting::changeSeVolume},
                                {"slider_bgm", m_gameManager->getBgmVolume(), &PopupSetting::changeBgmVolume}};
    for (const Control& control : controls) {
        auto* slider = bg ? bg->getChildByName<engine::ui::Slider>(control.name) : nullptr;
        if (!slider) continue;
        slider->setPercent(std::clamp(control.percent, 0, 100));
        auto change = control.change;
        slider->addEventListener([this, slider, change](engine::Ref* sender, engine::ui::Slider::kEventType type) {
            if (type == engine::ui::Slider::kEventType::kOnPercentageChanged) (this->*change)(slider->getPercent());
            pushSlider(sender, type);
        });
    }
    addBtnDefaultInfo(kButtonTransfer, getCsb(), "//btn_transfer");
    registerBtnFuncEnded(kButtonTransfer, [this](engine::Ref* sender, engine::ui::Widget::kTouchEventType type) {
        pushTransfer(sender, type);
    });
    addBtnDefaultInfo(kButtonClose, getCsb(), "//btn_close");
    registerBtnFuncEnded(kButtonClose, [this](engine::Ref* sender, engine::ui::Widget::kTouchEventType type) {
        pushClose(sender, type);
    });
    return true;
}

// The clamped percent is what gets stored, and the scaled value goes only to the sound engine. A
// percent of 130 is stored as 100 and played at the full "maxSeVolume".
void PopupSetting::changeSeVolume(int percent) {
    percent = std::clamp(percent, 0, 100);
    m_gameManager->setSeVolume(percent);
    m_soundManager->setEffectVolume(volumeFrom(percent, "maxSeVolume"));
}

void PopupSetting::changeBgmVolume(int percent) {
    percent = std::clamp(percent, 0, 100);
    m_gameManager->setBgmVolume(percent);
    m_soundManager->setBackgroundMusicVolume(volumeFrom(percent, "maxBgmVolume"));
}

// The choice is stored first, whatever the host does. Switching on has two routes: a device
// already registered is just enabled, otherwise registration is started instead.
void PopupSetting::changeNotification(bool enabled) {
    m_gameManager->setSettingNotification(enabled);
    if (!enabled) {
        NativeExt::CommonNativeBridge::setRemoteNotiEnabled(false);
    } else if (NativeExt::CommonNativeBridge::isRegisteredRemoteNoti()) {
        NativeExt::CommonNativeBridge::setRemoteNotiEnabled(true);
    } else {
        NativeExt::CommonNativeBridge::registerRemoteNoti();
    }
}

void PopupSetting::pushSlider(engine::Ref*, engine::ui::Slider::kEventType type) {
    if (type == engine::ui::Slider::kEventType::kOnSlideBallDown) m_soundManager->playEffect("se_button", 1.0f);
}

void PopupSetting::show() { playOpening("show", ""); }

void PopupSetting::hide(std::function<void()> callback) {
    setButtonsTouchEnabled(false);
    playClosing("hide", std::move(callback));
}

void PopupSetting::pushTransfer(engine::Ref*, engine::ui::Widget::kTouchEventType type) {
    if (type != engine::ui::Widget::kTouchEventType::kEnded || m_isClosing) return;
    if (!NativeExt::TransferNativeBridge::isAvailable()) {
        NativeExt::CommonNativeBridge::showMsgBox(NativeExt::TransferNativeBridge::kUnavailableMessage, nullptr);
        return;
    }
    if (PopupTransfer* popup = PopupTransfer::create(PopupTransfer::kMode::kIssue)) {
        addChild(popup, 10);
        popup->show();
    }
}

void PopupSetting::pushClose(engine::Ref*, engine::ui::Widget::kTouchEventType type) {
    if (type != engine::ui::Widget::kTouchEventType::kEnded || m_isClosing) return;
    m_isClosing = true;
    holdUntilClosed();
    hide([this] {
        // The close press's lock-out timer runs on this popup, which goes now: lift the lock here.
        initBtn();
        removeFromParent();
        releaseClosingHold();
    });
}
