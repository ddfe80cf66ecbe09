// GameManager's layout cache: building node trees from the cached bytes.
#include "Manager/GameManager.h"

#include "engine/LayoutLoader.h"
#include "engine/Log.h"

// The text is a view into the cached bytes, not a copy, so this file's cache entry must stay
// untouched until createNodeFromData has returned.
engine::Node* GameManager::getNodeFromCachedCsbData(const std::string& fileName) {
    const std::vector<uint8_t>& bytes = getCachedCsbData(fileName);
    if (bytes.empty()) {
        engine::Log::error("layout %s is not in the package", fileName.c_str());
        return nullptr;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Both calls take the file name along with the text.
    engine::LayoutLoader::loadSpriteSheets(text, fileName);
    return engine::LayoutLoader::createNodeFromData(text, fileName);
}
