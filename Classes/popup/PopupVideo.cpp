/*
 * Shows two counts and offers two buttons, which both end in closeAndLeave and differ only in the
 * stored callback they hand over. m_closing is set there and not cleared again, so the first press
 * decides and an instance serves for one showing. The callbacks are read at the press, so they can
 * be set at any time before it.
 */
#include "popup/PopupVideo.h"

#include "Manager/GameManager.h"

#include "engine/Label.h"
#include "engine/Log.h"

#include <string>

namespace {

// A missing parent or label is passed over, so the popup can open without the number. 9 keeps the
// layout's font size and 10 takes the large one; the size is not set back, which is enough for
// labels filled once.
void setCount(engine::Node* parent, const char* name, int count, float largeFontSize) {
    auto* label = parent ? parent->getChildByName<engine::Label>(name) : nullptr;
    if (!label) return;
    label->setString(std::to_string(count));
    if (count > 9) label->setFontSize(largeFontSize);
}

}  // namespace

PopupVideo::PopupVideo() = default;
PopupVideo::~PopupVideo() = default;

PopupVideo* PopupVideo::create() { return engine::finishCreate(new PopupVideo()); }

bool PopupVideo::init() {
    if (!initWithLayout(kLayoutFile)) return false;
    engine::Node* csb = getCsb();
    engine::Node* background = csb->getChildByName("recovery_bg");
    // Only a warning: the counts are then left unset, but the buttons are looked up from csb and
    // do not need this node.
    if (!background) engine::Log::warning("PopupVideo: %s has no recovery_bg", kLayoutFile);
    setCount(background, "text_current", m_gameManager->getAvailableVideoCount(), kLargeCurrentFontSize);
    setCount(background, "text_max", m_gameManager->getDailyVideoAllowance(), kLargeMaxFontSize);

    addBtnDefaultInfo(kButtonClose, csb, "//btn_close");
    registerBtnFuncEnded(kButtonClose, [this](engine::Ref* sender, engine::ui::Widget::kTouchEventType type) {
        pushClose(sender, type);
    });
    addBtnDefaultInfo(kButtonStart, csb, "//btn_ok");
    registerBtnFuncEnded(kButtonStart, [this](engine::Ref* sender, engine::ui::Widget::kTouchEventType type) {
        pushStart(sender, type);
    });
    return true;
}

void PopupVideo::show() { playOpening("show", "loop"); }

void PopupVideo::hide(Callback callback) { playClosing("hide", std::move(callback)); }

void PopupVideo::pushStart(engine::Ref*, engine::ui::Widget::kTouchEventType type) {
    if (type != engine::ui::Widget::kTouchEventType::kEnded) return;
    closeAndLeave(m_pushStartCB);
}

void PopupVideo::pushClose(engine::Ref*, engine::ui::Widget::kTouchEventType type) {
    if (type != engine::ui::Widget::kTouchEventType::kEnded) return;
    closeAndLeave(m_pushCloseCB);
}

void PopupVideo::closeAndLeave(Callback callback) {
    // A second press while the hide animation plays would run a callback twice.
    if (m_closing) return;
    m_closing = true;
    setButtonsTouchEnabled(false);
    hide([this, callback] {
        // The parent may hold the last reference: the popup lives on to the end of the frame.
        retain();
        autorelease();
        if (callback) callback();
        // Comes after the callback, which therefore starts while the popup still hangs in its
        // parent.
        removeFromParent();
    });
}
