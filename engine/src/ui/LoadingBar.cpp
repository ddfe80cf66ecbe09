/*
 * Shows a picture cut to a share of its width. The percent is stored within 0 to 100, and drawing
 * turns it into a column range for the picture, which scales source and target alike so the image
 * is uncovered, not squeezed.
 */
#include "engine/ui/LoadingBar.h"

#include "ui/Picture.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

LoadingBar::LoadingBar() : m_picture(std::make_unique<Picture>()) {}
LoadingBar::~LoadingBar() = default;

LoadingBar* LoadingBar::create() { return engine::finishCreate(new LoadingBar()); }

LoadingBar* LoadingBar::create(const std::string& fileOrFrame, float percent) {
    LoadingBar* b = create();
    b->loadTexture(fileOrFrame);
    b->setPercent(percent);
    return b;
}

bool LoadingBar::loadTexture(const std::string& name) {
    if (!m_picture->load(name)) return false;
    if (!m_picture->empty()) setContentSize(m_picture->getSize());
    return true;
}

const std::string& LoadingBar::getTextureName() const { return m_picture->getName(); }

void LoadingBar::setPercent(float percent) {
    // NaN and infinities become 0, since clamp can't order a NaN.
    m_percent = std::isfinite(percent) ? std::clamp(percent, 0.0f, 100.0f) : 0.0f;
}

void LoadingBar::draw(Renderer* renderer, const AffineTransform& transform, const DrawParams& params) {
    const float f = m_percent / 100.0f;
    const Rect dest(Vec2::ZERO, getContentSize());
    const Color4B tint(params.color, params.opacity);
    // At 30 percent, kLeft draws columns 0 to 0.3; the other direction draws 0.7 to 1.
    if (m_direction == kDirection::kLeft) m_picture->drawColumns(renderer, transform, dest, 0.0f, f, tint);
    else m_picture->drawColumns(renderer, transform, dest, 1.0f - f, 1.0f, tint);
}

}  // namespace engine::ui
