#include "engine/TextureCache.h"

#include "engine/Assert.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Texture.h"

namespace engine {

TextureCache* TextureCache::getInstance() {
    static TextureCache* instance = new TextureCache();
    return instance;
}

std::string TextureCache::keyFor(const std::string& filename) const {
    if (filename.empty()) return {};
    std::string full = FileUtils::getInstance()->fullPathForFilename(filename);
    // A name that cannot be resolved serves as its own key, so a non-empty name never gives an
    // empty key.
    return full.empty() ? filename : full;
}

Texture* TextureCache::addImage(const std::string& filename) {
    SPROUT_ASSERT_ENGINE_THREAD();
    if (filename.empty()) return nullptr;
    const std::string key = keyFor(filename);
    auto it = m_textures.find(key);
    if (it != m_textures.end()) return it->second;
    Texture* texture = Texture::createWithFile(key);
    // A failed load leaves no entry behind, so a later call tries the file again.
    if (!texture) {
        Log::error("TextureCache: cannot load \"%s\"", filename.c_str());
        return nullptr;
    }
    texture->setPath(key);
    texture->retain();
    m_textures.emplace(key, texture);
    return texture;
}

Texture* TextureCache::addImage(Image image, const std::string& key) {
    SPROUT_ASSERT_ENGINE_THREAD();
    Texture* texture = Texture::createWithImage(std::move(image));
    if (!texture) return nullptr;
    texture->setPath(key);
    texture->retain();
    // The old entry goes only after the new texture exists, so a failed creation keeps the old one
    // cached.
    removeTextureForKey(key);
    m_textures[key] = texture;
    return texture;
}

void TextureCache::addTexture(Texture* texture, const std::string& key) {
    SPROUT_ASSERT_ENGINE_THREAD();
    if (!texture || key.empty()) return;
    auto it = m_textures.find(key);
    if (it != m_textures.end() && it->second == texture) return;
    texture->retain();
    removeTextureForKey(key);
    m_textures[key] = texture;
}

Texture* TextureCache::getTextureForKey(const std::string& filenameOrKey) const {
    auto it = m_textures.find(filenameOrKey);
    if (it == m_textures.end()) it = m_textures.find(keyFor(filenameOrKey));
    return it == m_textures.end() ? nullptr : it->second;
}

Texture* TextureCache::reloadTexture(const std::string& filename) {
    const std::string key = keyFor(filename);
    Image image;
    // Decoding comes before the lookup, so an unreadable file leaves the cached texture with its
    // old picture.
    if (!image.initWithImageFile(key)) return nullptr;
    auto it = m_textures.find(key);
    if (it != m_textures.end()) {
        // Sprites holding the texture see the new picture.
        it->second->updateWithImage(std::move(image));
        return it->second;
    }
    return addImage(std::move(image), key);
}

void TextureCache::removeTextureForKey(const std::string& filenameOrKey) {
    auto it = m_textures.find(filenameOrKey);
    if (it == m_textures.end()) it = m_textures.find(keyFor(filenameOrKey));
    if (it == m_textures.end()) return;
    Texture* texture = it->second;
    m_textures.erase(it);
    texture->release();
}

void TextureCache::removeTexture(Texture* texture) {
    for (auto it = m_textures.begin(); it != m_textures.end(); ++it) {
        if (it->second == texture) {
            m_textures.erase(it);
            texture->release();
            return;
        }
    }
}

void TextureCache::removeAllTextures() {
    // The map is emptied before the first release, so code run by a release finds no half-cleared
    // cache.
    auto textures = std::move(m_textures);
    m_textures.clear();
    for (auto& [key, texture] : textures) texture->release();
}

}  // namespace engine
