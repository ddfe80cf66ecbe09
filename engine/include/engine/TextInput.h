// TextInput: routes typed text to the one text field that has the keyboard focus (an edit box). The view feeds it
// from the window system (SDL text input: committed UTF-8 text, the IME's composition in progress, backspace,
// delete, return, the caret keys with or without Shift, select all, and the clipboard's cut, copy and paste);
// scripts and tests may feed it the same way. When a field takes or leaves the focus, and when its caret moves
// while it has it, the state observer (installed by the view) starts, moves or stops the window system's text
// input (the input method's candidate window follows the caret).
//
// Singleton; engine thread only.
#pragma once

#include "engine/Types.h"

#include <functional>
#include <string>

namespace engine {

class TextInputDelegate {
public:
    enum class kCaretMove { kLeft, kRight, kUp, kDown, kLineStart, kLineEnd, kTextStart, kTextEnd };

    virtual ~TextInputDelegate() = default;
    // Replaces the selection, if any, with the text.
    virtual void insertText(const std::string& utf8) = 0;
    // Deletes the selection, or the character before the caret.
    virtual void deleteBackward() = 0;
    // Deletes the selection, or the character after the caret.
    virtual void deleteForward() {}
    // Moves the caret; `extend` keeps the selection's other end where it was (Shift).
    virtual void moveCaret(kCaretMove, bool /*extend*/) {}
    virtual void selectAll() {}
    virtual std::string getSelectedText() const { return std::string(); }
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
    void deleteForward();
    void moveCaret(TextInputDelegate::kCaretMove move, bool extend);
    void selectAll();
    std::string getSelectedText() const;
    void setCompositionText(const std::string& utf8);
    void returnPressed();

    // ---- from the focused field ----
    // Its caret's area (points) moved: the input method's window follows it.
    void caretAreaChanged(TextInputDelegate* field, const Rect& areaInPoints);

    // Called with (active, area) whenever the focus comes or goes, and with (true, area) when the focused field's
    // caret moves.
    void setStateObserver(std::function<void(bool active, const Rect& area)> observer) {
        m_observer = std::move(observer);
    }

private:
    TextInput() = default;
    TextInputDelegate* m_focus = nullptr;
    std::function<void(bool, const Rect&)> m_observer;
};

}  // namespace engine
