#include "ui/ButtonVex.h"

#include "ui/ButtonLock.h"

#include "Manager/SoundManager.h"

#include "engine/Actions.h"
#include "engine/LayoutLoader.h"
#include "engine/Log.h"
#include "engine/Timeline.h"

namespace {
// Tag of the press/release animation on the widget, so a new press replaces the last one.
constexpr int kPressActionTag = 0x42565850;
}  // namespace

ButtonVex* ButtonVex::create() { return engine::finishCreate(new ButtonVex()); }

ButtonVex::~ButtonVex() {
    if (m_widget) m_widget->addTouchEventListener(nullptr);
}

bool ButtonVex::setBaseProc(engine::Node* root, const std::string& name, const std::string& actionFile,
                            const std::string& pushAction, const std::string& releaseAction, bool isNoAction,
                            bool isSingleTouch) {
    if (!root) return false;
    auto* widget = dynamic_cast<engine::ui::Widget*>(root->getChildByName(name));
    if (!widget) {
        engine::Log::warning("ButtonVex: no button \"%s\" in \"%s\"", name.c_str(), root->getName().c_str());
        return false;
    }
    if (m_widget && m_widget.get() != widget) m_widget->addTouchEventListener(nullptr);
    m_widget = widget;
    // The listener must not keep this object alive (the adapter owns it), nor outlive it: the destructor clears it.
    widget->addTouchEventListener(
        [this](engine::Ref* sender, engine::ui::Widget::kTouchEventType type) { pushBtn(sender, type); });
    m_rootNode = root;
    m_buttonName = name;
    m_actionFile = actionFile;
    m_pushActionName = pushAction;
    m_releaseActionName = releaseAction;
    m_isNoAction = isNoAction;
    m_isSingleTouch = isSingleTouch;
    return true;
}

void ButtonVex::setPushSE(const std::string& name) {
    m_pushSE = name;
    if (!m_soundManager) m_soundManager = SoundManager::getInstance();
    m_soundManager->preloadEffect(name);
}

void ButtonVex::attachCallafunc(int touchType, Callback callback) {
    switch (touchType) {
        case 0: m_beganCB = std::move(callback); break;
        case 1: m_movedCB = std::move(callback); break;
        case 2: m_endedCB = std::move(callback); break;
        case 3: m_canceledCB = std::move(callback); break;
        default: break;
    }
}

void ButtonVex::setCallFunc(Callback began, Callback moved, Callback ended, Callback canceled) {
    m_beganCB = std::move(began);
    m_movedCB = std::move(moved);
    m_endedCB = std::move(ended);
    m_canceledCB = std::move(canceled);
}

void ButtonVex::pushBtn(engine::Ref* sender, engine::ui::Widget::kTouchEventType type) {
    using Type = engine::ui::Widget::kTouchEventType;
    auto* widget = dynamic_cast<engine::ui::Widget*>(sender);
    const unsigned senderId = widget ? widget->getWidgetId() : 0;
    // The screen's lock, found before any callback can take the widget off the screen.
    ButtonLock& lock = ButtonLock::of(m_widget ? m_widget.get() : widget);
    const bool foreign = m_isSingleTouch && lock.getPressedId() != senderId;
    // Callbacks may remove the button's layout (and so this object's owner); keep it alive until we return.
    engine::RefPtr<ButtonVex> self(this);
    switch (type) {
        case Type::kBegan:
            if (m_isSingleTouch && lock.getPressedId() != 0) return;
            lock.setPressedId(senderId);
            action(kPush);
            if (m_beganCB) m_beganCB(sender, type);
            break;
        case Type::kMoved:
            if (foreign) return;
            if (m_movedCB) m_movedCB(sender, type);
            break;
        case Type::kEnded:
            action(kRelease);
            if (lock.isLockedOut() || foreign) return;
            lock.beginLockOut();
            if (!m_pushSE.empty()) {
                if (!m_soundManager) m_soundManager = SoundManager::getInstance();
                m_soundManager->playSE(m_pushSE);
            }
            if (m_endedCB) m_endedCB(sender, type);
            lock.liftAfter(m_releaseInterval);
            break;
        case Type::kCanceled:
            action(kRelease);
            if (lock.isLockedOut() || foreign) return;
            if (m_canceledCB) m_canceledCB(sender, type);
            lock.liftAfter(m_releaseInterval);
            break;
    }
}

void ButtonVex::action(kPushType type) {
    if (m_isNoAction || m_actionFile.empty() || !m_widget) return;
    const std::string& name = type == kPush ? m_pushActionName : m_releaseActionName;
    if (name.empty()) return;
    engine::Timeline* timeline = engine::LayoutLoader::createTimeline(m_actionFile);
    if (!timeline) return;
    m_widget->stopActionByTag(kPressActionTag);
    timeline->setTag(kPressActionTag);
    m_widget->runAction(timeline);
    timeline->play(name, false);
}

void ButtonVex::releaseBtn() {
    // The lock-out belongs to the screen, not to the layout that was pressed: a popup that closes (or removes
    // itself) with its own button cannot take the timer that ends it.
    ButtonLock::of(m_widget.get()).liftAfter(m_releaseInterval);
}

void ButtonVex::lock(bool dim) {
    if (!m_widget) return;
    m_widget->setEnabled(false);
    if (dim) {
        m_widget->setBright(false);
        m_widget->setTouchEnabled(false);
    }
}

void ButtonVex::unlock() {
    if (!m_widget) return;
    m_widget->setEnabled(true);
    m_widget->setBright(true);
    m_widget->setTouchEnabled(true);
}

void ButtonVex::initBtn() { ButtonLock::current().lift(); }
unsigned ButtonVex::getPushID() { return ButtonLock::current().getPressedId(); }
bool ButtonVex::isEnded() { return ButtonLock::current().isLockedOut(); }
