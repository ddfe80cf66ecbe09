// Label: a text node drawn with SDL2_ttf. Fonts come from font files (through the search paths) or fontconfig
// family names; the default is a Japanese font (Noto Sans CJK JP), and any character the chosen font lacks is drawn
// from a font that has it. Text is laid out by glyphs (code points), never bytes: wrapping within the dimensions'
// width breaks between Japanese characters and at spaces between Latin words, keeps closing punctuation off the
// start of a line, and honours "\n".
//
// Look: text colour (with alpha), an outline (colour, width in points) and a drop shadow (colour, offset in points,
// y up) drawn under the text. The node's own colour and opacity multiply the text as for every node.
//
// Per-letter access: getLetter(i) gives a sprite standing for the i-th code point of the string (nullptr for line
// breaks and out-of-range indexes). Hiding it, colouring it, fading, moving or scaling it changes only that letter.
// Letters are not children of the label (getChildren() does not list them); their positions are in the label's
// content space, so `label->convertToWorldSpace(label->getLetter(i)->getPosition())` is where the letter shows.
// Letter sprites are rebuilt whenever the string, font or layout changes.
//
// Owns its letter sprites; glyph pictures are shared through the engine's font library. Engine thread only.
#pragma once

#include "engine/Node.h"
#include "engine/Sprite.h"

#include <string>
#include <vector>

namespace engine {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

class Label : public Node {
public:
    enum class kEffect { Outline, Shadow, All };

    static Label* create();
    // Labels are anchored at their centre by default.
    bool init() override;
    // `fontFile` is a font file name (search paths) or empty for the default font.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO, TextHAlignment hAlign = TextHAlignment::Left,
                                TextVAlignment vAlign = TextVAlignment::Top);
    // `fontName` is a family name for fontconfig ("Noto Sans CJK JP", "sans-serif") or empty.
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlign = TextHAlignment::Left,
                                       TextVAlignment vAlign = TextVAlignment::Top);

    // ---- text ----
    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    // Number of code points in the string (what getLetter indexes).
    int getStringLength() const { return int(m_codepoints.size()); }
    int getStringNumLines() const { return m_lineCount; }
    // The laid-out text itself: its widest line and the height of all its lines, in points. Larger than the content
    // size where the text does not fit the dimensions it was given (a word too long for the width, more lines than
    // the height holds).
    Size getTextSize() const { return m_textSize; }

    // ---- font ----
    void setFontFile(const std::string& fontFile);
    const std::string& getFontFile() const { return m_fontName; }
    void setSystemFontName(const std::string& fontName) { setFontFile(fontName); }
    void setFontSize(float size);
    float getFontSize() const { return m_fontSize; }
    void setSystemFontSize(float size) { setFontSize(size); }

    // ---- layout ----
    // Zero width: one line per "\n", as wide as the text. Zero height: as tall as the lines.
    void setDimensions(float width, float height);
    Size getDimensions() const { return m_dimensions; }
    void setWidth(float width) { setDimensions(width, m_dimensions.height); }
    void setHorizontalAlignment(TextHAlignment align);
    TextHAlignment getHorizontalAlignment() const { return m_hAlign; }
    void setVerticalAlignment(TextVAlignment align);
    TextVAlignment getVerticalAlignment() const { return m_vAlign; }
    void setAlignment(TextHAlignment h, TextVAlignment v) {
        setHorizontalAlignment(h);
        setVerticalAlignment(v);
    }
    // Distance between baselines in points; 0 (the default) uses the font's own line spacing.
    void setLineHeight(float height);
    float getLineHeight() const;
    // Extra space between letters, in points.
    void setAdditionalKerning(float space);
    float getAdditionalKerning() const { return m_kerning; }

    // ---- look ----
    void setTextColor(const Color4B& color) { m_textColor = color; }
    const Color4B& getTextColor() const { return m_textColor; }
    // Width in points; 0 or less turns the outline off.
    void enableOutline(const Color4B& color, int width = 1);
    // Blur is accepted for compatibility and not drawn: the shadow is a sharp copy.
    void enableShadow(const Color4B& color = Color4B(0, 0, 0, 128), const Size& offset = Size(2, -2), int blur = 0);
    void disableEffect(kEffect effect = kEffect::All);
    bool isOutlineEnabled() const { return m_outlineWidth > 0; }
    int getOutlineSize() const { return m_outlineWidth; }
    const Color4B& getOutlineColor() const { return m_outlineColor; }
    bool isShadowEnabled() const { return m_shadow; }
    const Color4B& getShadowColor() const { return m_shadowColor; }
    const Size& getShadowOffset() const { return m_shadowOffset; }

    // ---- letters ----
    Sprite* getLetter(int index);
    // Centre of the letter's box in the label's content space (where a fresh letter sprite sits).
    Vec2 getLetterPosition(int index) const;

    // ---- caret (text fields) ----
    // Where a caret before the code point `index` (0 to getStringLength()) stands, in content space: a zero-width
    // rectangle as tall as the line. A position between a wrapped line's last letter and the next line's first is
    // at the start of the next line; the position before a "\n" is at the end of its line.
    Rect getCaretRect(int index) const;
    // The caret position (0 to getStringLength()) nearest to `point` (content space): the line under it (the first
    // or last when above or below the text), then the nearest letter edge on that line.
    int getCaretIndexAt(const Vec2& point) const;
    // The line (0-based) a caret at `index` stands on.
    int getCaretLine(int index) const;

    void draw(Renderer* renderer, const AffineTransform& transform, const DrawParams& params) override;

protected:
    Label() = default;
    ~Label() override;

private:
    struct Glyph {
        char32_t cp = 0;
        int line = -1;       // -1: not drawn (line break)
        float penX = 0.0f;   // pen position from the line's left edge
        float lineX = 0.0f;  // the line's left edge in content space (alignment)
        float advance = 0.0f;
        Sprite* letter = nullptr;
    };

    void relayout();
    void clearLetters();
    int pixelSize() const;
    // Bottom-left of the glyph's fill picture in content space and its size (rasterises on first use).
    bool glyphBox(std::size_t index, Rect* box);

    std::string m_text;
    std::u32string m_codepoints;
    std::string m_fontName;
    float m_fontSize = 24.0f;
    Size m_dimensions;
    TextHAlignment m_hAlign = TextHAlignment::Left;
    TextVAlignment m_vAlign = TextVAlignment::Top;
    float m_lineHeight = 0.0f;
    float m_kerning = 0.0f;
    Color4B m_textColor = Color4B(255, 255, 255, 255);
    int m_outlineWidth = 0;
    Color4B m_outlineColor = Color4B(0, 0, 0, 255);
    bool m_shadow = false;
    Color4B m_shadowColor = Color4B(0, 0, 0, 128);
    Size m_shadowOffset = Size(2, -2);

    std::vector<Glyph> m_glyphs;
    // Each line's code points [first, second) and its left edge in content space.
    std::vector<std::pair<std::size_t, std::size_t>> m_lines;
    std::vector<float> m_lineLeft;
    int m_lineCount = 0;
    float m_blockTop = 0.0f;  // content-space y of the first line's top
    float m_usedLineHeight = 0.0f;
    Size m_textSize;
};

}  // namespace engine
