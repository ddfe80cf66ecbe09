// Widget: the base of the touchable interface nodes (buttons, check boxes, sliders, panels, list views, edit boxes).
// It claims a touch that begins inside it (and inside every clipping ancestor) while it is visible, enabled and
// touch-enabled, and reports the touch to its listeners as began, moved, ended (released inside) or canceled
// (released outside, or the touch was cancelled).
//
// Three separate states:
//  - enabled: whether the widget reacts to touches at all;
//  - bright: only the look (a widget that is not bright shows its disabled look);
//  - touch enabled: whether the widget listens to touches (its touch listener is registered).
// A widget that is not enabled, or not touch enabled, lets touches through to what lies below.
//
// Touches on a widget inside a scrolling container are also offered to the container (interceptTouchEvent),
// which may take the touch over for scrolling: the widget then loses its highlight and ends with canceled.
//
// The widget's touch listener is bound to the widget (scene-graph priority) and leaves with it.
// Engine thread only.
#pragma once

#include "engine/Node.h"

#include <functional>

namespace engine {

class EventListenerTouchOneByOne;
class Touch;

namespace ui {

class Widget : public Node {
public:
    enum class kTouchEventType { kBegan = 0, kMoved = 1, kEnded = 2, kCanceled = 3 };
    using TouchCallback = std::function<void(Ref* sender, kTouchEventType type)>;
    using ClickCallback = std::function<void(Ref* sender)>;

    static Widget* create();
    bool init() override;

    // ---- states ----
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    virtual void setBright(bool bright);
    bool isBright() const { return m_bright; }
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    // Pressed look (set while a claimed touch is inside).
    virtual void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    // Whether a claimed touch is hidden from listeners behind (default true).
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return m_swallowTouches; }
    // Whether touches are also offered to scrolling ancestors (default true).
    void setPropagateTouchEvents(bool propagate) { m_propagateTouchEvents = propagate; }
    bool isPropagateTouchEvents() const { return m_propagateTouchEvents; }

    // ---- listeners ----
    void addTouchEventListener(TouchCallback callback) { m_touchCallback = std::move(callback); }
    const TouchCallback& getTouchEventListener() const { return m_touchCallback; }
    // Called on release inside, after the touch listener.
    void addClickEventListener(ClickCallback callback) { m_clickCallback = std::move(callback); }

    // ---- the current touch, in scene points ----
    const Vec2& getTouchBeganPosition() const { return m_touchBeganPosition; }
    const Vec2& getTouchMovePosition() const { return m_touchMovePosition; }
    const Vec2& getTouchEndPosition() const { return m_touchEndPosition; }

    // Whether a scene point lies on the widget (its content rectangle by default).
    virtual bool hitTest(const Vec2& worldPoint) const;
    // Whether every clipping ancestor contains the point (a touch on a clipped-away part does not count).
    bool isClippingParentContainsPoint(const Vec2& worldPoint) const;
    // Whether this widget clips its children (panels, list views).
    virtual bool isClippingEnabled() const { return false; }

    // A process-wide unique, never reused identity (for press bookkeeping that must not hold the widget).
    unsigned getWidgetId() const { return m_widgetId; }

    // Containers that scroll override this to see their descendants' touches; the default passes them up.
    virtual void interceptTouchEvent(kTouchEventType type, Widget* sender, Touch* touch);
    // A scrolling container took the current touch over: no highlight, and the release reports canceled.
    void loseTouchToContainer();

    // Drive the widget's touch handling directly (what its listener does). Tests and the layout viewer use
    // these; returns whether the touch was claimed.
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled(Touch* touch);

    void onEnter() override;
    void onExit() override;

protected:
    Widget();
    ~Widget() override;

    // Look hooks, called when the state that picks the look changes.
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}
    void updateLook();
    // Extra work in subclasses (sliders follow the finger, check boxes toggle, edit boxes open).
    virtual void onTouchBeganInside(Touch*) {}
    virtual void onTouchMovedWhilePressed(Touch*) {}
    virtual void onReleasedInside() {}
    virtual void onCanceled() {}
    // Every event of a touch this widget claimed, whether inside or not (scrolling containers drag with it).
    virtual void onOwnTouch(kTouchEventType, Touch*) {}

    void dispatchTouchEvent(kTouchEventType type);
    void propagateTouchEvent(kTouchEventType type, Touch* touch);
    // Whether every ancestor is visible (a hidden parent hides the widget).
    bool isAncestorsVisible() const;

private:
    void updateListener();

    bool m_enabled = true;
    bool m_bright = true;
    bool m_touchEnabled = false;
    bool m_highlighted = false;
    bool m_lostToContainer = false;
    bool m_swallowTouches = true;
    bool m_propagateTouchEvents = true;
    unsigned m_widgetId = 0;
    EventListenerTouchOneByOne* m_listener = nullptr;
    TouchCallback m_touchCallback;
    ClickCallback m_clickCallback;
    Vec2 m_touchBeganPosition;
    Vec2 m_touchMovePosition;
    Vec2 m_touchEndPosition;
};

}  // namespace ui
}  // namespace engine
