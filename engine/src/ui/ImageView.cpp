/*
 * Shows one picture stretched over the content size, which follows the picture's own size while
 * m_adaptToPicture is set.
 */
#include "engine/ui/ImageView.h"

#include "ui/Picture.h"

namespace engine::ui {

ImageView::ImageView() : m_picture(std::make_unique<Picture>()) {}
ImageView::~ImageView() = default;

ImageView* ImageView::create() { return engine::finishCreate(new ImageView()); }

ImageView* ImageView::create(const std::string& fileOrFrame) {
    ImageView* v = create();
    v->loadTexture(fileOrFrame);
    return v;
}

bool ImageView::loadTexture(const std::string& name) {
    Picture p;
    // A failed load returns before anything changes, so the old picture and size stay.
    if (!p.load(name)) return false;
    *m_picture = std::move(p);
    if (m_adaptToPicture && !m_picture->empty()) setContentSize(m_picture->getSize());
    return true;
}

const std::string& ImageView::getTextureName() const { return m_picture->getName(); }
Size ImageView::getTextureSize() const { return m_picture->getSize(); }

void ImageView::setScale9Enabled(bool enabled) {
    m_scale9 = enabled;
    // A stretched picture needs a size that is set separately, so adapting stops. The present size
    // is kept.
    if (enabled) m_adaptToPicture = false;
}

void ImageView::ignoreContentAdaptWithSize(bool ignore) {
    m_adaptToPicture = ignore;
    // Turning adaptation on applies the size at once, without waiting for the next load.
    if (ignore && !m_picture->empty()) setContentSize(m_picture->getSize());
}

void ImageView::draw(Renderer* renderer, const AffineTransform& transform, const DrawParams& params) {
    m_picture->draw(renderer, transform, Rect(Vec2::ZERO, getContentSize()), Color4B(params.color, params.opacity),
                    m_scale9, m_capInsets);
}

}  // namespace engine::ui
