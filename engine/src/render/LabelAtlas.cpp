/*
 * Draws text from a picture cut into equal cells, where consecutive characters from m_startChar
 * fill the cells row by row from the top left. When the character map cannot be used, an internal
 * Label takes over. relayout chooses between the two by whether m_texture is set, so it has to run
 * after a change of map or text; draw follows the same choice.
 */
#include "engine/LabelAtlas.h"

#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"
#include "engine/Utf8.h"

namespace engine {

// The map is set before the text so that a usable map spares creating the fallback label.
LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                               char32_t startChar) {
    LabelAtlas* l = finishCreate(new LabelAtlas());
    l->setCharMap(charMapFile, itemWidth, itemHeight, startChar);
    l->setString(text);
    return l;
}

bool LabelAtlas::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

LabelAtlas::~LabelAtlas() {
    if (m_texture) m_texture->release();
    if (m_fallback) m_fallback->release();
}

// Returns whether the map is usable. The old texture is given up first, so a failed change ends
// with the default font and not the previous map.
bool LabelAtlas::setCharMap(const std::string& file, int itemWidth, int itemHeight, char32_t startChar) {
    if (m_texture) m_texture->release();
    m_texture = nullptr;
    m_itemWidth = itemWidth;
    m_itemHeight = itemHeight;
    m_startChar = startChar;
    Texture* texture = nullptr;
    // Refusing cell sizes of zero or less also keeps the divisions in draw valid whenever
    // m_texture is set.
    if (itemWidth > 0 && itemHeight > 0 && !file.empty()) {
        texture = TextureCache::getInstance()->getTextureForKey(file);
        if (!texture) texture = TextureCache::getInstance()->addImage(file);
    }
    // At least one whole cell must fit, so draw has one or more columns and rows.
    if (texture && texture->getPixelsWide() >= itemWidth && texture->getPixelsHigh() >= itemHeight) {
        texture->retain();
        m_texture = texture;
    } else if (!file.empty()) {
        Log::warning("LabelAtlas: character map \"%s\" (%dx%d cells) is not usable; drawing with the default font",
                     file.c_str(), itemWidth, itemHeight);
    }
    relayout();
    return m_texture != nullptr;
}

void LabelAtlas::setString(const std::string& text) {
    // Equal text is skipped only once something can draw it; before that, even empty text has to
    // reach relayout.
    if (text == m_text && (m_texture || m_fallback)) return;
    m_text = text;
    m_codepoints = utf8::decode(text);
    relayout();
}

void LabelAtlas::relayout() {
    if (m_texture) {
        if (m_fallback) m_fallback->release();
        m_fallback = nullptr;
        // Each code point takes one cell of width, including those with no picture, and a newline
        // does not start a second row.
        setContentSize(Size(float(m_itemWidth) * float(m_codepoints.size()), float(m_itemHeight)));
        return;
    }
    if (!m_fallback) {
        // The fallback is not added as a child, so it is retained here and visited from draw. The
        // zero anchor lines its corner up with this node's.
        m_fallback = Label::create();
        m_fallback->retain();
        m_fallback->setAnchorPoint(Vec2::ZERO);
    }
    m_fallback->setFontSize(m_itemHeight > 0 ? float(m_itemHeight) : 24.0f);
    m_fallback->setString(m_text);
    setContentSize(m_fallback->getContentSize());
}

void LabelAtlas::draw(Renderer* renderer, const AffineTransform& transform, const DrawParams& params) {
    if (!renderer) return;
    if (!m_texture) {
        if (m_fallback) m_fallback->visit(renderer, transform, params);
        return;
    }
    // Whole cells only: a map 100 pixels wide with 16-pixel cells has 6 columns, and the last 4
    // pixels are unused.
    const int columns = m_texture->getPixelsWide() / m_itemWidth;
    const int rows = m_texture->getPixelsHigh() / m_itemHeight;
    const Color4B tint(params.color, params.opacity);
    for (std::size_t i = 0; i < m_codepoints.size(); ++i) {
        // Tested before the subtraction, which is unsigned and would wrap. Characters outside the
        // map draw nothing but keep their place, because the destination depends on i.
        if (m_codepoints[i] < m_startChar) continue;
        const long index = long(m_codepoints[i] - m_startChar);
        if (index >= long(columns) * rows) continue;
        // With start character '0', 16x20 cells and 5 columns, '7' has index 7: column 2, row 1,
        // so its cell starts at (32, 20).
        const Rect src(float(index % columns * m_itemWidth), float(index / columns * m_itemHeight), float(m_itemWidth),
                       float(m_itemHeight));
        renderer->drawTextureRect(m_texture, src, transform,
                                  Rect(float(i) * float(m_itemWidth), 0, float(m_itemWidth), float(m_itemHeight)),
                                  tint);
    }
}

}  // namespace engine
