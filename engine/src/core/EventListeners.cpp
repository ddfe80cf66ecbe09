/*
 * Creates the concrete listener types, each passed through finishCreate, and releases what a touch
 * listener still holds when it dies.
 */
#include "engine/EventListenerCustom.h"
#include "engine/EventListenerKeyboard.h"
#include "engine/EventListenerTouch.h"
#include "engine/Touch.h"

namespace engine {

EventListenerCustom* EventListenerCustom::create(const std::string& eventName, Callback callback) {
    return engine::finishCreate(new EventListenerCustom(eventName, std::move(callback)));
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return engine::finishCreate(new EventListenerTouchOneByOne());
}

// dispatchTouch retains each claimed touch. Unregistering already empties this list, so this
// covers claims left over at destruction.
EventListenerTouchOneByOne::~EventListenerTouchOneByOne() {
    for (Touch* touch : m_claimedTouches) touch->release();
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    return engine::finishCreate(new EventListenerTouchAllAtOnce());
}

EventListenerKeyboard* EventListenerKeyboard::create() { return engine::finishCreate(new EventListenerKeyboard()); }

}  // namespace engine
