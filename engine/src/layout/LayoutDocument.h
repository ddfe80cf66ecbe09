// LayoutDocument: one layout file parsed and checked (its own content; embedded files are checked by whoever
// follows them). Shared by the loader and the validator. The format is in LAYOUT_FORMAT.md. Engine thread only.
#pragma once

#include "engine/LayoutValidator.h"
#include "layout/NodeTypes.h"
#include "layout/TimelineData.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::layout {

struct EmbeddedReference {
    std::string file;
    std::string nodePath;
    std::string playAnimation;  // an animation the embedding asks for ("play" or an innerAction keyframe)
};

struct LayoutDocument {
    Json root;
    std::shared_ptr<const TimelineData> timeline;  // null when the file has none
    std::vector<std::string> spriteSheets;
    std::vector<EmbeddedReference> embedded;
    std::vector<EmbeddedReference> particles;  // particle files of "Particle" nodes
};

// Parses and checks `bytes`. Appends every issue; returns nullopt when there was any.
std::optional<LayoutDocument> parseLayoutDocument(std::string_view bytes, const std::string& fileName,
                                                  std::vector<LayoutIssue>& issues);

// "root/child" style label of a node for issues.
std::string joinPath(const std::string& parent, const std::string& name);

}  // namespace engine::layout
