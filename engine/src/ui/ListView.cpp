#include "engine/ui/ListView.h"

#include "engine/Touch.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

namespace {
constexpr float kInertiaDecay = 3.0f;     // velocity falls by e every 1/3 s
constexpr float kStopSpeed = 15.0f;       // points per second
constexpr float kSpringRate = 12.0f;      // bounce-back speed
constexpr double kVelocityWindow = 0.12;  // seconds of drag that set the release speed
}  // namespace

ListView* ListView::create() { return engine::finishCreate(new ListView()); }

bool ListView::init() {
    if (!Layout::init()) return false;
    setAnchorPoint(Vec2::ZERO);
    setClippingEnabled(true);
    setTouchEnabled(true);
    m_inner = Layout::create();
    m_inner->setAnchorPoint(Vec2::ZERO);
    addChild(m_inner);
    return true;
}

ListView::~ListView() {
    // Gives back the reference that insertCustomItem took for each item.
    for (Node* item : m_items) item->release();
}

void ListView::onEnter() {
    Layout::onEnter();
    // update moves the list after a release or a timed scroll and advances m_time, which the drag
    // samples are stamped with.
    scheduleUpdate();
}

void ListView::pushBackCustomItem(Node* item) { insertCustomItem(item, m_items.size()); }

void ListView::insertCustomItem(Node* item, std::size_t index) {
    // An item that already has a parent is refused, which also keeps the same item from being
    // added twice.
    if (!item || item->getParent()) return;
    index = std::min(index, m_items.size());
    // This reference is the list's own, so the pointer in m_items stays valid even if the item is
    // taken out of m_inner elsewhere.
    item->retain();
    m_items.insert(m_items.begin() + long(index), item);
    m_inner->addChild(item);
    doLayout();
}

void ListView::removeItem(std::size_t index) {
    if (index >= m_items.size()) return;
    Node* item = m_items[index];
    m_items.erase(m_items.begin() + long(index));
    item->removeFromParent();
    // Released last, because removeFromParent still needs the item alive.
    item->release();
    doLayout();
}

void ListView::removeLastItem() {
    if (!m_items.empty()) removeItem(m_items.size() - 1);
}

void ListView::removeAllItems() {
    auto items = std::move(m_items);
    // A moved-from vector has no guaranteed content, so it is cleared before callbacks or doLayout
    // can read it.
    m_items.clear();
    for (Node* item : items) {
        item->removeFromParent();
        item->release();
    }
    doLayout();
}

Node* ListView::getItem(std::size_t index) const { return index < m_items.size() ? m_items[index] : nullptr; }

long ListView::getIndex(const Node* item) const {
    auto it = std::find(m_items.begin(), m_items.end(), item);
    return it == m_items.end() ? -1 : long(it - m_items.begin());
}

void ListView::setItemsMargin(float margin) {
    m_margin = margin;
    doLayout();
}

void ListView::setGravity(kGravity gravity) {
    m_gravity = gravity;
    doLayout();
}

void ListView::setContentSize(const Size& size) {
    Layout::setContentSize(size);
    // m_inner is null until init has created it, and a size may be set before that.
    if (m_inner) doLayout();
}

void ListView::doLayout() {
    m_dirty = false;
    if (!m_inner) return;
    const Size view = getContentSize();
    float total = 0.0f;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        total += m_items[i]->getBoundingBox().size.height;
        if (i + 1 < m_items.size()) total += m_margin;
    }
    const float innerHeight = std::max(view.height, total);
    // Keep what the player sees at the top of the view when the list grows or shrinks.
    const Size old = m_inner->getContentSize();
    const float oldView = m_laidOutViewHeight > 0.0f ? m_laidOutViewHeight : view.height;
    const float topGap = old.height > 0 ? m_inner->getPositionY() + old.height - oldView : 0.0f;
    m_laidOutViewHeight = view.height;
    const bool first = old.height <= 0;
    m_inner->setContentSize(Size(view.width, innerHeight));

    float cursor = innerHeight;
    for (Node* item : m_items) {
        const Rect box = item->getBoundingBox();
        const Vec2 offset = item->getPosition() - box.origin;  // from the box's corner to the position
        float x = 0.0f;
        switch (m_gravity) {
            case kGravity::kLeft: x = 0.0f; break;
            case kGravity::kRight: x = view.width - box.size.width; break;
            case kGravity::kCenterHorizontal: x = (view.width - box.size.width) * 0.5f; break;
        }
        item->setPosition(Vec2(x + offset.x, cursor - box.size.height + offset.y));
        cursor -= box.size.height + m_margin;
    }
    const float minY = view.height - innerHeight;
    float y = first ? minY : view.height - innerHeight + topGap;
    if (!m_dragging && !m_bouncingBack && !m_inertiaActive) y = std::clamp(y, minY, 0.0f);
    m_inner->setPosition(Vec2(0.0f, y));
}

Size ListView::getInnerContainerSize() {
    layoutIfNeeded();
    return m_inner->getContentSize();
}

Vec2 ListView::getInnerContainerPosition() {
    layoutIfNeeded();
    return m_inner->getPosition();
}

void ListView::setInnerContainerPosition(const Vec2& position) {
    layoutIfNeeded();
    stopScrolling();
    m_inner->setPosition(Vec2(0.0f, position.y));
}

float ListView::getMinInnerY() {
    layoutIfNeeded();
    return getContentSize().height - m_inner->getContentSize().height;
}

void ListView::setInnerY(float y) { m_inner->setPosition(Vec2(0.0f, y)); }

void ListView::stopScrolling() {
    m_autoScroll = m_inertiaActive = m_bouncingBack = false;
    m_velocity = 0.0f;
}

void ListView::report(kEventType type) {
    if (!m_callback) return;
    // The callback may release the list, so it is kept alive until the call returns.
    retain();
    m_callback(this, type);
    release();
}

void ListView::jumpToTop() { jumpToPercentVertical(0.0f); }
void ListView::jumpToBottom() { jumpToPercentVertical(100.0f); }

void ListView::jumpToPercentVertical(float percent) {
    const float minY = getMinInnerY();
    stopScrolling();
    // 0 percent is the top and 100 the bottom. With minY = -600, 25 percent gives -600 * 0.75 =
    // -450.
    setInnerY(minY * (1.0f - std::clamp(percent, 0.0f, 100.0f) / 100.0f));
}

void ListView::scrollToTop(float seconds, bool attenuated) { scrollToPercentVertical(0.0f, seconds, attenuated); }
void ListView::scrollToBottom(float seconds, bool attenuated) { scrollToPercentVertical(100.0f, seconds, attenuated); }

void ListView::scrollToPercentVertical(float percent, float seconds, bool attenuated) {
    const float minY = getMinInnerY();
    startAutoScroll(minY * (1.0f - std::clamp(percent, 0.0f, 100.0f) / 100.0f), seconds, attenuated);
}

void ListView::jumpToItem(std::size_t index) {
    layoutIfNeeded();
    Node* item = getItem(index);
    if (!item) return;
    const float itemTop = item->getBoundingBox().getMaxY();
    // Brings the item's top edge to the top of the view: a view of 400 and an item top at 700 give
    // y = -300. The clamp below stops items near the end from pulling the list past its bottom.
    const float y = getContentSize().height - itemTop;
    stopScrolling();
    setInnerY(std::clamp(y, getMinInnerY(), 0.0f));
}

void ListView::scrollToItem(std::size_t index, float seconds) {
    layoutIfNeeded();
    Node* item = getItem(index);
    if (!item) return;
    const float y = getContentSize().height - item->getBoundingBox().getMaxY();
    startAutoScroll(std::clamp(y, getMinInnerY(), 0.0f), seconds, true);
}

float ListView::getScrolledPercentVertical() {
    const float minY = getMinInnerY();
    // When everything fits there is nothing to scroll, and the division below would be by zero.
    if (minY >= 0.0f) return 0.0f;
    return std::clamp((m_inner->getPositionY() - minY) / -minY * 100.0f, 0.0f, 100.0f);
}

void ListView::startAutoScroll(float targetY, float seconds, bool attenuated) {
    stopScrolling();
    // Without a duration the list jumps and reports the end at once, which also keeps update from
    // dividing by zero.
    if (seconds <= 0.0f) {
        setInnerY(targetY);
        report(kEventType::kAutoscrollEnded);
        return;
    }
    m_autoScroll = true;
    m_autoFrom = m_inner->getPositionY();
    m_autoTo = targetY;
    m_autoDuration = seconds;
    m_autoElapsed = 0.0f;
    m_autoAttenuated = attenuated;
}

void ListView::moveBy(float dy) {
    const float minY = getMinInnerY();
    float y = m_inner->getPositionY();
    const bool outside = y + dy < minY || y + dy > 0.0f;
    if (outside && !m_bounce) {
        const float clamped = std::clamp(y + dy, minY, 0.0f);
        // Without bounce the list stops exactly at the end it reached. The end event is still sent
        // on each further push, even if nothing moved.
        if (clamped != y) setInnerY(clamped);
        report(clamped >= 0.0f ? kEventType::kScrollToBottom : kEventType::kScrollToTop);
        return;
    }
    // Past the ends the list follows the finger at half speed.
    if (outside) dy *= 0.5f;
    setInnerY(y + dy);
    report(kEventType::kScrolling);
}

void ListView::onOwnTouch(kTouchEventType type, Touch* touch) { handleTouch(type, this, touch); }

void ListView::interceptTouchEvent(kTouchEventType type, Widget* sender, Touch* touch) {
    // Touches that land on a child widget arrive here, so a drag can begin on an item as well as
    // on the bare list.
    handleTouch(type, sender, touch);
    Layout::interceptTouchEvent(type, sender, touch);
}

void ListView::handleTouch(kTouchEventType type, Widget* sender, Touch* touch) {
    if (!touch) return;
    layoutIfNeeded();
    switch (type) {
        case kTouchEventType::kBegan:
            // A new touch catches a moving list and cancels a timed scroll without an end event.
            stopScrolling();
            m_pressed = true;
            m_dragging = false;
            m_touchStart = touch->getLocation();
            m_samples.clear();
            break;
        case kTouchEventType::kMoved: {
            if (!m_pressed) break;
            // Small movements stay a tap for the widget below. Past the threshold the list takes
            // over, and the sender loses the touch so that it does not also count as a press.
            if (!m_dragging && touch->getLocation().distance(m_touchStart) > m_dragThreshold) {
                m_dragging = true;
                if (sender != this) sender->loseTouchToContainer();
            }
            if (!m_dragging) break;
            // Both points are converted to the list's own space, so the content keeps pace with
            // the finger even when the list is scaled.
            const float dy = convertToNodeSpace(touch->getLocation()).y -
                             convertToNodeSpace(touch->getPreviousLocation()).y;
            moveBy(dy);
            // m_time moves only in update, so samples taken between two updates carry the same
            // time.
            m_samples.push_back({m_time, dy});
            break;
        }
        case kTouchEventType::kEnded:
        case kTouchEventType::kCanceled: {
            if (!m_pressed) break;
            m_pressed = false;
            const bool wasDragging = m_dragging;
            m_dragging = false;
            if (!wasDragging) break;
            float sum = 0.0f;
            double earliest = m_time;
            for (const Sample& s : m_samples) {
                if (m_time - s.time <= kVelocityWindow) {
                    sum += s.dy;
                    earliest = std::min(earliest, s.time);
                }
            }
            // Samples of the current frame alone count as one frame's worth.
            const double span = std::max(m_time - earliest, 1.0 / 30.0);
            m_velocity = float(sum / span);
            m_samples.clear();
            const float y = m_inner->getPositionY();
            // A list let go past an end springs back whatever its speed; only one inside the range
            // may coast.
            if (y > 0.0f || y < getMinInnerY()) m_bouncingBack = true;
            else if (m_inertia && std::fabs(m_velocity) > kStopSpeed) m_inertiaActive = true;
            break;
        }
    }
}

void ListView::update(float dt) {
    m_time += dt;
    layoutIfNeeded();
    const float minY = getMinInnerY();
    if (m_autoScroll) {
        m_autoElapsed += dt;
        float t = std::min(1.0f, m_autoElapsed / m_autoDuration);
        // Cubic ease-out: halfway through the time, t becomes 1 - 0.125 = 0.875, so the motion
        // starts fast and settles gently.
        if (m_autoAttenuated) t = 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);
        setInnerY(m_autoFrom + (m_autoTo - m_autoFrom) * t);
        if (m_autoElapsed >= m_autoDuration) {
            // Cleared before the report, so a scroll started by the callback is not switched off
            // again.
            m_autoScroll = false;
            report(kEventType::kAutoscrollEnded);
        }
        return;
    }
    if (m_inertiaActive) {
        float y = m_inner->getPositionY() + m_velocity * dt;
        // Using the exponential of dt makes the slowdown independent of the frame rate. From 300
        // points per second it takes about one second to fall to kStopSpeed.
        m_velocity *= std::exp(-kInertiaDecay * dt);
        if (y < minY || y > 0.0f) {
            if (!m_bounce) {
                y = std::clamp(y, minY, 0.0f);
                m_inertiaActive = false;
                report(y >= 0.0f ? kEventType::kScrollToBottom : kEventType::kScrollToTop);
            } else {
                // Overshoot brakes hard, then the list springs back.
                m_velocity *= std::exp(-20.0f * dt);
                if (std::fabs(m_velocity) < kStopSpeed * 4) {
                    m_inertiaActive = false;
                    m_bouncingBack = true;
                    report(y > 0.0f ? kEventType::kBounceBottom : kEventType::kBounceTop);
                }
            }
        } else if (std::fabs(m_velocity) < kStopSpeed) {
            m_inertiaActive = false;
        }
        setInnerY(y);
        report(kEventType::kScrolling);
        return;
    }
    if (m_bouncingBack) {
        const float y = m_inner->getPositionY();
        const float target = std::clamp(y, minY, 0.0f);
        // Covers a share of the remaining distance each frame, 0.2 at 60 frames per second, so 40
        // points past the end becomes 32. The cap at 1 keeps a long frame from overshooting the
        // target.
        const float next = y + (target - y) * std::min(1.0f, kSpringRate * dt);
        // The steps shrink without ever quite arriving, so the last half point is snapped.
        if (std::fabs(next - target) < 0.5f) {
            setInnerY(target);
            m_bouncingBack = false;
        } else {
            setInnerY(next);
        }
    }
}

void ListView::visit(Renderer* renderer, const AffineTransform& parentTransform, const DrawParams& parentParams) {
    // Layout is settled before drawing, so the items appear at their current places.
    layoutIfNeeded();
    Layout::visit(renderer, parentTransform, parentParams);
}

}  // namespace engine::ui
