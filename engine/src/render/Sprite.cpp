/*
 * Shows a texture or a region of one as a scene node. The setters all end in applyPicture(), which
 * replaces texture, region, untrimmed size and trim offset together, and drawPicture() turns these
 * into one textured rectangle. The sprite holds its own references to its texture and frame and
 * gives them up in the destructor.
 */
#include "engine/Sprite.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"

namespace engine {

namespace {

template <class T>
void assign(T*& slot, T* value) {
    // Retaining before releasing keeps an object alive when it is assigned to the slot that
    // already holds its last reference.
    if (value) value->retain();
    if (slot) slot->release();
    slot = value;
}

}  // namespace

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

Sprite* Sprite::create() { return engine::finishCreate(new Sprite()); }

Sprite* Sprite::create(const std::string& filename) {
    Sprite* s = create();
    if (!s->setTexture(filename)) {
        Log::error("Sprite: no picture or sprite frame named \"%s\"", filename.c_str());
        return nullptr;
    }
    return s;
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rectPixels) {
    Sprite* s = create();
    s->setTexture(texture);
    // An empty rectangle means the whole texture, which setTexture() has already selected.
    if (texture && rectPixels.size.width > 0 && rectPixels.size.height > 0) s->setTextureRect(rectPixels);
    return s;
}

// A null frame gives a sprite without a picture, whereas an unknown name in
// createWithSpriteFrameName() gives nullptr.
Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    Sprite* s = create();
    s->setSpriteFrame(frame);
    return s;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) {
        Log::error("Sprite: no sprite frame named \"%s\"", frameName.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

Sprite::~Sprite() {
    if (m_texture) m_texture->release();
    if (m_frame) m_frame->release();
}

void Sprite::applyPicture(Texture* texture, const Rect& rect, const Size& originalSize, const Vec2& trimOffset) {
    assign(m_texture, texture);
    m_rect = rect;
    m_originalSize = originalSize;
    m_trimOffset = trimOffset;
    // Every change of picture resets the content size, so a custom size has to be set again
    // afterwards.
    setContentSize(originalSize);
}

bool Sprite::setTexture(const std::string& filename) {
    if (filename.empty()) return false;
    // A frame name wins when no file of that name exists: layouts name pictures inside sheets the same way.
    SpriteFrame* frame = nullptr;
    // Looks for a texture already loaded under this key, then for a file, and last for a sprite
    // frame.
    Texture* texture = TextureCache::getInstance()->getTextureForKey(filename);
    if (!texture && FileUtils::getInstance()->isFileExist(filename)) {
        texture = TextureCache::getInstance()->addImage(filename);
    }
    if (!texture) frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(filename);
    if (!texture && !frame) return false;
    if (frame) {
        setSpriteFrame(frame);
    } else {
        setTexture(texture);
    }
    // Has to come last, because both setters above overwrite the resource name.
    m_resourceName = filename;
    return true;
}

void Sprite::setTexture(Texture* texture) {
    assign(m_frame, static_cast<SpriteFrame*>(nullptr));
    m_resourceName.clear();
    if (!texture) {
        applyPicture(nullptr, Rect(), Size::ZERO, Vec2::ZERO);
        return;
    }
    const Size size = texture->getContentSize();
    applyPicture(texture, Rect(Vec2::ZERO, size), size, Vec2::ZERO);
}

void Sprite::setTextureRect(const Rect& rectPixels) {
    // The old frame no longer describes the picture; getSpriteFrame() builds a new one when asked.
    assign(m_frame, static_cast<SpriteFrame*>(nullptr));
    applyPicture(m_texture, rectPixels, rectPixels.size, Vec2::ZERO);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        setTexture(static_cast<Texture*>(nullptr));
        return;
    }
    // Holds the frame while the picture is swapped. After the release below, m_frame's own
    // reference keeps it valid for getName().
    frame->retain();
    applyPicture(frame->getTexture(), frame->getRect(), frame->getOriginalSize(), frame->getTrimOffset());
    assign(m_frame, frame);
    frame->release();
    m_resourceName = frame->getName();
}

bool Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) {
        Log::error("Sprite: no sprite frame named \"%s\"", frameName.c_str());
        return false;
    }
    setSpriteFrame(frame);
    return true;
}

// Builds a frame on first request for a sprite set from a plain texture, and keeps it until the
// picture changes. Without a texture the result is nullptr.
SpriteFrame* Sprite::getSpriteFrame() {
    if (!m_frame && m_texture) {
        SpriteFrame* frame = SpriteFrame::create(m_texture, m_rect, m_originalSize, m_trimOffset);
        assign(m_frame, frame);
    }
    return m_frame;
}

void Sprite::drawPicture(Renderer* renderer, const AffineTransform& transform, const Color4B& tint) {
    if (!m_texture || !renderer) return;
    const Size& content = getContentSize();
    // Also guards the divisions below against a zero size.
    if (m_originalSize.width <= 0 || m_originalSize.height <= 0) return;
    const float sx = content.width / m_originalSize.width;
    const float sy = content.height / m_originalSize.height;
    // The stored region sits at the trim offset inside the original picture (counted from its top-left).
    float x = m_trimOffset.x;
    // Trim offsets count down from the top, node coordinates up from the bottom. For a 100x100
    // original, trim (10, 20) and a 50x60 region, x is 10 and y is 100 - 20 - 60 = 20; flipped
    // horizontally, x becomes 100 - 10 - 50 = 40.
    float y = m_originalSize.height - m_trimOffset.y - m_rect.size.height;
    if (m_flipX) x = m_originalSize.width - x - m_rect.size.width;
    if (m_flipY) y = m_originalSize.height - y - m_rect.size.height;
    AffineTransform t = transform;
    // Passes the scaled offset through the matrix, so it turns and scales with the node. Content
    // of 200x200 for that original doubles the offset (10, 20) to (20, 40).
    t.tx = transform.a * x * sx + transform.c * y * sy + transform.tx;
    t.ty = transform.b * x * sx + transform.d * y * sy + transform.ty;
    renderer->drawTexture(m_texture, m_rect, t, Size(m_rect.size.width * sx, m_rect.size.height * sy), tint, m_flipX,
                          m_flipY);
}

void Sprite::draw(Renderer* renderer, const AffineTransform& transform, const DrawParams& params) {
    drawPicture(renderer, transform, Color4B(params.color, params.opacity));
}

}  // namespace engine
