// Texture: a picture ready for drawing. Owns its pixels (an Image) and, lazily, one device texture on the renderer
// that draws it, so sprites can be built and measured before any renderer exists (pure-logic tests, loaders).
// Size in points equals size in pixels: assets are authored for the 750-point design width.
//
// A PNG or JPEG file is decoded when its pixels are first needed (its first draw, or getImage()), once: until then
// the texture holds the file's bytes and the size its header announces. So a screen costs only the pictures it
// shows, and headless play that draws nothing decodes nothing. A file whose pixels turn out undecodable draws
// nothing (and says so once in the log).
//
// Reference counted (Ref): sprites and the texture cache retain what they use. Not copyable. Engine thread only.
#pragma once

#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/Types.h"

#include <cstdint>
#include <string>
#include <vector>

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

    int getPixelsWide() const { return m_width; }
    int getPixelsHigh() const { return m_height; }
    Size getContentSize() const { return Size(float(getPixelsWide()), float(getPixelsHigh())); }
    // The pixels, decoded now if they were not yet (empty when they cannot be).
    const Image& getImage() const;
    // Whether the pixels are in memory (false until a file's picture is first needed).
    bool isDecoded() const { return m_encoded.empty(); }
    // Replaces the pixels (the size may change); the device copy is rebuilt on the next draw.
    void updateWithImage(Image image);
    // Names these pixels: unique in the process, new with each replacement, so a picture drawn from this texture
    // is known to have changed.
    unsigned getVersion() const { return m_version; }

    // Smooth (linear, the default) or pixel-exact (nearest) sampling when scaled.
    void setAntiAlias(bool smooth);
    bool isAntiAlias() const { return m_smooth; }
    // Pixels that are already the window's own (a web page drawn at the window's pixel size): a renderer that
    // shrinks pictures leaves these as they are, so they are copied pixel for pixel and stay as sharp as text.
    void setKeepsPixels(bool keeps);
    bool keepsPixels() const { return m_keepsPixels; }
    // Every pixel fully opaque (known once the device texture exists); such textures are drawn unblended.
    bool isOpaque() const { return m_opaque; }

    // The device copy's pixels per texture pixel (1 until drawn by a renderer that shrinks pictures; see Renderer).
    float getDeviceScaleX() const { return m_deviceScaleX; }
    float getDeviceScaleY() const { return m_deviceScaleY; }
    // The part of the device copy that is not fully transparent (device pixels, origin top-left): copies need not
    // touch the rest. Empty when every pixel is transparent.
    const Rect& getDeviceVisibleRect() const { return m_deviceVisible; }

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
    // Decodes the file's bytes, once. False when there are no pixels to draw.
    bool decode() const;
    // How much the device copy for `renderer` is shrunk (its picture scale, or 1 for pixels kept as they are).
    float deviceScaleFor(const Renderer* renderer) const;

    mutable Image m_image;
    mutable std::vector<uint8_t> m_encoded;  // the file, until decoded
    int m_width = 0;
    int m_height = 0;
    std::string m_path;
    bool m_smooth = true;
    bool m_keepsPixels = false;
    bool m_dirty = true;
    unsigned m_version = 0;
    bool m_opaque = false;
    Renderer* m_owner = nullptr;
    SDL_Texture* m_device = nullptr;
    float m_deviceScale = 1.0f;   // the renderer's picture scale the device copy was made for
    float m_deviceScaleX = 1.0f;  // its actual width / height ratios (whole pixels)
    float m_deviceScaleY = 1.0f;
    Rect m_deviceVisible;
};

}  // namespace engine
