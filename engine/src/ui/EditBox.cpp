#include "engine/ui/EditBox.h"

#include "engine/Label.h"
#include "engine/Renderer.h"
#include "engine/Touch.h"
#include "engine/Utf8.h"
#include "ui/Picture.h"

#include <algorithm>
#include <map>

namespace engine::ui {

namespace {
constexpr float kCaretWidth = 2.0f;
constexpr float kUnderline = 2.0f;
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
    for (Label* l : {e->m_label, e->m_placeholderLabel}) l->setAnchorPoint(Vec2::ZERO);
    e->setTouchEnabled(true);
    e->setContentSize(size);
    return e;
}

std::string EditBox::clean(const std::string& text) const {
    if (isMultiline()) {
        // One kind of line break: "\r\n" and a lone "\r" become "\n".
        std::string out;
        out.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r') {
                out.push_back('\n');
                if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            } else {
                out.push_back(text[i]);
            }
        }
        return out;
    }
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\n' && c != '\r') out.push_back(c);
    return out;
}

void EditBox::setContentSize(const Size& size) {
    Widget::setContentSize(size);
    refreshLabels();
}

void EditBox::setInputMode(kInputMode mode) {
    m_inputMode = mode;
    setText(m_text);
}

void EditBox::setPadding(float padding) {
    m_padding = std::max(0.0f, padding);
    refreshLabels();
}

Vec2 EditBox::labelOrigin() const {
    const Size& s = getContentSize();
    const float height = m_label->getContentSize().height;
    if (isMultiline()) return Vec2(m_padding, s.height - m_padding + m_scroll - height);
    return Vec2(m_padding - m_scroll, (s.height - height) * 0.5f);
}

void EditBox::refreshLabels() {
    if (!m_label) return;
    const Size& s = getContentSize();
    const float width = isMultiline() ? std::max(1.0f, s.width - 2.0f * m_padding) : 0.0f;
    for (Label* l : {m_label, m_placeholderLabel}) {
        l->setDimensions(width, 0.0f);
        l->setAlignment(TextHAlignment::Left, isMultiline() ? TextVAlignment::Top : TextVAlignment::Center);
    }
    // What shows: the text with the composition in place of the selection.
    if (m_composition.empty()) {
        m_label->setString(m_text);
    } else {
        const std::u32string& cps = m_codepoints;
        m_label->setString(utf8::encode(cps.substr(0, std::size_t(getSelectionStart()))) + m_composition +
                           utf8::encode(cps.substr(std::size_t(getSelectionEnd()))));
    }
    m_placeholderLabel->setString(m_placeholder);
    layoutText();
}

void EditBox::layoutText() {
    const Size& s = getContentSize();
    const Rect c = getCaretRect();
    // The caret rectangle as if nothing were scrolled.
    Rect unscrolled = c;
    if (isMultiline()) {
        unscrolled.origin.y -= m_scroll;
        const float room = std::max(0.0f, s.height - 2.0f * m_padding);
        const float top = s.height - m_padding;
        // Scrolled by d the caret spans [minY + d, maxY + d]: keep it inside [padding, top].
        const float low = m_padding - unscrolled.getMinY();
        const float high = top - unscrolled.getMaxY();
        float scroll = std::clamp(m_scroll, std::min(low, high), std::max(low, high));
        const float most = std::max(0.0f, m_label->getContentSize().height - room);
        m_scroll = std::clamp(scroll, 0.0f, most);
    } else {
        unscrolled.origin.x += m_scroll;
        const float room = std::max(0.0f, s.width - 2.0f * m_padding);
        const float low = unscrolled.getMinX() - m_padding - room + kCaretWidth;
        const float high = unscrolled.getMinX() - m_padding;
        float scroll = std::clamp(m_scroll, std::min(low, high), std::max(low, high));
        const float most = std::max(0.0f, m_label->getContentSize().width + kCaretWidth - room);
        m_scroll = std::clamp(scroll, 0.0f, most);
    }
    m_label->setPosition(labelOrigin());
    const Vec2 at = isMultiline() ? Vec2(m_padding, s.height - m_padding - m_placeholderLabel->getContentSize().height)
                                  : Vec2(m_padding, (s.height - m_placeholderLabel->getContentSize().height) * 0.5f);
    m_placeholderLabel->setPosition(at);
    if (m_editing) {
        const AffineTransform t = getNodeToWorldTransform();
        const Rect caret = getCaretRect();
        const Vec2 a = t.apply(caret.origin);
        const Vec2 b = t.apply(Vec2(caret.getMaxX() + kCaretWidth, caret.getMaxY()));
        TextInput::getInstance().caretAreaChanged(
            this, Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)));
    }
}

Rect EditBox::getCaretRect() const {
    const int shown = m_composition.empty() ? m_caret : getSelectionStart() + int(utf8::decode(m_composition).size());
    const float lineHeight = m_label->getLineHeight();
    if (m_label->getString().empty()) {
        const Size& s = getContentSize();
        const float y = isMultiline() ? s.height - m_padding - lineHeight : (s.height - lineHeight) * 0.5f;
        return Rect(m_padding, y, 0.0f, lineHeight);
    }
    Rect r = m_label->getCaretRect(shown);
    r.origin = r.origin + labelOrigin();
    return r;
}

void EditBox::setText(const std::string& text) {
    std::u32string cps = utf8::decode(clean(text));
    if (m_maxLength >= 0 && cps.size() > std::size_t(m_maxLength)) cps.resize(std::size_t(m_maxLength));
    m_codepoints = std::move(cps);
    m_text = utf8::encode(m_codepoints);
    m_composition.clear();
    m_caret = m_anchor = length();
    refreshLabels();
}

void EditBox::setPlaceHolder(const std::string& text) {
    m_placeholder = clean(text);
    refreshLabels();
}

void EditBox::setFontColor(const Color3B& color) { m_label->setTextColor(Color4B(color, 255)); }
void EditBox::setPlaceholderFontColor(const Color3B& color) { m_placeholderLabel->setTextColor(Color4B(color, 255)); }
void EditBox::setFontSize(float size) {
    m_label->setFontSize(size);
    m_placeholderLabel->setFontSize(size);
    refreshLabels();
}
void EditBox::setFontName(const std::string& fontName) {
    m_label->setFontFile(fontName);
    m_placeholderLabel->setFontFile(fontName);
    refreshLabels();
}

void EditBox::setSelection(int anchor, int caret) {
    m_anchor = std::clamp(anchor, 0, length());
    m_caret = std::clamp(caret, 0, length());
    layoutText();
}

void EditBox::placeCaretAt(const Vec2& worldPoint, bool extend) {
    if (!m_composition.empty()) return;
    const Vec2 local = convertToNodeSpace(worldPoint);
    const int at = m_text.empty() ? 0 : m_label->getCaretIndexAt(local - labelOrigin());
    setSelection(extend ? m_anchor : at, at);
}

void EditBox::onTouchBeganInside(Touch* touch) {
    openKeyboard();
    if (touch) placeCaretAt(touch->getLocation(), false);
}

void EditBox::onTouchMovedWhilePressed(Touch* touch) {
    if (touch) placeCaretAt(touch->getLocation(), true);
}

void EditBox::onReleasedInside() { openKeyboard(); }

void EditBox::openKeyboard() {
    if (m_editing) return;
    m_editing = true;
    const AffineTransform t = getNodeToWorldTransform();
    const Vec2 origin = t.apply(Vec2::ZERO);
    TextInput::getInstance().attach(this, Rect(origin, getContentSize()));
    layoutText();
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
    m_text = utf8::encode(m_codepoints);
    refreshLabels();
    if (m_delegate) m_delegate->editBoxTextChanged(this, m_text);
}

void EditBox::replaceSelection(std::u32string add) {
    const std::size_t start = std::size_t(getSelectionStart());
    const std::size_t end = std::size_t(getSelectionEnd());
    if (m_maxLength >= 0) {
        const std::size_t kept = m_codepoints.size() - (end - start);
        const std::size_t room = kept >= std::size_t(m_maxLength) ? 0 : std::size_t(m_maxLength) - kept;
        if (add.size() > room) add.resize(room);
    }
    if (add.empty() && start == end) return;
    m_codepoints.replace(start, end - start, add);
    m_caret = m_anchor = int(start + add.size());
    changed();
}

void EditBox::insertText(const std::string& utf8) {
    const bool composing = !m_composition.empty();
    m_composition.clear();
    std::u32string add = utf8::decode(clean(utf8));
    if (add.empty()) {
        if (composing) refreshLabels();
        return;
    }
    replaceSelection(std::move(add));
    if (composing) refreshLabels();
}

void EditBox::deleteBackward() {
    if (!hasSelection()) {
        if (m_caret == 0) return;
        m_anchor = m_caret - 1;
    }
    replaceSelection(std::u32string());
}

void EditBox::deleteForward() {
    if (!hasSelection()) {
        if (m_caret >= length()) return;
        m_anchor = m_caret + 1;
    }
    replaceSelection(std::u32string());
}

void EditBox::moveCaret(kCaretMove move, bool extend) {
    if (!m_composition.empty()) return;
    int at = m_caret;
    const Label* label = m_label;
    const int line = label->getCaretLine(m_caret);
    switch (move) {
        case kCaretMove::kLeft:
            // Without Shift, a selection collapses to its start.
            at = (hasSelection() && !extend) ? getSelectionStart() : std::max(0, m_caret - 1);
            break;
        case kCaretMove::kRight:
            at = (hasSelection() && !extend) ? getSelectionEnd() : std::min(length(), m_caret + 1);
            break;
        case kCaretMove::kUp:
        case kCaretMove::kDown: {
            if (!isMultiline()) {
                at = move == kCaretMove::kUp ? 0 : length();
                break;
            }
            const Rect c = label->getCaretRect(m_caret);
            const float step = label->getLineHeight() * (move == kCaretMove::kUp ? 1.0f : -1.0f);
            const int next = line + (move == kCaretMove::kUp ? -1 : 1);
            if (next < 0) at = 0;
            else if (next >= std::max(1, label->getStringNumLines())) at = length();
            else at = label->getCaretIndexAt(Vec2(c.origin.x, c.getMidY() + step));
            break;
        }
        case kCaretMove::kLineStart:
            while (at > 0 && label->getCaretLine(at - 1) == line) --at;
            break;
        case kCaretMove::kLineEnd:
            while (at < length() && label->getCaretLine(at + 1) == line) ++at;
            break;
        case kCaretMove::kTextStart: at = 0; break;
        case kCaretMove::kTextEnd: at = length(); break;
    }
    setSelection(extend ? m_anchor : at, at);
}

void EditBox::selectAll() { setSelection(0, length()); }

std::string EditBox::getSelectedText() const {
    return utf8::encode(
        m_codepoints.substr(std::size_t(getSelectionStart()), std::size_t(getSelectionEnd() - getSelectionStart())));
}

void EditBox::setCompositionText(const std::string& utf8) {
    m_composition = clean(utf8);
    refreshLabels();
}

void EditBox::returnPressed() {
    if (isMultiline()) {
        insertText("\n");
        return;
    }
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
    const auto alpha = [&](const Color4B& c) {
        return Color4B(c.r, c.g, c.b, static_cast<uint8_t>(c.a * params.opacity / 255));
    };
    // One band per line from `from` to `to` (positions of the shown text): the line's height under the letters,
    // or a thin line under them.
    const auto bands = [&](int from, int to, bool underline, const Color4B& colour) {
        struct Band {
            float left, right, bottom;
        };
        std::map<int, Band> lines;
        for (int i = from; i < to; ++i) {
            const Rect a = m_label->getCaretRect(i);
            const int line = m_label->getCaretLine(i);
            const float right = m_label->getCaretLine(i + 1) == line ? m_label->getCaretRect(i + 1).origin.x
                                                                     : a.origin.x + m_label->getFontSize() * 0.3f;
            auto [it, fresh] = lines.try_emplace(line, Band{a.origin.x, right, a.origin.y});
            if (!fresh) {
                it->second.left = std::min(it->second.left, a.origin.x);
                it->second.right = std::max(it->second.right, right);
            }
        }
        const Vec2 o = labelOrigin();
        const float height = underline ? kUnderline : m_label->getLineHeight();
        for (const auto& [line, band] : lines)
            renderer->drawSolidRect(
                transform, Rect(o.x + band.left, o.y + band.bottom, std::max(band.right - band.left, 1.0f), height),
                alpha(colour));
    };
    if (hasSelection() && m_composition.empty()) bands(getSelectionStart(), getSelectionEnd(), false, m_selectionColor);
    Label* shown = showPlaceholder ? m_placeholderLabel : m_label;
    if (!shown->getString().empty()) shown->visit(renderer, transform, params);
    if (!m_composition.empty()) {
        const int start = getSelectionStart();
        bands(start, start + int(utf8::decode(m_composition).size()), true, m_label->getTextColor());
    }
    if (m_editing) {
        Rect caret = getCaretRect();
        caret.size.width = kCaretWidth;
        const Color4B& c = m_label->getTextColor();
        renderer->drawSolidRect(transform, caret, alpha(Color4B(c.r, c.g, c.b, 255)));
    }
    renderer->popClip();
}

}  // namespace engine::ui
