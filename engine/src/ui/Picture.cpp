#include "ui/Picture.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine::ui {

Picture::Picture(const Picture& o) : m_texture(o.m_texture), m_rect(o.m_rect), m_name(o.m_name) {
    if (m_texture) m_texture->retain();
}

Picture& Picture::operator=(const Picture& o) {
    if (this != &o) {
        if (o.m_texture) o.m_texture->retain();
        if (m_texture) m_texture->release();
        m_texture = o.m_texture;
        m_rect = o.m_rect;
        m_name = o.m_name;
    }
    return *this;
}

// The source is left with a null texture, so its destructor has nothing to release and the
// reference count doesn't change.
Picture::Picture(Picture&& o) noexcept
    : m_texture(std::exchange(o.m_texture, nullptr)), m_rect(o.m_rect), m_name(std::move(o.m_name)) {}

Picture& Picture::operator=(Picture&& o) noexcept {
    if (this != &o) {
        if (m_texture) m_texture->release();
        m_texture = std::exchange(o.m_texture, nullptr);
        m_rect = o.m_rect;
        m_name = std::move(o.m_name);
    }
    return *this;
}

Picture::~Picture() {
    if (m_texture) m_texture->release();
}

void Picture::clear() {
    if (m_texture) m_texture->release();
    m_texture = nullptr;
    m_rect = Rect();
    m_name.clear();
}

void Picture::setTexture(Texture* texture) {
    // Retain before clear(): the argument may be the texture already held, and clear() could
    // otherwise drop its last reference.
    if (texture) texture->retain();
    clear();
    m_texture = texture;
    if (texture) m_rect = Rect(Vec2::ZERO, texture->getContentSize());
}

bool Picture::load(const std::string& name) {
    if (name.empty()) {
        clear();
        return true;
    }
    // Nothing in this object changes until a texture is found, so a failed load keeps the previous
    // picture.
    Rect rect;
    // Generated pictures live in the texture cache under their key; then files; then sprite frames.
    Texture* texture = TextureCache::getInstance()->getTextureForKey(name);
    if (texture) rect = Rect(Vec2::ZERO, texture->getContentSize());
    if (!texture && FileUtils::getInstance()->isFileExist(name)) {
        texture = TextureCache::getInstance()->addImage(name);
        if (texture) rect = Rect(Vec2::ZERO, texture->getContentSize());
    }
    if (!texture) {
        // A frame whose texture is null still ends in the error below.
        if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
            texture = frame->getTexture();
            rect = frame->getRect();
        }
    }
    if (!texture) {
        Log::error("Widget: no picture or sprite frame named \"%s\"", name.c_str());
        return false;
    }
    // setTexture resets the name and selects the full texture, so the region and the name have to
    // be stored after it.
    setTexture(texture);
    m_rect = rect;
    m_name = name;
    return true;
}

void Picture::draw(Renderer* renderer, const AffineTransform& t, const Rect& dest, const Color4B& tint, bool nineSlice,
                   const Rect& capInsets) const {
    if (!renderer || !m_texture) return;
    if (!nineSlice) {
        renderer->drawTextureRect(m_texture, m_rect, t, dest, tint);
        return;
    }
    // Source columns/rows: [0, l) [l, r) [r, w); an empty inset rect means a centre of about one third each way.
    // The cuts fall on whole pixels of the picture: a piece that began or ended inside a pixel lost that row or
    // column when drawn, and a seam of the background showed through the stretched picture.
    const float w = m_rect.size.width, h = m_rect.size.height;
    Rect caps = capInsets;
    if (caps.size.width <= 0 || caps.size.height <= 0) {
        const float cw = std::floor(w / 3), ch = std::floor(h / 3);
        caps = Rect(cw, ch, w - 2 * cw, h - 2 * ch);
    }
    const float sl = std::clamp(std::round(caps.getMinX()), 0.0f, w);
    const float sr = std::clamp(std::round(caps.getMaxX()), sl, w);
    const float st = std::clamp(std::round(caps.getMinY()), 0.0f, h);
    const float sb = std::clamp(std::round(caps.getMaxY()), st, h);
    const float sx[4] = {0, sl, sr, w};
    const float sy[4] = {0, st, sb, h};  // from the top
    // Destination: keep corner sizes, shrinking them evenly when the rectangle is smaller than the corners.
    const float left = sl, right = w - sr, top = st, bottom = h - sb;
    const float kx = (left + right) > dest.size.width && left + right > 0 ? dest.size.width / (left + right) : 1.0f;
    const float ky = (top + bottom) > dest.size.height && top + bottom > 0 ? dest.size.height / (top + bottom) : 1.0f;
    const float dx[4] = {dest.getMinX(), dest.getMinX() + left * kx, dest.getMaxX() - right * kx, dest.getMaxX()};
    // Destination rows from the top (y up: the top row is at the max y).
    const float dy[4] = {dest.getMaxY(), dest.getMaxY() - top * ky, dest.getMinY() + bottom * ky, dest.getMinY()};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const Rect src(m_rect.origin.x + sx[col], m_rect.origin.y + sy[row], sx[col + 1] - sx[col],
                           sy[row + 1] - sy[row]);
            const Rect d(dx[col], dy[row + 1], dx[col + 1] - dx[col], dy[row] - dy[row + 1]);
            if (src.size.width <= 0 || src.size.height <= 0 || d.size.width <= 0 || d.size.height <= 0) continue;
            renderer->drawTextureRect(m_texture, src, t, d, tint);
        }
    }
}

void Picture::drawColumns(Renderer* renderer, const AffineTransform& t, const Rect& dest, float from, float to,
                          const Color4B& tint) const {
    if (!renderer || !m_texture) return;
    from = std::clamp(from, 0.0f, 1.0f);
    // The lower bound is the clamped start, so a reversed range becomes empty and draws nothing.
    to = std::clamp(to, from, 1.0f);
    if (to <= from) return;
    // The same fractions cut both rectangles. For a region 100 wide at x 50 and a destination 200
    // wide at x 0, the range 0.25 to 0.75 reads 50 columns from x 75 and fills 100 units from x
    // 50.
    const Rect src(m_rect.origin.x + m_rect.size.width * from, m_rect.origin.y, m_rect.size.width * (to - from),
                   m_rect.size.height);
    const Rect d(dest.origin.x + dest.size.width * from, dest.origin.y, dest.size.width * (to - from),
                 dest.size.height);
    renderer->drawTextureRect(m_texture, src, t, d, tint);
}

}  // namespace engine::ui
