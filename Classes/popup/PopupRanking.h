// PopupRanking: the introduction of a ranking event, shown once per event by the field the first time it learns
// the player's rank (hasSeen): the event's logo, dates and sprout, an OK button (closes, then runs the callback: the
// field opens the ranking screen) and a close button (closes only).
//
// Created by the field as its child and kept hidden between showings; it fails to initialise when no event is
// running or in its after-event period. Owns "popup_ranking.csb" through the node tree. Engine thread only.
#pragma once

#include "popup/PopupVex.h"

#include <functional>

class RankingManager;

class PopupRanking : public PopupVex {
public:
    enum kButton { kButtonOk = 0, kButtonClose = 1 };
    static constexpr const char* kLayoutFile = "popup_ranking.csb";

    static PopupRanking* create();
    bool init() override;

    void show(std::function<void()> callback);
    void hide(std::function<void()> callback);
    void pushOk(engine::Ref* sender, engine::ui::Widget::kTouchEventType type);
    void pushClose(engine::Ref* sender, engine::ui::Widget::kTouchEventType type);

    int getRankingId() const { return m_rankingId; }

protected:
    PopupRanking() = default;
    ~PopupRanking() override = default;

private:
    std::function<void()> m_callback;
    RankingManager* m_rankingManager = nullptr;
    int m_rankingId = -1;
};
