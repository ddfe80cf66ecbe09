/*
 * Builds a page of link buttons whose addresses come from the word table. Button keys double as
 * link indexes: init() binds each key to pushLink(), which turns it into a word key and opens the
 * result.
 */
#include "popup/PopupMoreSprout.h"

#include "Manager/GameManager.h"
#include "native/CommonNativeBridge.h"

#include <boost/format.hpp>

PopupMoreSprout::PopupMoreSprout() = default;
PopupMoreSprout::~PopupMoreSprout() = default;

PopupMoreSprout* PopupMoreSprout::create() { return engine::finishCreate(new PopupMoreSprout()); }

std::string PopupMoreSprout::getLinkWordKey(int key) { return (boost::format("relatedApp%dUrl") % (key + 1)).str(); }

bool PopupMoreSprout::init() {
    if (!initWithLayout(kLayoutFile)) return false;
    engine::Node* bg = getCsb()->getChildByName("more_bg");
    // This relies on the link keys running from 0 without a gap, while layout names count from 1:
    // key 0 is "btn_app_1". Each handler copies `key`, as the loop variable is gone by the time of
    // a press.
    for (int key = kButtonApp1; key < kLinkCount; ++key) {
        addBtnDefaultInfo(key, bg, (boost::format("//btn_app_%d") % (key + 1)).str());
        registerBtnFuncEnded(
            key, [this, key](engine::Ref*, engine::ui::Widget::kTouchEventType type) { pushLink(key, type); });
    }
    addBtnDefaultInfo(kButtonClose, bg, "//btn_close");
    registerBtnFuncEnded(kButtonClose, [this](engine::Ref* sender, engine::ui::Widget::kTouchEventType type) {
        pushClose(sender, type);
    });
    return true;
}

void PopupMoreSprout::show() { playOpening("show", ""); }

void PopupMoreSprout::hide() {
    setButtonsTouchEnabled(false);
    playClosing("hide", nullptr);
}

void PopupMoreSprout::pushClose(engine::Ref*, engine::ui::Widget::kTouchEventType type) {
    if (type == engine::ui::Widget::kTouchEventType::kEnded) hide();
}

void PopupMoreSprout::pushLink(int key, engine::ui::Widget::kTouchEventType type) {
    if (type != engine::ui::Widget::kTouchEventType::kEnded) return;
    // The address is looked up at the press, so it follows the word table's current content.
    const std::string url = m_gameManager->getWord(getLinkWordKey(key));
    if (!url.empty()) NativeExt::CommonNativeBridge::launchBrowser(url);
}
