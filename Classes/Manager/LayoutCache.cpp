/*
 * Keeps layout files in memory by name and builds node trees from them. A request goes from
 * getNodeFromCachedCsbData through getCachedCsbData to setCachedCsbData, which reads the file only
 * if it has no entry yet.
 */
#include "Manager/LayoutCache.h"

#include "engine/FileUtils.h"
#include "engine/LayoutLoader.h"
#include "engine/Log.h"

using engine::Log;

LayoutCache* LayoutCache::m_mySingleton = nullptr;

LayoutCache* LayoutCache::getInstance() {
    if (!m_mySingleton) m_mySingleton = new LayoutCache();
    return m_mySingleton;
}

void LayoutCache::resetForTesting() {
    delete m_mySingleton;
    m_mySingleton = nullptr;
}

void LayoutCache::setCachedCsbData(const std::string& fileName) {
    auto* files = engine::FileUtils::getInstance();
    // The entry is created before the file is looked for, so a missing file leaves an empty one
    // and later requests do not search the package again.
    std::vector<uint8_t>& bytes = m_cachedCsbData[fileName];
    bytes.clear();
    if (!files->isFileExist(fileName)) {
        Log::warning("Assert failed: LayoutCache::setCachedCsbData: %s does not exist", fileName.c_str());
        return;
    }
    if (auto data = files->getDataFromFile(fileName)) bytes = std::move(*data);
}

const std::vector<uint8_t>& LayoutCache::getCachedCsbData(const std::string& fileName) {
    if (!hasCachedCsbData(fileName)) setCachedCsbData(fileName);
    // The reference stays valid while other files are cached, since std::map does not move its
    // elements.
    return m_cachedCsbData[fileName];
}

engine::Node* LayoutCache::getNodeFromCachedCsbData(const std::string& fileName) {
    const std::vector<uint8_t>& bytes = getCachedCsbData(fileName);
    if (bytes.empty()) {
        Log::error("layout %s is not in the package", fileName.c_str());
        return nullptr;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    engine::LayoutLoader::loadSpriteSheets(text, fileName);
    return engine::LayoutLoader::createNodeFromData(text, fileName);
}
