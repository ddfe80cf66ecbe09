#include "popup/PopupRanking.h"

#include "Manager/RankingManager.h"
#include "scene/RankingScene.h"
#include "util/RankingUtil.h"

#include "engine/Log.h"

using TouchType = engine::ui::Widget::kTouchEventType;

PopupRanking* PopupRanking::create() { return engine::finishCreate(new PopupRanking()); }

bool PopupRanking::init() {
    m_rankingManager = RankingManager::getInstance();
    m_rankingId = RankingManager::getInstance()->getShownRankingId();
    if (m_rankingId < 0) {
        engine::Log::warning("PopupRanking: 不適切なランキングIDです。");
        return false;
    }
    if (!initWithLayout(kLayoutFile)) return false;
    engine::Node* panel = getCsb()->getChildByName("share_bg");
    RankingScene::fillEventSummary(panel, m_rankingId);
    addBtnDefaultInfo(kButtonOk, panel, "//btn_ok");
    registerBtnFuncEnded(kButtonOk, [this](engine::Ref* s, TouchType t) { pushOk(s, t); });
    addBtnDefaultInfo(kButtonClose, panel, "//btn_close");
    registerBtnFuncEnded(kButtonClose, [this](engine::Ref* s, TouchType t) { pushClose(s, t); });
    return true;
}

void PopupRanking::show(std::function<void()> callback) {
    m_callback = std::move(callback);
    playOpening("show", "");
}

void PopupRanking::hide(std::function<void()> callback) {
    setButtonsTouchEnabled(false);
    playClosing("hide", [callback = std::move(callback)] {
        if (callback) callback();
    });
}

void PopupRanking::pushOk(engine::Ref*, TouchType type) {
    if (type != TouchType::kEnded) return;
    // Moved out and cleared, so one show() can run its callback at most once.
    auto callback = std::move(m_callback);
    m_callback = nullptr;
    hide(std::move(callback));
}

void PopupRanking::pushClose(engine::Ref*, TouchType type) {
    if (type != TouchType::kEnded) return;
    // Dropped here, which also frees whatever the callback had captured.
    m_callback = nullptr;
    hide(nullptr);
}
