// LayoutLoader: builds node trees and timelines from layout files (".csb"), our own JSON format described in
// engine/src/layout/LAYOUT_FORMAT.md.
//
// Every call builds a fresh, independent tree (and a fresh timeline): nothing built is cached or shared, so two
// copies of one layout never animate each other. The bytes may come from a file found through the search paths
// or from bytes the caller cached (the game's layout cache). A file with any fault the validator finds is not
// built: the call returns nullptr and logs each fault with the file and the node.
//
// Embedded layouts (node type "Layout") are built from their own files, with their own timeline run on their
// root (Timeline::getEmbedded) and playing as the embedding node says.
//
// The returned node and timeline are autoreleased, like every create(). Engine thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Node;
class Timeline;

class LayoutLoader {
public:
    static Node* createNode(const std::string& fileName);
    // `fileName` names the bytes in log lines.
    static Node* createNodeFromData(std::string_view bytes, const std::string& fileName);
    static Node* createNodeFromData(const std::vector<uint8_t>& bytes, const std::string& fileName);

    // The file's timeline, to run on a tree of that file. A file without a timeline gives an empty one (no
    // animations, frame 0 only), so callers need not check; nullptr only when the file cannot be read or is wrong.
    static Timeline* createTimeline(const std::string& fileName);
    static Timeline* createTimelineFromData(std::string_view bytes, const std::string& fileName);

    // The sprite-sheet files the layout lists (to register with the sprite-frame cache before building); empty
    // when the bytes are not a layout.
    static std::vector<std::string> getSpriteSheets(std::string_view bytes);
    static std::vector<std::string> getSpriteSheets(const std::vector<uint8_t>& bytes);
    // Registers those sheets with the sprite-frame cache (sheets already registered are skipped).
    static void loadSpriteSheets(std::string_view bytes, const std::string& fileName);
};

}  // namespace engine
