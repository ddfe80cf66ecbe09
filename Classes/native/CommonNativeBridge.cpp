#include "native/CommonNativeBridge.h"

#include "HostMethods.h"

namespace NativeExt {

std::function<void()> CommonNativeBridge::_showMsgBoxCB;

void CommonNativeBridge::launchBrowser(const std::string& url) { HostMethods::onLaunchBrowser(url); }

void CommonNativeBridge::showMsgBox(const std::string& text, const std::function<void()>& callback) {
    _showMsgBoxCB = callback;
    HostMethods::showMsg(text);
}

void CommonNativeBridge::cbShowMsgBox() {
    if (!_showMsgBoxCB) return;
    // Taken out of the slot before it runs, so a callback that opens another message box does not
    // lose the new callback it stores.
    auto callback = std::move(_showMsgBoxCB);
    // A moved-from std::function is left in an unspecified state, so the slot is emptied
    // explicitly.
    _showMsgBoxCB = nullptr;
    callback();
}

void CommonNativeBridge::initTextField(float x, float y, float width, float height, const std::string& text) {
    HostMethods::initTextField(x, y, width, height, text);
}

void CommonNativeBridge::setTextFieldFrame(float x, float y, float width, float height) {
    HostMethods::setTextFieldFrame(x, y, width, height);
}

void CommonNativeBridge::setTextFieldVisible(bool visible) { HostMethods::setTextFieldVisible(visible); }

void CommonNativeBridge::setTextFieldString(const std::string& text) { HostMethods::setTextFieldString(text); }

std::string CommonNativeBridge::getTextFieldString() { return HostMethods::getTextFieldString(); }

void CommonNativeBridge::deleteKeyboard() { HostMethods::deleteKeyboard(); }

void CommonNativeBridge::sendScreen(const std::string& name) { HostMethods::sendScreen(name); }

void CommonNativeBridge::sendEvent(const std::string& category, const std::string& action, const std::string& label,
                                   int) {
    HostMethods::sendEvent(category, action, label);
}

std::string CommonNativeBridge::getAppVersion() { return HostMethods::getVerString(); }

}  // namespace NativeExt
