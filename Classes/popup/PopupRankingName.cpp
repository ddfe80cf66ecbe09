#include "popup/PopupRankingName.h"

#include "util/MasterValues.h"
#include "util/RankingUtil.h"

#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/Log.h"

using TouchType = engine::ui::Widget::kTouchEventType;

namespace {
constexpr int kNameActionTag = 0x4e4d;
}

PopupRankingName* PopupRankingName::create() { return engine::finishCreate(new PopupRankingName()); }

bool PopupRankingName::init() {
    if (!initWithLayout(kLayoutFile)) return false;
    engine::Node* panel = getCsb()->getChildByName("share_bg");
    if (!panel) {
        engine::Log::error("PopupRankingName: %s has no share_bg", kLayoutFile);
        return false;
    }
    if (auto* title = panel->getChildByName<engine::Label>("text_description"))
        title->setString(VDUtil::MasterValues::word("popupRankingNameTitle"));
    addBtnDefaultInfo(kButtonOk, panel, "//btn_ok");
    registerBtnFuncEnded(kButtonOk, [this](engine::Ref* s, TouchType t) { pushOk(s, t); });
    addBtnDefaultInfo(kButtonClose, panel, "//btn_close");
    registerBtnFuncEnded(kButtonClose, [this](engine::Ref* s, TouchType t) { pushClose(s, t); });

    engine::Node* field = panel->getChildByName("text_field");
    if (!field) {
        engine::Log::error("PopupRankingName: %s has no text_field", kLayoutFile);
        return false;
    }
    if (auto* placeholder = dynamic_cast<engine::Label*>(field)) placeholder->setString("");
    m_editBox = engine::ui::EditBox::create(field->getContentSize(), "game_res/editbox.png");
    m_editBox->setAnchorPoint(field->getAnchorPoint());
    m_editBox->setPosition(field->getPosition());
    m_editBox->setInputMode(engine::ui::EditBox::kInputMode::kSingleLine);
    m_editBox->setReturnType(engine::ui::EditBox::kReturnType::kDone);
    m_editBox->setFontColor(engine::Color3B(0, 0, 0));
    m_editBox->setPlaceholderFontColor(engine::Color3B(0, 0, 0));
    m_editBox->setPlaceHolder("ここに入力してください");
    // The field takes no more than a name can keep, so nothing typed is cut away unseen.
    m_editBox->setMaxLength(VDUtil::RankingUtil::kMaxTypedNameUnits);
    m_editBox->setText("");
    m_editBox->setDelegate(this);
    m_editBox->setName("edit_box");
    field->getParent()->addChild(m_editBox, field->getLocalZOrder() + 1);
    return true;
}

void PopupRankingName::show(const std::string& name, std::function<void(const std::string&)> callback) {
    m_callback = std::move(callback);
    stopActionByTag(kNameActionTag);
    // The buttons come on in the same step that fills in the name, kNameDelay (0.5 s) after the
    // keyboard is asked for, so OK is not enabled here before the name is in.
    playOpening("show", "", [this, name](engine::Timeline*) {
        m_editBox->openKeyboard();
        auto* later = engine::Sequence::create(engine::DelayTime::create(kNameDelay),
                                               engine::CallFunc::create([this, name] {
                                                   m_editBox->setText(name);
                                                   setButtonsTouchEnabled(true);
                                               }));
        later->setTag(kNameActionTag);
        runAction(later);
    });
}

void PopupRankingName::hide(std::function<void(const std::string&)> callback) {
    setButtonsTouchEnabled(false);
    // A fill still waiting would overwrite the typed text and switch the buttons back on during
    // the closing.
    stopActionByTag(kNameActionTag);
    m_editBox->closeKeyboard();
    playClosing("hide", [this, callback = std::move(callback)] {
        if (callback) callback(m_editBox->getText());
    });
}

void PopupRankingName::pushOk(engine::Ref*, TouchType type) {
    if (type != TouchType::kEnded) return;
    // A moved-from std::function has an unspecified value, so the member is set to null
    // explicitly.
    auto callback = std::move(m_callback);
    m_callback = nullptr;
    hide(std::move(callback));
}

void PopupRankingName::pushClose(engine::Ref*, TouchType type) {
    if (type != TouchType::kEnded) return;
    m_callback = nullptr;
    hide(nullptr);
}
