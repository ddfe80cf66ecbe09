// EventDispatcher: delivers custom, touch and keyboard events to listeners, in this order:
//   1. listeners with a fixed priority below 0, lowest first;
//   2. listeners bound to nodes of the running scene, the front-most node first (reverse drawing order; several
//      listeners of one node in registration order);
//   3. listeners with a fixed priority above 0, lowest first.
// Equal fixed priorities keep registration order. Any listener may stop the event (Event::stopPropagation).
//
// A node-bound listener is called only while its node is in the running scene (not the scene fading out, not a
// detached subtree), running and not paused; it is removed when the node is cleaned up or deleted.
//
// Adding and removing listeners (or nodes) inside a callback is safe: listeners added during a dispatch first
// hear the next event, removed ones are not called again. Dispatching from inside a callback is allowed.
//
// Retains registered listeners. Owned by the director. Engine thread only.
#pragma once

#include "engine/EventListener.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Event;
class EventCustom;
class EventListenerCustom;
class EventTouch;
class Node;

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Refused with a log line: a null or already registered listener, a listener without its callbacks,
    // a null node, a fixed priority of 0 (that place belongs to node-bound listeners).
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    // A global listener for the custom event `eventName`, fixed priority 1. Returns it for later removal.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                std::function<void(EventCustom*)> callback);

    void removeEventListener(EventListener* listener);
    // The listeners bound to `node` (and, when recursive, to its subtree).
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeCustomEventListeners(const std::string& eventName);
    void removeEventListenersForType(EventListener::kType type);
    void removeAllEventListeners();

    void dispatchEvent(Event* event);
    // Builds an EventCustom with the pointer payload and dispatches it.
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    // While disabled nothing is dispatched.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    bool hasEventListener(const std::string& listenerId) const;
    std::size_t getListenerCount() const { return m_listeners.size(); }

private:
    bool registerListener(EventListener* listener);
    void unregisterAt(std::size_t index);
    // The listeners for `listenerId` that may hear an event now, in calling order. Retained.
    void collect(const std::string& listenerId, std::vector<EventListener*>& out) const;
    void dispatchTouch(EventTouch* event);

    std::vector<EventListener*> m_listeners;  // retained, registration order
    uint64_t m_nextSequence = 0;
    bool m_enabled = true;
};

}  // namespace engine
