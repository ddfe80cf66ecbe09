// PopupLaboGrade: the card of one laboratory grade — its number, name, description and picture. The field shows
// it right after a grade was bought (kTypeGradeUp, with the "grade up" ribbon); the record screen shows it for a
// grade the player picks (kTypeRecord).
//
// Callers create one per use, add it to their scene and show it; it stays hidden after closing; its hide callback
// runs once, when the closing has ended (it may remove the popup). Owns its layout "popup_labo_grade.csb" through the node tree. Engine thread only.
#pragma once

#include "popup/PopupVex.h"

class PopupLaboGrade : public PopupVex {
public:
    enum kPopupType { kTypeGradeUp = 0, kTypeRecord = 1 };
    enum kButton { kButtonClose = 0 };
    static constexpr const char* kLayoutFile = "popup_labo_grade.csb";
    // The picture's place on the card, points.
    static constexpr engine::Size kThumbBox{426.0f, 320.0f};

    // Autoreleased; nullptr when the layout cannot be built.
    static PopupLaboGrade* create();
    bool init() override;

    // False (logged, nothing shown) when the grade has no laboratory record.
    bool show(kPopupType type, int grade);
    void hide();
    void pushClose(engine::Ref* sender, engine::ui::Widget::kTouchEventType type);

    kPopupType getPopupType() const { return m_popupType; }

protected:
    PopupLaboGrade();
    ~PopupLaboGrade() override;

private:
    kPopupType m_popupType = kTypeGradeUp;
};
