/*
 * Turns raw window touches and key presses into events for the Director's event dispatcher. Pixel
 * positions are converted to scaled points with y pointing up, then the touch phases all meet in
 * dispatch, which keeps one retained Touch per finger id in m_touches from its begin until its end
 * or cancel. Points passed to handleTouchesInPoints skip the conversion.
 */
#include "engine/View.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Touch.h"

namespace engine {

View::View() = default;

// Fingers still down get no cancel event here; only the references taken in dispatch are given
// back.
View::~View() {
    for (auto& entry : m_touches) entry.second->release();
}

Vec2 View::convertPixelToPoint(float x, float y) const {
    Director* director = Director::getInstance();
    const float scale = director->getContentScale();
    const Vec2 origin = director->getVisibleOrigin();
    const float heightPixels = getFrameSize().height;
    // Y is flipped. With a frame 600 pixels high, left 0, scale 2 and origin (0, 0), pixel (100,
    // 500) becomes point (50, 50).
    return Vec2((x - getFrameLeft()) / scale + origin.x, (heightPixels - y) / scale + origin.y);
}

namespace {
std::vector<std::pair<int, Vec2>> toPoints(const View& view, const std::vector<View::TouchPoint>& points) {
    std::vector<std::pair<int, Vec2>> out;
    out.reserve(points.size());
    for (const auto& p : points) out.emplace_back(p.id, view.convertPixelToPoint(p.x, p.y));
    return out;
}
}  // namespace

void View::handleTouchesBegin(const std::vector<TouchPoint>& points) {
    dispatch(EventTouch::kEventCode::kBegan, toPoints(*this, points));
}

void View::handleTouchesMove(const std::vector<TouchPoint>& points) {
    dispatch(EventTouch::kEventCode::kMoved, toPoints(*this, points));
}

void View::handleTouchesEnd(const std::vector<TouchPoint>& points) {
    dispatch(EventTouch::kEventCode::kEnded, toPoints(*this, points));
}

void View::handleTouchesCancel(const std::vector<TouchPoint>& points) {
    dispatch(EventTouch::kEventCode::kCancelled, toPoints(*this, points));
}

void View::handleTouchesInPoints(EventTouch::kEventCode code, const std::vector<std::pair<int, Vec2>>& points) {
    dispatch(code, points);
}

void View::cancelAllTouches() {
    std::vector<std::pair<int, Vec2>> points;
    // The points are copied out first because dispatch erases these ids, which would break a loop
    // running over m_touches itself.
    for (const auto& entry : m_touches) points.emplace_back(entry.first, entry.second->getLocation());
    if (!points.empty()) dispatch(EventTouch::kEventCode::kCancelled, points);
}

void View::handleKey(EventKeyboard::KeyCode key, bool pressed) {
    EventKeyboard event(key, pressed);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void View::dispatch(EventTouch::kEventCode code, const std::vector<std::pair<int, Vec2>>& points) {
    std::vector<Touch*> touches;
    for (const auto& [id, location] : points) {
        auto it = m_touches.find(id);
        if (code == EventTouch::kEventCode::kBegan) {
            // A finger we think is still down went down again (a lost release): the old one ends first.
            if (it != m_touches.end()) {
                dispatch(EventTouch::kEventCode::kCancelled, {{id, it->second->getLocation()}});
                // The nested cancel erased this id and ran listeners, so the old iterator is no
                // longer valid.
                it = m_touches.find(id);
            }
            Touch* touch = Touch::create(id, location);
            // This reference belongs to the table and is given back after the end or cancel event,
            // or in the destructor.
            touch->retain();
            m_touches[id] = touch;
            touches.push_back(touch);
        } else {
            // Moves and releases of fingers that never went down are dropped.
            if (it == m_touches.end()) continue;
            // A cancelled touch keeps its last known location; the position passed in is ignored.
            if (code != EventTouch::kEventCode::kCancelled) it->second->setLocation(location);
            touches.push_back(it->second);
        }
    }
    if (touches.empty()) return;
    const bool ends = code == EventTouch::kEventCode::kEnded || code == EventTouch::kEventCode::kCancelled;
    if (ends) {
        // Released touches leave the table before the listeners run, so a listener may begin a new one.
        for (Touch* touch : touches) m_touches.erase(touch->getId());
    }
    EventTouch event(code, touches);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
    // The event carries raw pointers, so the references are dropped only once the listeners have
    // returned.
    if (ends)
        for (Touch* touch : touches) touch->release();
}

}  // namespace engine
