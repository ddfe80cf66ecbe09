// DrawNode: solid shapes drawn in the node's own space: rectangles, polygons (convex, filled as a fan), dots
// (circles), line segments with a width, triangles. Shapes accumulate until clear(). The node's colour and opacity
// tint them. Engine thread only.
#pragma once

#include "engine/Node.h"

#include <vector>

namespace engine {

class DrawNode : public Node {
public:
    static DrawNode* create();

    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4B& color);
    // Convex polygon; fewer than three points draw nothing.
    void drawSolidPoly(const std::vector<Vec2>& points, const Color4B& color);
    void drawDot(const Vec2& centre, float radius, const Color4B& color);
    void drawSegment(const Vec2& from, const Vec2& to, float width, const Color4B& color);
    void drawTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& color);
    void clear();
    std::size_t getTriangleCount() const { return m_points.size() / 3; }

    void draw(Renderer* renderer, const AffineTransform& transform, const DrawParams& params) override;

protected:
    DrawNode() = default;

private:
    std::vector<Vec2> m_points;
    std::vector<Color4B> m_colors;
};

}  // namespace engine
