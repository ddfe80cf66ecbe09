// Texture: a picture ready for drawing. Owns its pixels (an Image) and, lazily, one device texture on the renderer
// that draws it, so sprites can be built and measured before any renderer exists (pure-logic tests, loaders).
// Size in points equals size in pixels: assets are authored for the 750-point design width.
//
// Reference counted (Ref): sprites and the texture cache retain what they use. Not copyable. Engine thread only.
#pragma once

#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/Types.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class Renderer;

class Texture : public Ref {
public:
    // Autoreleased; nullptr for an empty image.
    static Texture* createWithImage(Image image);
    // Decodes a file through the search paths; nullptr (and a log line) when it cannot. Prefer TextureCache.
    static Texture* createWithFile(const std::string& filename);

    int getPixelsWide() const { return m_image.getWidth(); }
    int getPixelsHigh() const { return m_image.getHeight(); }
    Size getContentSize() const { return Size(float(getPixelsWide()), float(getPixelsHigh())); }
    const Image& getImage() const { return m_image; }
    // Replaces the pixels (the size may change); the device copy is rebuilt on the next draw.
    void updateWithImage(Image image);

    // Smooth (linear, the default) or pixel-exact (nearest) sampling when scaled.
    void setAntiAlias(bool smooth);
    bool isAntiAlias() const { return m_smooth; }
    // Every pixel fully opaque (known once the device texture exists); such textures are drawn unblended.
    bool isOpaque() const { return m_opaque; }

    // Where the file came from, when it came from one (the cache key).
    const std::string& getPath() const { return m_path; }
    void setPath(const std::string& path) { m_path = path; }

private:
    friend class Renderer;
    Texture() = default;
    ~Texture() override;

    // The device texture for `renderer`, created or refreshed on demand. nullptr when it cannot be made.
    SDL_Texture* deviceTexture(Renderer* renderer, SDL_Renderer* sdlRenderer);
    // The renderer is going away: forget the device copy without touching it.
    void dropDeviceTexture(bool destroy);

    Image m_image;
    std::string m_path;
    bool m_smooth = true;
    bool m_dirty = true;
    bool m_opaque = false;
    Renderer* m_owner = nullptr;
    SDL_Texture* m_device = nullptr;
};

}  // namespace engine
