// AdPictureStore: the pictures of the native ads seen this session, by address. The house ads come round again
// every few refreshes with the same picture: each one is decoded once and kept as a texture, and the field's
// picture file ("infeedAd.png" in the writable directory) is written only when it is to hold another picture.
//
// Keeps at most kMaxPictures textures (the oldest address goes first). Engine thread only (the ad's download
// completions arrive there).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Texture;
}

class AdPictureStore {
public:
    static constexpr std::size_t kMaxPictures = 8;

    static AdPictureStore* getInstance();

    // The downloaded picture `bytes` of `url` becomes the one at `filePath`: decoded unless these very bytes of
    // this address were decoded before, written to the file unless it holds them already, and its texture stored
    // in the texture cache under `filePath` (a sprite shows it by that name). False when the bytes do not decode
    // (nothing changes) or the file cannot be written (the texture cache keeps the previous picture); `why` then
    // says which.
    bool present(const std::string& url, const std::vector<uint8_t>& bytes, const std::string& filePath,
                 std::string* why);

    // Pictures decoded since the start (a picture seen again is not counted again).
    std::size_t getDecodeCount() const { return m_decodes; }
    std::size_t getWriteCount() const { return m_writes; }

    AdPictureStore(const AdPictureStore&) = delete;
    AdPictureStore& operator=(const AdPictureStore&) = delete;

private:
    AdPictureStore() = default;

    struct Picture {
        std::shared_ptr<const std::vector<uint8_t>> bytes;
        engine::Texture* texture = nullptr;  // retained
    };
    std::map<std::string, Picture> m_pictures;
    std::deque<std::string> m_order;  // addresses, oldest first
    // What the picture file holds, as far as this process wrote it.
    std::string m_filePath;
    std::shared_ptr<const std::vector<uint8_t>> m_fileBytes;
    std::size_t m_decodes = 0;
    std::size_t m_writes = 0;
};
