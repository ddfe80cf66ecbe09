#include "popup/PopupTutorial.h"

#include "Manager/GameManager.h"
#include "util/MasterValues.h"
#include "util/TutorialUtil.h"

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/LayoutLoader.h"
#include "engine/Log.h"
#include "engine/Timeline.h"

PopupTutorial::PopupTutorial() = default;
PopupTutorial::~PopupTutorial() = default;

PopupTutorial* PopupTutorial::create() {
    auto* popup = new PopupTutorial();
    if (!popup->init()) {
        delete popup;
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

bool PopupTutorial::init() {
    if (!engine::Node::init()) return false;
    initBtn();
    m_gameManager = GameManager::getInstance();
    m_csb = engine::LayoutLoader::createNode(kLayoutFile);
    if (!m_csb) return false;
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    m_csb->setPosition(engine::Vec2(visible.width / 2, visible.height / 2));
    setContentSize(m_csb->getContentSize());
    addChild(m_csb);
    m_csb->setVisible(false);
    addBtnDefaultInfo(kButtonOk, m_csb, "//btn_ok");
    registerBtnFuncEnded(kButtonOk, [this](engine::Ref* sender, engine::ui::Widget::kTouchEventType type) {
        pushClose(sender, type);
    });
    return true;
}

void PopupTutorial::setOkTouchEnabled(bool enabled) {
    if (engine::ui::Widget* ok = getButton(kButtonOk)) ok->setTouchEnabled(enabled);
}

void PopupTutorial::show(const std::string& key) {
    m_currentKey = key;
    commonShow("show");
}

void PopupTutorial::commonShow(const std::string& animationName) {
    setOkTouchEnabled(false);
    unschedule(kOkTimerKey);
    const auto& tutorials = m_gameManager->getTutorialMap();
    const auto it = tutorials.find(m_currentKey);
    if (it == tutorials.end()) {
        engine::Log::error("PopupTutorial: no tutorial step \"%s\"", m_currentKey.c_str());
    } else if (engine::Node* bg = m_csb->getChildByName("tutorial_bg")) {
        if (auto* text = dynamic_cast<engine::Label*>(bg->getChildByName("text_tutorial"))) text->setString(it->second.value);
    }
    m_csb->setVisible(true);
    m_csb->stopAllActions();
    engine::Timeline* timeline = engine::LayoutLoader::createTimeline(kLayoutFile);
    if (!timeline) {
        setOkTouchEnabled(true);
        return;
    }
    m_csb->runAction(timeline);
    timeline->play(animationName, false, [this, timeline] {
        scheduleOnce([this](float) { setOkTouchEnabled(true); },
                     VDUtil::MasterValues::parameter("delayTutorialPopupClose"), kOkTimerKey);
        timeline->play("loop", true);
    });
}

void PopupTutorial::pushClose(engine::Ref*, engine::ui::Widget::kTouchEventType type) {
    if (type != engine::ui::Widget::kTouchEventType::kEnded) return;
    const auto& tutorials = m_gameManager->getTutorialMap();
    const auto it = tutorials.find(m_currentKey);
    if (it == tutorials.end() || !it->second.nextPage) {
        hide();
        return;
    }
    showNextPage();
    initBtn();
}

void PopupTutorial::showNextPage() {
    const int step = VDUtil::TutorialUtil::getTutorialStep(m_currentKey);
    for (const auto& [key, record] : m_gameManager->getTutorialMap()) {
        if (record.id == step + 1) m_currentKey = key;
    }
    m_gameManager->setTutorialStep(m_gameManager->getTutorialStep() + 1);
    commonShow("page");
}

void PopupTutorial::hide() {
    setOkTouchEnabled(false);
    m_csb->stopAllActions();
    auto finish = [this] {
        m_csb->setVisible(false);
        // The callback may remove this popup: run a copy, never the member itself.
        if (std::function<void()> callback = m_hideCB) callback();
    };
    engine::Timeline* timeline = engine::LayoutLoader::createTimeline(kLayoutFile);
    if (!timeline) {
        finish();
        return;
    }
    m_csb->runAction(timeline);
    timeline->play("hide", false, finish);
}
