/*
 * Edits one line of text through the shared TextInput. Committed text lives in m_text and
 * unfinished input in m_composition; refreshLabels shows the two joined, and only m_text counts
 * towards the length limit. A release inside attaches the box and starts editing, insertText and
 * deleteBackward then change the text, and didLoseFocus ends the session. The labels are made in
 * create, so the font and colour setters need a box built that way.
 */
#include "engine/ui/EditBox.h"

#include "engine/Label.h"
#include "engine/Renderer.h"
#include "engine/Utf8.h"
#include "ui/Picture.h"

namespace engine::ui {

namespace {
constexpr float kPadding = 8.0f;

std::string singleLine(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Dropping single bytes is sound in UTF-8, because the bytes of a multi-byte character are
        // all 0x80 or above and never equal a line break.
        if (c != '\n' && c != '\r') out.push_back(c);
    }
    return out;
}
}  // namespace

EditBox::EditBox() : m_background(std::make_unique<Picture>()) {}

EditBox::~EditBox() {
    // Detaching comes before the labels are released, because didLoseFocus refreshes them if it is
    // called while editing.
    TextInput::getInstance().detach(this);
    if (m_label) m_label->release();
    if (m_placeholderLabel) m_placeholderLabel->release();
}

EditBox* EditBox::create(const Size& size, const std::string& background) {
    EditBox* e = finishCreate(new EditBox());
    e->m_background->load(background);
    e->m_label = Label::createWithTTF("", "", 28);
    e->m_label->retain();
    e->m_placeholderLabel = Label::createWithTTF("", "", 28);
    e->m_placeholderLabel->retain();
    e->m_placeholderLabel->setTextColor(Color4B(128, 128, 128, 255));
    for (Label* l : {e->m_label, e->m_placeholderLabel}) {
        l->setAnchorPoint(Vec2(0.0f, 0.5f));
        l->setAlignment(TextHAlignment::Left, TextVAlignment::Center);
    }
    e->setTouchEnabled(true);
    // Sizing comes last because it positions the labels, which must exist by then.
    e->setContentSize(size);
    return e;
}

void EditBox::setContentSize(const Size& size) {
    Widget::setContentSize(size);
    refreshLabels();
}

void EditBox::refreshLabels() {
    // The size can be set before create has made the labels; there is nothing to place until then.
    if (!m_label) return;
    const Size& s = getContentSize();
    m_label->setString(m_text + m_composition);
    m_placeholderLabel->setString(m_placeholder);
    for (Label* l : {m_label, m_placeholderLabel}) l->setPosition(Vec2(kPadding, s.height * 0.5f));
}

void EditBox::setText(const std::string& text) {
    m_text = singleLine(text);
    // A negative m_maxLength means no limit. The limit counts code points, not bytes: with 3,
    // "héllo" becomes "hél", which is 4 bytes long. The delegate is not told of text set this way.
    if (m_maxLength >= 0) {
        std::u32string cps = utf8::decode(m_text);
        if (cps.size() > std::size_t(m_maxLength)) m_text = utf8::encode(cps.substr(0, std::size_t(m_maxLength)));
    }
    refreshLabels();
}

void EditBox::setPlaceHolder(const std::string& text) {
    m_placeholder = singleLine(text);
    refreshLabels();
}

void EditBox::setFontColor(const Color3B& color) { m_label->setTextColor(Color4B(color, 255)); }
void EditBox::setPlaceholderFontColor(const Color3B& color) { m_placeholderLabel->setTextColor(Color4B(color, 255)); }
void EditBox::setFontSize(float size) {
    m_label->setFontSize(size);
    m_placeholderLabel->setFontSize(size);
}
void EditBox::setFontName(const std::string& fontName) {
    m_label->setFontFile(fontName);
    m_placeholderLabel->setFontFile(fontName);
}

void EditBox::onReleasedInside() { openKeyboard(); }

void EditBox::openKeyboard() {
    // A second tap while editing neither attaches again nor repeats the begin event.
    if (m_editing) return;
    m_editing = true;
    const AffineTransform t = getNodeToWorldTransform();
    const Vec2 origin = t.apply(Vec2::ZERO);
    TextInput::getInstance().attach(this, Rect(origin, getContentSize()));
    if (m_delegate) m_delegate->editBoxEditingDidBegin(this);
}

// Only detaches; m_editing is cleared in didLoseFocus.
void EditBox::closeKeyboard() { TextInput::getInstance().detach(this); }

void EditBox::didLoseFocus() {
    // The flag pairs one end event with each begin event, however often focus is reported lost.
    // Unfinished composition is thrown away, not committed.
    if (!m_editing) return;
    m_editing = false;
    m_composition.clear();
    refreshLabels();
    if (m_delegate) m_delegate->editBoxEditingDidEnd(this);
}

void EditBox::changed() {
    refreshLabels();
    if (m_delegate) m_delegate->editBoxTextChanged(this, m_text);
}

void EditBox::insertText(const std::string& utf8) {
    std::u32string add = utf8::decode(singleLine(utf8));
    // Input made only of line breaks stops here and leaves the composition as it was.
    if (add.empty()) return;
    m_composition.clear();
    if (m_maxLength >= 0) {
        const std::size_t have = utf8::decode(m_text).size();
        // Testing first keeps the unsigned subtraction from wrapping below zero. With a limit of 5
        // and 3 code points present, room is 2, so a paste of 4 is cut to 2.
        const std::size_t room = have >= std::size_t(m_maxLength) ? 0 : std::size_t(m_maxLength) - have;
        if (add.size() > room) add.resize(room);
        if (add.empty()) {
            // The composition was cleared above, so the label must be redrawn, but m_text is
            // unchanged and the delegate is not called.
            refreshLabels();
            return;
        }
    }
    m_text += utf8::encode(add);
    changed();
}

void EditBox::deleteBackward() {
    if (m_text.empty()) return;
    // Erases from the start of the last code point to the end, so a two-byte "é" goes as a whole.
    m_text.erase(utf8::lastCodepointStart(m_text));
    changed();
}

void EditBox::setCompositionText(const std::string& utf8) {
    m_composition = singleLine(utf8);
    refreshLabels();
}

void EditBox::returnPressed() {
    // The delegate may release the box, and closeKeyboard still needs it afterwards.
    retain();
    if (m_delegate) m_delegate->editBoxReturn(this);
    closeKeyboard();
    release();
}

void EditBox::onExit() {
    closeKeyboard();
    Widget::onExit();
}

void EditBox::draw(Renderer* renderer, const AffineTransform& transform, const DrawParams& params) {
    const Rect area(Vec2::ZERO, getContentSize());
    m_background->draw(renderer, transform, area, Color4B(params.color, params.opacity), true);
    if (!renderer) return;
    renderer->pushClip(transform, area);
    const bool showPlaceholder = m_text.empty() && m_composition.empty();
    Label* shown = showPlaceholder ? m_placeholderLabel : m_label;
    if (!shown->getString().empty()) shown->visit(renderer, transform, params);
    if (m_editing) {
        // The caret follows the typed text, or stands at the left padding while the placeholder
        // shows.
        const float x = showPlaceholder ? kPadding : kPadding + m_label->getContentSize().width + 1.0f;
        // Leaves at least 2 points above and below the caret: in a box 40 high, a line height of
        // 50 is cut to 36.
        const float h = std::min(area.size.height - 4.0f, m_label->getLineHeight());
        const Color4B& c = m_label->getTextColor();
        renderer->drawSolidRect(transform, Rect(x, (area.size.height - h) * 0.5f, 2.0f, h),
                                Color4B(c.r, c.g, c.b, params.opacity));
    }
    renderer->popClip();
}

}  // namespace engine::ui
