// Touch listeners.
//
// EventListenerTouchOneByOne gets one touch at a time. onTouchBegan returns whether the listener claims the
// touch; only a claimed touch's moves, end and cancel reach it. A swallowing listener that claims a touch hides
// it from every listener after it (one-by-one and all-at-once alike) for the rest of that touch.
//
// EventListenerTouchAllAtOnce gets every touch of an event together (multi-touch), after the one-by-one listeners,
// minus the swallowed ones; it is called only when some touches remain.
//
// Engine thread only.
#pragma once

#include "engine/Event.h"
#include "engine/EventListener.h"

#include <functional>
#include <vector>

namespace engine {

class Touch;

class EventListenerTouchOneByOne : public EventListener {
public:
    static constexpr const char* LISTENER_ID = "__touch_one_by_one";
    static EventListenerTouchOneByOne* create();

    void setSwallowTouches(bool swallow) { m_swallowTouches = swallow; }
    bool isSwallowTouches() const { return m_swallowTouches; }
    bool checkAvailable() const override { return static_cast<bool>(onTouchBegan); }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

private:
    friend class EventDispatcher;
    EventListenerTouchOneByOne() : EventListener(kType::kTouchOneByOne, LISTENER_ID) {}
    ~EventListenerTouchOneByOne() override;

    bool m_swallowTouches = false;
    std::vector<Touch*> m_claimedTouches;  // retained
};

class EventListenerTouchAllAtOnce : public EventListener {
public:
    static constexpr const char* LISTENER_ID = "__touch_all_at_once";
    static EventListenerTouchAllAtOnce* create();

    bool checkAvailable() const override {
        return onTouchesBegan || onTouchesMoved || onTouchesEnded || onTouchesCancelled;
    }

    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;

private:
    EventListenerTouchAllAtOnce() : EventListener(kType::kTouchAllAtOnce, LISTENER_ID) {}
};

}  // namespace engine
