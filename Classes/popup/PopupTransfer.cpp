#include "popup/PopupTransfer.h"

#include "Manager/GameManager.h"
#include "native/TransferNativeBridge.h"

#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Utf8.h"

using TouchType = engine::ui::Widget::kTouchEventType;

namespace {
// The longest password or ID the fields take; the service reads IDs with spaces and hyphens in them.
constexpr int kMaxPasswordCharacters = 64;
constexpr int kMaxIdCharacters = 20;
}  // namespace

PopupTransfer* PopupTransfer::create(kMode mode) { return engine::finishCreate(new PopupTransfer(mode)); }

engine::Node* PopupTransfer::panel() const { return getCsb() ? getCsb()->getChildByName("transfer_bg") : nullptr; }

std::string PopupTransfer::groupId(const std::string& id) {
    std::string out;
    for (std::size_t i = 0; i < id.size(); ++i) {
        if (i > 0 && i % 4 == 0) out.push_back('-');
        out.push_back(id[i]);
    }
    return out;
}

std::string PopupTransfer::japaneseDate(const std::string& isoDay) {
    if (isoDay.size() != 10 || isoDay[4] != '-' || isoDay[7] != '-') return isoDay;
    const int month = std::atoi(isoDay.substr(5, 2).c_str());
    const int day = std::atoi(isoDay.substr(8, 2).c_str());
    return isoDay.substr(0, 4) + "年" + std::to_string(month) + "月" + std::to_string(day) + "日";
}

engine::ui::EditBox* PopupTransfer::makeEditBox(const char* fieldName, const char* placeholder, int maxLength) {
    engine::Node* field = panel() ? panel()->getChildByName(fieldName) : nullptr;
    if (!field) {
        engine::Log::error("PopupTransfer: %s has no %s", kLayoutFile, fieldName);
        return nullptr;
    }
    auto* box = engine::ui::EditBox::create(field->getContentSize(), "game_res/editbox.png");
    box->setAnchorPoint(field->getAnchorPoint());
    box->setPosition(field->getPosition());
    box->setInputMode(engine::ui::EditBox::kInputMode::kSingleLine);
    box->setReturnType(engine::ui::EditBox::kReturnType::kDone);
    box->setFontColor(engine::Color3B(0, 0, 0));
    box->setPlaceholderFontColor(engine::Color3B(150, 130, 110));
    box->setPlaceHolder(placeholder);
    box->setMaxLength(maxLength);
    box->setDelegate(this);
    box->setName(std::string("edit_") + (fieldName + 6));  // edit_id, edit_password
    field->getParent()->addChild(box, field->getLocalZOrder() + 1);
    return box;
}

bool PopupTransfer::init() {
    if (!initWithLayout(kLayoutFile)) return false;
    engine::Node* bg = panel();
    if (!bg) {
        engine::Log::error("PopupTransfer: %s has no transfer_bg", kLayoutFile);
        return false;
    }
    const bool restoring = m_mode == kMode::kRestore;
    m_passwordBox = makeEditBox("field_password", "8文字以上", kMaxPasswordCharacters);
    if (!m_passwordBox) return false;
    if (restoring) {
        m_idBox = makeEditBox("field_id", "例：ABCD-EFGH-JKMN", kMaxIdCharacters);
        if (!m_idBox) return false;
    } else {
        // One field only: the password takes the ID's place.
        for (const char* name : {"text_id_label", "field_id"})
            if (auto* node = bg->getChildByName(name)) node->setVisible(false);
        if (auto* label = bg->getChildByName("text_password_label"))
            if (auto* idLabel = bg->getChildByName("text_id_label")) label->setPosition(idLabel->getPosition());
        if (auto* field = bg->getChildByName("field_id")) m_passwordBox->setPosition(field->getPosition());
    }
    if (auto* description = bg->getChildByName<engine::Label>("text_description"))
        description->setString(restoring ? kRestoreDescription : kIssueDescription);
    if (auto* result = bg->getChildByName("text_result")) result->setVisible(false);
    for (const char* name : {"btn_issue", "btn_close"})
        if (auto* node = bg->getChildByName(name)) node->setVisible(!restoring);
    for (const char* name : {"btn_restore", "btn_start"})
        if (auto* node = bg->getChildByName(name)) node->setVisible(restoring);

    if (restoring) {
        addBtnDefaultInfo(kButtonRestore, bg, "//btn_restore");
        registerBtnFuncEnded(kButtonRestore, [this](engine::Ref* s, TouchType t) { pushRestore(s, t); });
        addBtnDefaultInfo(kButtonStart, bg, "//btn_start");
        registerBtnFuncEnded(kButtonStart, [this](engine::Ref* s, TouchType t) { pushStart(s, t); });
    } else {
        addBtnDefaultInfo(kButtonIssue, bg, "//btn_issue");
        registerBtnFuncEnded(kButtonIssue, [this](engine::Ref* s, TouchType t) { pushIssue(s, t); });
        addBtnDefaultInfo(kButtonClose, bg, "//btn_close");
        registerBtnFuncEnded(kButtonClose, [this](engine::Ref* s, TouchType t) { pushClose(s, t); });
    }
    return true;
}

void PopupTransfer::show() {
    playOpening("show", "", [this](engine::Timeline*) {
        setButtonsTouchEnabled(true);
        (m_idBox ? m_idBox : m_passwordBox)->openKeyboard();
    });
}

void PopupTransfer::showStatus(const std::string& text) {
    m_status = text;
    if (auto* status = panel() ? panel()->getChildByName<engine::Label>("text_status") : nullptr)
        status->setString(text);
}

void PopupTransfer::setBusy(bool busy) {
    m_busy = busy;
    setButtonsTouchEnabled(!busy);
}

void PopupTransfer::pushIssue(engine::Ref*, TouchType type) {
    if (type != TouchType::kEnded || m_busy || m_isClosing) return;
    const std::string password = m_passwordBox->getText();
    if (!engine::utf8::isValid(password) || engine::utf8::decode(password).size() < kMinPasswordCharacters) {
        showStatus(kShortPasswordMessage);
        return;
    }
    // What travels is the game as it is now: everything changed is saved first.
    if (!m_gameManager->saveData()) {
        showStatus(kSaveFailedMessage);
        return;
    }
    showStatus(kSendingMessage);
    setBusy(true);
    m_passwordBox->closeKeyboard();
    retain();
    NativeExt::TransferNativeBridge::issueTransfer(password,
                                                   [this](const NativeExt::TransferNativeBridge::Answer& answer) {
                                                       setBusy(false);
                                                       if (answer.ok) {
                                                           showIssued(answer.transferId, answer.expires);
                                                       } else {
                                                           showStatus(answer.message);
                                                       }
                                                       release();
                                                   });
}

void PopupTransfer::showIssued(const std::string& transferId, const std::string& expires) {
    m_shownId = groupId(transferId);
    showStatus("");
    engine::Node* bg = panel();
    if (!bg) return;
    for (const char* name : {"text_password_label", "btn_issue"})
        if (auto* node = bg->getChildByName(name)) node->setVisible(false);
    m_passwordBox->setVisible(false);
    if (auto* description = bg->getChildByName<engine::Label>("text_description"))
        description->setString(kIssuedDescription);
    if (auto* result = bg->getChildByName<engine::Label>("text_result")) {
        result->setString("引き継ぎID\n" + m_shownId + "\n有効期限：" + japaneseDate(expires) + "まで");
        result->setVisible(true);
    }
}

void PopupTransfer::pushRestore(engine::Ref*, TouchType type) {
    if (type != TouchType::kEnded || m_busy || m_isClosing) return;
    const std::string id = m_idBox->getText();
    const std::string password = m_passwordBox->getText();
    if (id.find_first_not_of(" -") == std::string::npos) {
        showStatus(kNoIdMessage);
        return;
    }
    if (password.empty()) {
        showStatus(kShortPasswordMessage);
        return;
    }
    showStatus(kSendingMessage);
    setBusy(true);
    m_idBox->closeKeyboard();
    m_passwordBox->closeKeyboard();
    retain();
    NativeExt::TransferNativeBridge::restoreTransfer(id, password,
                                                     [this](const NativeExt::TransferNativeBridge::Answer& answer) {
                                                         setBusy(false);
                                                         if (answer.ok) {
                                                             close(true);
                                                         } else {
                                                             showStatus(answer.message);
                                                         }
                                                         release();
                                                     });
}

void PopupTransfer::pushStart(engine::Ref*, TouchType type) {
    if (type != TouchType::kEnded || m_busy || m_isClosing) return;
    close(false);
}

void PopupTransfer::pushClose(engine::Ref*, TouchType type) {
    if (type != TouchType::kEnded || m_busy || m_isClosing) return;
    close(false);
}

void PopupTransfer::close(bool restored) {
    if (m_isClosing) return;
    m_isClosing = true;
    setButtonsTouchEnabled(false);
    if (m_idBox) m_idBox->closeKeyboard();
    m_passwordBox->closeKeyboard();
    holdUntilClosed();
    playClosing("hide", [this, restored] {
        // The press's lock-out timer runs on this popup, which goes now: lift the lock here.
        initBtn();
        Finished finished = std::move(m_finished);
        m_finished = nullptr;
        removeFromParent();
        if (finished) finished(restored);
        releaseClosingHold();
    });
}
