#include "popup/PopupVex.h"

#include "Manager/GameManager.h"
#include "ui/ButtonLock.h"

#include "engine/Director.h"
#include "engine/LayoutLoader.h"
#include "engine/Log.h"
#include "engine/Timeline.h"

PopupVex::PopupVex() = default;
PopupVex::~PopupVex() = default;

bool PopupVex::initWithLayout(const std::string& layoutFile) {
    if (!engine::Node::init()) return false;
    initBtn();
    m_gameManager = GameManager::getInstance();
    m_layoutFile = layoutFile;
    m_csb = engine::LayoutLoader::createNode(layoutFile);
    if (!m_csb) {
        engine::Log::error("popup: cannot build the layout \"%s\"", layoutFile.c_str());
        return false;
    }
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    m_csb->setPosition(engine::Vec2(visible.width / 2, visible.height / 2));
    setContentSize(m_csb->getContentSize());
    addChild(m_csb);
    m_csb->setVisible(false);
    return true;
}

void PopupVex::onExit() {
    ButtonLock& lock = ButtonLock::of(this);
    for (const auto& entry : getButtons()) {
        if (engine::ui::Widget* widget = entry.second->getButton()) lock.forgetWidget(widget->getWidgetId());
    }
    engine::Node::onExit();
    // Removed before its closing ended: that closing's actions went with it and will never let the hold go. The
    // popup goes at the end of the frame, unless someone else still holds it.
    if (m_holdsItself) {
        m_holdsItself = false;
        autorelease();
    }
}

void PopupVex::holdUntilClosed() {
    if (m_holdsItself) return;
    m_holdsItself = true;
    retain();
}

void PopupVex::releaseClosingHold() {
    if (!m_holdsItself) return;
    m_holdsItself = false;
    release();
}

void PopupVex::followVisibleSize() {
    if (!m_csb) return;
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    m_csb->setPosition(engine::Vec2(visible.width / 2, visible.height / 2));
}

void PopupVex::setButtonsTouchEnabled(bool enabled) {
    for (const auto& entry : getButtons()) {
        if (engine::ui::Widget* widget = entry.second->getButton()) widget->setTouchEnabled(enabled);
    }
}

engine::Timeline* PopupVex::playOpening(const std::string& name, const std::string& loopName, OpenedCallback onOpened) {
    if (!m_csb) return nullptr;
    setButtonsTouchEnabled(false);
    m_csb->setVisible(true);
    // Has to come before runAction below, or it would stop the new timeline as well.
    m_csb->stopAllActions();
    engine::Timeline* timeline = engine::LayoutLoader::createTimeline(m_layoutFile);
    if (!timeline) {
        // A popup that opened with its buttons dead could never be closed.
        setButtonsTouchEnabled(true);
        return nullptr;
    }
    m_csb->runAction(timeline);
    const bool playing = timeline->play(name, false, [this, timeline, loopName, onOpened] {
        if (!loopName.empty()) timeline->play(loopName, true);
        if (onOpened) {
            onOpened(timeline);
        } else {
            setButtonsTouchEnabled(true);
        }
    });
    // When play refuses, the end callback does not come, so the buttons are turned on here.
    // onOpened is skipped in that case, and with it any delay it would have added.
    if (!playing) setButtonsTouchEnabled(true);
    return timeline;
}

void PopupVex::playClosing(const std::string& name, Callback onClosed) {
    if (!m_csb) return;
    m_csb->stopAllActions();
    auto finish = [this, onClosed] {
        m_csb->setVisible(false);
        if (onClosed) onClosed();
    };
    engine::Timeline* timeline = engine::LayoutLoader::createTimeline(m_layoutFile);
    if (!timeline) {
        finish();
        return;
    }
    m_csb->runAction(timeline);
    if (!timeline->play(name, false, finish)) finish();
}

void PopupVex::runHideCB(kHideCBUse use) {
    if (!m_hideCB) return;
    Callback callback = m_hideCB;
    // Cleared before the call, not after: a callback that sets a new one for the next opening
    // would otherwise have it wiped.
    if (use == kHideCBUse::kOnce) m_hideCB = nullptr;
    callback();
}
