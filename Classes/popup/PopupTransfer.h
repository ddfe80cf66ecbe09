// PopupTransfer: the data transfer (データ引き継ぎ) in the game's words, in two modes.
//
// Issue (from the settings): the player chooses a password of 8 characters or more; 発行する saves the game, sends
// it through the host and shows the transfer ID grouped for reading ("ABCD-EFGH-JKMN") with the day it expires.
// Restore (the loading flow's offer on a first start): the player types the ID and the password; 引き継ぐ brings
// the game in through the host and the popup closes with `restored` true, and はじめから closes it with false so
// the game starts as a new one. Whatever goes wrong is said in the popup's status line and the player may try
// again.
//
// Created for one use by the screen that offers it; closing removes it from its parent, and the lock of the press
// that closed it is lifted whatever closes it. Owns "popup_transfer.csb" and its edit boxes through the node tree;
// it is the edit boxes' delegate. Engine thread only.
#pragma once

#include "popup/PopupVex.h"

#include "engine/ui/EditBox.h"

#include <functional>
#include <string>

class PopupTransfer : public PopupVex, public engine::ui::EditBoxDelegate {
public:
    enum class kMode { kIssue, kRestore };
    enum kButton { kButtonClose = 0, kButtonIssue = 1, kButtonRestore = 2, kButtonStart = 3 };
    static constexpr const char* kLayoutFile = "popup_transfer.csb";

    static constexpr const char* kIssueDescription =
        "別の端末にゲームを引き継ぐための\n引き継ぎIDを発行します。\nパスワードを決めて入力してください。";
    static constexpr const char* kIssuedDescription =
        "新しい端末でアプリを初めて起動すると、\n引き継ぎを選べます。このIDと決めた\nパスワードを控えておいてください"
        "。";
    static constexpr const char* kRestoreDescription =
        "前の端末で発行した引き継ぎIDと\nパスワードを入力すると、\nゲームの続きから遊べます。";
    static constexpr const char* kShortPasswordMessage = "パスワードは8文字以上で入力してください。";
    static constexpr const char* kNoIdMessage = "引き継ぎIDを入力してください。";
    static constexpr const char* kSendingMessage = "通信しています…";
    static constexpr const char* kSaveFailedMessage = "データを保存できませんでした。\nもう一度お試しください。";
    static constexpr std::size_t kMinPasswordCharacters = 8;

    using Finished = std::function<void(bool restored)>;

    // Autoreleased; nullptr when the layout cannot be built.
    static PopupTransfer* create(kMode mode);
    bool init() override;

    void show();
    // Restore mode: told once when the popup has closed.
    void setFinished(Finished finished) { m_finished = std::move(finished); }

    void pushIssue(engine::Ref* sender, engine::ui::Widget::kTouchEventType type);
    void pushRestore(engine::Ref* sender, engine::ui::Widget::kTouchEventType type);
    void pushStart(engine::Ref* sender, engine::ui::Widget::kTouchEventType type);
    void pushClose(engine::Ref* sender, engine::ui::Widget::kTouchEventType type);

    void editBoxReturn(engine::ui::EditBox*) override {}

    // What the popup says under its fields (a refusal, the wait for the service); empty clears it.
    void showStatus(const std::string& text);
    // The issued transfer: the ID grouped for reading and the day it expires (YYYY-MM-DD), in place of the field.
    void showIssued(const std::string& transferId, const std::string& expires);

    kMode getMode() const { return m_mode; }
    const std::string& getStatus() const { return m_status; }
    // The ID as shown after an issue ("ABCD-EFGH-JKMN"), empty before.
    const std::string& getShownId() const { return m_shownId; }

    // "ABCD-EFGH-JKMN" for "ABCDEFGHJKMN"; "2027-02-02" as "2027年2月2日".
    static std::string groupId(const std::string& id);
    static std::string japaneseDate(const std::string& isoDay);

protected:
    explicit PopupTransfer(kMode mode) : m_mode(mode) {}
    ~PopupTransfer() override = default;

private:
    engine::Node* panel() const;
    engine::ui::EditBox* makeEditBox(const char* fieldName, const char* placeholder, int maxLength);
    void setBusy(bool busy);
    void close(bool restored);

    kMode m_mode;
    engine::ui::EditBox* m_idBox = nullptr;
    engine::ui::EditBox* m_passwordBox = nullptr;
    Finished m_finished;
    std::string m_status;
    std::string m_shownId;
    bool m_busy = false;
    bool m_isClosing = false;
};
