/*
 * Draws a container's backdrop, a solid colour or gradient with an image above it, and can clip
 * the container and its children to its area. visit sets up the clip around the whole subtree, and
 * draw paints only the backdrop.
 */
#include "engine/ui/Layout.h"

#include "engine/Renderer.h"
#include "ui/Picture.h"

namespace engine::ui {

namespace {
// Multiplies two channels as fractions of 255, rounded to nearest: 255 leaves the other value
// unchanged, and 128 with 128 gives 64.
uint8_t mul(uint8_t a, uint8_t b) { return uint8_t((unsigned(a) * b + 127) / 255); }
}  // namespace

Layout::Layout() : m_image(std::make_unique<Picture>()) {}
Layout::~Layout() = default;

Layout* Layout::create() {
    Layout* l = finishCreate(new Layout());
    l->setAnchorPoint(Vec2::ZERO);
    return l;
}

void Layout::setBackGroundColor(const Color3B& start, const Color3B& end) {
    m_color = start;
    m_gradientEnd = end;
}

bool Layout::setBackGroundImage(const std::string& name) { return m_image->load(name); }

void Layout::visit(Renderer* renderer, const AffineTransform& parentTransform, const DrawParams& parentParams) {
    if (!m_clipping || !renderer || !isVisible()) {
        Widget::visit(renderer, parentTransform, parentParams);
        return;
    }
    // Widget::visit gets the parent's transform, so the clip has to add this node's own. The push
    // and pop must enclose that call for the children to be clipped.
    renderer->pushClip(parentTransform.concat(getNodeToParentTransform()), Rect(Vec2::ZERO, getContentSize()));
    Widget::visit(renderer, parentTransform, parentParams);
    renderer->popClip();
}

void Layout::draw(Renderer* renderer, const AffineTransform& transform, const DrawParams& params) {
    if (!renderer) return;
    const Rect area(Vec2::ZERO, getContentSize());
    const uint8_t alpha = mul(m_colorOpacity, params.opacity);
    auto tinted = [&](const Color3B& c) {
        return Color4B(mul(c.r, params.color.r), mul(c.g, params.color.g), mul(c.b, params.color.b), alpha);
    };
    if (m_colorType == kBackGroundColorType::kSolid) {
        renderer->drawSolidRect(transform, area, tinted(m_color));
    } else if (m_colorType == kBackGroundColorType::kGradient) {
        const Color4B top = tinted(m_color), bottom = tinted(m_gradientEnd);
        const float w = area.size.width, h = area.size.height;
        // Two triangles share the diagonal from (0, 0) to (w, h). The y axis points up, so corners
        // at h take the start colour and those at 0 the end colour.
        renderer->drawTriangles(transform, {{0, 0}, {w, 0}, {w, h}, {0, 0}, {w, h}, {0, h}},
                                {bottom, bottom, top, bottom, top, top});
    }
    m_image->draw(renderer, transform, area, Color4B(params.color, params.opacity), m_imageScale9, m_capInsets);
}

}  // namespace engine::ui
