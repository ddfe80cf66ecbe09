#include "scene/LaboScene.h"
#include "scene/BookScene.h"
#include "ad/HouseWall.h"
#include "scene/MainScene.h"
#include "scene/RecordScene.h"
#include "scene/field/FieldNodes.h"
#include "scene/DebugScene.h"

#include "Manager/GameManager.h"
#include "Manager/LayoutCache.h"
#include "Manager/SceneFlags.h"
#include "Manager/SoundManager.h"
#include "native/CommonNativeBridge.h"
#include "popup/PopupLaboSprout.h"
#include "popup/PopupMoreSprout.h"
#include "util/CsbUtil.h"
#include "Manager/LaboUtil.h"
#include "util/MasterValues.h"
#include "Manager/SproutUtil.h"
#include "util/StringUtil.h"
#include "Manager/TutorialUtil.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerCustom.h"
#include "engine/Label.h"
#include "engine/LayoutLoader.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/Timeline.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "util/NumberUtil.h"

#include <boost/format.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

using mainscene::setText;
using VDUtil::LaboUtil;
using VDUtil::StringUtil;
using VDUtil::TutorialUtil;

namespace {

void setChildVisible(engine::Node* root, const std::string& name, bool visible) {
    if (engine::Node* node = root ? root->getChildByName(name) : nullptr) node->setVisible(visible);
}

// A list item of the row's own size holding `row`.
engine::Node* listItem(engine::Node* row) {
    auto* item = engine::ui::Layout::create();
    item->setContentSize(row->getContentSize());
    item->addChild(row);
    return item;
}

}  // namespace

LaboScene::LaboScene() = default;

LaboScene::~LaboScene() { unschedule(kCashTimer); }

LaboScene* LaboScene::create() { return engine::finishCreate(new LaboScene()); }

engine::Scene* LaboScene::createScene() {
    LaboScene* labo = create();
    if (!labo) return nullptr;
    auto* scene = engine::Scene::create();
    scene->addChild(labo);
    return scene;
}

bool LaboScene::init() {
    // 1. The scene type.
    if (!SceneVex::init()) return false;
    setName("LaboScene");
    // Clears the class-wide press state; the timer that would end a lock-out sits on the previous
    // scene's layout and may never fire once that is gone.
    initBtn();
    SceneFlags::getInstance()->setCurrentSceneType(kSceneLabo);

    // 2. The root layout, top-aligned; the header without the field's money, title, ranking and medal.
    engine::Node* csb = LayoutCache::getInstance()->getNodeFromCachedCsbData(kLayoutFile);
    if (!csb) {
        engine::Log::error("LaboScene: %s could not be built", kLayoutFile);
        return false;
    }
    const float screenHeight = engine::Director::getInstance()->getVisibleSize().height;
    csb->setPositionY(screenHeight - csb->getContentSize().height);
    addChild(csb);
    setCsb(csb);
    setCommonHeader(csb->getChildByName("common_header"));
    // Treated as fatal, like a missing root layout, because the lines below use the header without
    // a null check. Missing lists, background or popups merely leave their part out.
    if (!m_commonHeader) {
        engine::Log::error("LaboScene: %s has no common_header", kLayoutFile);
        return false;
    }
    updateNotificationLabo();
    updateNotificationRecord();
    for (const char* name : {"yen_bg", "text_yen", "text_yen_label", "text_title", "ranking", "medal"})
        setChildVisible(m_commonHeader, name, false);
    if (auto* own = m_commonHeader->getChildByName<engine::ui::Widget>("nav_0")) {
        own->setEnabled(false);
        own->setTouchEnabled(false);
    }

    // 3. The tabs.
    if (engine::Node* tab = csb->getChildByName("tab")) {
        addBtnDefaultInfo(kButtonGradeTab, tab, "//btn_grade");
        // Blocked during an upgrade, because the grade tab calls updateLaboUI, which stops the
        // actions on m_gradeContents and with them the animation whose end leaves the scene.
        registerBtnFuncEnded(kButtonGradeTab, [this](engine::Ref*, engine::ui::Widget::kTouchEventType) {
            if (!m_isUpgrading) switchTab(kStateGrade);
        });
        addBtnDefaultInfo(kButtonLaboTab, tab, "//btn_labo");
        registerBtnFuncEnded(kButtonLaboTab, [this](engine::Ref*, engine::ui::Widget::kTouchEventType) {
            if (!m_isUpgrading) switchTab(kStateLabo);
        });
    }

    // 4-5. The grade's background; the header's ways out.
    buildBackground();
    wireHeader();

    // 6-9. The two lists.
    buildLaboList();
    buildGradeList();

    // 10. The grade tab first exactly when a grade can be bought.
    switchTab(LaboUtil::canUpgradeLabo() ? kStateGrade : kStateLabo);

    // 11. Curtain, popups, listeners.
    showFadeOut([] {});
    // Ten below kTutorialPopupZOrder, so that a node at that order covers an open popup. A popup
    // that could not be created stays null, and the handlers that use it check for that.
    if ((m_laboSproutPopup = PopupLaboSprout::create())) addChild(m_laboSproutPopup, kTutorialPopupZOrder - 10);
    if ((m_moreSproutPopup = PopupMoreSprout::create())) addChild(m_moreSproutPopup, kTutorialPopupZOrder - 10);
    addListener();
    NativeExt::CommonNativeBridge::sendScreen("LaboScene");
    return true;
}

void LaboScene::buildBackground() {
    engine::Node* panel = m_csb->getChildByName("panel_bg");
    if (!panel) return;
    const std::string file = VDUtil::CsbUtil::getBackgroundCsbFileName(
        GameManager::getInstance()->getLaboratoryGrade());
    engine::Node* background = LayoutCache::getInstance()->getNodeFromCachedCsbData(file);
    if (!background) {
        engine::Log::error("LaboScene: the background %s could not be built", file.c_str());
        return;
    }
    // The panel reaches down to the window's bottom; the picture stays at its top.
    const float screenHeight = engine::Director::getInstance()->getVisibleSize().height;
    m_panelHeight = panel->getContentSize().height;
    const float extra = std::max(0.0f, screenHeight - m_panelHeight);
    m_panelGrowth = extra;
    m_backgroundNode = background;
    panel->setContentSize(engine::Size(panel->getContentSize().width, panel->getContentSize().height + extra));
    panel->setPositionY(panel->getPositionY() - extra);
    m_backgroundHeight = background->getContentSize().height;
    background->setPositionY(panel->getContentSize().height - m_backgroundHeight);
    VDUtil::CsbUtil::extendGroundDown(background->getChildByName<engine::Sprite>("base"), background->getPositionY());
    setChildVisible(background, "PR", false);
    panel->addChild(background);
    if (engine::Timeline* timeline = engine::LayoutLoader::createTimeline(file)) {
        background->runAction(timeline);
        if (timeline->isAnimationInfoExists("bg_stop")) timeline->play("bg_stop", false);
    }
}

void LaboScene::layOutForHeightChange(float dy) {
    m_csb->setPositionY(m_csb->getPositionY() + dy);
    if (m_houseWall) m_houseWall->followVisibleSize();
    const float height = engine::Director::getInstance()->getVisibleSize().height;
    if (engine::Node* panel = m_csb->getChildByName("panel_bg"); panel && m_panelHeight > 0.0f) {
        // The panel reaches the window's bottom (never shorter than its layout); the picture stays at its top.
        const float grow = std::max(0.0f, height - m_panelHeight) - m_panelGrowth;
        m_panelGrowth += grow;
        panel->setContentSize(engine::Size(panel->getContentSize().width, panel->getContentSize().height + grow));
        panel->setPositionY(panel->getPositionY() - grow);
        if (m_backgroundNode) {
            m_backgroundNode->setPositionY(panel->getContentSize().height - m_backgroundHeight);
            VDUtil::CsbUtil::extendGroundDown(m_backgroundNode->getChildByName<engine::Sprite>("base"),
                                              m_backgroundNode->getPositionY());
        }
    }
    if (m_backgroundHeight <= 0.0f) return;
    for (engine::ui::ListView* list : {m_laboList, m_gradeList}) {
        if (!list) continue;
        list->setContentSize(engine::Size(list->getContentSize().width, list->getContentSize().height + dy));
        list->setPositionY(list->getPositionY() - dy);
    }
}

void LaboScene::wireHeader() {
    struct Way {
        int key;
        const char* node;
        int target;
    };
    const Way ways[] = {{kButtonBack, "btn_back", kSceneMain},
                        {kButtonBook, "nav_1", kSceneBook},
                        {kButtonRecord, "nav_2", kSceneRecord}};
    setChildVisible(m_commonHeader, "btn_back", true);
    for (const Way& way : ways) {
        addBtnDefaultInfo(way.key, m_commonHeader, way.node);
        // Copied because the callback outlives this loop and the local table that way refers to.
        const int target = way.target;
        registerBtnFuncEnded(way.key,
                             [this, target](engine::Ref*, engine::ui::Widget::kTouchEventType) { goTo(target); });
    }
    updateCommonHeaderTutorialOpacity();
    // Screens not part of this build stay locked, as on the field.
    for (const Way& way : ways) {
        if (MainScene::isSceneAvailable(way.target)) continue;
        if (auto* button = m_commonHeader->getChildByName<engine::ui::Widget>(way.node)) {
            button->setOpacity(153);
            button->setTouchEnabled(false);
        }
    }
}

void LaboScene::goTo(int target) {
    if (m_isMovingScene) return;
    showFadeIn([this, target] { moveScene(target); }, kFadeBack);
}

// Moves the bottom edge and keeps the top: with a 1136 window and a 960 background, a 600 high
// list becomes 776 high and moves down by 176. A window shorter than the background makes grow
// negative and shortens the list instead; without a background height the list keeps its size.
void LaboScene::stretchList(engine::ui::ListView* list) {
    const float screenHeight = engine::Director::getInstance()->getVisibleSize().height;
    const float grow = m_backgroundHeight > 0.0f ? screenHeight - m_backgroundHeight : 0.0f;
    list->setContentSize(engine::Size(list->getContentSize().width, list->getContentSize().height + grow));
    list->setPositionY(list->getPositionY() - grow);
}

void LaboScene::buildLaboList() {
    m_laboList = m_csb->getChildByName<engine::ui::ListView>("list_view_0");
    if (!m_laboList) {
        engine::Log::error("LaboScene: %s has no list_view_0", kLayoutFile);
        return;
    }
    m_laboList->setItemsMargin(0.0f);
    m_laboList->setClippingEnabled(true);
    m_laboList->setBounceEnabled(false);
    stretchList(m_laboList);

    // The first item: more of the game's family, and the ad wall's place.
    if (engine::Node* other = engine::LayoutLoader::createNode(kOtherFile)) {
        addBtnDefaultInfo(kButtonMore, other, "btn_more");
        registerBtnFuncEnded(kButtonMore, [this](engine::Ref*, engine::ui::Widget::kTouchEventType) {
            if (m_moreSproutPopup) m_moreSproutPopup->show();
        });
        // The ad wall slides up over the laboratory; it is made once, hidden, as a child of the scene.
        if (!m_houseWall) m_houseWall = Vendelo::HouseWall::create(this, Vendelo::HouseWall::kCategoryHouchi);
        setChildVisible(other, "btn_wall", m_houseWall != nullptr);
        // The two sit side by side; alone, the family's button takes the middle of the row.
        if (!m_houseWall)
            if (engine::Node* more = other->getChildByName("btn_more"))
                more->setPositionX(other->getContentSize().width / 2);
        addBtnDefaultInfo(kButtonWall, other, "btn_wall");
        registerBtnFuncEnded(kButtonWall, [this](engine::Ref*, engine::ui::Widget::kTouchEventType) {
            if (m_houseWall) m_houseWall->show();
        });
        m_laboList->pushBackCustomItem(listItem(other));
    }

    // The kinds found, in catalogue order (a later record with the same place replaces an earlier one).
    std::map<int, int> byOrder;
    for (const auto& [sproutId, base] : m_gameManager->getBaseMap()) byOrder[base.displayOrder] = sproutId;
    std::vector<int> found;
    const auto& users = m_gameManager->getUserSproutMap();
    for (const auto& [order, sproutId] : byOrder) {
        const auto user = users.find(sproutId);
        if (user != users.end() && user->second.count >= 1) found.push_back(sproutId);
    }
    for (size_t i = 0; i < found.size(); i += 2) {
        engine::Node* row = engine::LayoutLoader::createNode(kRowFile);
        if (!row) {
            engine::Log::error("LaboScene: %s could not be built", kRowFile);
            break;
        }
        engine::Node* first = row->getChildByName("contents_0");
        engine::Node* second = row->getChildByName("contents_1");
        if (first) {
            m_contentsBySprout[found[i]] = first;
            updateSproutContentsBody(first, found[i]);
        }
        if (second) {
            const bool pair = i + 1 < found.size();
            second->setVisible(pair);
            if (pair) {
                m_contentsBySprout[found[i + 1]] = second;
                updateSproutContentsBody(second, found[i + 1]);
            }
        }
        m_laboList->pushBackCustomItem(listItem(row));
    }
    m_laboList->jumpToTop();
}

void LaboScene::buildGradeList() {
    m_gradeList = m_csb->getChildByName<engine::ui::ListView>("list_view_1");
    if (!m_gradeList) {
        engine::Log::error("LaboScene: %s has no list_view_1", kLayoutFile);
        return;
    }
    m_gradeList->setItemsMargin(0.0f);
    m_gradeList->setClippingEnabled(true);
    m_gradeList->setBounceEnabled(false);
    stretchList(m_gradeList);
    m_gradeContents = engine::LayoutLoader::createNode(kGradeFile);
    if (!m_gradeContents) {
        engine::Log::error("LaboScene: %s could not be built", kGradeFile);
        return;
    }
    m_gradeList->pushBackCustomItem(listItem(m_gradeContents));
    addBtnDefaultInfo(kButtonUpgrade, m_gradeContents, "btn_ok");
    registerBtnFuncEnded(kButtonUpgrade, [this](engine::Ref* sender, engine::ui::Widget::kTouchEventType type) {
        pushUpgradeLabo(sender, type);
    });
    // Has to follow the registration, which sets the sound back to se_button.
    if (ButtonVex* vex = getButtonVex(kButtonUpgrade)) vex->setPushSE("se_coin");
    m_gradeList->jumpToTop();
    updateLaboUI();
}

// Puts a fresh timeline on the tab in place of the last one and shows just the list of the given
// state. The lists must be built by now, or their visibility is not set. Opening the grade tab
// also refreshes cash and cost, which may have changed since.
void LaboScene::switchTab(kState state) {
    m_state = state;
    engine::Node* tab = m_csb ? m_csb->getChildByName("tab") : nullptr;
    engine::Timeline* timeline = tab ? engine::LayoutLoader::createTimeline(kTabFile) : nullptr;
    if (timeline) {
        tab->stopAllActions();
        tab->runAction(timeline);
    }
    if (m_laboList) m_laboList->setVisible(state == kStateLabo);
    if (m_gradeList) m_gradeList->setVisible(state == kStateGrade);
    if (state == kStateGrade) updateLaboUI();
    if (timeline) timeline->play(state == kStateLabo ? "tab_labo" : "tab_grade", false);
}

int LaboScene::getSproutButtonState(int sproutId) const { return buttonStateOf(LaboUtil::researchOffer(sproutId)); }

int LaboScene::buttonStateOf(const VDUtil::ResearchOffer& offer) {
    using kState = VDUtil::ResearchOffer::kState;
    if (offer.state == kState::kFixedRank) return kButtonFixedRank;
    if (offer.state == kState::kMaxRank) return kButtonMaxRank;
    if (offer.enoughHarvests()) return kButtonResearch;
    return kButtonNeedsHarvests;
}

void LaboScene::updateSproutContentsBody(engine::Node* cell, int sproutId) {
    if (!cell) return;
    const auto& bases = m_gameManager->getBaseMap();
    const auto base = bases.find(sproutId);
    if (base == bases.end()) {
        engine::Log::error("LaboScene: sprout %d has no catalogue record", sproutId);
        return;
    }
    const VDUtil::ResearchOffer offer = LaboUtil::researchOffer(sproutId);
    const int rank = offer.rank;

    // 1-2. Number, name, picture.
    setText(
        cell, "text_number",
        base->second.notIncludeCompRate ? std::string("???") : StringUtil::zeroPadNumber(base->second.displayOrder, 3));
    setText(cell, "text_name", base->second.name);
    if (engine::Node* panel = cell->getChildByName("panel_pirrin")) {
        VDUtil::CsbUtil::replaceImage(panel->getChildByName<engine::Sprite>("pirrin"),
                                      "pirrin/original/pirrin_" + StringUtil::zeroPadNumber(sproutId - 1, 3) + ".png");
    }
    // 3-4. Stars and the selling price.
    if (engine::Node* stars = cell->getChildByName("node_rank")) {
        for (int i = 0; i < 5; ++i) setChildVisible(stars, (boost::format("rank_%d") % i).str(), i < rank);
    }
    setText(cell, "text_get", "+" + StringUtil::commaFormat(VDUtil::SproutUtil::getPrice(sproutId)));

    // 5. The research button and what it says when it cannot research.
    auto* button = cell->getChildByName<engine::ui::Widget>("btn_select");
    auto* text = cell->getChildByName<engine::Label>("text_select");
    const int state = buttonStateOf(offer);
    if (button) {
        const bool research = state == kButtonResearch;
        button->setEnabled(research);
        button->setBright(research);
        button->setTouchEnabled(research);
        if (research) {
            button->addTouchEventListener(
                [this, sproutId](engine::Ref* sender, engine::ui::Widget::kTouchEventType type) {
                    if (type != engine::ui::Widget::kTouchEventType::kEnded || shouldCancelTap(sender)) return;
                    if (m_isMovingScene || m_isUpgrading || !m_laboSproutPopup || m_laboSproutPopup->isCsbVisible())
                        return;
                    m_soundManager->playSE("se_button");
                    m_laboSproutPopup->show(sproutId);
                });
        } else {
            button->addTouchEventListener(nullptr);
        }
    }
    if (text) {
        text->setVisible(state != kButtonResearch);
        switch (state) {
            case kButtonMaxRank: text->setString("限界まで\n研究しました"); break;
            case kButtonFixedRank: text->setString("このもやしは\n研究できません"); break;
            case kButtonNeedsHarvests: {
                if (offer.hasCondition) {
                    text->setString(
                        (boost::format("次の研究まで\nあと%d本") % std::max(0, offer.pickCount - offer.count)).str());
                } else {
                    // A missing rank-up condition: the research is off and says so.
                    text->setString("研究できません");
                }
                break;
            }
            default: break;
        }
    }

    // 6. The research tutorial points at sprout 1.
    if (button && sproutId == 1 && TutorialUtil::canStartTutorial("researchSprout2") &&
        !button->getChildByName(TutorialUtil::kArrowName)) {
        const engine::Size& size = button->getContentSize();
        if (engine::Node* arrow = TutorialUtil::createTutorialArrow(engine::Vec2(size.width / 2, size.height / 2),
                                                                    "push_up")) {
            button->addChild(arrow);
            m_arrowButton = button;
        }
    }
}

void LaboScene::updateLaboUI() {
    if (!m_gradeContents) return;
    const int grade = m_gameManager->getLaboratoryGrade();
    engine::Timeline* timeline = engine::LayoutLoader::createTimeline(kGradeFile);
    if (timeline) {
        m_gradeContents->stopAllActions();
        m_gradeContents->runAction(timeline);
    }
    auto* ok = m_gradeContents->getChildByName<engine::ui::Widget>("btn_ok");
    auto* thumb = m_gradeContents->getChildByName<engine::Sprite>("//thumb");
    const auto& labs = m_gameManager->getLaboratoryMap();
    const VDUtil::GradeOffer offer = LaboUtil::gradeOffer();

    if (offer.state != VDUtil::GradeOffer::kState::kTopGrade) {
        if (timeline) timeline->gotoFrameAndPause(0);
        engine::Node* next = m_gradeContents->getChildByName("node_next");
        if (engine::Node* badge = next ? next->getChildByName("badge_0") : nullptr)
            setText(badge, "text_grade_0", std::to_string(grade));
        if (engine::Node* badge = next ? next->getChildByName("badge_1") : nullptr)
            setText(badge, "text_grade_1", std::to_string(grade + 1));
        setText(m_gradeContents, "text_grade_3", (boost::format("グレード%d") % (grade + 1)).str());
        const auto lab = labs.find(grade + 1);
        if (lab != labs.end())
            setText(m_gradeContents, "text_grade_name", lab->second.secret ? std::string("???") : lab->second.name);
        setText(m_gradeContents->getChildByName("info_0"), "text_cost",
                offer.hasCost() ? StringUtil::commaFormat(offer.cost) : std::string("---"));
        if (!m_isUpgrading) m_displayedCash = m_gameManager->getYen();
        setText(m_gradeContents->getChildByName("info_1"), "text_cash", StringUtil::commaFormat(m_displayedCash));
        VDUtil::CsbUtil::replaceImageFitting(thumb, "thumb/thumb_" + StringUtil::zeroPadNumber(grade, 2) + "_0.jpg",
                                             kThumbBox);

        if (ok) {
            // A grade whose record is missing is a master-data fault: never offered.
            const bool payable = offer.affordable() && !m_isUpgrading;
            ok->setEnabled(payable);
            ok->setBright(payable);
            ok->setTouchEnabled(payable);
            if (!TutorialUtil::isFinishedTutorial("researchLabo1")) {
                ok->setTouchEnabled(false);
            } else if (TutorialUtil::canStartTutorial("researchLabo2")) {
                ok->removeAllChildren();
                const engine::Size& size = ok->getContentSize();
                if (engine::Node* arrow = TutorialUtil::createTutorialArrow(
                        engine::Vec2(size.width / 2, size.height / 2), "push_up"))
                    ok->addChild(arrow);
            }
        }
        return;
    }

    // The top grade: nothing more to buy.
    setText(m_gradeContents, "text_grade_3", (boost::format("グレード%d") % grade).str());
    if (const auto lab = labs.find(grade); lab != labs.end())
        setText(m_gradeContents, "text_grade_name", lab->second.name);
    if (timeline) timeline->play("labo_max", false);
    VDUtil::CsbUtil::replaceImageFitting(thumb, "thumb/thumb_13_1.jpg", kThumbBox);
    if (ok) ok->setTouchEnabled(false);
}

void LaboScene::pushUpgradeLabo(engine::Ref*, engine::ui::Widget::kTouchEventType type) {
    if (type != engine::ui::Widget::kTouchEventType::kEnded || m_isUpgrading || m_isMovingScene) return;
    const uint64_t yenBefore = m_gameManager->getYen();
    uint64_t cost = 0;
    const LaboUtil::kPurchase result = LaboUtil::upgradeLabo(&cost);
    if (result != LaboUtil::kPurchase::kDone) {
        engine::Log::warning("LaboScene: grade %d not bought (%d)", m_gameManager->getLaboratoryGrade() + 1,
                             static_cast<int>(result));
        updateLaboUI();
        return;
    }
    m_isUpgrading = true;
    if (auto* ok = m_gradeContents ? m_gradeContents->getChildByName<engine::ui::Widget>("btn_ok") : nullptr) {
        ok->setTouchEnabled(false);
        ok->removeAllChildren();
    }
    // The field greets the new grade when it next opens, however the player leaves.
    SceneFlags::getInstance()->setLaboGradeUpPending(true);
    runAction(engine::Sequence::create(engine::DelayTime::create(VDUtil::MasterValues::parameter("delaySeGradeup")),
                                       engine::CallFunc::create([this] { m_soundManager->playSE("se_gradeup"); })));

    // The cash counts down over 30 ticks; an amount below 30 yen by fractions of one.
    const double step = static_cast<double>(cost) / kCashTicks;
    m_cashStep = VDUtil::NumberUtil::toInteger<uint64_t>(step);
    if (m_cashStep == 0) m_cashStepFraction = static_cast<float>(step);
    m_displayedCash = yenBefore;
    updateLaboTextYen();

    engine::Timeline* timeline = m_gradeContents ? engine::LayoutLoader::createTimeline(kGradeFile) : nullptr;
    auto leave = [this] { showFadeIn([this] { moveScene(kSceneMain); }, kFadeBack); };
    if (!timeline) {
        leave();
        return;
    }
    m_gradeContents->stopAllActions();
    m_gradeContents->runAction(timeline);
    if (!timeline->play("labo", false, leave)) leave();
}

void LaboScene::updateLaboTextYen() {
    const uint64_t yen = m_gameManager->getYen();
    // The amounts are unsigned. If the balance has caught up with or passed the display, the
    // display takes it over, so the subtraction below cannot wrap around.
    if (yen >= m_displayedCash) m_displayedCash = yen;
    if (m_cashStep != 0) {
        // Takes the smaller of step and remainder, so the count stops exactly on the balance: 10
        // left with a step of 33 takes 10.
        m_displayedCash -= std::min(m_cashStep, m_displayedCash - yen);
    } else {
        m_cashFractionSum += m_cashStepFraction;
        if (m_cashFractionSum >= 1.0f && m_displayedCash > yen) m_displayedCash -= 1;
    }
    if (m_gradeContents)
        setText(m_gradeContents->getChildByName("info_1"), "text_cash", StringUtil::commaFormat(m_displayedCash));
    // One tick arms the next until the display matches the balance. The kCashTimer key lets
    // onMoveScene and the destructor cancel a pending tick.
    if (m_displayedCash > yen) scheduleOnce([this](float) { updateLaboTextYen(); }, kCashTickSeconds, kCashTimer);
}

void LaboScene::addListener() {
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    auto* research = engine::EventListenerCustom::create(kResearchEvent, [this](engine::EventCustom* event) {
        // The event carries a pointer to the id. Without it there is no cell to refresh, so the
        // handler stops before the sound and the notification.
        const int* sproutId = event ? event->getPayloadAs<int>() : nullptr;
        if (!sproutId) {
            engine::Log::error("LaboScene: %s came without a sprout id", kResearchEvent);
            return;
        }
        runAction(engine::Sequence::create(engine::DelayTime::create(VDUtil::MasterValues::parameter("delaySeRankup")),
                                           engine::CallFunc::create([this] { m_soundManager->playSE("se_rankup"); })));
        // Looked up with find, so an id without a cell is logged and adds no empty entry to the
        // map. The notification below is refreshed either way.
        const auto cell = m_contentsBySprout.find(*sproutId);
        if (cell == m_contentsBySprout.end()) {
            engine::Log::error("LaboScene: sprout %d was researched but has no cell", *sproutId);
        } else {
            updateSproutContentsBody(cell->second, *sproutId);
        }
        updateNotificationLabo();
    });
    dispatcher->addEventListenerWithSceneGraphPriority(research, this);
    auto* tutorial = engine::EventListenerCustom::create(kResearchTutorialEvent,
                                                         [this](engine::EventCustom*) { eventResearchSproutCB(); });
    dispatcher->addEventListenerWithSceneGraphPriority(tutorial, this);
}

// Closes the research tutorial: the arrow goes, the tutorial popup shows, and its callback closes
// the research popup, whose hide callback leaves for the field. When that tutorial cannot start,
// the event is ignored.
void LaboScene::eventResearchSproutCB() {
    if (!TutorialUtil::canStartTutorial("researchSprout2")) return;
    if (m_arrowButton) m_arrowButton->removeAllChildren();
    showTutorialPopup("researchSprout2", [this] {
        if (!m_laboSproutPopup) return;
        // Set before hide is called, so that this very closing triggers it.
        m_laboSproutPopup->setHideCB([this] { showFadeIn([this] { moveScene(kSceneMain); }, kFadeBack); });
        m_laboSproutPopup->hide(PopupLaboSprout::kCloseAfterResearch);
    });
}

void LaboScene::onMoveScene(int target) {
    // Cancelled before the scene is replaced, because a pending tick captures this object and
    // would still work on its labels.
    unschedule(kCashTimer);
    replaceSceneWith(target, {kSceneMain, kSceneDebug, kSceneRecord, kSceneBook});
}
