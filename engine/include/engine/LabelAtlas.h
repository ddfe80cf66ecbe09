// LabelAtlas: bitmap-style text for counters (money, sprays): each character is a fixed-size cell of a character
// map picture (cells left to right, then top to bottom, the first cell being `startChar`). Characters the map
// lacks take a cell's width and draw nothing. Without a usable map the text is drawn with the default font at the
// cell height, so a counter never goes blank. Colour and opacity tint the cells.
//
// Retains its character map texture; owns its fallback label (not a child). Engine thread only.
#pragma once

#include "engine/Node.h"

#include <string>

namespace engine {

class Label;
class Texture;

class LabelAtlas : public Node {
public:
    static LabelAtlas* create(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                              char32_t startChar);
    bool init() override;

    // False (and the fallback font used) when the picture is missing or the cell size is not positive.
    bool setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, char32_t startChar);
    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    bool hasCharMap() const { return m_texture != nullptr; }

    void draw(Renderer* renderer, const AffineTransform& transform, const DrawParams& params) override;

protected:
    LabelAtlas() = default;
    ~LabelAtlas() override;

private:
    void relayout();

    std::string m_text;
    std::u32string m_codepoints;
    Texture* m_texture = nullptr;
    int m_itemWidth = 0;
    int m_itemHeight = 0;
    char32_t m_startChar = U'0';
    Label* m_fallback = nullptr;
};

}  // namespace engine
