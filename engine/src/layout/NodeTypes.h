// The table of node types a layout may use: for each type, how to make the node and which properties it takes,
// with the kind of value each property holds and how it is applied. The loader builds from it and the validator
// checks against it, so the two can never disagree. The format is in LAYOUT_FORMAT.md.
//
// Engine thread only.
#pragma once

#include "engine/Types.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {
class Node;
}

namespace engine::layout {

using Json = nlohmann::json;

enum class kValueKind {
    kNumber,   // any finite number
    kInteger,  // whole number
    kByte,     // whole number 0..255
    kBool,
    kText,
    kFile,      // a file name (text, not empty)
    kVec2,      // [x, y]
    kSize,      // [width, height], not negative
    kScale,     // number or [x, y]
    kColor,     // "#RRGGBB" or [r, g, b]
    kChoice,    // one of PropertySpec::choices
    kPlay,      // {"animation": name} or {"start": f, "end": f}, with an optional "loop"
    kRect,      // [x, y, width, height]
    kChildren,  // array of nodes
    kTextList,  // array of texts
};

struct BuildContext;

struct PropertySpec {
    kValueKind kind = kValueKind::kNumber;
    std::vector<std::string> choices;  // kChoice
    // Applies a checked value to a node made by this type's `create`. Null for properties the builder itself
    // reads (type, children, file).
    std::function<void(Node*, const Json&, BuildContext&)> apply;
    // Type-specific properties (0) are applied before the common geometry and look (1), so an explicit size
    // wins over the size a picture brings.
    int phase = 0;
};

struct NodeTypeSpec {
    std::string name;
    // Makes the node (before properties are applied). Null result = failure, already logged.
    std::function<Node*(const Json& description, BuildContext& context)> create;
    std::map<std::string, PropertySpec> properties;  // including the common ones
    std::vector<std::string> required;
    bool allowsChildren = true;
    // How built children join the node; null = addChild (a list view takes them as its items).
    std::function<void(Node* parent, Node* child)> addChild;
    // Timeline track properties this type accepts beyond the common ones.
    std::vector<std::string> extraTrackProperties;
};

// The build state handed to creators: the file being built (for log lines and relative names) and the chain of
// embedded files above it, to refuse cycles.
struct BuildContext {
    std::string fileName;
    std::string nodePath;
    std::vector<std::string> embeddingChain;
    bool failed = false;
};

const std::map<std::string, NodeTypeSpec>& nodeTypes();
const NodeTypeSpec* findNodeType(const std::string& name);
// Empty when `value` fits `propertySpec`, else what is wrong ("must be [x, y]").
std::string checkValue(const PropertySpec& propertySpec, const Json& value);
// The common track properties and those of the type; empty when the type is unknown.
bool trackPropertyAllowed(const std::string& typeName, const std::string& property);

// Value readers for checked values.
Color3B readColor(const Json& value);
Vec2 readVec2(const Json& value);
Rect readRect(const Json& value);

}  // namespace engine::layout
