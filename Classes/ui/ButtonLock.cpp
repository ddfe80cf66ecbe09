#include "ui/ButtonLock.h"

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"

namespace {
// Key of the lock-out timer, scheduled for the lock itself.
constexpr const char* kLockOutTimerKey = "buttonLockOut";

ButtonLock& processLock() {
    static ButtonLock lock;
    return lock;
}

ButtonLock* ownedBy(const engine::Node* node) {
    for (; node; node = node->getParent()) {
        if (auto* owner = dynamic_cast<ButtonLockOwner*>(const_cast<engine::Node*>(node)))
            return &owner->getButtonLock();
    }
    return nullptr;
}
}  // namespace

ButtonLock::~ButtonLock() {
    if (auto* director = engine::Director::getInstance()) director->getScheduler()->unschedule(kLockOutTimerKey, this);
}

ButtonLock& ButtonLock::of(const engine::Node* node) {
    if (ButtonLock* lock = ownedBy(node)) return *lock;
    return current();
}

ButtonLock& ButtonLock::current() {
    // The game's screen is the running scene itself or, as the director runs it, a child of it.
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (ButtonLock* lock = ownedBy(running)) return *lock;
    if (running) {
        for (engine::Node* child : running->getChildren()) {
            if (auto* owner = dynamic_cast<ButtonLockOwner*>(child)) return owner->getButtonLock();
        }
    }
    return processLock();
}

void ButtonLock::liftAfter(float seconds) {
    auto* scheduler = engine::Director::getInstance()->getScheduler();
    if (seconds <= 0.0f) {
        scheduler->unschedule(kLockOutTimerKey, this);
        lift();
        return;
    }
    scheduler->scheduleOnce([this](float) { lift(); }, this, seconds, false, kLockOutTimerKey);
}

void ButtonLock::lift() {
    m_pressedId = 0;
    m_lockedOut = false;
}

void ButtonLock::forgetWidget(unsigned widgetId) {
    if (widgetId != 0 && m_pressedId == widgetId) m_pressedId = 0;
}
