/*
 * Describes a region of a texture together with the untrimmed picture's size and the region's
 * place in it, holding a reference to the texture for as long as the frame lives.
 */
#include "engine/SpriteFrame.h"

#include "engine/Texture.h"

namespace engine {

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect) {
    if (!texture) return nullptr;
    Rect r = rect;
    if (r.size.width <= 0.0f || r.size.height <= 0.0f) r = Rect(Vec2::ZERO, texture->getContentSize());
    return create(texture, r, r.size, Vec2::ZERO);
}

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect, const Size& originalSize, const Vec2& trimOffset) {
    if (!texture) return nullptr;
    auto* f = new SpriteFrame();
    f->m_texture = texture;
    texture->retain();
    f->m_rect = rect;
    // Without a usable original size the region counts as untrimmed.
    f->m_originalSize = (originalSize.width > 0.0f && originalSize.height > 0.0f) ? originalSize : rect.size;
    f->m_trimOffset = trimOffset;
    return finishCreate(f);
}

SpriteFrame::~SpriteFrame() {
    if (m_texture) m_texture->release();
}

}  // namespace engine
