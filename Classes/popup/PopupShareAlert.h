// PopupShareAlert: the share composer. It shows the network's name and the screenshot, and puts the host's native
// text field over the panel's text area ("alert_field") with the message to edit (for Twitter the game's message, store address and hash tag;
// for Facebook empty). Send hands the text and the picture to the host (NativeExt::ShareNativeBridge); cancel
// sends nothing. Either closes the composer, the keyboard and the text field, and leaves the share popup open.
//
// A child of PopupShare's layout, created once and reused. Owns its layout "common_share_alert.csb" through the
// node tree. Engine thread only.
#pragma once

#include "engine/Node.h"
#include "engine/Types.h"

#include <functional>
#include <string>

class GameManager;

class PopupShareAlert : public engine::Node {
public:
    enum kShareType { kShareTypeTwitter = 0, kShareTypeFacebook = 1 };
    static constexpr const char* kLayoutFile = "common_share_alert.csb";
    static constexpr const char* kTextFieldPlaceholder = "タップしてテキストを入力...";
    static constexpr float kShowDelay = 0.01f;
    // How wide the host's screen is in the points the text field is placed in (a phone's portrait screen).
    static constexpr float kScreenPointsWide = 320.0f;

    // Autoreleased; nullptr when the layout cannot be built.
    static PopupShareAlert* create();
    bool init() override;

    // `function` is not used (the share popup hears of the share through the bridge).
    void show(const std::string& imagePath, kShareType type, std::function<void()> function);
    void hide(std::function<void()> function);

    engine::Node* getCsb() const { return m_csb; }
    bool isCsbVisible() const { return m_csb && m_csb->isVisible(); }
    // The host's text field's rectangle in screen points (a kScreenPointsWide-point-wide screen, origin top-left)
    // for the layout's text area `area` (design points, origin bottom-left) in a visible area of `visible` at
    // `origin`.
    struct FieldFrame {
        float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    };
    static FieldFrame textFieldFrame(const engine::Rect& area, const engine::Size& visible, const engine::Vec2& origin);
    // The panel's text area ("alert_field") in design points as it stands once the composer has opened.
    engine::Rect textArea() const;
    // The text the composer starts with.
    static std::string initialText(kShareType type);

    // Keeps the host's text field on the text area after the window changed shape (the share popup calls it when
    // the director says the visible size changed), while the composer is open.
    void followVisibleSize();

    void pushSend();
    void pushCancel();

protected:
    PopupShareAlert() = default;
    ~PopupShareAlert() override = default;

private:
    void close();
    // The host's text field's rectangle for the text area where it stands now.
    FieldFrame currentFieldFrame() const;
    void setButtonsTouchEnabled(bool enabled);

    engine::Node* m_csb = nullptr;
    GameManager* m_gameManager = nullptr;
    std::string m_layoutFile = kLayoutFile;
    std::string m_imagePath;
    kShareType m_type = kShareTypeTwitter;
    bool m_open = false;  // from show to close: the host's text field exists for this composer
};
