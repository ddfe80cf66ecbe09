#include "engine/Label.h"

#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/Utf8.h"
#include "render/FontLibrary.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Includes the ideographic space U+3000. Newline is left out because relayout handles it
// separately.
bool isSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\u3000'; }

// Scripts written without spaces between words, plus their punctuation and full-width forms;
// canBreakBefore allows a break beside these characters.
bool isCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Characters that must not begin a line (closing marks, small kana, the long-vowel mark) ...
bool isNoStart(char32_t c) {
    static const std::u32string set =
        U"、。，．,.・：；:;？！?!ー）)」』】〕〉》’”〜ゃゅょっぁぃぅぇぉゎャュョッァィゥェォヮヵヶ";
    return set.find(c) != std::u32string::npos;
}

// ... and those that must not end one (opening marks).
bool isNoEnd(char32_t c) {
    static const std::u32string set = U"（(「『【〔〈《‘“";
    return set.find(c) != std::u32string::npos;
}

// The no-start and no-end rules are tested first, so they win even next to a space or a CJK
// character. "あい" may split between the two, "い。" may not, and "ab" has no break because neither
// side is a space or CJK.
bool canBreakBefore(char32_t prev, char32_t c) {
    if (isNoStart(c) || isNoEnd(prev)) return false;
    if (isSpace(prev)) return true;
    return isCjk(c) || isCjk(prev);
}

AffineTransform translation(float x, float y) {
    AffineTransform t;
    t.tx = x;
    t.ty = y;
    return t;
}

// Multiplies two channels as fractions of 255, rounded to nearest. 255 leaves the other value
// unchanged, and 128 with 128 gives 64.
uint8_t mul(uint8_t a, uint8_t b) { return uint8_t((unsigned(a) * unsigned(b) + 127) / 255); }

}  // namespace

bool Label::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

Label* Label::create() {
    Label* l = finishCreate(new Label());
    l->relayout();
    return l;
}

// Fields are set directly rather than through the setters so that the text is laid out once, after
// all of them are known. A size of zero or less becomes 24.
Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    Label* l = finishCreate(new Label());
    l->m_text = text;
    l->m_codepoints = utf8::decode(text);
    l->m_fontName = fontFile;
    l->m_fontSize = fontSize > 0 ? fontSize : 24.0f;
    l->m_dimensions = dimensions;
    l->m_hAlign = hAlign;
    l->m_vAlign = vAlign;
    l->relayout();
    return l;
}

// Shares one path with font files because FontLibrary::resolve accepts both file names and family
// names.
Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    return createWithTTF(text, fontName, fontSize, dimensions, hAlign, vAlign);
}

Label::~Label() { clearLetters(); }

// Gives back the references taken in getLetter. A caller that keeps a letter across a relayout
// needs its own reference.
void Label::clearLetters() {
    for (auto& g : m_glyphs) {
        if (g.letter) g.letter->release();
        g.letter = nullptr;
    }
}

// Glyphs are rasterised at whole pixel sizes, so 24.4 becomes 24. The lower bound turns a size
// such as 0.3 into 1 instead of 0.
int Label::pixelSize() const { return std::max(1, int(std::lround(m_fontSize))); }

// Unchanged text returns early, which keeps existing letter sprites and whatever was done to them.
void Label::setString(const std::string& text) {
    if (text == m_text) return;
    m_text = text;
    m_codepoints = utf8::decode(text);
    relayout();
}

void Label::setFontFile(const std::string& fontFile) {
    if (fontFile == m_fontName) return;
    m_fontName = fontFile;
    relayout();
}

void Label::setFontSize(float size) {
    if (size <= 0 || size == m_fontSize) return;
    m_fontSize = size;
    relayout();
}

// Zero on an axis means no limit: the label takes the size of its text there. Negative values
// count as zero.
void Label::setDimensions(float width, float height) {
    Size d(std::max(0.0f, width), std::max(0.0f, height));
    if (d == m_dimensions) return;
    m_dimensions = d;
    relayout();
}

void Label::setHorizontalAlignment(TextHAlignment align) {
    if (align == m_hAlign) return;
    m_hAlign = align;
    relayout();
}

void Label::setVerticalAlignment(TextVAlignment align) {
    if (align == m_vAlign) return;
    m_vAlign = align;
    relayout();
}

// Zero goes back to the line spacing of the font.
void Label::setLineHeight(float height) {
    m_lineHeight = std::max(0.0f, height);
    relayout();
}

// The font's own spacing comes from the label's main font; fallback fonts used for single
// characters do not change it.
float Label::getLineHeight() const {
    if (m_lineHeight > 0) return m_lineHeight;
    FontLibrary& fonts = FontLibrary::getInstance();
    return float(fonts.lineSkip(fonts.resolve(m_fontName), pixelSize()));
}

void Label::setAdditionalKerning(float space) {
    m_kerning = space;
    relayout();
}

// Needs no relayout, since glyph advances are measured without the outline. A width of zero or
// less turns it off.
void Label::enableOutline(const Color4B& color, int width) {
    m_outlineColor = color;
    m_outlineWidth = std::max(0, width);
}

// The last argument is ignored. The offset is in label space, so it turns and scales with the
// label.
void Label::enableShadow(const Color4B& color, const Size& offset, int) {
    m_shadow = true;
    m_shadowColor = color;
    m_shadowOffset = offset;
}

void Label::disableEffect(kEffect effect) {
    if (effect == kEffect::Outline || effect == kEffect::All) m_outlineWidth = 0;
    if (effect == kEffect::Shadow || effect == kEffect::All) m_shadow = false;
}

void Label::relayout() {
    clearLetters();
    FontLibrary& fonts = FontLibrary::getInstance();
    const FontFace primary = fonts.resolve(m_fontName);
    const int px = pixelSize();
    const std::size_t n = m_codepoints.size();
    m_glyphs.assign(n, Glyph());
    std::vector<float> advance(n, 0.0f);
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t cp = m_codepoints[i];
        m_glyphs[i].cp = cp;
        if (cp == U'\n') continue;
        advance[i] = float(fonts.metrics(fonts.faceFor(primary, cp), px, cp).advance) + m_kerning;
    }

    // Greedy line breaking over break opportunities.
    const float maxWidth = m_dimensions.width;
    std::vector<std::pair<std::size_t, std::size_t>> lines;
    std::size_t start = 0;
    std::size_t lastBreak = 0;
    float pen = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t cp = m_codepoints[i];
        if (cp == U'\n') {
            lines.emplace_back(start, i);
            start = i + 1;
            lastBreak = 0;
            pen = 0.0f;
            continue;
        }
        if (i > start && canBreakBefore(m_codepoints[i - 1], cp)) lastBreak = i;
        if (maxWidth > 0 && i > start && !isSpace(cp) && pen + advance[i] - m_kerning > maxWidth) {
            const std::size_t cut = lastBreak > start ? lastBreak : i;
            lines.emplace_back(start, cut);
            start = cut;
            while (start < i && isSpace(m_codepoints[start])) ++start;
            lastBreak = 0;
            pen = 0.0f;
            for (std::size_t k = start; k < i; ++k) pen += advance[k];
        }
        pen += advance[i];
    }
    if (n > 0) lines.emplace_back(start, n);

    std::vector<float> lineWidth(lines.size(), 0.0f);
    float widest = 0.0f;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        float x = 0.0f, used = 0.0f;
        for (std::size_t i = lines[l].first; i < lines[l].second; ++i) {
            if (m_codepoints[i] == U'\n') continue;
            m_glyphs[i].line = int(l);
            m_glyphs[i].penX = x;
            m_glyphs[i].advance = advance[i];
            x += advance[i];
            if (!isSpace(m_codepoints[i])) used = x - m_kerning;
        }
        lineWidth[l] = used;
        widest = std::max(widest, used);
    }

    m_lineCount = int(lines.size());
    m_usedLineHeight = getLineHeight();
    const float blockHeight = m_usedLineHeight * float(m_lineCount);
    m_textSize = Size(widest, blockHeight);
    const float width = m_dimensions.width > 0 ? m_dimensions.width : std::ceil(widest);
    const float height = m_dimensions.height > 0 ? m_dimensions.height : std::ceil(blockHeight);
    switch (m_vAlign) {
        case TextVAlignment::Top: m_blockTop = height; break;
        case TextVAlignment::Center: m_blockTop = (height + blockHeight) * 0.5f; break;
        case TextVAlignment::Bottom: m_blockTop = blockHeight; break;
    }
    m_lines = lines;
    if (m_lines.empty()) m_lines.emplace_back(0, 0);
    m_lineLeft.assign(m_lines.size(), 0.0f);
    for (std::size_t l = 0; l < m_lines.size(); ++l) {
        const float free = width - (l < lineWidth.size() ? lineWidth[l] : 0.0f);
        switch (m_hAlign) {
            case TextHAlignment::Left: m_lineLeft[l] = 0.0f; break;
            case TextHAlignment::Center: m_lineLeft[l] = std::floor(free * 0.5f); break;
            case TextHAlignment::Right: m_lineLeft[l] = free; break;
        }
    }
    for (auto& g : m_glyphs)
        if (g.line >= 0) g.lineX = m_lineLeft[std::size_t(g.line)];
    setContentSize(Size(width, height));
}

int Label::getCaretLine(int index) const {
    const std::size_t at = std::size_t(std::clamp(index, 0, getStringLength()));
    std::size_t line = 0;
    for (std::size_t l = 0; l < m_lines.size(); ++l)
        if (m_lines[l].first <= at) line = l;
    return int(line);
}

Rect Label::getCaretRect(int index) const {
    const std::size_t at = std::size_t(std::clamp(index, 0, getStringLength()));
    const std::size_t line = std::size_t(getCaretLine(index));
    float x = 0.0f;
    if (line < m_lines.size()) {
        const auto [first, last] = m_lines[line];
        if (at < last && m_glyphs[at].line >= 0) {
            x = m_glyphs[at].penX;
        } else if (last > first) {
            // The end of the line: after its last drawn letter.
            for (std::size_t k = last; k > first; --k) {
                const Glyph& g = m_glyphs[k - 1];
                if (g.line < 0) continue;
                x = g.penX + g.advance - m_kerning;
                break;
            }
        }
        x += m_lineLeft[line];
    }
    const float lineHeight = m_usedLineHeight > 0.0f ? m_usedLineHeight : getLineHeight();
    const float top = m_blockTop - lineHeight * float(line);
    return Rect(x, top - lineHeight, 0.0f, lineHeight);
}

int Label::getCaretIndexAt(const Vec2& point) const {
    if (m_lines.empty()) return 0;
    const float lineHeight = m_usedLineHeight > 0.0f ? m_usedLineHeight : getLineHeight();
    const float row = lineHeight > 0.0f ? std::floor((m_blockTop - point.y) / lineHeight) : 0.0f;
    const std::size_t line = std::size_t(std::clamp(row, 0.0f, float(m_lines.size() - 1)));
    const auto [first, last] = m_lines[line];
    int best = int(first);
    float bestDistance = std::abs(getCaretRect(best).origin.x - point.x);
    for (std::size_t i = first + 1; i <= last; ++i) {
        // A position that belongs to the next line (a wrap without a break) is that line's.
        if (getCaretLine(int(i)) != int(line)) break;
        const float distance = std::abs(getCaretRect(int(i)).origin.x - point.x);
        if (distance < bestDistance) {
            best = int(i);
            bestDistance = distance;
        }
    }
    return best;
}

// Gives the glyph's rectangle in label space, or false when the glyph belongs to no line, as with
// a newline. It must use the same font and size as relayout, or boxes and pen positions would
// disagree.
bool Label::glyphBox(std::size_t index, Rect* box) {
    const Glyph& g = m_glyphs[index];
    if (g.line < 0) return false;
    FontLibrary& fonts = FontLibrary::getInstance();
    const FontFace primary = fonts.resolve(m_fontName);
    const FontFace face = fonts.faceFor(primary, g.cp);
    const int px = pixelSize();
    const GlyphImage& image = fonts.glyph(face, px, 0, g.cp);
    // Baselines line up across fallback fonts; each line's glyphs sit centred in the line height.
    const float lineTop = m_blockTop - m_usedLineHeight * float(g.line);
    const float baseline = lineTop - (m_usedLineHeight - float(fonts.fontHeight(primary, px))) * 0.5f -
                           float(fonts.ascent(primary, px));
    // The main font sets the baseline, and the glyph's own font says how far its picture rises
    // above it. With an ascent of 20 in that font, the top is at 69.
    const float top = baseline + float(fonts.ascent(face, px));
    // Blank glyphs have no picture, so their box is made from the advance and the font height.
    const float w = image.texture ? float(image.width) : float(fonts.metrics(face, px, g.cp).advance);
    const float h = image.texture ? float(image.height) : float(fonts.fontHeight(face, px));
    *box = Rect(g.lineX + g.penX + float(image.offsetX), top - h, w, h);
    return true;
}

// Creates the sprite on first request and hands back the same one until the next relayout. It is
// not added as a child here: draw reads its transform, visibility, size, opacity and colour, and
// paints the glyph itself.
Sprite* Label::getLetter(int index) {
    if (index < 0 || std::size_t(index) >= m_glyphs.size()) return nullptr;
    Glyph& g = m_glyphs[std::size_t(index)];
    if (g.letter) return g.letter;
    Rect box;
    if (!glyphBox(std::size_t(index), &box)) return nullptr;
    FontLibrary& fonts = FontLibrary::getInstance();
    const FontFace face = fonts.faceFor(fonts.resolve(m_fontName), g.cp);
    const GlyphImage& image = fonts.glyph(face, pixelSize(), 0, g.cp);
    Sprite* letter = Sprite::create();
    if (image.texture) letter->setTexture(image.texture);
    letter->setContentSize(box.size);
    letter->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    letter->setPosition(Vec2(box.getMidX(), box.getMidY()));
    // The label's own reference, released in clearLetters.
    letter->retain();
    g.letter = letter;
    return letter;
}

// Follows a sprite that has been moved; without one it gives the glyph's centre, where getLetter
// would put it. An index out of range, or a glyph on no line, gives zero.
Vec2 Label::getLetterPosition(int index) const {
    if (index < 0 || std::size_t(index) >= m_glyphs.size()) return Vec2::ZERO;
    const Glyph& g = m_glyphs[std::size_t(index)];
    if (g.letter) return g.letter->getPosition();
    Rect box;
    // glyphBox is not declared const, but it changes no member of the label.
    if (!const_cast<Label*>(this)->glyphBox(std::size_t(index), &box)) return Vec2::ZERO;
    return Vec2(box.getMidX(), box.getMidY());
}

// Gathers the drawable glyphs first, then paints all shadows, all outlines and all fills in
// separate passes. Painting letter by letter would let one letter's outline cover its neighbour's
// fill.
void Label::draw(Renderer* renderer, const AffineTransform& transform, const DrawParams& params) {
    if (!renderer || m_glyphs.empty() || params.opacity == 0) return;
    FontLibrary& fonts = FontLibrary::getInstance();
    const FontFace primary = fonts.resolve(m_fontName);
    const int px = pixelSize();

    struct Item {
        AffineTransform local;  // letter content space -> label content space
        Size size;
        Texture* fill;
        Texture* outline;
        Size outlineSize;
        uint8_t opacity;
        Color3B color;
    };
    std::vector<Item> items;
    items.reserve(m_glyphs.size());
    for (std::size_t i = 0; i < m_glyphs.size(); ++i) {
        const Glyph& g = m_glyphs[i];
        if (g.line < 0 || isSpace(g.cp)) continue;
        Rect box;
        if (!glyphBox(i, &box)) continue;
        const FontFace face = fonts.faceFor(primary, g.cp);
        const GlyphImage& fill = fonts.glyph(face, px, 0, g.cp);
        if (!fill.texture) continue;
        Item item{
            translation(box.origin.x, box.origin.y), box.size, fill.texture, nullptr, Size(), 255, Color3B::WHITE};
        // The sprite replaces the computed placement and look. Hiding it removes the letter's
        // shadow and outline as well.
        if (g.letter) {
            if (!g.letter->isVisible()) continue;
            item.local = g.letter->getNodeToParentTransform();
            item.size = g.letter->getContentSize();
            item.opacity = g.letter->getOpacity();
            item.color = g.letter->getColor();
        }
        if (m_outlineWidth > 0) {
            const GlyphImage& ring = fonts.glyph(face, px, m_outlineWidth, g.cp);
            item.outline = ring.texture;
            item.outlineSize = Size(float(ring.width), float(ring.height));
        }
        items.push_back(item);
    }

    // Draws one letter as its outline ring or its fill. When a ring is asked for but has no
    // texture, the fill is drawn in the given tint.
    auto drawShape = [&](const Item& item, const AffineTransform& base, bool outlineShape, const Color4B& tint) {
        const AffineTransform t = base.concat(item.local);
        if (outlineShape && item.outline) {
            // The ring's picture is larger by the outline width on every side; keep it centred on the letter.
            const float sx = item.size.width / std::max(1.0f, float(item.fill->getPixelsWide()));
            // The ring is scaled like the letter. For a 20x30 fill shown at 40x60, the scale is 2,
            // so a 24x34 ring becomes 48x68 and starts at (-4, -4).
            const float sy = item.size.height / std::max(1.0f, float(item.fill->getPixelsHigh()));
            const Size ring(item.outlineSize.width * sx, item.outlineSize.height * sy);
            const Rect dest((item.size.width - ring.width) * 0.5f, (item.size.height - ring.height) * 0.5f, ring.width,
                            ring.height);
            renderer->drawTextureRect(item.outline, Rect(Vec2::ZERO, item.outlineSize), t, dest, tint);
        } else {
            renderer->drawTexture(item.fill, Rect(Vec2::ZERO, item.fill->getContentSize()), t, item.size, tint);
        }
    };

    const uint8_t baseAlpha = params.opacity;
    if (m_shadow) {
        const AffineTransform shifted = transform.concat(translation(m_shadowOffset.width, m_shadowOffset.height));
        for (const Item& item : items) {
            Color4B tint = m_shadowColor;
            // Opacities of the shadow colour, the label and the letter multiply. The letter's own
            // colour is not used for shadow or outline.
            tint.a = mul(mul(tint.a, baseAlpha), item.opacity);
            // With an outline on, the shadow takes the ring's shape so that it matches the larger
            // silhouette.
            drawShape(item, shifted, m_outlineWidth > 0, tint);
        }
    }
    if (m_outlineWidth > 0) {
        for (const Item& item : items) {
            Color4B tint = m_outlineColor;
            tint.a = mul(mul(tint.a, baseAlpha), item.opacity);
            drawShape(item, transform, true, tint);
        }
    }
    for (const Item& item : items) {
        // The fill alone is also tinted by the inherited colour and the letter's colour.
        Color4B tint(mul(mul(m_textColor.r, params.color.r), item.color.r),
                     mul(mul(m_textColor.g, params.color.g), item.color.g),
                     mul(mul(m_textColor.b, params.color.b), item.color.b),
                     mul(mul(m_textColor.a, baseAlpha), item.opacity));
        drawShape(item, transform, false, tint);
    }
}

}  // namespace engine
