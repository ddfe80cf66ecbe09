// LayoutCache: the raw bytes of layout files (.csb) by file name, read once, and new node trees built from them.
//
// GameManager::initialize caches the layouts of the big scenes, so a scene change reads no file; any other layout
// is cached at its first request. A cached file is never read again (the package does not change while the game
// runs). A never-destroyed singleton (GameManager::resetForTesting drops it with the game state). Engine thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine {
class Node;
}

class LayoutCache {
public:
    static LayoutCache* getInstance();
    // Drops the instance and its bytes (tests; invalidates pointers).
    static void resetForTesting();

    // Reads the file into the cache (again, if it was cached); an empty entry when the file does not exist.
    void setCachedCsbData(const std::string& fileName);
    // The cached bytes (caching the file first if needed); empty when the file does not exist.
    const std::vector<uint8_t>& getCachedCsbData(const std::string& fileName);
    bool hasCachedCsbData(const std::string& fileName) const { return m_cachedCsbData.count(fileName) != 0; }
    // A new node tree built from the cached bytes (caching the file first), its sprite sheets registered first;
    // nullptr when the file is missing or not a layout. Each call builds an independent tree.
    engine::Node* getNodeFromCachedCsbData(const std::string& fileName);

private:
    LayoutCache() = default;
    LayoutCache(const LayoutCache&) = delete;
    LayoutCache& operator=(const LayoutCache&) = delete;

    static LayoutCache* m_mySingleton;

    std::map<std::string, std::vector<uint8_t>> m_cachedCsbData;
};
