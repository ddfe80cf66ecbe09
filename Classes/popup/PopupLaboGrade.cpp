/*
 * Fills a card from one laboratory record and plays it in and out. show() remembers the type
 * because opening and closing come in matching pairs of animations, and hide() picks its half from
 * that. The hide callback is run by the end of the closing animation, not by the button press.
 */
#include "popup/PopupLaboGrade.h"

#include "Manager/GameManager.h"
#include "util/CsbUtil.h"
#include "util/StringUtil.h"

#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Sprite.h"

#include <boost/format.hpp>

namespace {

// A missing parent or label is skipped, so a layout without that text still works.
void setText(engine::Node* parent, const std::string& name, const std::string& text) {
    if (auto* label = parent ? parent->getChildByName<engine::Label>(name) : nullptr) label->setString(text);
}

}  // namespace

PopupLaboGrade::PopupLaboGrade() = default;
PopupLaboGrade::~PopupLaboGrade() = default;

PopupLaboGrade* PopupLaboGrade::create() { return engine::finishCreate(new PopupLaboGrade()); }

bool PopupLaboGrade::init() {
    if (!initWithLayout(kLayoutFile)) return false;
    addBtnDefaultInfo(kButtonClose, getCsb()->getChildByName("popup_bg"), "//btn_close");
    registerBtnFuncEnded(kButtonClose, [this](engine::Ref* sender, engine::ui::Widget::kTouchEventType type) {
        pushClose(sender, type);
    });
    return true;
}

bool PopupLaboGrade::show(kPopupType type, int grade) {
    m_popupType = type;
    const auto& labs = m_gameManager->getLaboratoryMap();
    const auto lab = labs.find(grade);
    if (lab == labs.end()) {
        engine::Log::error("PopupLaboGrade: laboratory grade %d has no record", grade);
        return false;
    }
    engine::Node* bg = getCsb()->getChildByName("popup_bg");
    setText(bg, "text_grade", (boost::format("グレード%d") % grade).str());
    setText(bg, "text_name", lab->second.name);
    setText(bg, "text_description", lab->second.description);
    // Picture files count from 0 while grades count from 1: grade 3 loads "thumb/thumb_02_1.jpg".
    // The picture is fitted to kThumbBox.
    if (auto* thumb = bg ? bg->getChildByName<engine::Sprite>("grade_thumb") : nullptr)
        VDUtil::CsbUtil::replaceImageFitting(
            thumb, "thumb/thumb_" + VDUtil::StringUtil::zeroPadNumber(grade - 1, 2) + "_1.jpg", kThumbBox);
    playOpening(type == kTypeGradeUp ? "show" : "show_record", "");
    return true;
}

void PopupLaboGrade::hide() {
    // Touches go off first, so a second press cannot start another closing.
    setButtonsTouchEnabled(false);
    playClosing(m_popupType == kTypeGradeUp ? "hide" : "hide_record", [this] { runHideCB(kHideCBUse::kOnce); });
}

void PopupLaboGrade::pushClose(engine::Ref*, engine::ui::Widget::kTouchEventType type) {
    if (type == engine::ui::Widget::kTouchEventType::kEnded) hide();
}
