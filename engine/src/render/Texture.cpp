#include "engine/Texture.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

namespace {
// Device textures use the offscreen surface's own layout (ARGB8888), which the software blitter copies and
// blends fastest; images stay RGBA and are converted on upload.
constexpr Uint32 kDeviceFormat = SDL_PIXELFORMAT_ARGB8888;

void upload(SDL_Texture* device, const Image& image) {
    std::vector<uint8_t> converted(image.getData().size());
    SDL_ConvertPixels(image.getWidth(), image.getHeight(), SDL_PIXELFORMAT_RGBA32, image.getData().data(),
                      image.getWidth() * 4, kDeviceFormat, converted.data(), image.getWidth() * 4);
    SDL_UpdateTexture(device, nullptr, converted.data(), image.getWidth() * 4);
}

// The picture shrunk to `width` x `height` by area averaging (each target pixel is the coverage-weighted mean of
// the source pixels under it), with colour weighted by alpha so transparent pixels do not darken the edges.
Image shrink(const Image& source, int width, int height) {
    const int sw = source.getWidth(), sh = source.getHeight();
    const float fx = float(sw) / float(width), fy = float(sh) / float(height);
    const uint8_t* src = source.getData().data();
    // Horizontal pass into premultiplied float rows, then vertical.
    std::vector<float> rows(static_cast<std::size_t>(width) * sh * 4, 0.0f);
    for (int x = 0; x < width; ++x) {
        const float x0 = x * fx, x1 = (x + 1) * fx;
        for (int sx = int(x0); sx < sw && sx < x1; ++sx) {
            const float w = std::min(x1, float(sx + 1)) - std::max(x0, float(sx));
            if (w <= 0.0f) continue;
            for (int y = 0; y < sh; ++y) {
                const uint8_t* p = src + (static_cast<std::size_t>(y) * sw + sx) * 4;
                float* o = &rows[(static_cast<std::size_t>(y) * width + x) * 4];
                const float a = p[3] * w;
                o[0] += p[0] * a;
                o[1] += p[1] * a;
                o[2] += p[2] * a;
                o[3] += a;
            }
        }
    }
    Image out(width, height);
    uint8_t* dst = out.getData().data();
    for (int y = 0; y < height; ++y) {
        const float y0 = y * fy, y1 = (y + 1) * fy;
        for (int x = 0; x < width; ++x) {
            float c[4] = {0, 0, 0, 0};
            for (int sy = int(y0); sy < sh && sy < y1; ++sy) {
                const float w = std::min(y1, float(sy + 1)) - std::max(y0, float(sy));
                if (w <= 0.0f) continue;
                const float* r = &rows[(static_cast<std::size_t>(sy) * width + x) * 4];
                for (int k = 0; k < 4; ++k) c[k] += r[k] * w;
            }
            uint8_t* o = dst + (static_cast<std::size_t>(y) * width + x) * 4;
            const float area = fx * fy;
            if (c[3] > 0.0f) {
                for (int k = 0; k < 3; ++k) o[k] = uint8_t(std::clamp(c[k] / c[3] + 0.5f, 0.0f, 255.0f));
            }
            o[3] = uint8_t(std::clamp(c[3] / area + 0.5f, 0.0f, 255.0f));
        }
    }
    return out;
}

// Process-unique, so a texture that takes the place of a released one never passes for it.
unsigned nextVersion() {
    static unsigned counter = 0;
    return ++counter;
}

// The bounding box of the pixels with any alpha, in the image's pixels.
Rect visibleRect(const Image& image) {
    const int w = image.getWidth(), h = image.getHeight();
    const uint8_t* p = image.getData().data();
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = p + static_cast<std::size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            if (row[x * 4 + 3] == 0) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    if (x1 < 0) return Rect();
    return Rect(float(x0), float(y0), float(x1 - x0 + 1), float(y1 - y0 + 1));
}

// Uploads what the device shows and returns the part of it that is not transparent.
Rect uploadShown(SDL_Texture* device, const Image& image, bool shrunk, int width, int height) {
    if (shrunk) {
        Image small = shrink(image, width, height);
        upload(device, small);
        return visibleRect(small);
    }
    upload(device, image);
    return visibleRect(image);
}

bool isImageOpaque(const Image& image) {
    const auto& rgba = image.getData();
    for (std::size_t i = 3; i < rgba.size(); i += 4) {
        if (rgba[i] != 255) return false;
    }
    return true;
}
}  // namespace

Texture* Texture::createWithImage(Image image) {
    if (image.isEmpty()) return nullptr;
    auto* t = new Texture();
    t->m_version = nextVersion();
    t->m_width = image.getWidth();
    t->m_height = image.getHeight();
    t->m_image = std::move(image);
    return finishCreate(t);
}

Texture* Texture::createWithFile(const std::string& filename) {
    auto bytes = FileUtils::getInstance()->getDataFromFile(filename);
    if (!bytes) {
        Log::error("Image: cannot read \"%s\"", filename.c_str());
        return nullptr;
    }
    int width = 0, height = 0;
    if (!Image::readSize(bytes->data(), bytes->size(), &width, &height)) {
        // Not a format whose header we read: decode now, which also tells a broken file at once.
        Image image;
        if (!image.initWithImageData(bytes->data(), bytes->size())) {
            Log::error("Image: \"%s\" is not a readable picture", filename.c_str());
            return nullptr;
        }
        Texture* t = createWithImage(std::move(image));
        if (t) t->setPath(filename);
        return t;
    }
    auto* t = new Texture();
    t->m_version = nextVersion();
    t->m_width = width;
    t->m_height = height;
    t->m_encoded = std::move(*bytes);
    t->setPath(filename);
    return finishCreate(t);
}

Texture::~Texture() { dropDeviceTexture(true); }

bool Texture::decode() const {
    if (m_encoded.empty()) return !m_image.isEmpty();
    const std::vector<uint8_t> encoded = std::move(m_encoded);
    m_encoded.clear();
    if (!m_image.initWithImageData(encoded.data(), encoded.size())) {
        Log::error("Texture: \"%s\" is not a readable picture; it draws nothing", m_path.c_str());
        return false;
    }
    if (m_image.getWidth() != m_width || m_image.getHeight() != m_height) {
        // The header promised another size than the pixels have: the size stays what sprites were laid out with.
        Log::warning("Texture: \"%s\" is %dx%d, not the %dx%d its header says", m_path.c_str(), m_image.getWidth(),
                     m_image.getHeight(), m_width, m_height);
    }
    return true;
}

const Image& Texture::getImage() const {
    decode();
    return m_image;
}

void Texture::updateWithImage(Image image) {
    m_encoded.clear();
    m_width = image.getWidth();
    m_height = image.getHeight();
    m_image = std::move(image);
    m_dirty = true;
    m_version = nextVersion();
}

void Texture::setAntiAlias(bool smooth) {
    if (m_smooth == smooth) return;
    m_smooth = smooth;
    if (m_device) SDL_SetTextureScaleMode(m_device, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

void Texture::dropDeviceTexture(bool destroy) {
    if (m_device && destroy) SDL_DestroyTexture(m_device);
    if (m_owner) m_owner->forgetTexture(this);
    m_device = nullptr;
    m_owner = nullptr;
    m_dirty = true;
}

void Texture::setKeepsPixels(bool keeps) {
    if (keeps == m_keepsPixels) return;
    m_keepsPixels = keeps;
    dropDeviceTexture(true);
}

float Texture::deviceScaleFor(const Renderer* renderer) const {
    return m_keepsPixels || !renderer ? 1.0f : renderer->getTextureScale();
}

SDL_Texture* Texture::deviceTexture(Renderer* renderer, SDL_Renderer* sdlRenderer) {
    if (!decode()) return nullptr;
    if (m_owner != renderer || m_deviceScale != deviceScaleFor(renderer)) dropDeviceTexture(true);
    // A renderer that shows pictures smaller than their pixels gets a copy shrunk once, which it then copies
    // pixel for pixel instead of filtering every draw.
    const float scale = deviceScaleFor(renderer);
    const int deviceWidth = scale < 1.0f ? std::max(1, int(std::lround(m_image.getWidth() * scale)))
                                         : m_image.getWidth();
    const int deviceHeight = scale < 1.0f ? std::max(1, int(std::lround(m_image.getHeight() * scale)))
                                          : m_image.getHeight();
    const bool shrunk = deviceWidth != m_image.getWidth() || deviceHeight != m_image.getHeight();
    if (m_device && m_dirty) {
        int w = 0, h = 0;
        SDL_QueryTexture(m_device, nullptr, nullptr, &w, &h);
        if (w == deviceWidth && h == deviceHeight) {
            m_deviceVisible = uploadShown(m_device, m_image, shrunk, deviceWidth, deviceHeight);
            m_opaque = isImageOpaque(m_image);
            SDL_SetTextureBlendMode(m_device, m_opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            m_dirty = false;
        } else {
            dropDeviceTexture(true);
        }
    }
    if (!m_device) {
        m_device = SDL_CreateTexture(sdlRenderer, kDeviceFormat, SDL_TEXTUREACCESS_STATIC, deviceWidth, deviceHeight);
        if (!m_device) {
            Log::error("Texture: cannot create a %dx%d device texture: %s", deviceWidth, deviceHeight, SDL_GetError());
            return nullptr;
        }
        m_deviceVisible = uploadShown(m_device, m_image, shrunk, deviceWidth, deviceHeight);
        m_deviceScale = scale;
        m_deviceScaleX = float(deviceWidth) / float(m_image.getWidth());
        m_deviceScaleY = float(deviceHeight) / float(m_image.getHeight());
        // Fully opaque pictures (backgrounds, soil) are copied without blending, which the software renderer
        // does several times faster; drawing them faded switches blending back on per draw.
        m_opaque = isImageOpaque(m_image);
        SDL_SetTextureBlendMode(m_device, m_opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(m_device, m_smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        m_owner = renderer;
        renderer->rememberTexture(this);
        m_dirty = false;
    }
    return m_device;
}

}  // namespace engine
