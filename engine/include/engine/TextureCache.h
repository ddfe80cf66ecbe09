// TextureCache: the engine-wide cache of textures loaded from files, keyed by the resolved full path (or a key of
// the caller's choice for generated pictures). Retains every texture it holds until removed.
//
// Singleton; engine thread only.
#pragma once

#include "engine/Image.h"

#include <string>
#include <unordered_map>

namespace engine {

class Texture;

class TextureCache {
public:
    static TextureCache* getInstance();

    // The cached texture for the file, loading it on first use through the search paths.
    // nullptr (and a log line) when the file is missing or not a picture; failures are not cached.
    Texture* addImage(const std::string& filename);
    // Stores a generated picture under `key`, replacing an earlier texture of that key.
    Texture* addImage(Image image, const std::string& key);
    // Stores a texture its owner keeps (and may store again later) under `key`, replacing an earlier one.
    void addTexture(Texture* texture, const std::string& key);
    Texture* getTextureForKey(const std::string& filenameOrKey) const;
    // Re-reads the file (a screenshot written again under the same name); nullptr when it cannot.
    Texture* reloadTexture(const std::string& filename);
    void removeTextureForKey(const std::string& filenameOrKey);
    void removeTexture(Texture* texture);
    void removeAllTextures();
    std::size_t getTextureCount() const { return m_textures.size(); }

    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

private:
    TextureCache() = default;
    std::string keyFor(const std::string& filename) const;

    std::unordered_map<std::string, Texture*> m_textures;
};

}  // namespace engine
