// PopupRankingName: where the player changes the name shown at the ranking service. An edit box laid over the
// layout's "text_field" placeholder takes the text (the keyboard opens when the popup has opened, and the current
// name is put in); OK closes and hands the typed text to the callback, the close button closes only. The typed
// text is handed on as it is: the ranking screen applies the name rules (RankingUtil::acceptTypedRankingName).
//
// A child of the ranking screen, reused for every showing. Owns "popup_ranking_name.csb" and the edit box through
// the node tree; it is the edit box's delegate, and its notifications need nothing done. Engine thread only.
#pragma once

#include "popup/PopupVex.h"

#include "engine/ui/EditBox.h"

#include <functional>
#include <string>

class PopupRankingName : public PopupVex, public engine::ui::EditBoxDelegate {
public:
    enum kButton { kButtonOk = 0, kButtonClose = 1 };
    static constexpr const char* kLayoutFile = "popup_ranking_name.csb";
    static constexpr float kNameDelay = 0.5f;

    static PopupRankingName* create();
    bool init() override;

    void show(const std::string& name, std::function<void(const std::string&)> callback);
    void hide(std::function<void(const std::string&)> callback);
    void pushOk(engine::Ref* sender, engine::ui::Widget::kTouchEventType type);
    void pushClose(engine::Ref* sender, engine::ui::Widget::kTouchEventType type);

    void editBoxEditingDidBegin(engine::ui::EditBox*) override {}
    void editBoxEditingDidEnd(engine::ui::EditBox*) override {}
    void editBoxTextChanged(engine::ui::EditBox*, const std::string&) override {}
    void editBoxReturn(engine::ui::EditBox*) override {}

    engine::ui::EditBox* getEditBox() const { return m_editBox; }

protected:
    PopupRankingName() = default;
    ~PopupRankingName() override = default;

private:
    std::function<void(const std::string&)> m_callback;
    engine::ui::EditBox* m_editBox = nullptr;
};
