// FontLibrary: finds fonts (font files through the search paths, family names through fontconfig, with a
// Japanese-capable default and per-character fallback) and keeps opened SDL_ttf fonts and rasterised glyphs.
// Owns every TTF_Font and glyph texture it made, for the life of the process.
//
// Each font file is mapped into memory once and opened once; the open font is set to whatever size and outline a
// call asks for, so a large CJK collection is neither read nor parsed again per size. A TTF_Font handed out is
// valid until the next call.
//
// Engine thread only. Internal to the engine's text rendering (Label, EditBox).
#pragma once

#include <SDL_ttf.h>

#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

namespace engine {

class Texture;

struct FontFace {
    std::string path;
    long index = 0;
    bool operator<(const FontFace& o) const { return std::tie(path, index) < std::tie(o.path, o.index); }
    bool operator==(const FontFace& o) const { return path == o.path && index == o.index; }
    bool empty() const { return path.empty(); }
};

struct GlyphMetrics {
    int advance = 0;
    int minX = 0;
    bool provided = false;
};

struct GlyphImage {
    Texture* texture = nullptr;  // white glyph, alpha coverage; nullptr for blank glyphs
    int width = 0;
    int height = 0;
    // Left edge of the picture relative to the pen position.
    int offsetX = 0;
};

class FontLibrary {
public:
    static FontLibrary& getInstance();

    // A font file (found through the search paths, or an absolute path), or a family name for fontconfig.
    // Empty or unknown names give the default Japanese font.
    FontFace resolve(const std::string& fontNameOrFile);
    const FontFace& defaultFace();
    // The face that draws `cp`: `primary` when it has the glyph, else the default, else whatever fontconfig
    // finds for that character, else `primary` (which draws its missing-glyph box).
    FontFace faceFor(const FontFace& primary, char32_t cp);

    TTF_Font* font(const FontFace& face, int pixelSize, int outline = 0);
    int lineSkip(const FontFace& face, int pixelSize);
    int fontHeight(const FontFace& face, int pixelSize);
    int ascent(const FontFace& face, int pixelSize);
    GlyphMetrics metrics(const FontFace& face, int pixelSize, char32_t cp);
    // Rasterised glyph (cached); outline > 0 gives the outline ring's picture.
    const GlyphImage& glyph(const FontFace& face, int pixelSize, int outline, char32_t cp);

    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

private:
    FontLibrary();
    FontFace matchFamily(const std::string& pattern, char32_t cp = 0);
    // The open font of `face` whatever its size (opening one when none is), for questions that do not depend on
    // the size.
    TTF_Font* anyFont(const FontFace& face);
    TTF_Font* openFace(const FontFace& face, int pixelSize);

    struct SizedFont {
        TTF_Font* font = nullptr;
        int size = 0;
        int outline = 0;
    };
    std::map<FontFace, SizedFont> m_faces;

    struct MappedFile {
        const void* data = nullptr;
        std::size_t size = 0;
    };
    // The file mapped read-only, once per path (never unmapped: the fonts opened on it live as long).
    const MappedFile& mapped(const std::string& path);

    bool m_ready = false;
    FontFace m_default;
    std::map<std::string, FontFace> m_resolved;
    std::map<std::tuple<FontFace, int, int>, TTF_Font*> m_fonts;
    std::map<std::tuple<FontFace, int, char32_t>, GlyphMetrics> m_metrics;
    std::map<std::tuple<FontFace, int, int, char32_t>, GlyphImage> m_glyphs;
    std::unordered_map<char32_t, FontFace> m_fallback;
    std::map<std::string, MappedFile> m_files;
};

}  // namespace engine
