// ClippingRectangleNode: a node whose children are drawn only inside a rectangle of its own space (the clipping
// region; by default its content rectangle). Axis-aligned on screen: under rotation the clip is the bound of the
// rotated rectangle. Engine thread only.
#pragma once

#include "engine/Node.h"

namespace engine {

class ClippingRectangleNode : public Node {
public:
    static ClippingRectangleNode* create();
    static ClippingRectangleNode* create(const Rect& clippingRegion);

    // An empty region (the default) clips to the content rectangle.
    void setClippingRegion(const Rect& region) { m_region = region; }
    const Rect& getClippingRegion() const { return m_region; }
    void setClippingEnabled(bool enabled) { m_enabled = enabled; }
    bool isClippingEnabled() const { return m_enabled; }

    void visit(Renderer* renderer, const AffineTransform& parentTransform, const DrawParams& parentParams) override;

protected:
    ClippingRectangleNode() = default;

private:
    Rect m_region;
    bool m_enabled = true;
};

}  // namespace engine
