// EventListener: the base of every listener the EventDispatcher calls. A listener is registered either with a
// fixed priority (global: called whatever scene runs) or bound to a node (called only while that node is in the
// running scene and not paused; removed with the node's cleanup or deletion).
//
// Listeners are Ref objects: create() autoreleases, the dispatcher retains what is registered.
// Engine thread only.
#pragma once

#include "engine/Ref.h"

#include <cstdint>
#include <string>

namespace engine {

class Node;

class EventListener : public Ref {
public:
    enum class kType { kTouchOneByOne, kTouchAllAtOnce, kKeyboard, kCustom };

    kType getType() const { return m_type; }
    // Which events the listener takes: the custom event name, or a fixed id for the built-in kinds.
    const std::string& getListenerId() const { return m_listenerId; }

    // A disabled listener stays registered but is not called.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    // Registered with a dispatcher now.
    bool isRegistered() const { return m_registered; }
    // The node it is bound to (null for fixed-priority listeners).
    Node* getSceneGraphNode() const { return m_node; }
    int getFixedPriority() const { return m_fixedPriority; }

    // Whether the callbacks it needs are set.
    virtual bool checkAvailable() const = 0;

protected:
    EventListener(kType type, std::string listenerId) : m_type(type), m_listenerId(std::move(listenerId)) {}

private:
    friend class EventDispatcher;
    kType m_type;
    std::string m_listenerId;
    bool m_enabled = true;
    bool m_registered = false;
    Node* m_node = nullptr;
    int m_fixedPriority = 0;
    uint64_t m_sequence = 0;
};

}  // namespace engine
