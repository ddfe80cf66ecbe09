// ButtonVex: the press rules of the game's buttons, wrapped around a widget found by name in a layout.
//
// A completed press (touch ended on the widget) plays the push sound and starts a lock-out that all buttons of the
// screen share: until `releaseInterval` has passed, every ButtonVex of the scene and its popups ignores releases,
// so a double tap or two buttons tapped together act once. A cancelled touch runs its callback but starts no
// lock-out and plays no sound. With `isSingleTouch`, events from any widget other than the one pressed first are
// ignored.
//
// Holds a reference on its widget; the root it searched stays owned by the scene or popup. The press state is the
// screen's ButtonLock (ui/ButtonLock.h), found through the widget at each touch, and its lock-out ends on the
// lock's own timer whatever happens to the layout that was pressed (a popup that removes itself, a scene
// replaced). Engine thread only.
#pragma once

#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/ui/Widget.h"

#include <functional>
#include <string>

class SoundManager;

class ButtonVex : public engine::Node {
public:
    enum kPushType { kPush = 0, kRelease = 1 };
    // 0 began, 1 moved, 2 ended, 3 canceled.
    using Callback = std::function<void(engine::Ref* sender, engine::ui::Widget::kTouchEventType type)>;

    static ButtonVex* create();

    // Finds the widget `name` below `root` ("//" searches at any depth) and takes over its touch events. False when
    // nothing (or no widget) of that name is there.
    bool setBaseProc(engine::Node* root, const std::string& name, const std::string& actionFile,
                     const std::string& pushAction, const std::string& releaseAction, bool isNoAction,
                     bool isSingleTouch);
    // Stores the sound of a completed press and preloads it.
    void setPushSE(const std::string& name);
    const std::string& getPushSE() const { return m_pushSE; }
    void setReleaseInterval(float seconds) { m_releaseInterval = seconds; }
    float getReleaseInterval() const { return m_releaseInterval; }
    // Touch types 0..3; others are ignored.
    void attachCallafunc(int touchType, Callback callback);
    void setCallFunc(Callback began, Callback moved, Callback ended, Callback canceled);

    // The press state machine, driven by the widget's touch events.
    void pushBtn(engine::Ref* sender, engine::ui::Widget::kTouchEventType type);
    void action(kPushType type);
    void releaseBtn();
    void lock(bool dim);
    void unlock();
    engine::ui::Widget* getButton() const { return m_widget.get(); }
    const std::string& getButtonName() const { return m_buttonName; }

    // The running screen's press state: back to idle (nothing pressed, no lock-out), the widget pressed, whether
    // a lock-out holds.
    static void initBtn();
    static unsigned getPushID();
    static bool isEnded();

private:
    ButtonVex() = default;
    ~ButtonVex() override;

    engine::Node* m_rootNode = nullptr;
    std::string m_buttonName;
    bool m_isNoAction = true;
    std::string m_pushSE;
    std::string m_actionFile;
    std::string m_pushActionName;
    std::string m_releaseActionName;
    bool m_isSingleTouch = false;
    SoundManager* m_soundManager = nullptr;
    float m_releaseInterval = 0.0f;
    Callback m_beganCB;
    Callback m_movedCB;
    Callback m_endedCB;
    Callback m_canceledCB;
    engine::RefPtr<engine::ui::Widget> m_widget;
};
