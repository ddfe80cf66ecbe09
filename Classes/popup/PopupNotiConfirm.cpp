#include "popup/PopupNotiConfirm.h"

#include "util/MasterValues.h"

#include "engine/Label.h"
#include "engine/Log.h"

PopupNotiConfirm::PopupNotiConfirm() = default;
PopupNotiConfirm::~PopupNotiConfirm() = default;

PopupNotiConfirm* PopupNotiConfirm::create() { return engine::finishCreate(new PopupNotiConfirm()); }

bool PopupNotiConfirm::init() {
    if (!initWithLayout(kLayoutFile)) return false;
    engine::Node* bg = getCsb()->getChildByName("share_bg");
    const std::string text = VDUtil::MasterValues::word("notiConfirmDescText");
    if (auto* label = bg ? bg->getChildByName<engine::Label>("text_description") : nullptr) label->setString(text);
    addBtnDefaultInfo(kButtonClose, getCsb(), "//btn_close");
    registerBtnFuncEnded(kButtonClose, [this](engine::Ref* sender, engine::ui::Widget::kTouchEventType type) {
        pushClose(sender, type);
    });
    addBtnDefaultInfo(kButtonOk, getCsb(), "//btn_ok");
    registerBtnFuncEnded(
        kButtonOk, [this](engine::Ref* sender, engine::ui::Widget::kTouchEventType type) { pushStart(sender, type); });
    return true;
}

void PopupNotiConfirm::show() { playOpening("show", "loop"); }

// Plays the closing only; removal from the parent is left to closeWith().
void PopupNotiConfirm::hide(std::function<void()> callback) {
    setButtonsTouchEnabled(false);
    playClosing("hide", std::move(callback));
}

void PopupNotiConfirm::closeWith(std::function<void()> then) {
    if (m_isClosing) return;
    m_isClosing = true;
    // The popup stays alive until its closing has run to the end.
    holdUntilClosed();
    hide([this, then] {
        if (then) then();
        // The press's lock-out timer runs on this popup, which goes now: lift the lock here.
        initBtn();
        removeFromParent();
        releaseClosingHold();
    });
}

void PopupNotiConfirm::pushStart(engine::Ref*, engine::ui::Widget::kTouchEventType type) {
    if (type == engine::ui::Widget::kTouchEventType::kEnded) closeWith(m_pushStartCB);
}

void PopupNotiConfirm::pushClose(engine::Ref*, engine::ui::Widget::kTouchEventType type) {
    if (type == engine::ui::Widget::kTouchEventType::kEnded) closeWith(m_pushCloseCB);
}
