#include "popup/PopupRankingClass.h"

#include "Manager/RankingManager.h"
#include "Manager/GameManager.h"
#include "util/CsbUtil.h"
#include "util/RankingUtil.h"
#include "util/StringUtil.h"

#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Sprite.h"

#include <cstdio>

using TouchType = engine::ui::Widget::kTouchEventType;

PopupRankingClass* PopupRankingClass::create() { return engine::finishCreate(new PopupRankingClass()); }

bool PopupRankingClass::init() {
    if (!initWithLayout(kLayoutFile)) return false;
    addBtnDefaultInfo(kButtonClose, getCsb()->getChildByName("share_bg"), "//btn_close");
    registerBtnFuncEnded(kButtonClose, [this](engine::Ref* s, TouchType t) { pushClose(s, t); });
    return true;
}

void PopupRankingClass::show() {
    setButtonsTouchEnabled(false);
    const int rankingId = RankingManager::getInstance()->getShownRankingId();
    const auto& rankings = m_gameManager->getRankingMap();
    const auto ranking = rankings.find(rankingId);
    if (ranking == rankings.end()) {
        engine::Log::warning("PopupRankingClass: 不適切なランキングIDです。");
        return;
    }
    engine::Node* panel = getCsb()->getChildByName("share_bg");
    auto set = [panel](const std::string& name, const std::string& text) {
        if (auto* label = panel ? panel->getChildByName<engine::Label>(name) : nullptr) label->setString(text);
    };
    const MasterRecords::Ranking& r = ranking->second;
    set("text_description", r.popupRankingClassHeader);
    using VDUtil::StringUtil;
    set("text_class_0", StringUtil::getRankingClassRangeStr(1, r.getTrophyRanking1));
    set("text_class_1", StringUtil::getRankingClassRangeStr(r.getTrophyRanking1 + 1, r.getTrophyRanking2));
    set("text_class_2", StringUtil::getRankingClassRangeStr(r.getTrophyRanking2 + 1, r.getTrophyRanking3));
    set("text_class_3", StringUtil::getRankingClassRangeStr(r.getTrophyRanking3 + 1, r.getTrophyRanking4));
    // The class pictures are the event's own trophies.
    for (int grade = 0; grade < 4; ++grade) {
        if (auto* sprite = panel ? panel->getChildByName<engine::Sprite>("trophy_" + std::to_string(grade)) : nullptr) {
            char file[64];
            std::snprintf(file, sizeof file, "ranking/trophy/trophy_%d_%d.png", r.rankingFileId, grade);
            VDUtil::CsbUtil::replaceImage(sprite, file);
        }
    }
    playOpening("show", "");
}

void PopupRankingClass::hide() {
    setButtonsTouchEnabled(false);
    // No callback is needed: the popup is not removed here.
    playClosing("hide", nullptr);
}

void PopupRankingClass::pushClose(engine::Ref*, TouchType type) {
    if (type == TouchType::kEnded) hide();
}
