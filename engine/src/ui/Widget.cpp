/*
 * Gives a node touch handling and its normal, pressed and disabled looks. A touch listener bound
 * to the node feeds the four touch methods, which update the highlight, let widget ancestors see
 * the touch, call the subclass hooks and then the user's callbacks. An ancestor can take a touch
 * over in the middle; the flag for that makes the touch finish as canceled. Callbacks may release
 * the widget, so the touch methods hold a reference while they run.
 */
#include "engine/ui/Widget.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerTouch.h"
#include "engine/Touch.h"

namespace engine::ui {

namespace {
unsigned g_nextWidgetId = 1;
}

Widget* Widget::create() { return engine::finishCreate(new Widget()); }

Widget::Widget() : m_widgetId(g_nextWidgetId++) {}

Widget::~Widget() {
    if (m_listener) {
        // The listener's functions capture this widget, so it must leave the dispatcher before the
        // widget is gone.
        if (m_listener->isRegistered()) Director::getInstance()->getEventDispatcher()->removeEventListener(m_listener);
        m_listener->release();
    }
}

bool Widget::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setTouchEnabled(false);
    return true;
}

void Widget::setEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    // Enabled gates new touches, while the disabled look follows m_bright alone; disabling only
    // takes away the highlight.
    if (!enabled) m_highlighted = false;
    updateLook();
}

void Widget::setBright(bool bright) {
    if (m_bright == bright) return;
    m_bright = bright;
    updateLook();
}

void Widget::setHighlighted(bool highlighted) {
    if (m_highlighted == highlighted) return;
    m_highlighted = highlighted;
    updateLook();
}

void Widget::updateLook() {
    // Not being bright outranks the highlight, so a dimmed widget keeps its disabled look while
    // pressed.
    if (!m_bright) onPressStateChangedToDisabled();
    else if (m_highlighted) onPressStateChangedToPressed();
    else onPressStateChangedToNormal();
}

void Widget::setTouchEnabled(bool enabled) {
    m_touchEnabled = enabled;
    updateListener();
}

void Widget::setSwallowTouches(bool swallow) {
    m_swallowTouches = swallow;
    // Without a listener the value just waits in the field and is applied when one is created.
    if (m_listener) m_listener->setSwallowTouches(swallow);
}

void Widget::updateListener() {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (!m_touchEnabled) {
        // The listener is unregistered but kept, so enabling touch again reuses it with its
        // functions.
        if (m_listener && m_listener->isRegistered()) dispatcher->removeEventListener(m_listener);
        return;
    }
    if (!m_listener) {
        m_listener = EventListenerTouchOneByOne::create();
        // This reference belongs to the widget and is given back in the destructor.
        m_listener->retain();
        m_listener->setSwallowTouches(m_swallowTouches);
        m_listener->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
        m_listener->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
        m_listener->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t); };
        m_listener->onTouchCancelled = [this](Touch* t, Event*) { onTouchCancelled(t); };
    }
    if (!m_listener->isRegistered()) dispatcher->addEventListenerWithSceneGraphPriority(m_listener, this);
}

void Widget::onEnter() {
    Node::onEnter();
    // A cleanup (removal from the tree) drops the bound listener; bring it back when the widget returns.
    if (m_touchEnabled) updateListener();
}

void Widget::onExit() {
    m_highlighted = false;
    Node::onExit();
}

bool Widget::isAncestorsVisible() const {
    for (const Node* n = this; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

// Compared in the node's own space, so position, scale and rotation are accounted for; points on
// the border count as inside.
bool Widget::hitTest(const Vec2& worldPoint) const {
    const Vec2 p = convertToNodeSpace(worldPoint);
    const Size& s = getContentSize();
    return p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height;
}

bool Widget::isClippingParentContainsPoint(const Vec2& worldPoint) const {
    for (const Node* n = getParent(); n; n = n->getParent()) {
        auto* w = dynamic_cast<const Widget*>(n);
        // The qualified call tests the plain content rectangle, because a subclass may widen its
        // own hitTest beyond what it clips.
        if (w && w->isClippingEnabled() && !w->Widget::hitTest(worldPoint)) return false;
    }
    return true;
}

namespace {
Widget* widgetAncestor(const Node* node) {
    for (Node* n = node->getParent(); n; n = n->getParent()) {
        if (auto* w = dynamic_cast<Widget*>(n)) return w;
    }
    return nullptr;
}
}  // namespace

void Widget::interceptTouchEvent(kTouchEventType type, Widget* sender, Touch* touch) {
    // By default the event just climbs to the next widget ancestor, with the original sender
    // unchanged, until an override handles it.
    if (Widget* up = widgetAncestor(this)) up->interceptTouchEvent(type, sender, touch);
}

void Widget::propagateTouchEvent(kTouchEventType type, Touch* touch) {
    if (Widget* up = widgetAncestor(this)) up->interceptTouchEvent(type, this, touch);
}

void Widget::dispatchTouchEvent(kTouchEventType type) {
    retain();
    if (m_touchCallback) m_touchCallback(this, type);
    // The click comes after the touch callback, and only for kEnded, which is sent when the
    // release happens while still pressed.
    if (type == kTouchEventType::kEnded && m_clickCallback) m_clickCallback(this);
    release();
}

bool Widget::onTouchBegan(Touch* touch) {
    if (!touch || !m_enabled || !m_touchEnabled || !isAncestorsVisible()) return false;
    const Vec2 p = touch->getLocation();
    // A part scrolled out of a clipping ancestor can't be seen, so it can't be pressed either.
    if (!hitTest(p) || !isClippingParentContainsPoint(p)) return false;
    m_touchBeganPosition = m_touchMovePosition = m_touchEndPosition = p;
    retain();
    setHighlighted(true);
    if (m_propagateTouchEvents) propagateTouchEvent(kTouchEventType::kBegan, touch);
    onTouchBeganInside(touch);
    onOwnTouch(kTouchEventType::kBegan, touch);
    dispatchTouchEvent(kTouchEventType::kBegan);
    release();
    return true;
}

void Widget::onTouchMoved(Touch* touch) {
    if (!touch) return;
    m_touchMovePosition = touch->getLocation();
    retain();
    // A container that takes the touch over for scrolling clears the highlight here.
    if (m_propagateTouchEvents) propagateTouchEvent(kTouchEventType::kMoved, touch);
    // Recomputed on each move: sliding out removes the highlight and sliding back restores it,
    // unless a container has taken the touch.
    setHighlighted(!m_lostToContainer && hitTest(m_touchMovePosition) &&
                   isClippingParentContainsPoint(m_touchMovePosition));
    if (m_highlighted) onTouchMovedWhilePressed(touch);
    onOwnTouch(kTouchEventType::kMoved, touch);
    dispatchTouchEvent(kTouchEventType::kMoved);
    release();
}

void Widget::onTouchEnded(Touch* touch) {
    if (!touch) return;
    m_touchEndPosition = touch->getLocation();
    retain();
    if (m_propagateTouchEvents) propagateTouchEvent(kTouchEventType::kEnded, touch);
    // Read after the ancestors saw the event, since they may take the touch over, and before the
    // next two lines reset both flags.
    const bool inside = m_highlighted && !m_lostToContainer;
    m_lostToContainer = false;
    setHighlighted(false);
    onOwnTouch(kTouchEventType::kEnded, touch);
    if (inside) {
        onReleasedInside();
        dispatchTouchEvent(kTouchEventType::kEnded);
    } else {
        onCanceled();
        dispatchTouchEvent(kTouchEventType::kCanceled);
    }
    release();
}

void Widget::onTouchCancelled(Touch* touch) {
    // A null touch skips what needs a position, but the state is still reset and the cancel is
    // still reported.
    if (touch) m_touchEndPosition = touch->getLocation();
    retain();
    if (m_propagateTouchEvents && touch) propagateTouchEvent(kTouchEventType::kCanceled, touch);
    m_lostToContainer = false;
    setHighlighted(false);
    if (touch) onOwnTouch(kTouchEventType::kCanceled, touch);
    onCanceled();
    dispatchTouchEvent(kTouchEventType::kCanceled);
    release();
}

void Widget::loseTouchToContainer() {
    // Stays set until the touch ends or is cancelled, so later moves can't highlight the widget
    // again and its release isn't a click.
    m_lostToContainer = true;
    setHighlighted(false);
}

}  // namespace engine::ui
