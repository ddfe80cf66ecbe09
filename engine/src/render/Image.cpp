#include "engine/Image.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace engine {

namespace {

// Lets SurfacePtr free its surface on every early return below.
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Gives the text after the last dot in lower case, or an empty string when the file name has no
// dot. A dot before the last slash belongs to a directory, so "a.b/c" has no extension while
// "a/Pic.PNG" gives "png".
std::string lowerExtension(const std::string& path) {
    auto dot = path.find_last_of('.');
    auto slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot + 1);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // plain char can hold for non-ASCII bytes.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

}  // namespace

// Starts as transparent black. A zero or negative side leaves the image empty.
Image::Image(int width, int height) {
    if (width > 0 && height > 0) {
        m_width = width;
        m_height = height;
        m_data.assign(static_cast<std::size_t>(width) * height * 4, 0);
    }
}

Image Image::clone() const {
    Image copy;
    copy.m_width = m_width;
    copy.m_height = m_height;
    copy.m_data = m_data;
    return copy;
}

// The caller's buffer must hold width * height * 4 bytes, rows packed without padding; they are
// copied.
bool Image::initWithRawData(const uint8_t* rgba, int width, int height) {
    m_width = m_height = 0;
    m_data.clear();
    if (!rgba || width <= 0 || height <= 0) return false;
    m_width = width;
    m_height = height;
    m_data.assign(rgba, rgba + static_cast<std::size_t>(width) * height * 4);
    return true;
}

bool Image::initWithImageData(const uint8_t* data, std::size_t size) {
    m_width = m_height = 0;
    m_data.clear();
    if (!data || size == 0) {
        Log::error("Image: no data to decode");
        return false;
    }
    // The stream reads the caller's bytes in place, so they must stay alive until the load
    // returns. The 1 passed to IMG_Load_RW makes it close the stream, on failure too.
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    SurfacePtr loaded(rw ? IMG_Load_RW(rw, 1) : nullptr);
    if (!loaded) {
        Log::error("Image: cannot decode picture: %s", IMG_GetError());
        return false;
    }
    // RGBA32 means the bytes lie in memory as R, G, B, A on either endianness, which is the order
    // getPixel and setPixel index by.
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) {
        Log::error("Image: cannot convert picture: %s", SDL_GetError());
        return false;
    }
    m_width = rgba->w;
    m_height = rgba->h;
    m_data.resize(static_cast<std::size_t>(m_width) * m_height * 4);
    SDL_LockSurface(rgba.get());
    // Rows are copied one at a time because the surface's pitch may be larger than width * 4. At
    // width 3 a row has 12 bytes; with a pitch of 16, one block copy would carry the 4 padding
    // bytes along and skew the picture.
    for (int y = 0; y < m_height; ++y) {
        std::memcpy(&m_data[static_cast<std::size_t>(y) * m_width * 4],
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
                    static_cast<std::size_t>(m_width) * 4);
    }
    SDL_UnlockSurface(rgba.get());
    return true;
}

bool Image::initWithImageFile(const std::string& filename) {
    auto bytes = FileUtils::getInstance()->getDataFromFile(filename);
    if (!bytes) {
        // initWithImageData is not reached on this path, so the old picture has to be dropped
        // here.
        m_width = m_height = 0;
        m_data.clear();
        Log::error("Image: cannot read \"%s\"", filename.c_str());
        return false;
    }
    if (!initWithImageData(bytes->data(), bytes->size())) {
        Log::error("Image: \"%s\" is not a readable picture", filename.c_str());
        return false;
    }
    return true;
}

// Knows PNG and JPEG only. The outputs are written only on success, and either pointer may be
// null.
bool Image::readSize(const uint8_t* data, std::size_t size, int* width, int* height) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    auto be32 = [&](std::size_t at) {
        return (uint32_t(data[at]) << 24) | (uint32_t(data[at + 1]) << 16) | (uint32_t(data[at + 2]) << 8) |
               data[at + 3];
    };
    auto be16 = [&](std::size_t at) { return int((data[at] << 8) | data[at + 1]); };
    int w = 0, h = 0;
    if (!data) return false;
    // 24 bytes cover the 8-byte signature, the chunk length (4), "IHDR" (4), width (4) and height
    // (4), which puts width at offset 16 and height at 20.
    if (size >= 24 && std::memcmp(data, kPng, 8) == 0 && std::memcmp(data + 12, "IHDR", 4) == 0) {
        // The first chunk is always IHDR: width and height, 4 bytes each, big-endian.
        const uint32_t pw = be32(16), ph = be32(20);
        // Values above the int maximum would turn negative in the casts below.
        if (pw == 0 || ph == 0 || pw > 0x7fffffffu || ph > 0x7fffffffu) return false;
        w = int(pw);
        h = int(ph);
    } else if (size >= 4 && data[0] == 0xff && data[1] == 0xd8) {
        // Walk the JPEG segments to the first start-of-frame marker (C0-CF but C4 DHT, C8 JPG, CC DAC).
        std::size_t at = 2;
        for (;;) {
            while (at < size && data[at] == 0xff && at + 1 < size && data[at + 1] == 0xff) ++at;  // fill bytes
            // Marker and length take four bytes, so both reads below stay inside the data.
            if (at + 4 > size || data[at] != 0xff) return false;
            const uint8_t marker = data[at + 1];
            if (marker == 0xd9 || marker == 0xda) return false;  // end of image or scan before any frame
            const int length = be16(at + 2);
            // The length counts its own two bytes, so a smaller value is malformed.
            if (length < 2) return false;
            if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc) {
                // The frame header holds FF, marker, length (2), precision (1), height (2), width
                // (2): nine bytes, with height at +5 and width at +7.
                if (at + 9 > size) return false;
                h = be16(at + 5);
                w = be16(at + 7);
                break;
            }
            // The length leaves out the two marker bytes. A segment at offset 2 with length 16 is
            // followed by one at 2 + 2 + 16 = 20.
            at += 2 + std::size_t(length);
        }
        if (w <= 0 || h <= 0) return false;
    } else {
        return false;
    }
    if (width) *width = w;
    if (height) *height = h;
    return true;
}

// Coordinates outside the picture read as transparent black, which also covers an empty image.
Color4B Image::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return Color4B(0, 0, 0, 0);
    const uint8_t* p = &m_data[(static_cast<std::size_t>(y) * m_width + x) * 4];
    return Color4B(p[0], p[1], p[2], p[3]);
}

void Image::setPixel(int x, int y, const Color4B& c) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    // Four bytes per pixel, row after row: at width 10, pixel (3, 2) starts at byte (2 * 10 + 3) *
    // 4 = 92.
    uint8_t* p = &m_data[(static_cast<std::size_t>(y) * m_width + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

// Writes the format only when the extension is known; a null pointer just asks whether it is.
bool Image::formatForPath(const std::string& path, kFormat* format) {
    const std::string ext = lowerExtension(path);
    kFormat f;
    if (ext == "png") f = kFormat::Png;
    else if (ext == "jpg" || ext == "jpeg") f = kFormat::Jpeg;
    else return false;
    if (format) *format = f;
    return true;
}

bool Image::saveToFile(const std::string& path, int jpegQuality) const {
    kFormat format;
    if (!formatForPath(path, &format)) {
        Log::error("Image: cannot tell the picture format of \"%s\" (use .png, .jpg or .jpeg)", path.c_str());
        return false;
    }
    return saveToFile(path, format, jpegQuality);
}

bool Image::saveToFile(const std::string& path, kFormat format, int jpegQuality) const {
    if (isEmpty()) {
        Log::error("Image: nothing to save to \"%s\"", path.c_str());
        return false;
    }
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(m_data.data()), m_width, m_height, 32,
                                                          m_width * 4, SDL_PIXELFORMAT_RGBA32));
    if (!surface) {
        Log::error("Image: cannot prepare \"%s\": %s", path.c_str(), SDL_GetError());
        return false;
    }
    // Encoded straight into the temporary file of an atomic write: a picture is whole or not there. A relative
    // path is the working directory's, as it always was for pictures.
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    const bool written = FileUtils::getInstance()->writeThroughAtomically(
        ec ? path : absolute.string(), [&](const std::string& temp) {
            if (format == kFormat::Png) return IMG_SavePNG(surface.get(), temp.c_str()) == 0;
            SurfacePtr rgb(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_RGB24, 0));
            return rgb && IMG_SaveJPG(rgb.get(), temp.c_str(), std::clamp(jpegQuality, 1, 100)) == 0;
        });
    if (!written) Log::error("Image: cannot write \"%s\": %s", path.c_str(), IMG_GetError());
    return written;
}

}  // namespace engine
