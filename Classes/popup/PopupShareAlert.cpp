/*
 * Drives a composer made of two layers: the engine's layout and a native text field that the host
 * draws over it. show() sets up both while they are hidden, then reveals the layout after a short
 * delay and the text field once the opening timeline ends. pushSend() reads the field and hands
 * text and picture to the bridge; it and pushCancel() both end in close(), which takes down both
 * layers. The buttons are enabled by show() and disabled by close(), so one opening yields at most
 * one send.
 */
#include "popup/PopupShareAlert.h"

#include "GameApplication.h"

#include "Manager/GameManager.h"
#include "Manager/SoundManager.h"
#include "native/CommonNativeBridge.h"
#include "native/ShareNativeBridge.h"
#include "util/CsbUtil.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/LayoutLoader.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "engine/Timeline.h"
#include "engine/ui/Widget.h"

using NativeExt::CommonNativeBridge;

namespace {

// The host's text field, in the screen points of a 320-point-wide phone screen.
constexpr float kTextFieldWidth = 200.0f;
constexpr float kTextFieldHeight = 150.0f;

// Accepts a null parent, so callers can pass a panel that the layout may lack and test only the
// result.
engine::ui::Widget* widget(engine::Node* parent, const char* name) {
    return parent ? parent->getChildByName<engine::ui::Widget>(name) : nullptr;
}

}  // namespace

PopupShareAlert* PopupShareAlert::create() { return engine::finishCreate(new PopupShareAlert()); }

bool PopupShareAlert::init() {
    if (!engine::Node::init()) return false;
    m_gameManager = GameManager::getInstance();
    m_csb = engine::LayoutLoader::createNode(m_layoutFile);
    if (!m_csb) {
        engine::Log::error("PopupShareAlert: cannot build the layout \"%s\"", m_layoutFile.c_str());
        return false;
    }
    addChild(m_csb);
    // Stays hidden until the delayed step in show() reveals it.
    m_csb->setVisible(false);
    engine::Node* panel = m_csb->getChildByName("alert_panel");
    using Type = engine::ui::Widget::kTouchEventType;
    if (auto* send = widget(panel, "alert_button_send")) {
        send->addTouchEventListener([this](engine::Ref*, Type type) {
            if (type == Type::kEnded) pushSend();
        });
    }
    if (auto* cancel = widget(panel, "alert_button_cancel")) {
        cancel->addTouchEventListener([this](engine::Ref*, Type type) {
            if (type == Type::kEnded) pushCancel();
        });
    }
    return true;
}

// The first test also keeps a zero width out of the division. A 640 x 960 area has a ratio of
// exactly 1.5 and takes the fixed place, while 768 x 1024 (1.33) goes on to the formula. With a
// scale of 1.2 and a height of 1024, y is 80 + (1363.2 - 1024) / 1.2 × 0.5, about 221.3.
void PopupShareAlert::textFieldOrigin(float width, float height, float* x, float* y) {
    if (width <= 0.0f || height / width >= 1.5f) {
        *x = 20.0f;
        *y = 80.0f;
        return;
    }
    // A screen wider than the phone's 2:3 shape: the composer sits lower, by half the missing height.
    const float scale = width / GameApplication::kDesignWidth;
    *x = 50.0f;
    *y = 80.0f + ((scale * 1136.0f) - height) / scale * 0.5f;
}

std::string PopupShareAlert::initialText(kShareType type) {
    if (type != kShareTypeTwitter) return std::string();
    GameManager* gm = GameManager::getInstance();
    return gm->getWord("twitterShareMsg") + " " + gm->getWord("iosStoreUrl") + " " + gm->getWord("hashTag");
}

void PopupShareAlert::setButtonsTouchEnabled(bool enabled) {
    engine::Node* panel = m_csb->getChildByName("alert_panel");
    for (const char* name : {"alert_button_send", "alert_button_cancel"})
        if (auto* button = widget(panel, name)) button->setTouchEnabled(enabled);
}

void PopupShareAlert::show(const std::string& imagePath, kShareType type, std::function<void()>) {
    m_imagePath = imagePath;
    m_type = type;
    m_csb->setVisible(false);
    engine::Node* panel = m_csb->getChildByName("alert_panel");
    if (auto* title = panel ? panel->getChildByName<engine::Label>("//alert_title") : nullptr)
        title->setString(type == kShareTypeTwitter ? "Twitter" : "Facebook");
    if (engine::Node* text = panel ? panel->getChildByName("alert_text") : nullptr) text->setVisible(false);

    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    float x = 0.0f, y = 0.0f;
    textFieldOrigin(visible.width, visible.height, &x, &y);
    // The field is created before its text is set, and it is made visible only at the end of the
    // opening, as it does not move or scale with the layout.
    CommonNativeBridge::initTextField(x, y, kTextFieldWidth, kTextFieldHeight, kTextFieldPlaceholder);
    CommonNativeBridge::setTextFieldString(initialText(type));

    // The screenshot was just written again under the same name: read the new picture, not the cached one.
    engine::TextureCache::getInstance()->removeTextureForKey(imagePath);
    if (auto* shot = panel ? panel->getChildByName<engine::Sprite>("//alert_screenshot") : nullptr) {
        // The picture keeps the place and the drawn height of the layout's frame, at its own shape.
        const float height = shot->getContentSize().height * shot->getScaleY();
        // The drawn height has to be read before the image changes. A frame 400 high at scale 0.5
        // is drawn 200 high, so a picture 1000 high gets scale 0.2. The next showing again reads
        // 1000 × 0.2 = 200, so reuse does not shift the size.
        if (VDUtil::CsbUtil::replaceImage(shot, imagePath)) {
            const float picture = shot->getContentSize().height;
            if (picture > 0.0f && height > 0.0f) shot->setScale(height / picture);
        }
    }
    setButtonsTouchEnabled(true);

    // A closing timeline still running from the last use could otherwise reach its end and hide
    // the composer just opened.
    m_csb->stopAllActions();
    m_csb->runAction(engine::Sequence::create(
        engine::DelayTime::create(kShowDelay), engine::CallFunc::create([this, visible] {
            m_csb->setVisible(true);
            m_csb->setScale(visible.width / GameApplication::kDesignWidth);
            engine::Timeline* timeline = engine::LayoutLoader::createTimeline(m_layoutFile);
            // Without a timeline, or when play() returns false, no end callback can be counted on,
            // so the text field is shown directly; otherwise the player would have nowhere to
            // type.
            if (!timeline) {
                CommonNativeBridge::setTextFieldVisible(true);
                return;
            }
            m_csb->runAction(timeline);
            if (!timeline->play("alert_show", false, [] { CommonNativeBridge::setTextFieldVisible(true); }))
                CommonNativeBridge::setTextFieldVisible(true);
        })));
}

void PopupShareAlert::hide(std::function<void()>) {
    engine::Timeline* timeline = engine::LayoutLoader::createTimeline(m_layoutFile);
    // Runs at the end of the closing timeline, or at once when there is none or it does not start,
    // so the layout is hidden in each case.
    auto done = [this] { m_csb->setVisible(false); };
    if (!timeline) {
        done();
        return;
    }
    m_csb->stopAllActions();
    m_csb->runAction(timeline);
    if (!timeline->play("alert_hide", false, done)) done();
}

void PopupShareAlert::pushSend() {
    // The text is read before close() dismisses the keyboard and hides the field.
    const std::string text = CommonNativeBridge::getTextFieldString();
    if (m_type == kShareTypeTwitter) {
        NativeExt::ShareNativeBridge::shareTwitterRun(text, m_imagePath);
    } else {
        NativeExt::ShareNativeBridge::shareFacebookRun(text, m_imagePath);
    }
    close();
}

void PopupShareAlert::pushCancel() { close(); }

// The buttons go off as soon as the closing starts, so a second press while it plays cannot send
// again. The native field is hidden at once instead of waiting for the timeline, which has no hold
// on it.
void PopupShareAlert::close() {
    hide(nullptr);
    setButtonsTouchEnabled(false);
    CommonNativeBridge::deleteKeyboard();
    CommonNativeBridge::setTextFieldVisible(false);
    SoundManager::getInstance()->playSE("se_button");
}
