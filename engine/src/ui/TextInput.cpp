#include "engine/TextInput.h"

namespace engine {

TextInput& TextInput::getInstance() {
    static TextInput* instance = new TextInput();
    return *instance;
}

void TextInput::attach(TextInputDelegate* field, const Rect& area) {
    if (!field) return;
    if (m_focus && m_focus != field) {
        TextInputDelegate* previous = m_focus;
        // Cleared before the call, so a detach from inside didLoseFocus finds nothing to do.
        m_focus = nullptr;
        previous->didLoseFocus();
    }
    m_focus = field;
    if (m_observer) m_observer(true, area);
}

void TextInput::detach(TextInputDelegate* field) {
    if (!field || m_focus != field) return;
    m_focus = nullptr;
    field->didLoseFocus();
    // didLoseFocus may have attached another field, whose input must not be ended here.
    if (m_observer && !m_focus) m_observer(false, Rect());
}

void TextInput::insertText(const std::string& utf8) {
    if (m_focus && !utf8.empty()) m_focus->insertText(utf8);
}

void TextInput::deleteBackward() {
    if (m_focus) m_focus->deleteBackward();
}

void TextInput::deleteForward() {
    if (m_focus) m_focus->deleteForward();
}

void TextInput::moveCaret(TextInputDelegate::kCaretMove move, bool extend) {
    if (m_focus) m_focus->moveCaret(move, extend);
}

void TextInput::selectAll() {
    if (m_focus) m_focus->selectAll();
}

std::string TextInput::getSelectedText() const { return m_focus ? m_focus->getSelectedText() : std::string(); }

void TextInput::caretAreaChanged(TextInputDelegate* field, const Rect& area) {
    if (field && field == m_focus && m_observer) m_observer(true, area);
}

void TextInput::setCompositionText(const std::string& utf8) {
    if (m_focus) m_focus->setCompositionText(utf8);
}

void TextInput::returnPressed() {
    if (m_focus) m_focus->returnPressed();
}

}  // namespace engine
