// PopupShare: sharing a screenshot of the game. It captures the screen into "screenshot.jpg" in the writable
// directory, shows the picture with four buttons (Facebook, Twitter, save to photos, close) and, for a share,
// opens the composer (PopupShareAlert) where the player edits the text in the host's text field before sending.
// A completed share (the host's answer through NativeExt::ShareNativeBridge) may earn a fever, by the popup's
// origin (kShareMode): once a day from the field's camera button, every time from the first new-sprout card and
// the field's trophy popup; before the tutorial step "researchLabo2" nothing is earned or counted.
//
// Each screen that offers sharing owns one as a child and reuses it for every share. Owns its layout
// "popup_share.csb" and the composer through the node tree; a pending share answer needs only the mode it was
// started from, so it may come after the popup has gone. Engine thread only.
#pragma once

#include "popup/PopupVex.h"

#include <string>

class MedalManager;
class PopupShareAlert;

class PopupShare : public PopupVex {
public:
    enum kShareMode {
        kShareModeMain = 0,
        kShareModeNewSprout = 1,
        kShareModeBook = 2,
        kShareModeTrophyRecord = 3,
        kShareModeTrophyMain = 4,
    };
    enum kButton { kButtonFacebook = 0, kButtonTwitter = 1, kButtonSave = 2, kButtonClose = 3 };
    static constexpr const char* kLayoutFile = "popup_share.csb";
    static constexpr const char* kScreenshotFile = "screenshot.jpg";
    // The composer's layout is drawn for a screen this many points wide.
    static constexpr float kAlertDesignWidth = 960.0f;

    // Autoreleased; nullptr when the layout cannot be built.
    static PopupShare* create();
    bool init() override;

    // Captures the screen and, once the picture is there, opens with it; a failed capture leaves it hidden.
    void show(kShareMode mode);
    void hide();

    void pushFacebook(engine::Ref* sender, engine::ui::Widget::kTouchEventType type);
    void pushTwitter(engine::Ref* sender, engine::ui::Widget::kTouchEventType type);
    void pushScreenshotSave(engine::Ref* sender, engine::ui::Widget::kTouchEventType type);
    void pushClose(engine::Ref* sender, engine::ui::Widget::kTouchEventType type);
    // A share ended (any answer of the host counts as completed).
    void callbackShare(int result);
    // What a completed share from `mode` earns: the fever (modes 1 and 4; mode 0 once a day with a trusted clock)
    // and one more share in the count; nothing before the laboratory's tutorial.
    static void grantShare(kShareMode mode);
    static void grantDailyFever();
    void setFever();
    void setDailyFever();

    virtual bool getIsShow() const { return m_isShow; }
    virtual void setIsShow(bool isShow) { m_isShow = isShow; }
    // Runs when hide starts (the field checks the share medals there).
    void setCloseCallback(Callback callback) { m_closeCallback = std::move(callback); }

    kShareMode getMode() const { return m_mode; }
    const std::string& getScreenshotPath() const { return m_screenshotPath; }
    PopupShareAlert* getShareAlert() const { return m_shareAlert; }
    // Centres the popup again and keeps an open composer's text field on its text area.
    void followVisibleSize() override;
    // The text under the picture for `mode` as things stand.
    static std::string shareText(kShareMode mode);

protected:
    PopupShare();
    ~PopupShare() override;

private:
    void openWithScreenshot(const std::string& path);
    void startShare(int type);
    engine::Node* background() const;

    bool m_isShow = false;
    MedalManager* m_medalManager = nullptr;
    std::string m_screenshotPath;
    kShareMode m_mode = kShareModeMain;
    float m_thumbnailWidth = 0.0f;
    PopupShareAlert* m_shareAlert = nullptr;
    Callback m_closeCallback;
    // A capture is under way: a second show waits for nothing and starts none.
    bool m_capturing = false;
};
