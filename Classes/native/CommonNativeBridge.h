// NativeExt::CommonNativeBridge: browser, message box, native text field, analytics, the app's version and the
// remote-notification calls, each one call of a static method of the host class. A method the host lacks makes
// the call a no-op with a zero result. Holds the pending message-box callback. Engine thread only.
#pragma once

#include <functional>
#include <string>

namespace NativeExt {

class CommonNativeBridge {
public:
    static void launchBrowser(const std::string& url);
    // The callback replaces an earlier one; it runs on cbShowMsgBox.
    static void showMsgBox(const std::string& text, const std::function<void()>& callback);
    static void cbShowMsgBox();

    static void initTextField(float x, float y, float width, float height, const std::string& text);
    // Moves the field created by initTextField, keeping its text and keyboard.
    static void setTextFieldFrame(float x, float y, float width, float height);
    static void setTextFieldVisible(bool visible);
    static void setTextFieldString(const std::string& text);
    static std::string getTextFieldString();
    static void deleteKeyboard();

    static void sendScreen(const std::string& name);
    // `value` is not sent: the host's analytics take three texts.
    static void sendEvent(const std::string& category, const std::string& action, const std::string& label, int value);
    static std::string getAppVersion();

    // Remote notifications do not exist on this platform; they count as registered.
    static void registerRemoteNoti() {}
    static void setRemoteNotiEnabled(bool) {}
    static bool isRegisteredRemoteNoti() { return true; }

private:
    static std::function<void()> _showMsgBoxCB;
};

}  // namespace NativeExt
