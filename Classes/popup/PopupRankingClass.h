// PopupRankingClass: the rank ranges of the four trophy classes of the event the ranking screen shows, with the
// event's own explanation. A child of the ranking screen, reused for every showing. Owns
// "popup_ranking_class.csb" through the node tree. Engine thread only.
#pragma once

#include "popup/PopupVex.h"

class PopupRankingClass : public PopupVex {
public:
    enum kButton { kButtonClose = 0 };
    static constexpr const char* kLayoutFile = "popup_ranking_class.csb";

    static PopupRankingClass* create();
    bool init() override;

    // Nothing is shown (one log line) without an event to show.
    void show();
    void hide();
    void pushClose(engine::Ref* sender, engine::ui::Widget::kTouchEventType type);

protected:
    PopupRankingClass() = default;
    ~PopupRankingClass() override = default;
};
