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

#include <algorithm>
#include <cmath>

using NativeExt::CommonNativeBridge;

namespace {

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

PopupShareAlert::FieldFrame PopupShareAlert::textFieldFrame(const engine::Rect& area, const engine::Size& visible,
                                                            const engine::Vec2& origin) {
    const float scale = visible.width > 0.0f ? visible.width / kScreenPointsWide : 1.0f;
    FieldFrame frame;
    frame.x = (area.getMinX() - origin.x) / scale;
    frame.y = (origin.y + visible.height - area.getMaxY()) / scale;
    frame.width = area.size.width / scale;
    frame.height = area.size.height / scale;
    return frame;
}

engine::Rect PopupShareAlert::textArea() const {
    engine::Node* panel = m_csb->getChildByName("alert_panel");
    engine::Node* area = panel ? panel->getChildByName("alert_field") : nullptr;
    if (!area) return engine::Rect();
    // Where the area stands once "alert_show" has played: the panel at its own size.
    const float scaleX = panel->getScaleX(), scaleY = panel->getScaleY();
    panel->setScale(1.0f);
    const engine::Size size = area->getContentSize();
    const engine::Vec2 a = area->convertToWorldSpace(engine::Vec2::ZERO);
    const engine::Vec2 b = area->convertToWorldSpace(engine::Vec2(size.width, size.height));
    panel->setScaleX(scaleX);
    panel->setScaleY(scaleY);
    return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

PopupShareAlert::FieldFrame PopupShareAlert::currentFieldFrame() const {
    auto* director = engine::Director::getInstance();
    return textFieldFrame(textArea(), director->getVisibleSize(), director->getVisibleOrigin());
}

void PopupShareAlert::followVisibleSize() {
    // Closed (or closing: the field is gone already), there is no field to move; opening, the field exists hidden
    // and shows where it is put now.
    if (!m_open) return;
    const FieldFrame frame = currentFieldFrame();
    CommonNativeBridge::setTextFieldFrame(frame.x, frame.y, frame.width, frame.height);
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
    m_open = true;
    m_csb->setVisible(false);
    engine::Node* panel = m_csb->getChildByName("alert_panel");
    if (auto* title = panel ? panel->getChildByName<engine::Label>("//alert_title") : nullptr)
        title->setString(type == kShareTypeTwitter ? "Twitter" : "Facebook");
    if (engine::Node* text = panel ? panel->getChildByName("alert_text") : nullptr) text->setVisible(false);

    // The host's field lies over the panel's text area, at the composer's size once it has opened.
    auto* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();
    m_csb->setScale(visible.width / GameApplication::kDesignWidth);
    const FieldFrame frame = currentFieldFrame();
    CommonNativeBridge::initTextField(frame.x, frame.y, frame.width, frame.height, kTextFieldPlaceholder);
    CommonNativeBridge::setTextFieldString(initialText(type));

    // The screenshot was just written again under the same name: read the new picture, not the cached one.
    engine::TextureCache::getInstance()->removeTextureForKey(imagePath);
    if (auto* shot = panel ? panel->getChildByName<engine::Sprite>("//alert_screenshot") : nullptr) {
        // The picture keeps the place and the drawn height of the layout's frame, at its own shape.
        const float height = shot->getContentSize().height * shot->getScaleY();
        if (VDUtil::CsbUtil::replaceImage(shot, imagePath)) {
            const float picture = shot->getContentSize().height;
            if (picture > 0.0f && height > 0.0f) shot->setScale(height / picture);
        }
    }
    setButtonsTouchEnabled(true);

    m_csb->stopAllActions();
    m_csb->runAction(engine::Sequence::create(
        engine::DelayTime::create(kShowDelay), engine::CallFunc::create([this, visible] {
            m_csb->setVisible(true);
            m_csb->setScale(visible.width / GameApplication::kDesignWidth);
            engine::Timeline* timeline = engine::LayoutLoader::createTimeline(m_layoutFile);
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

void PopupShareAlert::close() {
    m_open = false;
    hide(nullptr);
    setButtonsTouchEnabled(false);
    CommonNativeBridge::deleteKeyboard();
    CommonNativeBridge::setTextFieldVisible(false);
    SoundManager::getInstance()->playSE("se_button");
}
