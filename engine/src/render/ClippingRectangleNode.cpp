/*
 * Clips what it draws to a rectangle: visit() pushes the region to the renderer as a clip, lets
 * Node::visit() draw, then pops it so that later nodes are unaffected.
 */
#include "engine/ClippingRectangleNode.h"

#include "engine/Renderer.h"

namespace engine {

ClippingRectangleNode* ClippingRectangleNode::create() { return engine::finishCreate(new ClippingRectangleNode()); }

ClippingRectangleNode* ClippingRectangleNode::create(const Rect& region) {
    ClippingRectangleNode* n = create();
    n->setClippingRegion(region);
    return n;
}

void ClippingRectangleNode::visit(Renderer* renderer, const AffineTransform& parentTransform,
                                  const DrawParams& parentParams) {
    if (!m_enabled || !renderer || !isVisible()) {
        Node::visit(renderer, parentTransform, parentParams);
        return;
    }
    // A region with neither side above zero means the node's own content size; 50 by 0 is used as
    // given.
    const Rect region = (m_region.size.width > 0 || m_region.size.height > 0) ? m_region
                                                                              : Rect(Vec2::ZERO, getContentSize());
    renderer->pushClip(parentTransform.concat(getNodeToParentTransform()), region);
    Node::visit(renderer, parentTransform, parentParams);
    renderer->popClip();
}

}  // namespace engine
