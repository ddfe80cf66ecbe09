// EventListenerCustom: called with the EventCustom of one name. Engine thread only.
#pragma once

#include "engine/Event.h"
#include "engine/EventListener.h"

#include <functional>

namespace engine {

// Uses the event name as the base class's listener id and holds one callback, which
// checkAvailable() tests and invoke() runs.
class EventListenerCustom : public EventListener {
public:
    using Callback = std::function<void(EventCustom*)>;
    static EventListenerCustom* create(const std::string& eventName, Callback callback);

    bool checkAvailable() const override { return static_cast<bool>(m_callback); }
    // Needs checkAvailable() to be true: calling an empty std::function throws
    // std::bad_function_call.
    void invoke(EventCustom* event) const { m_callback(event); }

private:
    EventListenerCustom(const std::string& eventName, Callback callback)
        : EventListener(kType::kCustom, eventName), m_callback(std::move(callback)) {}
    Callback m_callback;
};

}  // namespace engine
