// Events handed to listeners by the EventDispatcher: custom events (a name and an optional payload), touch
// events and keyboard events. Events are plain values made by whoever dispatches them, alive for the dispatch.
// Engine thread only.
#pragma once

#include "engine/Types.h"

#include <any>
#include <string>
#include <vector>

namespace engine {

class Node;
class Touch;

class Event {
public:
    enum class kType { kTouch, kKeyboard, kCustom };

    explicit Event(kType type) : m_type(type) {}
    virtual ~Event() = default;
    Event(const Event&) = default;
    Event& operator=(const Event&) = default;

    kType getType() const { return m_type; }
    // No further listener sees this event.
    void stopPropagation() { m_stopped = true; }
    bool isStopped() const { return m_stopped; }
    // The node of the listener being called (null for listeners with a fixed priority).
    Node* getCurrentTarget() const { return m_currentTarget; }

private:
    friend class EventDispatcher;
    kType m_type;
    bool m_stopped = false;
    Node* m_currentTarget = nullptr;
};

// A named event. The payload is either a raw pointer owned by the sender (`userData`, valid during the dispatch)
// or a value of any copyable type (`payload`).
class EventCustom : public Event {
public:
    explicit EventCustom(std::string name) : Event(kType::kCustom), m_name(std::move(name)) {}

    const std::string& getEventName() const { return m_name; }
    void setUserData(void* data) { m_userData = data; }
    void* getUserData() const { return m_userData; }
    void setPayload(std::any payload) { m_payload = std::move(payload); }
    const std::any& getPayload() const { return m_payload; }
    bool hasPayload() const { return m_payload.has_value(); }
    // The payload as a T, or null when there is none or it has another type.
    template <class T>
    const T* getPayloadAs() const {
        return std::any_cast<T>(&m_payload);
    }

private:
    std::string m_name;
    void* m_userData = nullptr;
    std::any m_payload;
};

class EventTouch : public Event {
public:
    enum class kEventCode { kBegan, kMoved, kEnded, kCancelled };

    EventTouch(kEventCode code, std::vector<Touch*> touches)
        : Event(kType::kTouch), m_code(code), m_touches(std::move(touches)) {}

    kEventCode getEventCode() const { return m_code; }
    const std::vector<Touch*>& getTouches() const { return m_touches; }

private:
    kEventCode m_code;
    std::vector<Touch*> m_touches;
};

class EventKeyboard : public Event {
public:
    // The keys the game and the desktop host use; anything else arrives as kUnknown.
    enum class KeyCode {
        kUnknown,
        kEscape,
        kBack,  // the phone's back key; the desktop host maps Escape and Backspace to it
        kMenu,
        kEnter,
        kSpace,
        kBackspace,
        kTab,
        kLeft,
        kRight,
        kUp,
        kDown,
        kA,
        kB,
        kC,
        kD,
        kE,
        kF,
        kG,
        kH,
        kI,
        kJ,
        kK,
        kL,
        kM,
        kN,
        kO,
        kP,
        kQ,
        kR,
        kS,
        kT,
        kU,
        kV,
        kW,
        kX,
        kY,
        kZ,
        k0,
        k1,
        k2,
        k3,
        k4,
        k5,
        k6,
        k7,
        k8,
        k9,
        kF1,
        kF2,
        kF3,
        kF4,
        kF5,
        kF6,
        kF7,
        kF8,
        kF9,
        kF10,
        kF11,
        kF12,
    };

    EventKeyboard(KeyCode key, bool pressed) : Event(kType::kKeyboard), m_key(key), m_pressed(pressed) {}

    KeyCode getKeyCode() const { return m_key; }
    bool isPressed() const { return m_pressed; }

private:
    KeyCode m_key;
    bool m_pressed;
};

}  // namespace engine
