#include "native/CommonNativeBridge.h"

#include "native/HostClass.h"

#include "engine/HostBridge.h"

namespace NativeExt {

using engine::HostBridge;

std::function<void()> CommonNativeBridge::_showMsgBoxCB;

void CommonNativeBridge::launchBrowser(const std::string& url) {
    HostBridge::callStaticVoidMethod(hostClassName(), "onLaunchBrowser", "(Ljava/lang/String;)V", url);
}

void CommonNativeBridge::showMsgBox(const std::string& text, const std::function<void()>& callback) {
    _showMsgBoxCB = callback;
    HostBridge::callStaticVoidMethod(hostClassName(), "showMsg", "(Ljava/lang/String;)V", text);
}

void CommonNativeBridge::cbShowMsgBox() {
    if (!_showMsgBoxCB) return;
    auto callback = std::move(_showMsgBoxCB);
    _showMsgBoxCB = nullptr;
    callback();
}

void CommonNativeBridge::initTextField(float x, float y, float width, float height, const std::string& text) {
    HostBridge::callStaticVoidMethod(hostClassName(), "initTextField", "(FFFFLjava/lang/String;)V", x, y, width, height,
                                     text);
}

void CommonNativeBridge::setTextFieldFrame(float x, float y, float width, float height) {
    HostBridge::callStaticVoidMethod(hostClassName(), "setTextFieldFrame", "(FFFF)V", x, y, width, height);
}

void CommonNativeBridge::setTextFieldVisible(bool visible) {
    HostBridge::callStaticVoidMethod(hostClassName(), "setTextFieldVisible", "(Z)V", visible);
}

void CommonNativeBridge::setTextFieldString(const std::string& text) {
    HostBridge::callStaticVoidMethod(hostClassName(), "setTextFieldString", "(Ljava/lang/String;)V", text);
}

std::string CommonNativeBridge::getTextFieldString() {
    return HostBridge::callStaticStringMethod(hostClassName(), "getTextFieldString", "()Ljava/lang/String;");
}

void CommonNativeBridge::deleteKeyboard() {
    HostBridge::callStaticVoidMethod(hostClassName(), "deleteKeyboard", "()V");
}

void CommonNativeBridge::sendScreen(const std::string& name) {
    HostBridge::callStaticVoidMethod(hostClassName(), "sendScreen", "(Ljava/lang/String;)V", name);
}

void CommonNativeBridge::sendEvent(const std::string& category, const std::string& action, const std::string& label,
                                   int) {
    HostBridge::callStaticVoidMethod(hostClassName(), "sendEvent",
                                     "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", category, action,
                                     label);
}

std::string CommonNativeBridge::getAppVersion() {
    return HostBridge::callStaticStringMethod(hostClassName(), "getVerString", "()Ljava/lang/String;");
}

}  // namespace NativeExt
