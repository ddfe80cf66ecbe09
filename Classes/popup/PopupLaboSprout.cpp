#include "popup/PopupLaboSprout.h"

#include "Manager/GameManager.h"
#include "Manager/SoundManager.h"
#include "util/CsbUtil.h"
#include "Manager/LaboUtil.h"
#include "Manager/SproutUtil.h"
#include "util/StringUtil.h"
#include "Manager/TutorialUtil.h"

#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/EventDispatcher.h"
#include "engine/Label.h"
#include "engine/LayoutLoader.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/Timeline.h"

#include <boost/format.hpp>

#include <algorithm>

using VDUtil::LaboUtil;
using VDUtil::StringUtil;

namespace {

// Does nothing when the parent or the label is missing, which lets show() pass the result of a
// failed lookup straight in.
void setText(engine::Node* parent, const std::string& name, const std::string& text) {
    if (auto* label = parent ? parent->getChildByName<engine::Label>(name) : nullptr) label->setString(text);
}

// Stars are numbered 0 to 4 and the first `count` are visible: 3 shows stars 0, 1 and 2. A count
// above 5 shows the same as 5. Stars beyond the count are hidden explicitly, because the card is
// reused for other sprouts.
void showStars(engine::Node* info, const std::string& node, const char* format, int count) {
    engine::Node* stars = info ? info->getChildByName(node) : nullptr;
    if (!stars) return;
    for (int i = 0; i < 5; ++i) {
        if (engine::Node* star = stars->getChildByName((boost::format(format) % i).str())) star->setVisible(i < count);
    }
}

std::string rankBadge(int number) { return (boost::format("pirrin/rank/rank_%d.png") % number).str(); }

}  // namespace

PopupLaboSprout::PopupLaboSprout() = default;
PopupLaboSprout::~PopupLaboSprout() = default;

PopupLaboSprout* PopupLaboSprout::create() { return engine::finishCreate(new PopupLaboSprout()); }

bool PopupLaboSprout::init() {
    if (!initWithLayout(kLayoutFile)) return false;
    m_soundManager = SoundManager::getInstance();
    engine::Node* bg = popupBg();
    addBtnDefaultInfo(kButtonClose0, bg, "//btn_close_0");
    registerBtnFuncEnded(kButtonClose0, [this](engine::Ref* sender, engine::ui::Widget::kTouchEventType type) {
        pushClose0(sender, type);
    });
    addBtnDefaultInfo(kButtonClose1, bg, "//btn_close_1");
    registerBtnFuncEnded(kButtonClose1, [this](engine::Ref* sender, engine::ui::Widget::kTouchEventType type) {
        pushClose1(sender, type);
    });
    addBtnDefaultInfo(kButtonResearch, bg, "//btn_ok");
    registerBtnFuncEnded(kButtonResearch, [this](engine::Ref* sender, engine::ui::Widget::kTouchEventType type) {
        pushResearch(sender, type);
    });
    // Research costs money, so its button gets a coin sound of its own.
    if (ButtonVex* research = getButtonVex(kButtonResearch)) research->setPushSE("se_coin");
    return true;
}

engine::Node* PopupLaboSprout::popupBg() const { return getCsb() ? getCsb()->getChildByName("popup_bg") : nullptr; }

// Switches one button's touches without changing its look; show() and pushResearch() set the
// greyed state separately. A missing button is ignored.
void PopupLaboSprout::setButtonTouch(int key, bool enabled) {
    if (engine::ui::Widget* button = getButton(key)) button->setTouchEnabled(enabled);
}

void PopupLaboSprout::show(int sproutId) {
    const auto& bases = m_gameManager->getBaseMap();
    const auto base = bases.find(sproutId);
    const auto& users = m_gameManager->getUserSproutMap();
    const auto user = users.find(sproutId);
    if (base == bases.end() || user == users.end()) {
        engine::Log::error("PopupLaboSprout: sprout %d is not found or not in the player's records", sproutId);
        return;
    }
    // 1. Nothing takes touches until the card is open.
    setButtonTouch(kButtonResearch, false);
    setButtonTouch(kButtonClose0, false);
    setButtonTouch(kButtonClose1, false);
    m_sproutId = sproutId;
    m_hasResearched = false;
    unschedule(kCashTimer);
    const int rank = user->second.rank;
    engine::Node* bg = popupBg();

    // 2. The picture with the current and the next rank's badges (badge pictures 0 to 3 are ranks 2 to 5).
    if (engine::Node* panel = bg ? bg->getChildByName("panel_pirrin") : nullptr) {
        VDUtil::CsbUtil::replaceImage(panel->getChildByName<engine::Sprite>("pirrin_image"),
                                      "pirrin/main/pirrin_" + StringUtil::zeroPadNumber(sproutId - 1, 3) + ".png");
        if (auto* current = panel->getChildByName<engine::Sprite>("pirrin_rank_0")) {
            current->setVisible(rank > 1);
            if (rank > 1) VDUtil::CsbUtil::replaceImage(current, rankBadge(rank - 2));
        }
        VDUtil::CsbUtil::replaceImage(panel->getChildByName<engine::Sprite>("pirrin_rank_1"), rankBadge(rank - 1));
    }
    // 3. Number (the kind's id) and name.
    setText(bg, "text_number", StringUtil::zeroPadNumber(sproutId, 3));
    setText(bg, "text_name", base->second.name);
    // 4-5. Now and after the research.
    engine::Node* now = bg ? bg->getChildByName("info_0") : nullptr;
    showStars(now, "node_rank_0", "rank_0_%d", rank);
    setText(now, "text_get_0", "+" + StringUtil::commaFormat(VDUtil::SproutUtil::getPrice(sproutId)));
    engine::Node* after = bg ? bg->getChildByName("info_1") : nullptr;
    showStars(after, "node_rank_1", "rank_1_%d", rank + 1);
    setText(after, "text_get_1", "+" + StringUtil::commaFormat(VDUtil::SproutUtil::getPrice(sproutId, rank + 1)));
    // 6-7. The price and the cash.
    const VDUtil::ResearchOffer offer = LaboUtil::researchOffer(sproutId);
    setText(bg ? bg->getChildByName("info_2") : nullptr, "text_cost",
            offer.hasCondition ? StringUtil::commaFormat(offer.price) : "---");
    m_displayedCash = m_gameManager->getYen();
    setText(bg ? bg->getChildByName("info_3") : nullptr, "text_cash", StringUtil::commaFormat(m_displayedCash));
    // 8. Research only when it can be paid (and its condition exists).
    const bool payable = offer.enoughYen;
    if (engine::ui::Widget* research = getButton(kButtonResearch)) {
        research->setEnabled(payable);
        research->setBright(payable);
        research->removeAllChildren();
    }

    // 9. Open; research and the first close take touches once the card stands.
    auto opened = [this, payable] {
        setButtonTouch(kButtonResearch, payable);
        setButtonTouch(kButtonClose0, true);
        setButtonTouch(kButtonClose1, false);
    };
    if (!playOpening("show", "loop", [opened](engine::Timeline*) { opened(); })) opened();

    // 10. The research tutorial points at the research button.
    if (sproutId == 1 && VDUtil::TutorialUtil::canStartTutorial("researchSprout2")) {
        if (engine::ui::Widget* research = getButton(kButtonResearch)) {
            const engine::Size& size = research->getContentSize();
            if (engine::Node* arrow = VDUtil::TutorialUtil::createTutorialArrow(
                    engine::Vec2(size.width / 2, size.height / 2), "push_up"))
                research->addChild(arrow);
        }
    }
}

void PopupLaboSprout::pushResearch(engine::Ref*, engine::ui::Widget::kTouchEventType type) {
    // Acts on the release of a press, once per opening, and not before a successful show(), as the
    // id starts at -1.
    if (type != engine::ui::Widget::kTouchEventType::kEnded || m_hasResearched || m_sproutId < 0) return;
    // 1. No second research and no close until the animation has run.
    setButtonTouch(kButtonResearch, false);
    setButtonTouch(kButtonClose0, false);
    // 2-3. Charged once, the rank raised and saved.
    uint64_t price = 0;
    const LaboUtil::kPurchase result = LaboUtil::researchSprout(m_sproutId, &price);
    // Nothing was bought: the first close comes back so the player can leave, and research is
    // greyed out. m_hasResearched stays false, and neither the event nor the animation follows.
    if (result != LaboUtil::kPurchase::kDone) {
        engine::Log::warning("PopupLaboSprout: sprout %d not researched (%d)", m_sproutId, static_cast<int>(result));
        setButtonTouch(kButtonClose0, true);
        if (engine::ui::Widget* research = getButton(kButtonResearch)) {
            research->setEnabled(false);
            research->setBright(false);
        }
        return;
    }
    m_hasResearched = true;
    // Integer division: a price of 1000 gives steps of 50. A price below 20 gives 0, which
    // updateTextCost() treats as a jump to the final amount.
    m_cashStep = price / kCashTicks;
    // 4. The laboratory redraws the sprout's cell.
    engine::EventCustom event(std::string("EVENT_RESEARCH_SPROUT"));
    event.setPayload(m_sproutId);
    engine::Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
    // 5. The cash counts down.
    updateTextCost();
    // 6. The research plays; then only the second close remains.
    engine::Timeline* timeline = engine::LayoutLoader::createTimeline(kLayoutFile);
    // Common ending of the three paths below. A null timeline means there is nothing to loop; the
    // second close is enabled either way.
    auto researched = [this](engine::Timeline* played) {
        if (played) played->play("loop_labo", true);
        setButtonTouch(kButtonClose1, true);
        if (VDUtil::TutorialUtil::canStartTutorial("researchSprout2"))
            engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(
                "EVENT_RESEARCH_SPROUT_TUTORIAL");
    };
    if (!timeline) {
        researched(nullptr);
        return;
    }
    // Stops the opening's loop, so that two timelines do not drive the same nodes.
    getCsb()->stopAllActions();
    getCsb()->runAction(timeline);
    if (!timeline->play("labo", false, [researched, timeline] { researched(timeline); })) researched(nullptr);
}

// Takes one step at once, then repeats itself by timer until the real cash is reached. From 5000
// with a price of 1000 the texts run 4950, 4900 and so on, reaching 4000 on the 20th call.
void PopupLaboSprout::updateTextCost() {
    const uint64_t yen = m_gameManager->getYen();
    // The values are unsigned, so a step larger than the rest must stop at 0 rather than wrap
    // round to a huge number.
    m_displayedCash = m_displayedCash > m_cashStep ? m_displayedCash - m_cashStep : 0;
    // Catches the remainder of the division: with a price of 1010 the 20th call shows 4000, and
    // the 21st would show 3950 but is set to the real 3990. A zero step ends here too, which keeps
    // the timer from repeating forever.
    if (m_displayedCash < yen || m_cashStep == 0) m_displayedCash = yen;
    engine::Node* bg = popupBg();
    setText(bg ? bg->getChildByName("info_3") : nullptr, "text_cash", StringUtil::commaFormat(m_displayedCash));
    if (m_displayedCash > yen) scheduleOnce([this](float) { updateTextCost(); }, kCashTickSeconds, kCashTimer);
}

// The type has to match the state the card is in, since the closing animation starts from the look
// before or after the research.
void PopupLaboSprout::hide(kCloseType type) {
    setButtonsTouchEnabled(false);
    playClosing(type == kCloseBeforeResearch ? "hide" : "hide_labo", [this] {
        // The tutorial arrow goes after the closing has ended, so it does not vanish while the
        // card is still visible.
        if (engine::ui::Widget* research = getButton(kButtonResearch)) research->removeAllChildren();
        runHideCB(kHideCBUse::kOnce);
    });
}

void PopupLaboSprout::pushClose0(engine::Ref*, engine::ui::Widget::kTouchEventType type) {
    if (type == engine::ui::Widget::kTouchEventType::kEnded) hide(kCloseBeforeResearch);
}

void PopupLaboSprout::pushClose1(engine::Ref*, engine::ui::Widget::kTouchEventType type) {
    if (type == engine::ui::Widget::kTouchEventType::kEnded) hide(kCloseAfterResearch);
}
