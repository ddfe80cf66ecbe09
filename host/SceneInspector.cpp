/*
 * Looks up nodes by name path and turns node trees into JSON, both by walking the children
 * recursively from a given root. A lookup goes from findShown(), which splits the path, to
 * findFrom(), which tests each full match for visibility and for a centre inside the window. A
 * dump goes from dumpJson() to describe(), which hands visibility down as it descends. Nothing is
 * kept between calls.
 */
#include "SceneInspector.h"

#include "engine/Label.h"
#include "engine/LabelAtlas.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ImageView.h"

#include <nlohmann/json.hpp>

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <typeinfo>

namespace host {
namespace {

// Points rounded to a hundredth, so a dump reads cleanly and compares across runs.
double rounded(float v) { return std::round(static_cast<double>(v) * 100.0) / 100.0; }

// The first match of names[next..] at `node` or below it.
const engine::Node* findFrom(const engine::Node* node, const std::vector<std::string>& names, std::size_t next,
                             const engine::Rect& window) {
    // A node takes up one name at most, so "a/a" needs a second node named a below the first. A
    // full match that is hidden or outside the window does not end the search: it goes on below
    // that node and then to its siblings.
    if (node->getName() == names[next]) {
        if (next + 1 == names.size()) {
            if (SceneInspector::isShown(node) && window.containsPoint(SceneInspector::worldCentre(node))) return node;
        } else {
            for (const engine::Node* child : node->getChildren())
                if (const auto* found = findFrom(child, names, next + 1, window)) return found;
        }
    }
    // The same name may also stand deeper down.
    for (const engine::Node* child : node->getChildren())
        if (const auto* found = findFrom(child, names, next, window)) return found;
    return nullptr;
}

nlohmann::json describe(const engine::Node* node, bool parentShown) {
    // A hidden node is still written, and everything under it comes out as not visible, even a
    // child whose own flag is set.
    const bool shown = parentShown && node->isVisible();
    const engine::Rect r = SceneInspector::worldRect(node);
    nlohmann::json out = {{"name", node->getName()},
                          {"type", SceneInspector::typeName(node)},
                          {"visible", shown},
                          {"x", rounded(r.getMidX())},
                          {"y", rounded(r.getMidY())},
                          {"width", rounded(r.size.width)},
                          {"height", rounded(r.size.height)}};
    if (const auto* label = dynamic_cast<const engine::Label*>(node)) out["text"] = label->getString();
    if (const auto* atlas = dynamic_cast<const engine::LabelAtlas*>(node)) out["text"] = atlas->getString();
    if (const auto* edit = dynamic_cast<const engine::ui::EditBox*>(node)) out["text"] = edit->getText();
    if (const auto* sprite = dynamic_cast<const engine::Sprite*>(node)) out["image"] = sprite->getResourceName();
    if (const auto* image = dynamic_cast<const engine::ui::ImageView*>(node)) out["image"] = image->getTextureName();
    if (const auto* button = dynamic_cast<const engine::ui::Button*>(node)) out["enabled"] = button->isEnabled();
    // An explicit array, so a node without children gets [] where a default json value would print
    // null.
    nlohmann::json children = nlohmann::json::array();
    for (const engine::Node* child : node->getChildren()) children.push_back(describe(child, shown));
    out["children"] = std::move(children);
    return out;
}

}  // namespace

std::vector<std::string> SceneInspector::splitPath(const std::string& path) {
    std::vector<std::string> names;
    std::size_t start = 0;
    // An empty part has `end` equal to `start` and adds nothing. For "a/" the second round starts
    // at 2, the path's size, finds no slash and breaks, leaving just a.
    while (start <= path.size()) {
        const auto slash = path.find('/', start);
        const auto end = slash == std::string::npos ? path.size() : slash;
        if (end > start) names.push_back(path.substr(start, end - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return names;
}

const engine::Node* SceneInspector::findShown(const engine::Node* root, const std::string& path,
                                              const engine::Rect& window) {
    const auto names = splitPath(path);
    // findFrom() reads the node and names[0] unchecked, so a null root or a path without names,
    // such as "/", must end here.
    if (!root || names.empty()) return nullptr;
    return findFrom(root, names, 0, window);
}

bool SceneInspector::isShown(const engine::Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

engine::Rect SceneInspector::worldRect(const engine::Node* node) {
    const engine::AffineTransform t = node->getNodeToWorldTransform();
    const engine::Size& size = node->getContentSize();
    // All four corners are needed once a node is rotated: a square of side 10 turned by 45 degrees
    // spans 14.14 points, while two opposite corners alone could give a width of 0.
    const engine::Vec2 corners[4] = {t.apply({0, 0}), t.apply({size.width, 0}), t.apply({0, size.height}),
                                     t.apply({size.width, size.height})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const engine::Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return engine::Rect(minX, minY, maxX - minX, maxY - minY);
}

engine::Vec2 SceneInspector::worldCentre(const engine::Node* node) {
    const engine::Size& size = node->getContentSize();
    return node->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
}

std::string SceneInspector::typeName(const engine::Node* node) {
    int status = 0;
    // The buffer comes from malloc, so it is copied into `name` before free(), which also accepts
    // the null of a failed call. The raw type name stands in then.
    char* demangled = abi::__cxa_demangle(typeid(*node).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : typeid(*node).name();
    std::free(demangled);
    // "engine::ui::Button" has its last "::" at 10, so the class name starts at 12.
    const auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

std::string SceneInspector::dumpJson(const engine::Node* node) { return describe(node, true).dump(1); }

std::string SceneInspector::dumpJson(const std::string& rootName, const std::vector<const engine::Node*>& roots,
                                     const engine::Rect& window) {
    nlohmann::json out = {{"name", rootName},
                          {"type", "Window"},
                          {"visible", true},
                          {"x", rounded(window.getMidX())},
                          {"y", rounded(window.getMidY())},
                          {"width", rounded(window.size.width)},
                          {"height", rounded(window.size.height)}};
    // Null roots are left out, so a caller may pass a scene or an overlay that does not exist.
    nlohmann::json children = nlohmann::json::array();
    for (const engine::Node* root : roots)
        if (root) children.push_back(describe(root, true));
    out["children"] = std::move(children);
    return out.dump(1);
}

}  // namespace host
