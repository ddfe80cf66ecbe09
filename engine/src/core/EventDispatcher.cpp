/*
 * Keeps the registered listeners and delivers custom, keyboard and touch events to them on the
 * engine thread. Each dispatch works on a sorted snapshot made by collect: negative fixed
 * priorities first, then node-bound listeners from the topmost node down, then positive
 * priorities. The snapshot retains its listeners and ListenerHold releases them, so callbacks may
 * add or remove listeners freely; isLive is asked again before each call. A one-by-one touch
 * listener that accepts the start of a touch claims it and receives the rest of that touch until
 * it ends.
 */
#include "engine/EventDispatcher.h"

#include "engine/Assert.h"
#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/EventListenerCustom.h"
#include "engine/EventListenerKeyboard.h"
#include "engine/EventListenerTouch.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Touch.h"

#include <algorithm>
#include <unordered_map>

namespace engine {

namespace {

// Drawing order of the running scene: negative-z children, the node, then the rest.
void numberInDrawOrder(Node* node, const std::unordered_map<Node*, int>& wanted, std::unordered_map<Node*, int>& out,
                       int& counter) {
    // The first loop stops at the first child whose z is not negative, so the children must be
    // sorted by z for the numbers to match the drawing order.
    const auto& children = node->getChildren();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        numberInDrawOrder(children[i], wanted, out, counter);
    // Every node takes a number but only wanted ones are recorded. A scene with children at z -1
    // and z 0 numbers them 1 and 3 and itself 2.
    ++counter;
    if (wanted.count(node)) out[node] = counter;
    for (; i < children.size(); ++i) numberInDrawOrder(children[i], wanted, out, counter);
}

// Gives back the references that collect took, however the scope is left. It refers to the
// caller's vector, which must outlive it and keep its contents. Copying is barred because a copy
// would release each listener twice.
class ListenerHold {
public:
    explicit ListenerHold(std::vector<EventListener*>& listeners) : m_listeners(listeners) {}
    ~ListenerHold() {
        for (EventListener* listener : m_listeners) listener->release();
    }
    ListenerHold(const ListenerHold&) = delete;
    ListenerHold& operator=(const ListenerHold&) = delete;

private:
    std::vector<EventListener*>& m_listeners;
};

// A listener bound to a node hears events only while that node is running and not paused; one
// without a node needs only to be registered and enabled.
bool isLive(const EventListener* listener) {
    if (!listener->isRegistered() || !listener->isEnabled()) return false;
    const Node* node = listener->getSceneGraphNode();
    return !node || (node->isRunning() && !node->isPaused());
}

}  // namespace

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() { removeAllEventListeners(); }

bool EventDispatcher::registerListener(EventListener* listener) {
    if (!listener) {
        Log::error("EventDispatcher: null listener");
        return false;
    }
    if (listener->m_registered) {
        Log::error("EventDispatcher: listener \"%s\" is already registered", listener->getListenerId().c_str());
        return false;
    }
    if (!listener->checkAvailable()) {
        Log::error("EventDispatcher: listener \"%s\" has no callback set", listener->getListenerId().c_str());
        return false;
    }
    // The dispatcher holds its own reference from here until unregisterAt releases it.
    listener->retain();
    listener->m_registered = true;
    // The sequence number keeps listeners of equal rank in the order they were added, which
    // std::sort would not guarantee.
    listener->m_sequence = m_nextSequence++;
    m_listeners.push_back(listener);
    return true;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    SPROUT_ASSERT_ENGINE_THREAD();
    if (!node) {
        Log::error("EventDispatcher: a node-bound listener needs a node");
        return;
    }
    // Fields are set only on an unregistered listener, so a rejected second registration cannot
    // move a live listener to another node. Null passes through for registerListener to report.
    if (listener && !listener->m_registered) {
        listener->m_node = node;
        listener->m_fixedPriority = 0;
    }
    registerListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    SPROUT_ASSERT_ENGINE_THREAD();
    // Zero is what node-bound listeners store, and collect sorts fixed ones by sign, so zero would
    // have no clear place.
    if (fixedPriority == 0) {
        Log::error("EventDispatcher: fixed priority 0 is reserved for node-bound listeners");
        return;
    }
    if (listener && !listener->m_registered) {
        listener->m_node = nullptr;
        listener->m_fixedPriority = fixedPriority;
    }
    registerListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             std::function<void(EventCustom*)> callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, std::move(callback));
    addEventListenerWithFixedPriority(listener, 1);
    // Returns null if registration was refused. Otherwise the listener sits at priority 1, after
    // all node-bound ones.
    return listener->isRegistered() ? listener : nullptr;
}

// The single way out of the list. The listener is erased and marked unregistered before anything
// is released, so code triggered by a release sees consistent state.
void EventDispatcher::unregisterAt(std::size_t index) {
    EventListener* listener = m_listeners[index];
    m_listeners.erase(m_listeners.begin() + static_cast<std::ptrdiff_t>(index));
    listener->m_registered = false;
    listener->m_node = nullptr;
    if (listener->getType() == EventListener::kType::kTouchOneByOne) {
        auto* touchListener = static_cast<EventListenerTouchOneByOne*>(listener);
        std::vector<Touch*> claimed;
        // Touches claimed but not yet ended are given back here; the listener gets no end or
        // cancel callback for them.
        claimed.swap(touchListener->m_claimedTouches);
        for (Touch* touch : claimed) touch->release();
    }
    // Must come last, since this may be the final reference and destroy the listener.
    listener->release();
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->m_registered) return;
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it != m_listeners.end()) unregisterAt(static_cast<std::size_t>(it - m_listeners.begin()));
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    // Walks backwards so that erasing an entry does not shift those still to be visited. The size
    // is checked again because a release may remove further listeners.
    for (std::size_t i = m_listeners.size(); i-- > 0;) {
        if (i < m_listeners.size() && m_listeners[i]->m_node == node) unregisterAt(i);
    }
    if (recursive)
        for (Node* child : node->getChildren()) removeEventListenersForTarget(child, true);
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    for (std::size_t i = m_listeners.size(); i-- > 0;) {
        if (i < m_listeners.size() && m_listeners[i]->getType() == EventListener::kType::kCustom &&
            m_listeners[i]->getListenerId() == eventName)
            unregisterAt(i);
    }
}

void EventDispatcher::removeEventListenersForType(EventListener::kType type) {
    for (std::size_t i = m_listeners.size(); i-- > 0;) {
        if (i < m_listeners.size() && m_listeners[i]->getType() == type) unregisterAt(i);
    }
}

void EventDispatcher::removeAllEventListeners() {
    while (!m_listeners.empty()) unregisterAt(m_listeners.size() - 1);
}

bool EventDispatcher::hasEventListener(const std::string& listenerId) const {
    return std::any_of(m_listeners.begin(), m_listeners.end(),
                       [&](const EventListener* l) { return l->getListenerId() == listenerId; });
}

// Builds the delivery order for one listener id and retains each entry of out. The caller must
// release them, which it does by putting a ListenerHold on the vector.
void EventDispatcher::collect(const std::string& listenerId, std::vector<EventListener*>& out) const {
    std::vector<EventListener*> before;
    std::vector<EventListener*> bound;
    std::vector<EventListener*> after;
    std::unordered_map<Node*, int> nodes;
    for (EventListener* listener : m_listeners) {
        if (listener->getListenerId() != listenerId || !isLive(listener)) continue;
        if (listener->m_node) {
            bound.push_back(listener);
            // Used only as a set of the nodes to number; the 0 is never read.
            nodes.emplace(listener->m_node, 0);
        } else if (listener->m_fixedPriority < 0) {
            before.push_back(listener);
        } else {
            after.push_back(listener);
        }
    }
    // Lower priority numbers go first, so -5 comes before -1, and 1 before 10.
    auto byPriority = [](const EventListener* a, const EventListener* b) {
        if (a->m_fixedPriority != b->m_fixedPriority) return a->m_fixedPriority < b->m_fixedPriority;
        return a->m_sequence < b->m_sequence;
    };
    std::sort(before.begin(), before.end(), byPriority);
    std::sort(after.begin(), after.end(), byPriority);

    out.clear();
    out.insert(out.end(), before.begin(), before.end());
    if (!bound.empty()) {
        std::unordered_map<Node*, int> order;
        if (Scene* scene = Director::getInstance()->getRunningScene()) {
            int counter = 0;
            numberInDrawOrder(scene, nodes, order, counter);
        }
        // Nodes outside the running scene have no number and stay quiet.
        bound.erase(std::remove_if(bound.begin(), bound.end(),
                                   [&](const EventListener* l) { return order.count(l->m_node) == 0; }),
                    bound.end());
        // Drawn later means on top and so served first: a node numbered 7 hears the event before
        // one numbered 3. Listeners on the same node go in registration order.
        std::sort(bound.begin(), bound.end(), [&](const EventListener* a, const EventListener* b) {
            const int oa = order.at(a->m_node);
            const int ob = order.at(b->m_node);
            if (oa != ob) return oa > ob;
            return a->m_sequence < b->m_sequence;
        });
        out.insert(out.end(), bound.begin(), bound.end());
    }
    out.insert(out.end(), after.begin(), after.end());
    for (EventListener* listener : out) listener->retain();
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    // The event lives on this stack frame, so listeners must not keep the pointer after their
    // callback returns.
    EventCustom event(eventName);
    event.setUserData(userData);
    dispatchEvent(&event);
}

void EventDispatcher::dispatchEvent(Event* event) {
    SPROUT_ASSERT_ENGINE_THREAD();
    // Events sent while the dispatcher is disabled are dropped, not queued for later.
    if (!event || !m_enabled) return;
    if (event->getType() == Event::kType::kTouch) {
        dispatchTouch(static_cast<EventTouch*>(event));
        return;
    }
    std::string listenerId;
    if (event->getType() == Event::kType::kCustom) listenerId = static_cast<EventCustom*>(event)->getEventName();
    else listenerId = EventListenerKeyboard::LISTENER_ID;

    std::vector<EventListener*> listeners;
    collect(listenerId, listeners);
    ListenerHold hold(listeners);
    for (EventListener* listener : listeners) {
        if (event->isStopped()) break;
        // Asked again because an earlier callback in this round may have removed or disabled the
        // listener, or paused its node.
        if (!isLive(listener)) continue;
        event->m_currentTarget = listener->m_node;
        if (event->getType() == Event::kType::kCustom) {
            static_cast<EventListenerCustom*>(listener)->invoke(static_cast<EventCustom*>(event));
        } else {
            auto* keyboard = static_cast<EventListenerKeyboard*>(listener);
            auto* keyEvent = static_cast<EventKeyboard*>(event);
            const auto& callback = keyEvent->isPressed() ? keyboard->onKeyPressed : keyboard->onKeyReleased;
            if (callback) callback(keyEvent->getKeyCode(), event);
        }
    }
    // Cleared so that the event does not leave with a pointer to a node that may since have gone.
    event->m_currentTarget = nullptr;
}

// Offers each touch to the one-by-one listeners first, then hands whatever was not swallowed to
// the all-at-once listeners as a group. If a swallowing listener claims touch A out of A and B,
// the second group sees only B.
void EventDispatcher::dispatchTouch(EventTouch* event) {
    const auto code = event->getEventCode();
    // A copy, so that swallowed touches can be taken out without changing the event's own list.
    std::vector<Touch*> remaining = event->getTouches();

    std::vector<EventListener*> oneByOne;
    collect(EventListenerTouchOneByOne::LISTENER_ID, oneByOne);
    {
        ListenerHold hold(oneByOne);
        for (auto it = remaining.begin(); it != remaining.end() && !event->isStopped();) {
            Touch* touch = *it;
            bool swallowed = false;
            for (EventListener* base : oneByOne) {
                if (event->isStopped()) break;
                if (!isLive(base)) continue;
                auto* listener = static_cast<EventListenerTouchOneByOne*>(base);
                auto& claimed = listener->m_claimedTouches;
                auto claim = std::find(claimed.begin(), claimed.end(), touch);
                event->m_currentTarget = listener->getSceneGraphNode();
                if (code == EventTouch::kEventCode::kBegan) {
                    if (claim != claimed.end()) continue;
                    // The last test covers a callback that removes its own listener: unregisterAt
                    // has by then given back its claims, and a new one must not be added.
                    if (listener->onTouchBegan && listener->onTouchBegan(touch, event) && listener->isRegistered()) {
                        touch->retain();
                        listener->m_claimedTouches.push_back(touch);
                        swallowed = listener->isSwallowTouches();
                    }
                } else {
                    // Moves, ends and cancels go only to listeners that claimed this touch when it
                    // began.
                    if (claim == claimed.end()) continue;
                    const bool ends = code != EventTouch::kEventCode::kMoved;
                    if (ends) {
                        // Drop the claim first: the callback may remove the listener or start a new touch.
                        claimed.erase(claim);
                    }
                    const auto& callback = code == EventTouch::kEventCode::kMoved   ? listener->onTouchMoved
                                           : code == EventTouch::kEventCode::kEnded ? listener->onTouchEnded
                                                                                    : listener->onTouchCancelled;
                    if (callback) callback(touch, event);
                    // Released after the callback so that the touch is still valid inside it. As
                    // the claim is already gone, unregisterAt cannot release it a second time.
                    if (ends) touch->release();
                    swallowed = listener->isSwallowTouches();
                }
                // Swallowing hides the touch from the remaining listeners. A listener that claims
                // without swallowing lets the next ones claim it too.
                if (swallowed) break;
            }
            it = swallowed ? remaining.erase(it) : it + 1;
        }
    }
    event->m_currentTarget = nullptr;
    // An event stopped in the first phase does not reach the all-at-once listeners at all.
    if (remaining.empty() || event->isStopped()) return;

    std::vector<EventListener*> allAtOnce;
    collect(EventListenerTouchAllAtOnce::LISTENER_ID, allAtOnce);
    ListenerHold hold(allAtOnce);
    for (EventListener* base : allAtOnce) {
        if (event->isStopped()) break;
        if (!isLive(base)) continue;
        auto* listener = static_cast<EventListenerTouchAllAtOnce*>(base);
        event->m_currentTarget = listener->getSceneGraphNode();
        const auto& callback = code == EventTouch::kEventCode::kBegan   ? listener->onTouchesBegan
                               : code == EventTouch::kEventCode::kMoved ? listener->onTouchesMoved
                               : code == EventTouch::kEventCode::kEnded ? listener->onTouchesEnded
                                                                        : listener->onTouchesCancelled;
        // Listeners get the unswallowed touches, while the event itself still lists all of them.
        if (callback) callback(remaining, event);
    }
    event->m_currentTarget = nullptr;
}

}  // namespace engine
