// ButtonLock: the press state the buttons of one screen share, owned by the screen (SceneVex), so every button of
// the scene and of each popup on it (a ButtonVex) answers to the same lock, and nothing a popup does can keep it.
//
// It holds what a press leaves behind: the widget pressed first (single-touch buttons ignore the others while it
// is down) and the lock-out after a completed press (every button ignores releases until it ends, so a double tap
// or two buttons tapped together act once). The lock-out ends on the lock's own timer, on the director's clock,
// whatever becomes of the layout that was pressed; a popup that goes, however it goes (its own button, removed by
// the scene, replaced by another), drops a press begun on one of its buttons (PopupVex does so as it leaves). The
// timer goes with the lock, so a scene that is replaced takes its lock-out with it and the next screen starts free.
//
// A button finds its lock through its node: the nearest ButtonLockOwner above it; a widget that is in no owner's
// tree yet (a popup being built) uses the running scene's, and outside any owning scene (tests, tools) the buttons
// share one lock of the process. Engine thread only.
#pragma once

namespace engine {
class Node;
}

class ButtonLock {
public:
    ButtonLock() = default;
    ~ButtonLock();
    ButtonLock(const ButtonLock&) = delete;
    ButtonLock& operator=(const ButtonLock&) = delete;

    // The lock the buttons under `node` answer to (see above).
    static ButtonLock& of(const engine::Node* node);
    // The lock of the running screen (the running scene, or the game's scene right under it; the process's when
    // neither owns one).
    static ButtonLock& current();

    // The widget a press began on and has not ended on, 0 for none.
    unsigned getPressedId() const { return m_pressedId; }
    void setPressedId(unsigned widgetId) { m_pressedId = widgetId; }
    // Whether a completed press still locks every release out.
    bool isLockedOut() const { return m_lockedOut; }
    // A completed press: from now on every release is ignored, until the lock is lifted.
    void beginLockOut() { m_lockedOut = true; }
    // Back to idle `seconds` from now (a press's release interval), on the lock's own timer; 0 or less: now.
    void liftAfter(float seconds);
    // Back to idle now: nothing pressed, no lock-out.
    void lift();
    // A widget leaves the screen: a press begun on it no longer holds the others.
    void forgetWidget(unsigned widgetId);

private:
    unsigned m_pressedId = 0;
    bool m_lockedOut = false;
};

// What owns a ButtonLock: a screen.
class ButtonLockOwner {
public:
    virtual ButtonLock& getButtonLock() = 0;

protected:
    ~ButtonLockOwner() = default;
};
