// EditBox: a text field, one line or several. A tap gives it the keyboard focus (TextInput) and puts the caret
// where it landed; a drag selects. Typed UTF-8 text replaces the selection or goes in at the caret; backspace and
// delete remove the selection or the character (a whole code point) before or after the caret; the caret keys
// move it (Shift extends the selection), and select all, cut and copy work on the selection. While the input
// method composes, the composition shows underlined at the caret without being part of the text.
//
// Input mode kAny is the multi-line field: the text wraps within the box's width, return starts a new line, and
// the text scrolls up and down to keep the caret in view. Every other mode is one line: line breaks are dropped,
// return ends the editing, and the line scrolls sideways to keep the caret in view. A maximum length counts
// characters (code points); -1 (default) is no limit.
//
// The delegate hears: editing began, text changed (after every change), return (one-line fields), editing ended.
// Shows a background picture (nine-sliced over its size), the text or, when empty, the placeholder, the selection
// and a caret while focused. Owns its labels (not children). Touch is enabled on creation. Engine thread only.
#pragma once

#include "engine/TextInput.h"
#include "engine/ui/Widget.h"

#include <algorithm>
#include <memory>
#include <string>

namespace engine {
class Label;
}

namespace engine::ui {

class EditBox;
class Picture;

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox*) {}
    virtual void editBoxEditingDidEnd(EditBox*) {}
    virtual void editBoxTextChanged(EditBox*, const std::string&) {}
    virtual void editBoxReturn(EditBox*) = 0;
};

class EditBox : public Widget, public TextInputDelegate {
public:
    enum class kInputMode {
        kAny = 0,
        kEmailAddress = 1,
        kNumeric = 2,
        kPhoneNumber = 3,
        kUrl = 4,
        kDecimal = 5,
        kSingleLine = 6
    };
    enum class kReturnType { kDefault = 0, kDone = 1, kSend = 2, kSearch = 3, kGo = 4, kNext = 5 };

    // `background` may be empty (no picture).
    static EditBox* create(const Size& size, const std::string& background = "");

    // Replaces the text; the caret goes to its end.
    void setText(const std::string& text);
    const std::string& getText() const { return m_text; }
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return m_placeholder; }
    void setFontColor(const Color3B& color);
    void setPlaceholderFontColor(const Color3B& color);
    // The selection's fill (drawn under the text).
    void setSelectionColor(const Color4B& color) { m_selectionColor = color; }
    void setFontSize(float size);
    void setFontName(const std::string& fontName);
    // Space between the box's edge and the text, in points (8 by default).
    void setPadding(float padding);
    void setMaxLength(int characters) { m_maxLength = characters; }
    int getMaxLength() const { return m_maxLength; }
    void setInputMode(kInputMode mode);
    kInputMode getInputMode() const { return m_inputMode; }
    bool isMultiline() const { return m_inputMode == kInputMode::kAny; }
    void setReturnType(kReturnType type) { m_returnType = type; }
    kReturnType getReturnType() const { return m_returnType; }
    void setDelegate(EditBoxDelegate* delegate) { m_delegate = delegate; }
    EditBoxDelegate* getDelegate() const { return m_delegate; }

    // Takes or drops the keyboard focus, as a tap or the return key would.
    void openKeyboard();
    void closeKeyboard();
    bool isEditing() const { return m_editing; }

    // ---- caret and selection (code point positions, 0 to the text's length) ----
    int getCaret() const { return m_caret; }
    int getSelectionStart() const { return std::min(m_caret, m_anchor); }
    int getSelectionEnd() const { return std::max(m_caret, m_anchor); }
    bool hasSelection() const { return m_caret != m_anchor; }
    // Selects [anchor, caret): the caret stands at `caret`.
    void setSelection(int anchor, int caret);
    // Puts the caret at the position nearest to `worldPoint`; `extend` keeps the selection's other end.
    void placeCaretAt(const Vec2& worldPoint, bool extend);
    // The caret's rectangle in the box's content space (where it is drawn), and the composition being typed.
    Rect getCaretRect() const;
    const std::string& getCompositionText() const { return m_composition; }
    // The label showing the text (for tests and text metrics).
    const Label* getTextLabel() const { return m_label; }

    // ---- TextInputDelegate ----
    void insertText(const std::string& utf8) override;
    void deleteBackward() override;
    void deleteForward() override;
    void moveCaret(kCaretMove move, bool extend) override;
    void selectAll() override;
    std::string getSelectedText() const override;
    void setCompositionText(const std::string& utf8) override;
    void returnPressed() override;
    void didLoseFocus() override;

    void setContentSize(const Size& size) override;
    void onExit() override;
    void draw(Renderer* renderer, const AffineTransform& transform, const DrawParams& params) override;

protected:
    EditBox();
    ~EditBox() override;
    void onTouchBeganInside(Touch* touch) override;
    void onTouchMovedWhilePressed(Touch* touch) override;
    void onReleasedInside() override;

private:
    void refreshLabels();
    void changed();
    // Replaces the selection with `add` (already cleaned), within the maximum length.
    void replaceSelection(std::u32string add);
    // Lays the label out for the box and scrolls so the caret shows.
    void layoutText();
    // The label's bottom-left corner in the box's content space.
    Vec2 labelOrigin() const;
    std::string clean(const std::string& text) const;
    int length() const { return int(m_codepoints.size()); }

    std::unique_ptr<Picture> m_background;
    Label* m_label = nullptr;
    Label* m_placeholderLabel = nullptr;
    std::string m_text;
    std::u32string m_codepoints;
    std::string m_composition;
    std::string m_placeholder;
    int m_caret = 0;
    int m_anchor = 0;
    float m_padding = 8.0f;
    float m_scroll = 0.0f;  // multi-line: points the text is moved up; one line: points moved left
    Color4B m_selectionColor = Color4B(90, 184, 240, 110);
    int m_maxLength = -1;
    kInputMode m_inputMode = kInputMode::kSingleLine;
    kReturnType m_returnType = kReturnType::kDefault;
    EditBoxDelegate* m_delegate = nullptr;
    bool m_editing = false;
};

}  // namespace engine::ui
