// The loader's building steps, shared with the node type table (embedded layouts build another file).
// Engine thread only.
#pragma once

#include "layout/NodeTypes.h"

#include <string>

namespace engine {
class Node;
}

namespace engine::layout {

// Builds the subtree of one node description of a checked document.
Node* buildNode(const Json& description, BuildContext& context);
// Builds `fileName` as a layout embedded in the file of `context`, with its timeline run on its root.
Node* buildEmbedded(const std::string& fileName, BuildContext& context);

}  // namespace engine::layout
