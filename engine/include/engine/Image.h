// Image: a CPU-side RGBA picture (8 bits per channel, straight alpha), loaded from PNG or JPEG bytes or files and
// saved as PNG or JPEG. Owns its pixels. Textures are made from images; screen capture produces one.
//
// Movable, not copyable (use clone() for a deep copy). Any thread, but one image from one thread at a time.
#pragma once

#include "engine/Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Image {
public:
    enum class kFormat { Png, Jpeg };

    Image() = default;
    // A blank (transparent black) image; zero or negative sizes give an empty image.
    Image(int width, int height);
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    Image(Image&&) noexcept = default;
    Image& operator=(Image&&) noexcept = default;
    ~Image() = default;

    Image clone() const;

    // Decodes PNG or JPEG (anything SDL2_image reads). Returns false and logs on failure; the image is then empty.
    bool initWithImageData(const uint8_t* data, std::size_t size);
    // Reads a file through the engine's search paths (FileUtils); an absolute path is used as it is.
    bool initWithImageFile(const std::string& filename);
    // Takes tightly packed RGBA rows, top row first.
    bool initWithRawData(const uint8_t* rgba, int width, int height);

    bool isEmpty() const { return m_width <= 0 || m_height <= 0; }
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    // Pixel (x, y) with y counted from the top row; out-of-range reads give transparent black.
    Color4B getPixel(int x, int y) const;
    void setPixel(int x, int y, const Color4B& color);
    // RGBA bytes, rows top first, width * 4 bytes per row.
    const std::vector<uint8_t>& getData() const { return m_data; }
    std::vector<uint8_t>& getData() { return m_data; }

    // Saves to `path`, the format chosen by the extension (".png"; ".jpg"/".jpeg"). JPEG drops alpha.
    // Writes to a temporary file first so a reader never sees half a picture. Returns false and logs on failure.
    bool saveToFile(const std::string& path, int jpegQuality = 90) const;
    bool saveToFile(const std::string& path, kFormat format, int jpegQuality = 90) const;

    // Whether the extension names a format saveToFile can write.
    static bool formatForPath(const std::string& path, kFormat* format);
    // The width and height a PNG or JPEG file announces in its header, read without decoding the pixels. False for
    // other formats and for headers too short or damaged to tell.
    static bool readSize(const uint8_t* data, std::size_t size, int* width, int* height);

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_data;
};

}  // namespace engine
