// Sprite: a node that draws a picture (a texture, a region of one, or a sprite frame) over its content size.
// Its texture can be replaced at any time (setTexture, setSpriteFrame). Retains its texture and frame.
//
// The content size follows the picture whenever the picture changes; setting another content size afterwards
// stretches the picture over it. Colour and opacity tint the picture (multiplied with what the parents hand
// down). Engine thread only.
#pragma once

#include "engine/Node.h"

#include <string>

namespace engine {

class SpriteFrame;
class Texture;

class Sprite : public Node {
public:
    static Sprite* create();
    // A picture file (through the texture cache) or, when no such file exists, a sprite frame of that name.
    // nullptr (and a log line) when neither exists.
    static Sprite* create(const std::string& filename);
    static Sprite* createWithTexture(Texture* texture, const Rect& rectPixels = Rect());
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& frameName);
    // Sprites are anchored at their centre by default.
    bool init() override;

    // Replaces the picture by a file (or frame name, as in create). Returns false and keeps the old picture
    // when neither exists.
    bool setTexture(const std::string& filename);
    // The whole texture; nullptr clears the picture.
    void setTexture(Texture* texture);
    Texture* getTexture() const { return m_texture; }
    // The region of the current texture, in its pixels (origin top-left); resets trimming.
    void setTextureRect(const Rect& rectPixels);
    const Rect& getTextureRect() const { return m_rect; }
    void setSpriteFrame(SpriteFrame* frame);
    bool setSpriteFrame(const std::string& frameName);
    // The current frame (made on demand from the texture and region when the picture came from a texture).
    SpriteFrame* getSpriteFrame();
    // The file or frame name the picture came from, empty for pictures set as textures.
    const std::string& getResourceName() const { return m_resourceName; }

    void setFlippedX(bool flipped) { m_flipX = flipped; }
    void setFlippedY(bool flipped) { m_flipY = flipped; }
    bool isFlippedX() const { return m_flipX; }
    bool isFlippedY() const { return m_flipY; }

    void draw(Renderer* renderer, const AffineTransform& transform, const DrawParams& params) override;

protected:
    Sprite() = default;
    ~Sprite() override;

    // Draws the current picture over `size` with the given tint (shared with widgets built on sprites).
    void drawPicture(Renderer* renderer, const AffineTransform& transform, const Color4B& tint);

private:
    void applyPicture(Texture* texture, const Rect& rect, const Size& originalSize, const Vec2& trimOffset);

    Texture* m_texture = nullptr;
    SpriteFrame* m_frame = nullptr;
    Rect m_rect;
    Size m_originalSize;
    Vec2 m_trimOffset;
    std::string m_resourceName;
    bool m_flipX = false;
    bool m_flipY = false;
};

}  // namespace engine
