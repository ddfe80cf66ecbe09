// What the timeline and the loader ask of the picture classes: showing a sprite frame on a picture node and
// registering sprite sheets. The layout values (NodeValues.cpp) provide them. Engine thread only.
#pragma once

#include <string>

namespace engine {
class Node;
}

namespace engine::layout {

// Shows the named sprite frame (or picture file) on a picture node; false when the node shows no pictures or
// neither exists.
bool applySpriteFrame(Node* node, const std::string& frameName);
// Registers a sprite sheet with the sprite-frame cache unless it is there already; false when it cannot be read.
bool registerSpriteSheet(const std::string& sheetFile);

}  // namespace engine::layout
