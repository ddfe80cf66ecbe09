// TextInput: routes typed text to the one text field that has the keyboard focus (an edit box). The view feeds it
// from the window system (SDL text input: committed UTF-8 text, the IME's composition in progress, backspace,
// return); scripts and tests may feed it the same way. When a field takes or leaves the focus, the state observer
// (installed by the view) starts or stops the window system's text input.
//
// Singleton; engine thread only.
#pragma once

#include "engine/Types.h"

#include <functional>
#include <string>

namespace engine {

class TextInputDelegate {
public:
    virtual ~TextInputDelegate() = default;
    virtual void insertText(const std::string& utf8) = 0;
    virtual void deleteBackward() = 0;
    // Text the IME is composing, not yet committed ("" when the composition ends).
    virtual void setCompositionText(const std::string&) {}
    virtual void returnPressed() = 0;
    // The focus went elsewhere.
    virtual void didLoseFocus() {}
};

class TextInput {
public:
    static TextInput& getInstance();

    // Gives the focus to `field` (the previous holder is told it lost it).
    void attach(TextInputDelegate* field, const Rect& areaInPoints = Rect());
    // Takes the focus away from `field` if it has it.
    void detach(TextInputDelegate* field);
    TextInputDelegate* getFocus() const { return m_focus; }
    bool isActive() const { return m_focus != nullptr; }

    // ---- from the view ----
    void insertText(const std::string& utf8);
    void deleteBackward();
    void setCompositionText(const std::string& utf8);
    void returnPressed();

    // Called with (active, area) whenever the focus comes or goes.
    void setStateObserver(std::function<void(bool active, const Rect& area)> observer) {
        m_observer = std::move(observer);
    }

private:
    TextInput() = default;
    TextInputDelegate* m_focus = nullptr;
    std::function<void(bool, const Rect&)> m_observer;
};

}  // namespace engine
