/*
 * Finds font faces by family or file, opens them with SDL_ttf and caches glyph measures and
 * pictures. resolve() turns a name into a face, faceFor() picks a face for a character, and
 * metrics() and glyph() give its spacing and picture. They go through font(), which keeps one open
 * font per face and changes its size and outline on demand, so a returned font keeps its settings
 * only until the next request for that face.
 */
#include "render/FontLibrary.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Texture.h"

#include <fontconfig/fontconfig.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace engine {

namespace {
// The game's texts are Japanese; this family covers kana, kanji and Latin.
constexpr const char* kDefaultPattern = "Noto Sans CJK JP:lang=ja";
}  // namespace

FontLibrary& FontLibrary::getInstance() {
    // Created once and not deleted, so the open fonts and the file mappings they read from last
    // until the process ends.
    static FontLibrary* instance = new FontLibrary();
    return *instance;
}

FontLibrary::FontLibrary() {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        Log::error("FontLibrary: cannot start SDL_ttf: %s", TTF_GetError());
        return;
    }
    if (!FcInit()) Log::error("FontLibrary: cannot start fontconfig");
    m_ready = true;
}

// fontconfig answers with its nearest match even when the family is not installed, and a charset
// in the pattern is a preference, not a demand. So when cp is set the match's own charset is
// checked, and a face without the character comes back empty.
FontFace FontLibrary::matchFamily(const std::string& patternText, char32_t cp) {
    FontFace face;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(patternText.c_str()));
    if (!pattern) return face;
    FcCharSet* charset = nullptr;
    if (cp != 0) {
        charset = FcCharSetCreate();
        FcCharSetAddChar(charset, cp);
        FcPatternAddCharSet(pattern, FC_CHARSET, charset);
    }
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match) {
        FcChar8* file = nullptr;
        int index = 0;
        FcCharSet* has = nullptr;
        const bool covers = cp == 0 || (FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch &&
                                        FcCharSetHasChar(has, cp));
        if (covers && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            // Copied before the match is destroyed, because file points into it.
            face.path = reinterpret_cast<const char*>(file);
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) face.index = index;
        }
        FcPatternDestroy(match);
    }
    if (charset) FcCharSetDestroy(charset);
    FcPatternDestroy(pattern);
    return face;
}

// Looked up on first use. While nothing is found m_default stays empty, and the next call searches
// again.
const FontFace& FontLibrary::defaultFace() {
    if (m_default.empty()) {
        m_default = matchFamily(kDefaultPattern);
        if (m_default.empty()) m_default = matchFamily("sans-serif");
        if (m_default.empty()) Log::error("FontLibrary: no font found through fontconfig");
    }
    return m_default;
}

// A name with a slash or a .ttf, .otf or .ttc ending is a file, anything else a family. The result
// is cached even when it fell back to the default font, so a missing file is looked for and logged
// once per name.
FontFace FontLibrary::resolve(const std::string& name) {
    if (name.empty()) return defaultFace();
    auto it = m_resolved.find(name);
    if (it != m_resolved.end()) return it->second;
    FontFace face;
    const bool looksLikeFile = name.find('/') != std::string::npos ||
                               (name.size() > 4 &&
                                (name.ends_with(".ttf") || name.ends_with(".otf") || name.ends_with(".ttc")));
    if (looksLikeFile) {
        std::string full = name.front() == '/' ? name : FileUtils::getInstance()->fullPathForFilename(name);
        if (!full.empty() && FileUtils::getInstance()->isFileExist(full)) face.path = full;
        else Log::warning("FontLibrary: font file \"%s\" not found; using the default font", name.c_str());
    } else {
        face = matchFamily(name);
    }
    if (face.empty()) face = defaultFace();
    m_resolved[name] = face;
    return face;
}

const FontLibrary::MappedFile& FontLibrary::mapped(const std::string& path) {
    auto it = m_files.find(path);
    if (it != m_files.end()) return it->second;
    MappedFile file;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    // SDL reads memory through an int size: larger files are opened the ordinary way.
    if (fd >= 0 && fstat(fd, &info) == 0 && info.st_size > 0 && info.st_size <= 0x7fffffff) {
        void* data = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (data != MAP_FAILED) {
            file.data = data;
            file.size = static_cast<std::size_t>(info.st_size);
        }
    }
    // The mapping outlives the descriptor. It is not unmapped here, since an open font goes on
    // reading from it.
    if (fd >= 0) ::close(fd);
    return m_files.emplace(path, file).first->second;
}

TTF_Font* FontLibrary::openFace(const FontFace& face, int pixelSize) {
    const MappedFile& file = mapped(face.path);
    // From the mapping when there is one; a file that cannot be mapped is opened the ordinary way.
    SDL_RWops* rw = file.data ? SDL_RWFromConstMem(file.data, static_cast<int>(file.size)) : nullptr;
    // The 1 lets SDL_ttf close rw together with the font; the mapped memory behind it is not freed
    // by that.
    TTF_Font* f = rw ? TTF_OpenFontIndexRW(rw, 1, pixelSize, face.index)
                     : TTF_OpenFontIndex(face.path.c_str(), pixelSize, face.index);
    if (!f) {
        Log::error("FontLibrary: cannot open \"%s\": %s", face.path.c_str(), TTF_GetError());
        return nullptr;
    }
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    return f;
}

TTF_Font* FontLibrary::font(const FontFace& face, int pixelSize, int outline) {
    if (!m_ready || face.empty() || pixelSize <= 0) return nullptr;
    // One font per face, set to the size and outline asked for: opening a large collection costs far more than
    // changing the size of an open one. The caller uses the font before asking for another.
    auto it = m_faces.find(face);
    // A failed open is stored as null and not tried again. Outline 0 is what a newly opened font
    // has. A face open at 24 and asked for at 32 with outline 2 is resized, then given the
    // outline; a later request with outline 0 takes it off again.
    if (it == m_faces.end()) it = m_faces.emplace(face, SizedFont{openFace(face, pixelSize), pixelSize, 0}).first;
    SizedFont& sized = it->second;
    if (sized.font && sized.size != pixelSize) {
        if (TTF_SetFontSize(sized.font, pixelSize) == 0) {
            sized.size = pixelSize;
        } else {
            // A face that cannot change size (a bitmap font) gets a font of its own per size.
            auto key = std::make_tuple(face, pixelSize, outline);
            // The key includes size and outline, so such a font keeps the settings it was opened
            // with.
            auto own = m_fonts.find(key);
            if (own == m_fonts.end()) {
                TTF_Font* f = openFace(face, pixelSize);
                if (f && outline > 0) TTF_SetFontOutline(f, outline);
                own = m_fonts.emplace(key, f).first;
            }
            return own->second;
        }
    }
    if (sized.font && sized.outline != outline) {
        TTF_SetFontOutline(sized.font, outline);
        sized.outline = outline;
    }
    return sized.font;
}

// Gives the pixel size itself when no font can be opened, as fontHeight() and ascent() do.
int FontLibrary::lineSkip(const FontFace& face, int pixelSize) {
    TTF_Font* f = font(face, pixelSize);
    return f ? TTF_FontLineSkip(f) : pixelSize;
}

int FontLibrary::fontHeight(const FontFace& face, int pixelSize) {
    TTF_Font* f = font(face, pixelSize);
    return f ? TTF_FontHeight(f) : pixelSize;
}

int FontLibrary::ascent(const FontFace& face, int pixelSize) {
    TTF_Font* f = font(face, pixelSize);
    return f ? TTF_FontAscent(f) : pixelSize;
}

TTF_Font* FontLibrary::anyFont(const FontFace& face) {
    auto it = m_faces.find(face);
    if (it != m_faces.end() && it->second.font) return it->second.font;
    // The 16 matters only when the face has no open font yet; an open one is not resized by the
    // question.
    return font(face, 16);
}

// Tries the given face, then the default, then a fontconfig search that is cached per character,
// found or not. If all fail, primary is returned. Control characters and the ideographic space
// have nothing to draw, so they stay with primary.
FontFace FontLibrary::faceFor(const FontFace& primary, char32_t cp) {
    if (cp < 0x20 || cp == U'\u3000') return primary;
    // Whether a face has a glyph does not depend on the size: any size already open answers.
    TTF_Font* f = anyFont(primary);
    if (f && TTF_GlyphIsProvided32(f, cp)) return primary;
    const FontFace& def = defaultFace();
    if (!(def == primary)) {
        TTF_Font* d = anyFont(def);
        if (d && TTF_GlyphIsProvided32(d, cp)) return def;
    }
    auto it = m_fallback.find(cp);
    if (it == m_fallback.end()) {
        FontFace found = matchFamily("sans-serif", cp);
        it = m_fallback.emplace(cp, found).first;
    }
    return it->second.empty() ? primary : it->second;
}

GlyphMetrics FontLibrary::metrics(const FontFace& face, int pixelSize, char32_t cp) {
    auto key = std::make_tuple(face, pixelSize, cp);
    auto it = m_metrics.find(key);
    if (it != m_metrics.end()) return it->second;
    GlyphMetrics m;
    TTF_Font* f = font(face, pixelSize);
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (f && TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &advance) == 0) {
        m.advance = advance;
        m.minX = minx;
        m.provided = TTF_GlyphIsProvided32(f, cp) != 0;
    } else {
        // Without metrics the character still moves the pen by half the size, 12 for a size of 24.
        // This result is cached as well.
        m.advance = pixelSize / 2;
    }
    m_metrics[key] = m;
    return m;
}

const GlyphImage& FontLibrary::glyph(const FontFace& face, int pixelSize, int outline, char32_t cp) {
    auto key = std::make_tuple(face, pixelSize, outline, cp);
    auto it = m_glyphs.find(key);
    if (it != m_glyphs.end()) return it->second;
    GlyphImage g;
    TTF_Font* f = font(face, pixelSize, outline);
    const bool blank = cp == U' ' || cp == U'\u3000' || cp == U'\t' || cp < 0x20;
    if (f && !blank) {
        SDL_Surface* s = TTF_RenderGlyph32_Blended(f, cp, SDL_Color{255, 255, 255, 255});
        if (s) {
            SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(s);
            if (rgba) {
                Image image;
                SDL_LockSurface(rgba);
                // SDL rows may be padded at the end, so each is copied from its pitch offset into
                // a packed row: a picture 5 pixels wide gets rows of 20 bytes.
                std::vector<uint8_t> rows(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
                for (int y = 0; y < rgba->h; ++y) {
                    std::memcpy(&rows[static_cast<std::size_t>(y) * rgba->w * 4],
                                static_cast<const uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
                                static_cast<std::size_t>(rgba->w) * 4);
                }
                SDL_UnlockSurface(rgba);
                image.initWithRawData(rows.data(), rgba->w, rgba->h);
                g.width = rgba->w;
                g.height = rgba->h;
                SDL_FreeSurface(rgba);
                g.texture = Texture::createWithImage(std::move(image));
                // The entry stays in m_glyphs and hands this texture out again, so the cache holds
                // a reference of its own.
                if (g.texture) g.texture->retain();
                // SDL_ttf starts the picture at the glyph's left bearing when it overhangs the pen position.
                const GlyphMetrics m = metrics(face, pixelSize, cp);
                // The outline widens the picture to the left: minX -3 with outline 2 gives -5,
                // while minX 4 gives -2.
                g.offsetX = (m.minX < 0 ? m.minX : 0) - outline;
            }
        }
    }
    // Blank characters and failed renderings are stored without a picture, so they are not tried
    // again.
    return m_glyphs.emplace(key, g).first->second;
}

}  // namespace engine
