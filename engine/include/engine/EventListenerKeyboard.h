// EventListenerKeyboard: key presses and releases (the desktop keyboard; the phone's back and menu keys).
// Engine thread only.
#pragma once

#include "engine/Event.h"
#include "engine/EventListener.h"

#include <functional>

namespace engine {

class EventListenerKeyboard : public EventListener {
public:
    static constexpr const char* LISTENER_ID = "__keyboard";
    static EventListenerKeyboard* create();

    bool checkAvailable() const override { return onKeyPressed || onKeyReleased; }

    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(kType::kKeyboard, LISTENER_ID) {}
};

}  // namespace engine
