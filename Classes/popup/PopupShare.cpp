#include "popup/PopupShare.h"

#include "Manager/GameManager.h"
#include "Manager/MedalManager.h"
#include "Manager/SceneFlags.h"
#include "native/ShareNativeBridge.h"
#include "popup/PopupShareAlert.h"
#include "util/CsbUtil.h"
#include "util/ShareUtil.h"
#include "util/TimeUtil.h"
#include "Manager/TutorialUtil.h"

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/ScreenCapture.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"

PopupShare::PopupShare() = default;
PopupShare::~PopupShare() = default;

PopupShare* PopupShare::create() { return engine::finishCreate(new PopupShare()); }

engine::Node* PopupShare::background() const { return getCsb()->getChildByName("share_bg"); }

void PopupShare::followVisibleSize() {
    PopupVex::followVisibleSize();
    if (m_shareAlert) m_shareAlert->followVisibleSize();
}

bool PopupShare::init() {
    if (!initWithLayout(kLayoutFile)) return false;
    m_medalManager = MedalManager::getInstance();
    engine::Node* bg = background();
    if (!bg) {
        engine::Log::error("PopupShare: %s has no share_bg", kLayoutFile);
        return false;
    }
    // The width of the layout's frame is noted before any screenshot replaces the image, since
    // openWithScreenshot() scales every picture to it.
    if (auto* shot = bg->getChildByName<engine::Sprite>("scrn")) m_thumbnailWidth = shot->getContentSize().width;

    using Type = engine::ui::Widget::kTouchEventType;
    const std::pair<kButton, const char*> buttons[] = {{kButtonFacebook, "//btn_fb"},
                                                       {kButtonTwitter, "//btn_tw"},
                                                       {kButtonSave, "//btn_save"},
                                                       {kButtonClose, "//btn_close"}};
    for (const auto& [key, name] : buttons) addBtnDefaultInfo(key, bg, name);
    registerBtnFuncEnded(kButtonFacebook, [this](engine::Ref* s, Type t) { pushFacebook(s, t); });
    registerBtnFuncEnded(kButtonTwitter, [this](engine::Ref* s, Type t) { pushTwitter(s, t); });
    registerBtnFuncEnded(kButtonSave, [this](engine::Ref* s, Type t) { pushScreenshotSave(s, t); });
    registerBtnFuncEnded(kButtonClose, [this](engine::Ref* s, Type t) { pushClose(s, t); });

    // The composer is optional: without it init() still succeeds and startShare() opens nothing. A
    // visible width of 480 gives it a scale of 480 / 960 = 0.5.
    if ((m_shareAlert = PopupShareAlert::create())) {
        m_shareAlert->setScale(engine::Director::getInstance()->getVisibleSize().width / kAlertDesignWidth);
        getCsb()->addChild(m_shareAlert, 10);
    }
    return true;
}

std::string PopupShare::shareText(kShareMode mode) {
    // Before the laboratory's tutorial a share earns nothing, so nothing is promised.
    if (!VDUtil::TutorialUtil::isFinishedTutorial("researchLabo2")) return std::string();
    GameManager* gm = GameManager::getInstance();
    switch (mode) {
        case kShareModeMain:
            return VDUtil::ShareUtil::getDailyShare(gm->getStatus(), VDUtil::TimeUtil::getNow())
                       ? gm->getWord("popupShareDailyFeverText")
                       : std::string();
        case kShareModeNewSprout:
        case kShareModeTrophyMain: return gm->getWord("popupShareFeverText");
        default: return std::string();
    }
}

void PopupShare::show(kShareMode mode) {
    // This comes before m_mode is set, so an ignored call cannot change the mode, and with it the
    // reward, of a share already under way.
    if (m_capturing || m_isShow) return;
    m_mode = mode;
    setButtonsTouchEnabled(false);
    m_capturing = true;
    // The capture runs after this frame is drawn: the popup is still hidden, so the picture is the screen behind.
    retain();
    // The retain above is matched by the release that ends the callback on each path, success or
    // failure. If the popup has lost its parent by then, the picture is dropped and nothing opens.
    engine::ScreenCapture::captureScreen(
        [this](bool succeeded, const std::string& path) {
            m_capturing = false;
            if (!succeeded) {
                engine::Log::error("スクリーンショットの取得に失敗。");
            } else if (getParent()) {
                openWithScreenshot(path);
            }
            release();
        },
        kScreenshotFile);
}

void PopupShare::openWithScreenshot(const std::string& path) {
    m_screenshotPath = path;
    // Each capture uses the same file name, so a texture cached under this path would show the
    // previous picture.
    engine::TextureCache::getInstance()->removeTextureForKey(path);
    engine::Node* bg = background();
    if (auto* shot = bg->getChildByName<engine::Sprite>("scrn")) {
        if (VDUtil::CsbUtil::replaceImage(shot, path)) {
            const float width = shot->getContentSize().width;
            // A frame 480 wide and a picture 960 wide give a scale of 0.5; the height follows in
            // proportion.
            if (width > 0.0f) shot->setScale(m_thumbnailWidth / width);
        }
    }
    if (auto* title = bg->getChildByName<engine::Label>("//text_title"))
        title->setString(m_gameManager->getWord("popupShareTitle"));
    if (auto* text = bg->getChildByName<engine::Label>("//text_share")) text->setString(shareText(m_mode));
    m_isShow = true;
    playOpening("show", "");
}

// m_isShow stays true until the closing has played, so show() is ignored up to then. In modes
// other than kShareModeMain a reserved fever is left reserved here.
void PopupShare::hide() {
    playClosing("hide", [this] {
        m_isShow = false;
        if (m_mode == kShareModeMain && SceneFlags::getInstance()->getFeverReserved()) {
            SceneFlags::getInstance()->setFeverReserved(false);
            SceneFlags::getInstance()->setFeverRequested(true);
        }
        runHideCB(kHideCBUse::kKeep);
    });
    if (m_closeCallback) {
        // Calling a copy lets the callback replace or clear m_closeCallback without destroying the
        // function that is running. The member is kept, so it runs again at the next hide.
        Callback callback = m_closeCallback;
        callback();
    }
}

void PopupShare::startShare(int type) {
    // The answer may come after this popup's scene has gone: what it grants depends on the mode alone.
    const kShareMode mode = m_mode;
    // Registered before the composer opens, because its send button goes straight to the bridge.
    NativeExt::ShareNativeBridge::setCallFunc([mode](int) { grantShare(mode); });
    if (m_shareAlert) m_shareAlert->show(m_screenshotPath, static_cast<PopupShareAlert::kShareType>(type), nullptr);
}

void PopupShare::pushFacebook(engine::Ref*, engine::ui::Widget::kTouchEventType type) {
    if (type == engine::ui::Widget::kTouchEventType::kEnded) startShare(PopupShareAlert::kShareTypeFacebook);
}

void PopupShare::pushTwitter(engine::Ref*, engine::ui::Widget::kTouchEventType type) {
    if (type == engine::ui::Widget::kTouchEventType::kEnded) startShare(PopupShareAlert::kShareTypeTwitter);
}

void PopupShare::pushScreenshotSave(engine::Ref*, engine::ui::Widget::kTouchEventType type) {
    if (type != engine::ui::Widget::kTouchEventType::kEnded) return;
    if (!m_screenshotPath.empty()) NativeExt::ShareNativeBridge::saveImageToPhotos(m_screenshotPath);
}

void PopupShare::pushClose(engine::Ref*, engine::ui::Widget::kTouchEventType type) {
    if (type == engine::ui::Widget::kTouchEventType::kEnded) hide();
}

void PopupShare::callbackShare(int) { grantShare(m_mode); }

void PopupShare::grantShare(kShareMode mode) {
    if (!VDUtil::TutorialUtil::isFinishedTutorial("researchLabo2")) return;
    if (mode == kShareModeMain) {
        grantDailyFever();
    } else if (mode == kShareModeNewSprout || mode == kShareModeTrophyMain) {
        SceneFlags::getInstance()->setFeverReserved(true);
    }
    GameManager* gm = GameManager::getInstance();
    gm->setShareCount(gm->getShareCount() + 1);
    // The bonus used, the fever it gives and the count are kept at once: a kill during the fever must neither
    // lose it nor offer the day's bonus again.
    gm->saveSoon("a share's reward");
}

void PopupShare::grantDailyFever() {
    UserRecords::UserStatus& status = GameManager::getInstance()->getStatus();
    if (!VDUtil::ShareUtil::getDailyShare(status, VDUtil::TimeUtil::getNow()) ||
        !VDUtil::TimeUtil::isConsistedWithTheTime())
        return;
    VDUtil::ShareUtil::setDailyShare(status, false, VDUtil::TimeUtil::getNow());
    SceneFlags::getInstance()->setFeverReserved(true);
}

// Reserves without the tutorial and daily checks and leaves the share count alone; setDailyFever()
// below keeps the daily check.
void PopupShare::setFever() { SceneFlags::getInstance()->setFeverReserved(true); }

void PopupShare::setDailyFever() { grantDailyFever(); }
