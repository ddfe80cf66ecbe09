// EditBox: a single-line text field. A tap (release inside) gives it the keyboard focus (TextInput); typed UTF-8
// text is inserted at the end, line breaks are dropped, backspace removes the last character (a whole code point),
// return ends the editing. While the IME composes, the composition shows after the text without being part of it.
// A maximum length counts characters (code points); -1 (default) is no limit.
//
// The delegate hears: editing began, text changed (after every change), return, editing ended.
// Shows a background picture (nine-sliced over its size), the text or, when empty, the placeholder, and a caret
// while focused. Owns its labels (not children). Touch is enabled on creation. Engine thread only.
#pragma once

#include "engine/TextInput.h"
#include "engine/ui/Widget.h"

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

    void setText(const std::string& text);
    const std::string& getText() const { return m_text; }
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return m_placeholder; }
    void setFontColor(const Color3B& color);
    void setPlaceholderFontColor(const Color3B& color);
    void setFontSize(float size);
    void setFontName(const std::string& fontName);
    void setMaxLength(int characters) { m_maxLength = characters; }
    int getMaxLength() const { return m_maxLength; }
    void setInputMode(kInputMode mode) { m_inputMode = mode; }
    kInputMode getInputMode() const { return m_inputMode; }
    void setReturnType(kReturnType type) { m_returnType = type; }
    kReturnType getReturnType() const { return m_returnType; }
    void setDelegate(EditBoxDelegate* delegate) { m_delegate = delegate; }
    EditBoxDelegate* getDelegate() const { return m_delegate; }

    // Takes or drops the keyboard focus, as a tap or the return key would.
    void openKeyboard();
    void closeKeyboard();
    bool isEditing() const { return m_editing; }

    // ---- TextInputDelegate ----
    void insertText(const std::string& utf8) override;
    void deleteBackward() override;
    void setCompositionText(const std::string& utf8) override;
    void returnPressed() override;
    void didLoseFocus() override;

    void setContentSize(const Size& size) override;
    void onExit() override;
    void draw(Renderer* renderer, const AffineTransform& transform, const DrawParams& params) override;

protected:
    EditBox();
    ~EditBox() override;
    void onReleasedInside() override;

private:
    void refreshLabels();
    void changed();

    std::unique_ptr<Picture> m_background;
    Label* m_label = nullptr;
    Label* m_placeholderLabel = nullptr;
    std::string m_text;
    std::string m_composition;
    std::string m_placeholder;
    int m_maxLength = -1;
    kInputMode m_inputMode = kInputMode::kSingleLine;
    kReturnType m_returnType = kReturnType::kDefault;
    EditBoxDelegate* m_delegate = nullptr;
    bool m_editing = false;
};

}  // namespace engine::ui
