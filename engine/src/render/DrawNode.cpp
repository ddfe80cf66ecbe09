/*
 * Collects coloured triangles and gives them to the renderer in one call per draw. Each shape is
 * broken down to drawTriangle(), which adds to m_points and m_colors together, so the two stay
 * equal in length. Shapes remain until clear().
 */
#include "engine/DrawNode.h"

#include "engine/Renderer.h"

#include <cmath>

namespace engine {

DrawNode* DrawNode::create() { return engine::finishCreate(new DrawNode()); }

void DrawNode::drawTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& color) {
    m_points.insert(m_points.end(), {a, b, c});
    m_colors.insert(m_colors.end(), {color, color, color});
}

void DrawNode::drawSolidRect(const Vec2& o, const Vec2& d, const Color4B& color) {
    drawSolidPoly({o, Vec2(d.x, o.y), d, Vec2(o.x, d.y)}, color);
}

// Fans out from points[0], which suits convex shapes. Fewer than three points add nothing.
void DrawNode::drawSolidPoly(const std::vector<Vec2>& points, const Color4B& color) {
    for (std::size_t i = 1; i + 1 < points.size(); ++i) drawTriangle(points[0], points[i], points[i + 1], color);
}

void DrawNode::drawDot(const Vec2& centre, float radius, const Color4B& color) {
    if (radius <= 0) return;
    // Radius 100 gives 80 sides, radius 10 the minimum of 12.
    const int segments = std::max(12, int(radius * 0.8f));
    std::vector<Vec2> ring;
    ring.reserve(std::size_t(segments));
    for (int i = 0; i < segments; ++i) {
        const float a = 6.2831853f * float(i) / float(segments);
        ring.emplace_back(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
    }
    drawSolidPoly(ring, color);
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float width, const Color4B& color) {
    const Vec2 d = to - from;
    const float len = d.length();
    if (len <= 0 || width <= 0) return;
    // Half the width, at right angles to the line: from (0, 0) to (10, 0) with width 4 it is (0,
    // 2).
    const Vec2 n(-d.y / len * width * 0.5f, d.x / len * width * 0.5f);
    drawSolidPoly({from + n, to + n, to - n, from - n}, color);
}

void DrawNode::clear() {
    m_points.clear();
    m_colors.clear();
}

void DrawNode::draw(Renderer* renderer, const AffineTransform& transform, const DrawParams& params) {
    if (!renderer || m_points.empty()) return;
    // The tint goes into a copy, so it does not build up from frame to frame: 200 under 128 gives
    // 100.
    std::vector<Color4B> tinted(m_colors.size());
    for (std::size_t i = 0; i < m_colors.size(); ++i) {
        const Color4B& c = m_colors[i];
        tinted[i] = Color4B(uint8_t(c.r * params.color.r / 255), uint8_t(c.g * params.color.g / 255),
                            uint8_t(c.b * params.color.b / 255), uint8_t(c.a * params.opacity / 255));
    }
    renderer->drawTriangles(transform, m_points, tinted);
}

}  // namespace engine
