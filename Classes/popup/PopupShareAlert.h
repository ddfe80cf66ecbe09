// PopupShareAlert: the share composer. It shows the network's name and the screenshot, and puts the host's native
// text field over itself with the message to edit (for Twitter the game's message, store address and hash tag;
// for Facebook empty). Send hands the text and the picture to the host (NativeExt::ShareNativeBridge); cancel
// sends nothing. Either closes the composer, the keyboard and the text field, and leaves the share popup open.
//
// A child of PopupShare's layout, created once and reused. Owns its layout "common_share_alert.csb" through the
// node tree. Engine thread only.
#pragma once

#include "engine/Node.h"

#include <functional>
#include <string>

class GameManager;

class PopupShareAlert : public engine::Node {
public:
    enum kShareType { kShareTypeTwitter = 0, kShareTypeFacebook = 1 };
    static constexpr const char* kLayoutFile = "common_share_alert.csb";
    static constexpr const char* kTextFieldPlaceholder = "タップしてテキストを入力...";
    static constexpr float kShowDelay = 0.01f;

    // Autoreleased; nullptr when the layout cannot be built.
    static PopupShareAlert* create();
    bool init() override;

    // `function` is not used (the share popup hears of the share through the bridge).
    void show(const std::string& imagePath, kShareType type, std::function<void()> function);
    void hide(std::function<void()> function);

    engine::Node* getCsb() const { return m_csb; }
    bool isCsbVisible() const { return m_csb && m_csb->isVisible(); }
    // Where the host's text field goes for a visible area of `width` x `height` points (screen points of a
    // 320-point-wide phone screen, origin top-left).
    static void textFieldOrigin(float width, float height, float* x, float* y);
    // The text the composer starts with.
    static std::string initialText(kShareType type);

    void pushSend();
    void pushCancel();

protected:
    PopupShareAlert() = default;
    ~PopupShareAlert() override = default;

private:
    void close();
    void setButtonsTouchEnabled(bool enabled);

    engine::Node* m_csb = nullptr;
    GameManager* m_gameManager = nullptr;
    std::string m_layoutFile = kLayoutFile;
    std::string m_imagePath;
    kShareType m_type = kShareTypeTwitter;
};
