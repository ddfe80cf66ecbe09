#include "ui/ButtonVex.h"

#include "Manager/SoundManager.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/LayoutLoader.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "engine/Timeline.h"

unsigned ButtonVex::_pushID = 0;
bool ButtonVex::_ended = false;

namespace {
// Tag of the press/release animation on the widget, so a new press replaces the last one.
constexpr int kPressActionTag = 0x42565850;
// Key of the lock-out timer, scheduled for the class-wide press state itself.
constexpr const char* kReleaseTimerKey = "buttonVexLockOut";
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
    const bool foreign = m_isSingleTouch && _pushID != senderId;
    // Callbacks may remove the button's layout (and so this object's owner); keep it alive until we return.
    engine::RefPtr<ButtonVex> self(this);
    switch (type) {
        case Type::kBegan:
            if (m_isSingleTouch && _pushID != 0) return;
            _pushID = senderId;
            action(kPush);
            if (m_beganCB) m_beganCB(sender, type);
            break;
        case Type::kMoved:
            if (foreign) return;
            if (m_movedCB) m_movedCB(sender, type);
            break;
        case Type::kEnded:
            action(kRelease);
            if (_ended || foreign) return;
            _ended = true;
            if (!m_pushSE.empty()) {
                if (!m_soundManager) m_soundManager = SoundManager::getInstance();
                m_soundManager->playSE(m_pushSE);
            }
            if (m_endedCB) m_endedCB(sender, type);
            releaseBtn();
            break;
        case Type::kCanceled:
            action(kRelease);
            if (_ended || foreign) return;
            if (m_canceledCB) m_canceledCB(sender, type);
            releaseBtn();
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
    // The lock-out belongs to every button of the game, not to the layout that was pressed: a popup that closes
    // (or removes itself) with its own button must not take the timer that ends the lock-out with it.
    auto* scheduler = engine::Director::getInstance()->getScheduler();
    if (m_releaseInterval <= 0.0f) {
        scheduler->unschedule(kReleaseTimerKey, &_ended);
        initBtn();
        return;
    }
    scheduler->scheduleOnce([](float) { ButtonVex::initBtn(); }, &_ended, m_releaseInterval, false, kReleaseTimerKey);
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

void ButtonVex::initBtn() {
    _pushID = 0;
    _ended = false;
}
