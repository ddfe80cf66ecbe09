// The renderer's frames and drawing: the fingerprinting visit, the draw calls into the whole picture or into the
// rectangles a partial redraw plans, clipping and reading the picture back.
#include "engine/Renderer.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Texture.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {

// Not an owning pointer; the destructor resets it when the renderer it points to goes away.
Renderer* g_current = nullptr;

SDL_Color toSdl(const Color4B& c) { return SDL_Color{c.r, c.g, c.b, c.a}; }

bool rectEmpty(const Rect& r) { return r.size.width <= 0.0f || r.size.height <= 0.0f; }

// Rectangles that do not meet give a zero size, not a negative one: spans 0 to 10 and 20 to 30
// start at 20 with width max(0, 10 - 20) = 0, which rectEmpty recognises.
Rect intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.getMinX(), b.getMinX());
    const float y0 = std::max(a.getMinY(), b.getMinY());
    const float x1 = std::min(a.getMaxX(), b.getMaxX());
    const float y1 = std::min(a.getMaxY(), b.getMaxY());
    return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

}  // namespace

Renderer::~Renderer() {
    if (g_current == this) g_current = nullptr;
    releaseDevice();
}

void Renderer::setPointScale(float pixelsPerPoint) {
    // Zero, negative and non-finite scales are ignored and the former scale stays; getClip divides
    // by it.
    if (pixelsPerPoint > 0.0f && std::isfinite(pixelsPerPoint)) m_pointScale = pixelsPerPoint;
}

Renderer* Renderer::getCurrent() { return g_current; }
void Renderer::setCurrent(Renderer* renderer) { g_current = renderer; }

// The innermost clip is enough for the hash, because pushClip has already cut it to the clips
// around it.
void Renderer::mixClipAndPlace() {
    mix(m_pointScale);
    mix(m_viewport);
    if (!m_clipStack.empty()) mix(m_clipStack.back());
}

// Switching either way forgets the recorded calls, so the first frame afterwards has nothing to
// compare with and is drawn whole.
void Renderer::setRedrawsChangesOnly(bool on) {
    m_redrawsChangesOnly = on;
    m_wholeNext = true;
    m_calls.clear();
    m_lastCalls.clear();
}

void Renderer::beginFrame() {
    // The window may have been resized since the last frame; resize then marks this one as whole
    // before any plan is made.
    if (m_window) resize(0, 0);
    m_inFrame = true;
    m_drawCalls = 0;
    m_clipStack.clear();
    m_region = nullptr;
    if (m_fingerprinting) {
        beginCall();
        mix(m_pixelWidth);
        mix(m_pixelHeight);
        mix(m_clearColor);
        mix(m_pointScale);
        // Size, clear colour and point scale affect the whole picture, so they get a key of their
        // own: when it differs from the last drawn frame's, planRedraw does not compare single
        // calls.
        m_frameKey = m_callHash;
        m_fingerprint = 14695981039346656037ull;
        foldCall();
        m_calls.clear();
        // A plan from an earlier pass no longer holds; endFrame makes the new one.
        m_planned = false;
        return;
    }
    // A partial frame needs a plan made since the last drawn frame. Without a fingerprinting pass
    // just before, the frame is drawn whole.
    m_partial = m_redrawsChangesOnly && m_planned && !m_planWhole;
    m_redrawn.clear();
    if (m_partial) {
        // Only the changed rectangles are cleared: the rest of the picture stays as the last frame left it.
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
        // Filled rectangles are used because SDL_RenderClear ignores the clip and would wipe the
        // pixels to be kept. Blending is off so that a translucent clear colour replaces the old
        // pixels instead of mixing with them.
        SDL_SetRenderDrawColor(m_renderer, m_clearColor.r, m_clearColor.g, m_clearColor.b, m_clearColor.a);
        for (const PixelBox& region : m_regions) {
            const SDL_Rect rect{region.x0, region.y0, region.x1 - region.x0, region.y1 - region.y0};
            SDL_RenderSetClipRect(m_renderer, &rect);
            SDL_RenderFillRect(m_renderer, &rect);
            m_redrawn.push_back(Rect(float(rect.x), float(rect.y), float(rect.w), float(rect.h)));
        }
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
        // Replaces the last region's clip with the viewport, or with no clip at all.
        applyClip();
        return;
    }
    m_redrawn.push_back(Rect(0.0f, 0.0f, float(m_pixelWidth), float(m_pixelHeight)));
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetRenderDrawColor(m_renderer, m_clearColor.r, m_clearColor.g, m_clearColor.b, m_clearColor.a);
    SDL_RenderClear(m_renderer);
    applyClip();
}

// In a fingerprinting pass this makes the plan and touches neither the device nor the captures,
// which wait for the drawing pass. In a drawing pass the order matters: captures are read before
// presenting, and the recorded calls become the comparison base once the picture is out.
void Renderer::endFrame() {
    m_clipStack.clear();
    m_region = nullptr;
    if (m_fingerprinting) {
        m_inFrame = false;
        if (m_redrawsChangesOnly) planRedraw();
        return;
    }
    SDL_RenderSetClipRect(m_renderer, nullptr);
    if (!m_captures.empty()) {
        // Moved out before the callbacks run, so a callback that asks for another capture queues
        // it for a later frame instead of growing the list being walked.
        auto captures = std::move(m_captures);
        m_captures.clear();
        // Also right after a partial frame, as the pixels outside the regions are still those of
        // earlier frames.
        Image picture = readPixels();
        for (auto& done : captures) done(picture);
    }
    if (m_window) {
        if (m_partial) {
            // The software renderer's present sends the whole surface to the display; only the redrawn part
            // changed.
            SDL_RenderFlush(m_renderer);
            // The flush above has carried out SDL's queued drawing, so the surface is complete
            // before it is sent. If nothing changed there are no regions and nothing is sent.
            std::vector<SDL_Rect> rects;
            for (const PixelBox& region : m_regions)
                rects.push_back(SDL_Rect{region.x0, region.y0, region.x1 - region.x0, region.y1 - region.y0});
            if (!rects.empty()) SDL_UpdateWindowSurfaceRects(m_window, rects.data(), int(rects.size()));
        } else {
            SDL_RenderPresent(m_renderer);
        }
    }
    if (m_redrawsChangesOnly) {
        // What this frame drew is what the next one compares with; without a plan it is not known.
        if (m_planned) {
            // Swapping reuses the memory of both lists; the older calls now in m_calls are cleared
            // by the next fingerprinting pass.
            std::swap(m_lastCalls, m_calls);
            m_lastFrameKey = m_frameKey;
        } else {
            // An empty list makes the next planRedraw choose a whole redraw.
            m_lastCalls.clear();
        }
        m_wholeNext = false;
    }
    // The plan is good for one drawn frame; a second frame without a new pass must not reuse its
    // regions.
    m_planned = false;
    m_partial = false;
    m_inFrame = false;
}

// Feeds the call's hash into the frame's fingerprint byte by byte, lowest byte first. Each step
// depends on the value before it, so the order of the calls counts as well as their content.
void Renderer::foldCall() {
    for (int i = 0; i < 8; ++i) m_fingerprint = (m_fingerprint ^ ((m_callHash >> (8 * i)) & 0xFF)) * 1099511628211ull;
}

// The fingerprint covers the call in either mode; the list with boxes is kept just for planRedraw.
// A cuttable call looks the same when it is drawn piecewise through several region clips.
void Renderer::endCall(const PixelBox& box, bool cuttable) {
    foldCall();
    if (m_redrawsChangesOnly) m_calls.push_back(DrawnCall{m_callHash, box, cuttable});
}

// Gives a box that surely holds the pixels a call can change, cut to the picture and the current
// clip; x1 and y1 are exclusive. Too large a box costs time, while too small a one would leave
// stale pixels behind.
Renderer::PixelBox Renderer::touchedPixels(const AffineTransform& t, const Vec2* points, std::size_t count) const {
    constexpr float kFar = 1.0e6f;
    float x0 = kFar, y0 = kFar, x1 = -kFar, y1 = -kFar;
    for (std::size_t i = 0; i < count; ++i) {
        float px = 0.0f, py = 0.0f;
        toPixel(t, points[i].x, points[i].y, &px, &py);
        // No bounds can be had from such a corner, so the call is taken to touch the whole
        // picture.
        if (!std::isfinite(px) || !std::isfinite(py)) return PixelBox{0, 0, m_pixelWidth, m_pixelHeight};
        x0 = std::min(x0, px), y0 = std::min(y0, py), x1 = std::max(x1, px), y1 = std::max(y1, py);
    }
    float cx0 = 0.0f, cy0 = 0.0f, cx1 = float(m_pixelWidth), cy1 = float(m_pixelHeight);
    if (!m_clipStack.empty() || hasViewport()) {
        const Rect& clip = m_clipStack.empty() ? m_viewport : m_clipStack.back();
        // Clip edges are rounded outwards, because applyClip rounds to the nearest pixel and may
        // reach past the exact edge.
        cx0 = std::max(cx0, std::floor(clip.getMinX())), cy0 = std::max(cy0, std::floor(clip.getMinY()));
        cx1 = std::min(cx1, std::ceil(clip.getMaxX())), cy1 = std::min(cy1, std::ceil(clip.getMaxY()));
    }
    PixelBox box;
    // The margin of two pixels covers the snapping in drawTextureNow and edge rounding: points
    // from 10.3 to 20.7 give 8 to 23. The clamp keeps huge coordinates within what an int can
    // hold.
    box.x0 = int(std::max(cx0, std::clamp(std::floor(x0) - 2.0f, -kFar, kFar)));
    box.y0 = int(std::max(cy0, std::clamp(std::floor(y0) - 2.0f, -kFar, kFar)));
    box.x1 = int(std::min(cx1, std::clamp(std::ceil(x1) + 2.0f, -kFar, kFar)));
    box.y1 = int(std::min(cy1, std::clamp(std::ceil(y1) + 2.0f, -kFar, kFar)));
    if (box.isEmpty()) return PixelBox{};
    return box;
}

bool Renderer::deviceCopyIsCurrent(const Texture* texture) const {
    return texture->m_device && texture->m_owner == this && !texture->m_dirty &&
           texture->m_deviceScale == texture->deviceScaleFor(this);
}

bool Renderer::isPlainCopy(const Texture* texture, const Rect& src, const AffineTransform& t, const Size& size,
                           bool flipX, bool flipY) const {
    if (t.b != 0.0f || t.c != 0.0f) return false;
    if (!deviceCopyIsCurrent(texture)) return false;
    float x0, y0, x1, y1;
    toPixel(t, 0.0f, 0.0f, &x0, &y0);
    toPixel(t, size.width, size.height, &x1, &y1);
    if ((x1 < x0) != flipX || (y1 > y0) != flipY) return false;
    const int w = int(std::lround(src.size.width * texture->getDeviceScaleX()));
    const int h = int(std::lround(src.size.height * texture->getDeviceScaleY()));
    return w > 0 && h > 0 && std::fabs(std::fabs(x1 - x0) - float(w)) < 1.0f &&
           std::fabs(std::fabs(y1 - y0) - float(h)) < 1.0f;
}

// Runs draw once in a whole frame, and in a partial one once for each region the box meets, with
// the device clip narrowed to that region. Since regions do not overlap, no pixel is blended
// twice.
template <class Draw>
void Renderer::inEachRegion(const PixelBox& box, Draw&& draw) {
    if (!m_partial) {
        draw();
        return;
    }
    bool cut = false;
    for (const PixelBox& region : m_regions) {
        if (box.x1 <= region.x0 || region.x1 <= box.x0 || box.y1 <= region.y0 || region.y1 <= box.y0) continue;
        // Points into m_regions, so that list must not change while draw runs.
        m_region = &region;
        cut = true;
        // The clip may miss the region although the box meets it; the device clip is then left
        // from before, so drawing has to be skipped.
        if (applyClip()) draw();
    }
    if (cut) {
        m_region = nullptr;
        applyClip();
    }
}

// With a null root the frame still runs and shows the clear colour. The same call serves as
// fingerprinting or drawing pass, depending on m_fingerprinting.
void Renderer::renderFrame(Node* root) {
    beginFrame();
    if (root) root->visit(this, AffineTransform::IDENTITY, DrawParams());
    endFrame();
}

// With scale 2, left origin 0 and bottom origin 600, the world point (10, 20) lands at pixel (20,
// 560).
void Renderer::toPixel(const AffineTransform& t, float x, float y, float* px, float* py) const {
    const Vec2 w = t.apply(Vec2(x, y));
    *px = w.x * m_pointScale + originLeft();
    *py = originBottom() - w.y * m_pointScale;
}

void Renderer::drawTexture(Texture* texture, const Rect& src, const AffineTransform& t, const Size& size,
                           const Color4B& tint, bool flipX, bool flipY) {
    if (!texture || tint.a == 0 || size.width <= 0.0f || size.height <= 0.0f || rectEmpty(src)) return;
    if (!m_clipStack.empty() && rectEmpty(m_clipStack.back())) return;
    const Vec2 corners[4] = {{0.0f, 0.0f}, {size.width, 0.0f}, {size.width, size.height}, {0.0f, size.height}};
    if (m_fingerprinting) {
        beginCall();
        mix(texture->getVersion());
        mix(tint);
        bool byPixels = false;
        // The device copy the drawing would make is made now, so that this visit knows its pixels too.
        if (m_redrawsChangesOnly && t.b == 0.0f && t.c == 0.0f && m_renderer) texture->deviceTexture(this, m_renderer);
        if (m_redrawsChangesOnly && t.b == 0.0f && t.c == 0.0f && deviceCopyIsCurrent(texture)) {
            SDL_Rect s{};
            SDL_FRect dst{};
            int flip = SDL_FLIP_NONE;
            if (!axisAlignedCopy(texture, src, t, size, flipX, flipY, &s, &dst, &flip)) {
                mix(-1);  // draws nothing
                byPixels = true;
            } else if (flip == SDL_FLIP_NONE) {
                // The software renderer copies between whole pixels, its destination cut to them: a picture that
                // moves or grows by less than that, as a slow animation does between most frames, draws the same
                // pixels, and is not drawn again.
                const SDL_Rect whole{int(dst.x), int(dst.y), int(dst.w), int(dst.h)};
                mix(s);
                mix(whole);
                byPixels = true;
            }
        } else if (m_redrawsChangesOnly && (t.b != 0.0f || t.c != 0.0f) && m_renderer) {
            // A turned picture is two triangles, which the software renderer places at whole pixels of the
            // picture and of its source: the same whole pixels draw the same picture.
            int w = 0, h = 0;
            SDL_Texture* tex = texture->deviceTexture(this, m_renderer);
            if (tex && SDL_QueryTexture(tex, nullptr, nullptr, &w, &h) == 0) {
                SDL_Vertex v[4];
                quadVertices(texture, src, t, size, tint, flipX, flipY, v);
                for (const SDL_Vertex& corner : v) {
                    const int whole[4] = {int(corner.position.x), int(corner.position.y),
                                          int(corner.tex_coord.x * float(w)), int(corner.tex_coord.y * float(h))};
                    mix(whole);
                }
                byPixels = true;
            }
        }
        if (!byPixels) {
            mix(src);
            mix(t);
            mix(size);
            mix(flipX);
            mix(flipY);
        }
        mixClipAndPlace();
        if (m_redrawsChangesOnly) {
            // A turned picture is two triangles, each pixel of them found from their whole-pixel corners alone, so
            // a rectangle may cut it; a stretched or flipped copy is placed from the rectangle it is cut to.
            const bool turned = t.b != 0.0f || t.c != 0.0f;
            Vec2 shown[4];
            const bool cut = turned && visibleCorners(texture, src, size, flipX, flipY, shown);
            endCall(touchedPixels(t, cut ? shown : corners, 4),
                    turned || isPlainCopy(texture, src, t, size, flipX, flipY));
        } else {
            endCall(PixelBox{}, true);
        }
        return;
    }
    if (m_partial) {
        Vec2 shown[4];
        const bool cut = (t.b != 0.0f || t.c != 0.0f) && visibleCorners(texture, src, size, flipX, flipY, shown);
        inEachRegion(touchedPixels(t, cut ? shown : corners, 4),
                     [&] { drawTextureNow(texture, src, t, size, tint, flipX, flipY); });
        return;
    }
    drawTextureNow(texture, src, t, size, tint, flipX, flipY);
}

void Renderer::drawTextureNow(Texture* texture, const Rect& src, const AffineTransform& t, const Size& size,
                              const Color4B& tint, bool flipX, bool flipY) {
    SDL_Texture* tex = texture->deviceTexture(this, m_renderer);
    if (!tex) return;
    SDL_SetTextureColorMod(tex, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(tex, tint.a);
    if (texture->isOpaque()) {
        SDL_SetTextureBlendMode(tex, tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    }
    ++m_drawCalls;

    if (t.b == 0.0f && t.c == 0.0f) {
        // Axis-aligned: a plain copy, which the software renderer does much faster than triangles.
        SDL_Rect s;
        SDL_FRect dst;
        int flip = SDL_FLIP_NONE;
        if (!axisAlignedCopy(texture, src, t, size, flipX, flipY, &s, &dst, &flip)) return;
        // The software renderer's Ex path goes through a temporary surface; unflipped copies skip it.
        if (flip == SDL_FLIP_NONE) {
            SDL_RenderCopyF(m_renderer, tex, &s, &dst);
        } else {
            SDL_RenderCopyExF(m_renderer, tex, &s, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
        }
        return;
    }

    SDL_Vertex v[4];
    quadVertices(texture, src, t, size, tint, flipX, flipY, v);
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    // A pixel that samples only fully transparent texels blends to what was there: the triangles are drawn only
    // about the picture's visible part (each pixel found from the triangles' corners alone, a clip changes none of
    // them), which for a sprout standing in the middle of its picture is half the pixels.
    Vec2 shown[4];
    if (visibleCorners(texture, src, size, flipX, flipY, shown)) {
        const PixelBox reach = touchedPixels(t, shown, 4);
        SDL_Rect clip{0, 0, m_pixelWidth, m_pixelHeight};
        if (SDL_RenderIsClipEnabled(m_renderer)) SDL_RenderGetClipRect(m_renderer, &clip);
        const SDL_Rect box{reach.x0, reach.y0, reach.x1 - reach.x0, reach.y1 - reach.y0};
        SDL_Rect both{};
        if (reach.isEmpty() || !SDL_IntersectRect(&clip, &box, &both)) return;
        SDL_RenderSetClipRect(m_renderer, &both);
        SDL_RenderGeometry(m_renderer, tex, v, 4, indices, 6);
        applyClip();
        return;
    }
    SDL_RenderGeometry(m_renderer, tex, v, 4, indices, 6);
}

void Renderer::drawTextureRect(Texture* texture, const Rect& sourcePixels, const AffineTransform& transform,
                               const Rect& destRect, const Color4B& tint) {
    AffineTransform placed = transform;
    // Moves the local origin to the corner of destRect, leaving just a size to pass on. With a =
    // 2, c = 0, tx = 5 and an origin x of 10, the new tx is 25.
    placed.tx = transform.a * destRect.origin.x + transform.c * destRect.origin.y + transform.tx;
    placed.ty = transform.b * destRect.origin.x + transform.d * destRect.origin.y + transform.ty;
    drawTexture(texture, sourcePixels, placed, destRect.size, tint);
}

void Renderer::drawSolidRect(const AffineTransform& t, const Rect& rect, const Color4B& color) {
    if (color.a == 0 || rectEmpty(rect)) return;
    if (!m_clipStack.empty() && rectEmpty(m_clipStack.back())) return;
    const bool axisAligned = t.b == 0.0f && t.c == 0.0f;
    const Vec2 corners[4] = {{rect.getMinX(), rect.getMinY()},
                             {rect.getMaxX(), rect.getMinY()},
                             {rect.getMaxX(), rect.getMaxY()},
                             {rect.getMinX(), rect.getMaxY()}};
    if (m_fingerprinting) {
        beginCall();
        mix(t);
        mix(rect);
        mix(color);
        mixClipAndPlace();
        // A rotated rectangle is recorded here too, as uncuttable, and does not reach
        // drawTriangles during a fingerprinting pass.
        endCall(m_redrawsChangesOnly ? touchedPixels(t, corners, 4) : PixelBox{}, axisAligned);
        return;
    }
    if (axisAligned) {
        float x0, y0, x1, y1;
        toPixel(t, rect.getMinX(), rect.getMinY(), &x0, &y0);
        toPixel(t, rect.getMaxX(), rect.getMaxY(), &x1, &y1);
        SDL_FRect r{std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
        // A fill cut at a rectangle's edge fills the same pixels within it.
        inEachRegion(m_partial ? touchedPixels(t, corners, 4) : PixelBox{}, [&] {
            // The draw colour is shared renderer state that beginFrame and other fills also set,
            // so it cannot be assumed here.
            SDL_SetRenderDrawColor(m_renderer, color.r, color.g, color.b, color.a);
            SDL_RenderFillRectF(m_renderer, &r);
            ++m_drawCalls;
        });
        return;
    }
    // Two triangles written out point by point, as drawTriangles takes no indices; the single
    // colour serves for the six points.
    std::vector<Vec2> pts = {{rect.getMinX(), rect.getMinY()}, {rect.getMaxX(), rect.getMinY()},
                             {rect.getMaxX(), rect.getMaxY()}, {rect.getMinX(), rect.getMinY()},
                             {rect.getMaxX(), rect.getMaxY()}, {rect.getMinX(), rect.getMaxY()}};
    drawTriangles(t, pts, {color});
}

void Renderer::drawTriangles(const AffineTransform& t, const std::vector<Vec2>& points,
                             const std::vector<Color4B>& colors) {
    if (points.size() < 3 || colors.empty()) return;
    if (!m_clipStack.empty() && rectEmpty(m_clipStack.back())) return;
    if (m_fingerprinting) {
        beginCall();
        mix(t);
        for (const Vec2& p : points) mix(p);
        for (const Color4B& c : colors) mix(c);
        mixClipAndPlace();
        // Filled shapes are rasterised pixel by pixel from their corners, whatever the clip.
        endCall(m_redrawsChangesOnly ? touchedPixels(t, points.data(), points.size()) : PixelBox{}, true);
        return;
    }
    if (m_partial) {
        inEachRegion(touchedPixels(t, points.data(), points.size()), [&] { drawTrianglesNow(t, points, colors); });
        return;
    }
    drawTrianglesNow(t, points, colors);
}

void Renderer::drawTrianglesNow(const AffineTransform& t, const std::vector<Vec2>& points,
                                const std::vector<Color4B>& colors) {
    // Any other number of colours means that the first one fills the whole shape.
    const bool perVertex = colors.size() == points.size();
    // Leftover points that make no full triangle are dropped: 7 points draw 2 triangles.
    const std::size_t count = points.size() - points.size() % 3;
    std::vector<SDL_Vertex> v(count);
    for (std::size_t i = 0; i < count; ++i) {
        toPixel(t, points[i].x, points[i].y, &v[i].position.x, &v[i].position.y);
        v[i].color = toSdl(perVertex ? colors[i] : colors.front());
        v[i].tex_coord = SDL_FPoint{0.0f, 0.0f};
    }
    SDL_RenderGeometry(m_renderer, nullptr, v.data(), int(v.size()), nullptr, 0);
    ++m_drawCalls;
}

// SDL clips to upright rectangles, so a rotated rect clips to the bounds of its four corners. The
// result is cut to the enclosing clip, or to the viewport for the first one, so the top of the
// stack is the full clip by itself. Each push needs its popClip.
void Renderer::pushClip(const AffineTransform& t, const Rect& rect) {
    float xs[4], ys[4];
    toPixel(t, rect.getMinX(), rect.getMinY(), &xs[0], &ys[0]);
    toPixel(t, rect.getMaxX(), rect.getMinY(), &xs[1], &ys[1]);
    toPixel(t, rect.getMaxX(), rect.getMaxY(), &xs[2], &ys[2]);
    toPixel(t, rect.getMinX(), rect.getMaxY(), &xs[3], &ys[3]);
    const float x0 = *std::min_element(xs, xs + 4), x1 = *std::max_element(xs, xs + 4);
    const float y0 = *std::min_element(ys, ys + 4), y1 = *std::max_element(ys, ys + 4);
    Rect pixels(x0, y0, x1 - x0, y1 - y0);
    if (!m_clipStack.empty()) {
        pixels = intersect(pixels, m_clipStack.back());
    } else if (hasViewport()) {
        pixels = intersect(pixels, m_viewport);
    }
    m_clipStack.push_back(pixels);
    applyClip();
}

void Renderer::popClip() {
    if (m_clipStack.empty()) {
        Log::warning("Renderer: popClip without a matching pushClip");
        return;
    }
    m_clipStack.pop_back();
    applyClip();
}

// Undoes toPixel for the innermost clip; a viewport alone does not count as a clip. With scale 2
// and bottom origin 600, pixel rows 500 to 560 become world y 20 with height 30.
bool Renderer::getClip(Rect* worldRect) const {
    if (m_clipStack.empty()) return false;
    if (worldRect) {
        const Rect& p = m_clipStack.back();
        *worldRect = Rect((p.getMinX() - originLeft()) / m_pointScale, (originBottom() - p.getMaxY()) / m_pointScale,
                          p.size.width / m_pointScale, p.size.height / m_pointScale);
    }
    return true;
}

// Sets the device clip from the innermost clip or the viewport, cut to the current region if there
// is one. False means that nothing may be drawn, and the device clip was not changed.
bool Renderer::applyClip() {
    if (!m_renderer) return false;
    const bool clipped = !m_clipStack.empty() || hasViewport();
    if (!clipped && !m_region) {
        SDL_RenderSetClipRect(m_renderer, nullptr);
        return true;
    }
    SDL_Rect r{0, 0, m_pixelWidth, m_pixelHeight};
    if (clipped) {
        const Rect& p = m_clipStack.empty() ? m_viewport : m_clipStack.back();
        // Pixel centres inside the rectangle are drawn: round the edges to the nearest pixel boundary.
        const int x0 = int(std::lround(p.getMinX())), y0 = int(std::lround(p.getMinY()));
        // Edges 10.4 and 20.6 become 10 and 21, which keeps the pixels with centres from 10.5 to
        // 20.5.
        const int x1 = int(std::lround(p.getMaxX())), y1 = int(std::lround(p.getMaxY()));
        r = SDL_Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    if (m_region) {
        const SDL_Rect region{m_region->x0, m_region->y0, m_region->x1 - m_region->x0, m_region->y1 - m_region->y0};
        SDL_Rect both{};
        if (!SDL_IntersectRect(&r, &region, &both)) return false;
        r = both;
    }
    SDL_RenderSetClipRect(m_renderer, &r);
    return true;
}

Image Renderer::readPixels() const {
    Image image(m_pixelWidth, m_pixelHeight);
    if (image.isEmpty()) return image;
    // RGBA32 is red, green, blue, alpha in memory on any byte order, four bytes to a pixel, hence
    // the row length.
    if (SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.getData().data(), m_pixelWidth * 4) !=
        0) {
        Log::error("Renderer: cannot read the picture back: %s", SDL_GetError());
        return Image();
    }
    return image;
}

// An empty callback is ignored. Others wait for the end of the next drawing pass and get the
// picture by reference, so one that needs it longer has to copy it.
void Renderer::requestCapture(std::function<void(const Image&)> done) {
    if (done) m_captures.push_back(std::move(done));
}

}  // namespace engine
