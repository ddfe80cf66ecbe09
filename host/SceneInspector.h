// SceneInspector: what a play script may see of the screen. It finds the node a player would tap by a name path
// ("btn_ok", or "popup_setting/btn_ok" for a btn_ok somewhere inside a node named popup_setting) and writes a node
// tree as JSON for `dump-scene`. It only reads the tree: it never draws, so it works in headless runs that draw no
// frames at all.
//
// "Shown" means what a player can see: the node and every ancestor visible. Geometry is in design points, origin
// bottom-left: the world centre and the world size of the node's content rectangle.
//
// The dump of one node: {"name", "type" (its class, without namespace), "visible", "x", "y", "width", "height",
// "children": [...]}, plus "text" for labels and edit boxes, "image" for sprites and image views (the file or frame
// name), and "enabled" for buttons. The shape is documented in README.md.
//
// Engine thread only (it reads nodes). Stateless.
#pragma once

#include "engine/Types.h"

#include <string>
#include <vector>

namespace engine {
class Node;
}

namespace host {

class SceneInspector {
public:
    // Splits a tap path into node names ("a/b" -> a, b); empty parts are dropped, so the older "//name" is "name".
    static std::vector<std::string> splitPath(const std::string& path);

    // The first node (depth first, in child order) that matches `path` at `root` or below and that a player can see:
    // shown, with its centre inside `window` (design points). The last name is the node, every name before it an
    // ancestor, in order, at any depth. nullptr when there is none.
    static const engine::Node* findShown(const engine::Node* root, const std::string& path, const engine::Rect& window);

    // Whether the node and every ancestor are visible.
    static bool isShown(const engine::Node* node);
    // The node's content rectangle in world (design) points.
    static engine::Rect worldRect(const engine::Node* node);
    static engine::Vec2 worldCentre(const engine::Node* node);
    // The node's class without namespaces ("Sprite", "Button", "MainScene").
    static std::string typeName(const engine::Node* node);

    // One object of the dump (see above) for `node` and its subtree, as JSON text.
    static std::string dumpJson(const engine::Node* node);
    // Several roots under one object {"name", "type", ..., "children": [...roots]} made for `rootName`:
    // the running scene with the window's own overlay beside it. `window` gives the root's geometry.
    static std::string dumpJson(const std::string& rootName, const std::vector<const engine::Node*>& roots,
                                const engine::Rect& window);
};

}  // namespace host
