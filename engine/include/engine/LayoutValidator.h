// LayoutValidator: checks layout files against the format (engine/src/layout/LAYOUT_FORMAT.md) and the node type
// table the loader builds from: unknown node types and properties, values of the wrong kind, duplicate
// animation names, animation ranges and keyframes outside the timeline, tracks naming missing nodes or
// properties their node cannot take, and embedded layouts that are missing, broken or embed themselves.
// Every issue names the file and the node.
//
// Used by the loader (a file with issues is not built), by tests and by `sprout-layout --validate`.
// Stateless; engine thread (it reads files through FileUtils).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct LayoutIssue {
    std::string file;
    std::string node;  // path of node names from the root ("popup_bg/btn_close"), "" for the file itself
    std::string message;

    // "popup.csb: node \"popup_bg/btn_close\": unknown property \"colour\"".
    std::string toString() const;
};

class LayoutValidator {
public:
    // Checks a file found through the search paths, and the layouts it embeds.
    static std::vector<LayoutIssue> validateFile(const std::string& fileName);
    // Checks bytes that stand for `fileName`; embedded layouts are read through the search paths.
    static std::vector<LayoutIssue> validateData(std::string_view bytes, const std::string& fileName);
    // Checks only this document, not the files it embeds.
    static std::vector<LayoutIssue> validateDocument(std::string_view bytes, const std::string& fileName);
};

}  // namespace engine
