// Picture: what a widget draws for one of its looks: a texture region from a file or a sprite frame, drawn
// stretched over a rectangle, optionally as nine slices (corners kept, edges and centre stretched).
// Retains its texture; copyable (copies share the texture). Engine thread only. Internal to the widgets.
#pragma once

#include "engine/Types.h"

#include <string>

namespace engine {
class Renderer;
class Texture;
}  // namespace engine

namespace engine::ui {

class Picture {
public:
    Picture() = default;
    Picture(const Picture& o);
    Picture& operator=(const Picture& o);
    Picture(Picture&& o) noexcept;
    Picture& operator=(Picture&& o) noexcept;
    ~Picture();

    // A picture file (texture cache) or a sprite frame name; false (with a log line) when neither exists.
    // An empty name clears the picture and succeeds.
    bool load(const std::string& fileOrFrame);
    void setTexture(Texture* texture);
    void clear();
    bool empty() const { return m_texture == nullptr; }
    Size getSize() const { return m_rect.size; }
    const std::string& getName() const { return m_name; }
    Texture* getTexture() const { return m_texture; }
    const Rect& getRect() const { return m_rect; }

    // `capInsets` is the stretchable middle in picture pixels (origin top-left); an empty rect stretches all.
    void draw(Renderer* renderer, const AffineTransform& transform, const Rect& dest, const Color4B& tint,
              bool nineSlice = false, const Rect& capInsets = Rect()) const;
    // A horizontal part of the picture (for bars): the columns from `fromFraction` to `toFraction` of its width,
    // drawn over the same columns of `dest`.
    void drawColumns(Renderer* renderer, const AffineTransform& transform, const Rect& dest, float fromFraction,
                     float toFraction, const Color4B& tint) const;

private:
    Texture* m_texture = nullptr;
    Rect m_rect;
    std::string m_name;
};

}  // namespace engine::ui
