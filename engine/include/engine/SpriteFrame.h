// SpriteFrame: a named region of a texture (a picture inside a sprite sheet), possibly trimmed of transparent
// borders: `rect` is the stored region in texture pixels (origin top-left), `originalSize` the untrimmed picture
// and `trimOffset` where the stored region sits inside it (pixels from the top-left of the original).
// Retains its texture. Engine thread only.
#pragma once

#include "engine/Ref.h"
#include "engine/Types.h"

#include <string>

namespace engine {

class Texture;

class SpriteFrame : public Ref {
public:
    // The whole texture when `rect` is empty. nullptr without a texture.
    static SpriteFrame* create(Texture* texture, const Rect& rect = Rect());
    static SpriteFrame* create(Texture* texture, const Rect& rect, const Size& originalSize, const Vec2& trimOffset);

    Texture* getTexture() const { return m_texture; }
    const Rect& getRect() const { return m_rect; }
    const Size& getOriginalSize() const { return m_originalSize; }
    const Vec2& getTrimOffset() const { return m_trimOffset; }
    const std::string& getName() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }

private:
    SpriteFrame() = default;
    ~SpriteFrame() override;

    Texture* m_texture = nullptr;
    Rect m_rect;
    Size m_originalSize;
    Vec2 m_trimOffset;
    std::string m_name;
};

}  // namespace engine
