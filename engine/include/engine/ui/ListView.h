// ListView: a vertical scrolling list. Items (any nodes) are stacked from the top of an inner container in the
// order they were added, separated by the item margin and aligned by the gravity; the view clips them to its own
// rectangle (clipping on by default) and scrolls the inner container by dragging, with inertia after release and
// an optional bounce past the ends. Items can be added and removed at any time; the layout is redone before the
// next draw, frame or position query after a change to an item's size (doLayout does it at once); adding or
// removing items, the margin, the gravity and the list's size lay out at once.
//
// Inner container position: (0, y) in the view's space, y from `getMinInnerY()` (the first item at the top of the
// view; where a new list starts) to 0 (the last item at the bottom). When the list is shorter than the view, the
// inner container is as tall as the view and y is 0.
//
// Touches on items (widgets inside the list) reach the list through Widget::interceptTouchEvent: once the finger
// has moved more than the drag threshold, the list takes the touch over and the item's release reports canceled.
//
// The inner container is the list's only child; items are its children. Scrolling runs in the per-frame update
// while the list is in the running scene. Engine thread only.
#pragma once

#include "engine/ui/Layout.h"

#include <functional>
#include <vector>

namespace engine::ui {

class ListView : public Layout {
public:
    enum class kGravity { kLeft = 0, kRight = 1, kCenterHorizontal = 2 };
    enum class kEventType {
        kScrollToTop = 0,
        kScrollToBottom = 1,
        kScrolling = 2,
        kBounceTop = 3,
        kBounceBottom = 4,
        kAutoscrollEnded = 5
    };
    using Callback = std::function<void(Ref* sender, kEventType type)>;

    static ListView* create();
    bool init() override;

    // ---- items ----
    void pushBackCustomItem(Node* item);
    void insertCustomItem(Node* item, std::size_t index);
    void removeItem(std::size_t index);
    void removeLastItem();
    void removeAllItems();
    Node* getItem(std::size_t index) const;
    const std::vector<Node*>& getItems() const { return m_items; }
    // The item's index, or -1.
    long getIndex(const Node* item) const;
    void setItemsMargin(float margin);
    float getItemsMargin() const { return m_margin; }
    void setGravity(kGravity gravity);
    void doLayout();
    void requestDoLayout() { m_dirty = true; }

    // ---- scrolling ----
    Layout* getInnerContainer() const { return m_inner; }
    Size getInnerContainerSize();
    Vec2 getInnerContainerPosition();
    // Moves the items at once (no clamping: the caller chooses), and stops any scrolling in progress.
    void setInnerContainerPosition(const Vec2& position);
    float getMinInnerY();
    void setBounceEnabled(bool enabled) { m_bounce = enabled; }
    bool isBounceEnabled() const { return m_bounce; }
    void setInertiaScrollEnabled(bool enabled) { m_inertia = enabled; }
    bool isInertiaScrollEnabled() const { return m_inertia; }
    // Distance the finger must move before the list takes a touch from an item, in points (default 10).
    void setDragThreshold(float points) { m_dragThreshold = points; }

    void jumpToTop();
    void jumpToBottom();
    // 0 = top, 100 = bottom.
    void jumpToPercentVertical(float percent);
    void scrollToTop(float seconds, bool attenuated = true);
    void scrollToBottom(float seconds, bool attenuated = true);
    void scrollToPercentVertical(float percent, float seconds, bool attenuated = true);
    // Brings the item's top to the top of the view (as far as the list can scroll).
    void jumpToItem(std::size_t index);
    void scrollToItem(std::size_t index, float seconds);
    float getScrolledPercentVertical();
    bool isScrolling() const { return m_dragging || m_autoScroll || m_inertiaActive || m_bouncingBack; }
    void addEventListener(Callback callback) { m_callback = std::move(callback); }

    void interceptTouchEvent(kTouchEventType type, Widget* sender, Touch* touch) override;
    void setContentSize(const Size& size) override;
    void update(float dt) override;
    void onEnter() override;
    void visit(Renderer* renderer, const AffineTransform& parentTransform, const DrawParams& parentParams) override;

protected:
    ListView() = default;
    ~ListView() override;
    void onOwnTouch(kTouchEventType type, Touch* touch) override;

private:
    void layoutIfNeeded() {
        if (m_dirty) doLayout();
    }
    void handleTouch(kTouchEventType type, Widget* sender, Touch* touch);
    void moveBy(float dy);
    void setInnerY(float y);
    void startAutoScroll(float targetY, float seconds, bool attenuated);
    void stopScrolling();
    void report(kEventType type);

    Layout* m_inner = nullptr;
    std::vector<Node*> m_items;  // retained
    float m_margin = 0.0f;
    kGravity m_gravity = kGravity::kCenterHorizontal;
    bool m_dirty = true;
    // The view's height at the last layout: how far the player had scrolled from the top is measured against it.
    float m_laidOutViewHeight = 0.0f;
    bool m_bounce = true;
    bool m_inertia = true;
    float m_dragThreshold = 10.0f;
    Callback m_callback;

    // Scrolling state: the list's own clock advances in update().
    double m_time = 0.0;
    bool m_pressed = false;
    bool m_dragging = false;
    Vec2 m_touchStart;
    struct Sample {
        double time;
        float dy;
    };
    std::vector<Sample> m_samples;
    bool m_inertiaActive = false;
    float m_velocity = 0.0f;
    bool m_bouncingBack = false;
    bool m_autoScroll = false;
    float m_autoFrom = 0.0f, m_autoTo = 0.0f, m_autoDuration = 0.0f, m_autoElapsed = 0.0f;
    bool m_autoAttenuated = true;
};

}  // namespace engine::ui
