// TextFieldHost: the native text field of the desktop: a UTF-8 field of several lines at a rectangle of the screen
// (points, as the game gives them), shown and hidden by the game, its text set and read back. The state lives
// here; with a window the executable attaches an editor that draws the field over the game and takes the
// keyboard (see attachEditor). Headless, the field keeps its text and the play script can type into it.
// Engine thread.
#pragma once

#include <functional>
#include <string>

namespace host {

class TextFieldHost {
public:
    struct Frame {
        float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    };
    // What a window-side editor implements; every call comes on the engine thread.
    struct Editor {
        std::function<void(const Frame&, const std::string&)> create;
        std::function<void(const Frame&)> move;
        std::function<void(bool)> setVisible;
        std::function<void(const std::string&)> setText;
        std::function<std::string()> getText;
        std::function<void()> closeKeyboard;
    };

    void init(const Frame& frame, const std::string& text);
    // Puts the field at another rectangle (the game's window changed shape), keeping its text, caret and keyboard;
    // ignored while the field does not exist.
    void setFrame(const Frame& frame);
    void setVisible(bool visible);
    void setText(const std::string& text);
    std::string getText() const;
    void deleteKeyboard();
    // Typed text from the keyboard or a script; ignored while the field does not exist or is hidden.
    void typeText(const std::string& utf8);
    void backspace();

    bool exists() const { return m_exists; }
    bool isVisible() const { return m_visible; }
    bool hasKeyboard() const { return m_keyboard; }
    const Frame& getFrame() const { return m_frame; }

    void attachEditor(Editor editor);

private:
    Frame m_frame;
    std::string m_text;
    bool m_exists = false;
    bool m_visible = false;
    bool m_keyboard = false;
    Editor m_editor;
    bool m_hasEditor = false;
};

}  // namespace host
