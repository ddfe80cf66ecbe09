#include "ad/AdPictureStore.h"

#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"

#include <algorithm>

AdPictureStore* AdPictureStore::getInstance() {
    static AdPictureStore* store = new AdPictureStore();
    return store;
}

bool AdPictureStore::present(const std::string& url, const std::vector<uint8_t>& bytes, const std::string& filePath,
                             std::string* why) {
    auto it = m_pictures.find(url);
    if (it == m_pictures.end() || *it->second.bytes != bytes) {
        engine::Image image;
        if (bytes.empty() || !image.initWithImageData(bytes.data(), bytes.size())) {
            if (why) *why = "the picture does not decode";
            return false;
        }
        engine::Texture* texture = engine::Texture::createWithImage(std::move(image));
        if (!texture) {
            if (why) *why = "the picture does not decode";
            return false;
        }
        ++m_decodes;
        texture->retain();
        if (it == m_pictures.end()) {
            if (m_pictures.size() >= kMaxPictures) {
                auto oldest = m_pictures.find(m_order.front());
                oldest->second.texture->release();
                m_pictures.erase(oldest);
                m_order.pop_front();
            }
            it = m_pictures.emplace(url, Picture{}).first;
            m_order.push_back(url);
        } else {
            it->second.texture->release();
        }
        it->second.bytes = std::make_shared<const std::vector<uint8_t>>(bytes);
        it->second.texture = texture;
    }
    Picture& picture = it->second;
    const bool fileHolds = m_filePath == filePath && m_fileBytes &&
                           (m_fileBytes == picture.bytes || *m_fileBytes == *picture.bytes);
    if (!fileHolds) {
        // The file is only a copy of what the service sends again on the next refresh: no wait for the disk.
        if (!engine::FileUtils::getInstance()->writeDataAtomically(filePath, *picture.bytes,
                                                                   engine::FileUtils::kFlush::kNone)) {
            if (why) *why = "the picture cannot be stored";
            m_fileBytes.reset();
            return false;
        }
        ++m_writes;
        m_filePath = filePath;
        m_fileBytes = picture.bytes;
    }
    picture.texture->setPath(filePath);
    engine::TextureCache::getInstance()->addTexture(picture.texture, filePath);
    return true;
}
