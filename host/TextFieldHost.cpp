#include "TextFieldHost.h"

#include "engine/Utf8.h"

namespace host {

void TextFieldHost::init(const Frame& frame, const std::string& text) {
    m_frame = frame;
    m_text = text;
    m_exists = true;
    m_visible = false;
    m_keyboard = false;
    if (m_hasEditor && m_editor.create) m_editor.create(frame, text);
}

void TextFieldHost::setFrame(const Frame& frame) {
    if (!m_exists) return;
    m_frame = frame;
    if (m_hasEditor && m_editor.move) m_editor.move(frame);
}

void TextFieldHost::setVisible(bool visible) {
    if (!m_exists) return;
    m_visible = visible;
    m_keyboard = visible;
    if (m_hasEditor && m_editor.setVisible) m_editor.setVisible(visible);
}

void TextFieldHost::setText(const std::string& text) {
    m_text = text;
    if (m_hasEditor && m_editor.setText) m_editor.setText(text);
}

std::string TextFieldHost::getText() const {
    if (m_hasEditor && m_editor.getText) return m_editor.getText();
    return m_text;
}

void TextFieldHost::deleteKeyboard() {
    m_keyboard = false;
    if (m_hasEditor && m_editor.closeKeyboard) m_editor.closeKeyboard();
}

void TextFieldHost::typeText(const std::string& utf8) {
    if (!m_exists || !m_visible) return;
    setText(getText() + utf8);
}

void TextFieldHost::backspace() {
    if (!m_exists || !m_visible) return;
    std::string text = getText();
    if (text.empty()) return;
    // Drop the last code point, not the last byte.
    text.resize(engine::utf8::lastCodepointStart(text));
    setText(text);
}

// Only later calls reach the editor: a field that already exists is not created in it, so attach
// before init.
void TextFieldHost::attachEditor(Editor editor) {
    m_editor = std::move(editor);
    m_hasEditor = true;
}

}  // namespace host
