// Renderer: draws the node tree with SDL2's 2D renderer, either into a window or offscreen into a software surface
// (no display, no GPU) for tests, headless play and screenshots. Owns the SDL renderer, the offscreen surface and
// the device copies of textures it has drawn; it does not own the window (the view does).
//
// Coordinates: nodes hand over transforms that map their content space to world points (origin bottom-left, y up).
// The renderer maps world points to pixels with its point scale (pixels per point, set from the fixed-width policy)
// and flips y: pixel = (x * scale, pixelHeight - y * scale). With a viewport set (a window that keeps a strip of
// itself for the host), world points map into the viewport instead: pixel = (left + x * scale, bottom - y * scale)
// for the viewport's left and bottom edges, and nothing is drawn outside it. No viewport, the whole picture.
//
// A frame is beginFrame(), the director's visit of the scene, endFrame(). Captures asked for during a frame are
// taken in endFrame() after everything is drawn and before the picture is presented.
//
// Engine thread only. Not copyable or movable (textures point at it).
#pragma once

#include "engine/Image.h"
#include "engine/Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

struct SDL_FRect;
struct SDL_Rect;
struct SDL_Vertex;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Window;

namespace engine {

class Node;
class Texture;

class Renderer {
public:
    // Offscreen software rendering into a surface of the given pixel size. nullptr (and a log line) on failure.
    static std::unique_ptr<Renderer> createOffscreen(int widthPixels, int heightPixels);
    // Accelerated when the system offers it (software otherwise) drawing into `window`, which must outlive this.
    static std::unique_ptr<Renderer> createForWindow(SDL_Window* window);

    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer();

    bool isOffscreen() const { return m_surface != nullptr; }
    int getPixelWidth() const { return m_pixelWidth; }
    int getPixelHeight() const { return m_pixelHeight; }
    // Offscreen: a new surface of that size (the old picture is lost). Window: re-reads the output size.
    bool resize(int widthPixels, int heightPixels);
    // Pixels per point (the director's content scale).
    void setPointScale(float pixelsPerPoint);
    float getPointScale() const { return m_pointScale; }
    // How much smaller than their pixels pictures are shown (the point scale when below 1, else 1). Textures keep
    // their device copies shrunk by it, made once with area averaging, so the common draw of an unscaled sprite is
    // a plain copy rather than a filtered stretch every frame; a new scale (a resized window) makes new copies.
    float getTextureScale() const { return m_pointScale < 0.999f ? m_pointScale : 1.0f; }

    // The part of the picture that world points map into and drawing is clipped to, in pixels (origin top-left,
    // y down); an empty rectangle (the default) is the whole picture. beginFrame clears the whole picture either
    // way, and reading back always reads all of it. The view sets it each frame; the host resets it to draw
    // outside the game.
    void setViewport(const Rect& pixels) {
        m_viewport = pixels;
        applyClip();
    }
    const Rect& getViewport() const { return m_viewport; }

    void setClearColor(const Color4B& color) { m_clearColor = color; }
    const Color4B& getClearColor() const { return m_clearColor; }

    // ---- frame ----
    void beginFrame();
    // Takes pending captures, then presents (windows only).
    void endFrame();
    // beginFrame, visit `root` with identity transform and default parameters, endFrame.
    void renderFrame(Node* root);
    bool isInFrame() const { return m_inFrame; }
    // Draw calls issued since beginFrame (reported by the stats display and benchmarks).
    unsigned getDrawCallCount() const { return m_drawCalls; }

    // ---- drawing (between beginFrame and endFrame, or any time for offscreen use) ----
    // A textured quad: the content-space rectangle (0,0)-(size) mapped by `transform`, showing the source
    // rectangle `sourcePixels` of the texture (pixels, origin top-left). `tint` multiplies colour and alpha.
    void drawTexture(Texture* texture, const Rect& sourcePixels, const AffineTransform& transform, const Size& size,
                     const Color4B& tint, bool flipX = false, bool flipY = false);
    // Same, for a texture region placed at `destRect` in content space.
    void drawTextureRect(Texture* texture, const Rect& sourcePixels, const AffineTransform& transform,
                         const Rect& destRect, const Color4B& tint);
    // Solid shapes in content space.
    void drawSolidRect(const AffineTransform& transform, const Rect& rect, const Color4B& color);
    // Triangles: every three points make one. Per-vertex colours when `colors` has as many entries as `points`,
    // one colour otherwise (colors.front()).
    void drawTriangles(const AffineTransform& transform, const std::vector<Vec2>& points,
                       const std::vector<Color4B>& colors);

    // ---- clipping ----
    // Restricts drawing to the axis-aligned bound of the content-space rectangle `rect` under `transform`,
    // intersected with the current clip. Pairs with popClip.
    void pushClip(const AffineTransform& transform, const Rect& rect);
    void popClip();
    // The current clip in world points, or false when nothing clips.
    bool getClip(Rect* worldRect) const;

    // ---- fingerprints ----
    // While on, frames draw nothing: beginFrame, the draw calls, the clips and endFrame only feed a hash of what
    // would be drawn (textures and their versions, places, sizes, colours, clips, viewport, scale), and endFrame
    // neither takes captures nor presents. The director compares the hash with the last drawn frame's to leave a
    // picture that would not change on the screen as it is.
    void setFingerprinting(bool on) { m_fingerprinting = on; }
    bool isFingerprinting() const { return m_fingerprinting; }
    uint64_t getFingerprint() const { return m_fingerprint; }

    // ---- redrawing only what changed ----
    // A picture that stays from one frame to the next (the window's surface under the software renderer, an
    // offscreen surface) can be redrawn only where it changes. With this on, the fingerprinting visit also keeps
    // each draw call's hash and the pixels it may touch; the next drawn frame compares them with the last drawn
    // frame's, and clears and draws only within the rectangles of the calls that changed (old and new places),
    // widened to hold whole any call that cannot be cut at a rectangle's edge without changing its pixels (a
    // stretched or flipped picture); overlapping rectangles elsewhere are cut into pieces that do not overlap. A
    // copied or turned picture is compared by the whole pixels the software renderer places it at, so one that
    // moves by less than a pixel is not drawn again. Every call still draws in its order within each
    // rectangle, so each pixel comes out as a whole redraw would make it. A frame drawn without a fingerprinting
    // visit before it, a new size, scale or clear colour, invalidate(), or changes over most of the picture
    // redraw it whole. The window turns it on when its renderer is the software one; off by default.
    void setRedrawsChangesOnly(bool on);
    bool getRedrawsChangesOnly() const { return m_redrawsChangesOnly; }
    // A turned picture is drawn only about the part of it that is not fully transparent (on by default; off, every
    // pixel of its quad is blended, which gives the same picture: a test compares the two).
    void setClipsToVisiblePixels(bool on) { m_clipsToVisiblePixels = on; }
    // The next drawn frame redraws the whole picture (what the window showed may be gone: exposed, resized).
    void invalidate() { m_wholeNext = true; }
    // What the last drawn frame redrew (pixels, y down): the whole picture, the changed rectangles, or none.
    const std::vector<Rect>& getRedrawnRegions() const { return m_redrawn; }

    // ---- reading back ----
    // The whole picture drawn so far (RGBA, rows top first). Empty image on failure.
    Image readPixels() const;
    // Runs `done` with the finished picture at the end of the current (or next) frame.
    void requestCapture(std::function<void(const Image&)> done);
    bool hasPendingCapture() const { return !m_captures.empty(); }

    // The renderer the director draws with, for code that needs "the" renderer (capture); may be null.
    static Renderer* getCurrent();
    static void setCurrent(Renderer* renderer);

    SDL_Renderer* getSdlRenderer() const { return m_renderer; }

private:
    friend class Texture;
    Renderer() = default;
    // Destroys the SDL renderer and surface with every device texture made for them.
    void releaseDevice();
    void forgetTexture(Texture* texture) { m_textures.erase(texture); }
    void rememberTexture(Texture* texture) { m_textures.insert(texture); }
    // Sets the SDL clip: the current clip (or viewport) within the rectangle being redrawn. False when nothing
    // is left to draw into.
    bool applyClip();
    bool hasViewport() const { return m_viewport.size.width > 0.0f && m_viewport.size.height > 0.0f; }
    // The pixel column of world x = 0 and the pixel row of world y = 0.
    float originLeft() const { return hasViewport() ? m_viewport.getMinX() : 0.0f; }
    float originBottom() const { return hasViewport() ? m_viewport.getMaxY() : float(m_pixelHeight); }
    // World point to pixel.
    void toPixel(const AffineTransform& t, float x, float y, float* px, float* py) const;

    SDL_Renderer* m_renderer = nullptr;
    SDL_Surface* m_surface = nullptr;
    SDL_Window* m_window = nullptr;
    int m_pixelWidth = 0;
    int m_pixelHeight = 0;
    float m_pointScale = 1.0f;
    Color4B m_clearColor = Color4B(0, 0, 0, 255);
    bool m_inFrame = false;
    unsigned m_drawCalls = 0;
    Rect m_viewport;                // pixels, y down; empty: the whole picture
    std::vector<Rect> m_clipStack;  // pixels, y down
    std::unordered_set<Texture*> m_textures;
    std::vector<std::function<void(const Image&)>> m_captures;
    bool m_fingerprinting = false;
    uint64_t m_fingerprint = 0;
    uint64_t m_callHash = 0;
    // FNV-1a over the bytes of `value`, into the hash of the call being fingerprinted.
    template <class T>
    void mix(const T& value) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
        for (std::size_t i = 0; i < sizeof(T); ++i) m_callHash = (m_callHash ^ bytes[i]) * 1099511628211ull;
    }
    void beginCall() { m_callHash = 14695981039346656037ull; }
    void mixClipAndPlace();

    // Pixels from (x0, y0) up to (x1, y1) exclusive, y down.
    struct PixelBox {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool isEmpty() const { return x1 <= x0 || y1 <= y0; }
    };
    struct DrawnCall {
        uint64_t hash;
        PixelBox box;   // every pixel the call may touch
        bool cuttable;  // drawn the same pixel for pixel when clipped to part of it
    };
    // Folds the call's hash into the frame's fingerprint; endCall also keeps the call when redrawing changes only.
    void foldCall();
    void endCall(const PixelBox& box, bool cuttable);
    // The pixels that points of content space under `t` may touch within the current clip, a margin of two
    // pixels around them for rounding and filtering.
    PixelBox touchedPixels(const AffineTransform& t, const Vec2* points, std::size_t count) const;
    // Whether the texture's device copy is this renderer's, current, and made for its picture scale.
    bool deviceCopyIsCurrent(const Texture* texture) const;
    // The rectangles an axis-aligned copy hands SDL (source pixels of the device copy, destination in pixels) and
    // its flips, as drawTexture draws it; false when none of the picture is left to draw. Needs a current device
    // copy.
    bool axisAlignedCopy(const Texture* texture, const Rect& src, const AffineTransform& t, const Size& size,
                         bool flipX, bool flipY, SDL_Rect* sourcePixels, SDL_FRect* destination, int* flip) const;
    // The four corners (bottom-left first, counter-clockwise on the screen's y-up) a turned picture is drawn with.
    void quadVertices(const Texture* texture, const Rect& src, const AffineTransform& t, const Size& size,
                      const Color4B& tint, bool flipX, bool flipY, SDL_Vertex* v) const;
    // The content-space corners of the part of the picture whose texels are not all fully transparent, two
    // texels wider on every side; false when that is not known (no current device copy) or not asked for.
    bool visibleCorners(const Texture* texture, const Rect& src, const Size& size, bool flipX, bool flipY,
                        Vec2* corners) const;
    // Whether a texture drawn so is a pixel-for-pixel copy of its device copy (see drawTexture).
    bool isPlainCopy(const Texture* texture, const Rect& src, const AffineTransform& t, const Size& size, bool flipX,
                     bool flipY) const;
    // The drawing itself of drawTexture, drawSolidRect's axis-aligned fill and drawTriangles, into the current clip.
    void drawTextureNow(Texture* texture, const Rect& src, const AffineTransform& t, const Size& size,
                        const Color4B& tint, bool flipX, bool flipY);
    void drawTrianglesNow(const AffineTransform& t, const std::vector<Vec2>& points,
                          const std::vector<Color4B>& colors);
    // After a fingerprinting visit: the rectangles the next drawn frame redraws, or the whole picture.
    void planRedraw();
    // The changed rectangles made into ones that neither overlap nor cut a call that cannot be cut, cutting where
    // the calls allow rather than joining; empty when that does not come to an end.
    std::vector<PixelBox> disjointPieces(const std::vector<PixelBox>& boxes) const;
    // Runs `draw` once per redrawn rectangle that `box` meets, clipped to it; once, as it is, when the frame
    // redraws the whole picture.
    template <class Draw>
    void inEachRegion(const PixelBox& box, Draw&& draw);
    std::vector<DrawnCall> m_calls;      // the last fingerprinting visit's
    std::vector<DrawnCall> m_lastCalls;  // those of the visit that planned the last drawn frame
    uint64_t m_frameKey = 0, m_lastFrameKey = 0;
    std::vector<PixelBox> m_regions;     // what the frame being drawn redraws, when not whole
    const PixelBox* m_region = nullptr;  // the rectangle a call is being drawn into
    std::vector<Rect> m_redrawn;
    bool m_redrawsChangesOnly = false;
    bool m_clipsToVisiblePixels = true;
    bool m_wholeNext = true;
    bool m_planned = false;   // a fingerprinting visit planned the next drawn frame
    bool m_planWhole = true;  // and found it must be drawn whole
    bool m_partial = false;   // the frame being drawn redraws m_regions only
};

}  // namespace engine
