// Where a picture lands in the window's pixels: the quad of a turned picture, the whole-pixel copy of an upright
// one, and the part of a picture that is not transparent, which is all a partial redraw needs to draw of it.
#include "engine/Renderer.h"

#include "engine/Texture.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {

SDL_Color toSdl(const Color4B& c) { return SDL_Color{c.r, c.g, c.b, c.a}; }

bool rectEmpty(const Rect& r) { return r.size.width <= 0.0f || r.size.height <= 0.0f; }

}  // namespace

bool Renderer::visibleCorners(const Texture* texture, const Rect& src, const Size& size, bool flipX, bool flipY,
                              Vec2* corners) const {
    if (!m_clipsToVisiblePixels || !deviceCopyIsCurrent(texture) || rectEmpty(src)) return false;
    const Rect& shown = texture->getDeviceVisibleRect();
    const float kx = texture->getDeviceScaleX(), ky = texture->getDeviceScaleY();
    if (rectEmpty(shown) || !(kx > 0.0f) || !(ky > 0.0f)) return false;
    // In texture pixels, with two more on every side for the rasteriser's rounding of where a pixel samples.
    constexpr float kMargin = 2.0f;
    const float x0 = std::max(src.getMinX(), shown.getMinX() / kx - kMargin);
    const float x1 = std::min(src.getMaxX(), shown.getMaxX() / kx + kMargin);
    const float y0 = std::max(src.getMinY(), shown.getMinY() / ky - kMargin);
    const float y1 = std::min(src.getMaxY(), shown.getMaxY() / ky + kMargin);
    if (x1 <= x0 || y1 <= y0) return false;
    // Texture pixels (y down) to content points (y up), as quadVertices maps the picture's corners.
    auto cx = [&](float x) {
        const float c = (x - src.getMinX()) / src.size.width * size.width;
        return flipX ? size.width - c : c;
    };
    auto cy = [&](float y) {
        const float c = (src.getMaxY() - y) / src.size.height * size.height;
        return flipY ? size.height - c : c;
    };
    corners[0] = Vec2(cx(x0), cy(y1));
    corners[1] = Vec2(cx(x1), cy(y1));
    corners[2] = Vec2(cx(x1), cy(y0));
    corners[3] = Vec2(cx(x0), cy(y0));
    return true;
}

void Renderer::quadVertices(const Texture* texture, const Rect& src, const AffineTransform& t, const Size& size,
                            const Color4B& tint, bool flipX, bool flipY, SDL_Vertex* v) const {
    const float tw = float(texture->getPixelsWide());
    const float th = float(texture->getPixelsHigh());
    float u0 = src.origin.x / tw, u1 = (src.origin.x + src.size.width) / tw;
    float vTop = src.origin.y / th, vBottom = (src.origin.y + src.size.height) / th;
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(vTop, vBottom);
    const SDL_Color c = toSdl(tint);
    const float cx[4] = {0.0f, size.width, size.width, 0.0f};
    const float cy[4] = {0.0f, 0.0f, size.height, size.height};
    const float cu[4] = {u0, u1, u1, u0};
    const float cv[4] = {vBottom, vBottom, vTop, vTop};
    for (int i = 0; i < 4; ++i) {
        toPixel(t, cx[i], cy[i], &v[i].position.x, &v[i].position.y);
        v[i].color = c;
        v[i].tex_coord = SDL_FPoint{cu[i], cv[i]};
    }
}

bool Renderer::axisAlignedCopy(const Texture* texture, const Rect& src, const AffineTransform& t, const Size& size,
                               bool flipX, bool flipY, SDL_Rect* sourcePixels, SDL_FRect* destination,
                               int* flipping) const {
    float x0, y0, x1, y1;
    toPixel(t, 0.0f, 0.0f, &x0, &y0);
    toPixel(t, size.width, size.height, &x1, &y1);
    int flip = SDL_FLIP_NONE;
    if ((x1 < x0) != flipX) flip |= SDL_FLIP_HORIZONTAL;
    if ((y1 > y0) != flipY) flip |= SDL_FLIP_VERTICAL;
    SDL_FRect dst{std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
    const float kx = texture->getDeviceScaleX(), ky = texture->getDeviceScaleY();
    SDL_Rect s{int(std::lround(src.origin.x * kx)), int(std::lround(src.origin.y * ky)),
               int(std::lround(src.size.width * kx)), int(std::lround(src.size.height * ky))};
    if (s.w <= 0 || s.h <= 0) return false;
    // Within a pixel of the device copy's own size: place it pixel for pixel, which is a plain copy.
    if (std::fabs(dst.w - float(s.w)) < 1.0f && std::fabs(dst.h - float(s.h)) < 1.0f) {
        dst.x = std::round(dst.x + (dst.w - float(s.w)) * 0.5f);
        dst.y = std::round(dst.y + (dst.h - float(s.h)) * 0.5f);
        dst.w = float(s.w);
        dst.h = float(s.h);
        if (flip == SDL_FLIP_NONE) {
            // Copied pixel for pixel, the transparent margins of the picture can be left out exactly.
            const Rect& visible = texture->getDeviceVisibleRect();
            const int vx0 = std::max(s.x, int(visible.getMinX())), vy0 = std::max(s.y, int(visible.getMinY()));
            const int vx1 = std::min(s.x + s.w, int(visible.getMaxX()));
            const int vy1 = std::min(s.y + s.h, int(visible.getMaxY()));
            if (vx1 <= vx0 || vy1 <= vy0) return false;
            dst.x += float(vx0 - s.x);
            dst.y += float(vy0 - s.y);
            s = SDL_Rect{vx0, vy0, vx1 - vx0, vy1 - vy0};
            dst.w = float(s.w);
            dst.h = float(s.h);
        }
    } else {
        // Stretched: the software renderer cuts the destination's corner and size to whole pixels each on its
        // own, so two pictures that meet (the pieces of a stretched frame) could leave a pixel between them. Its
        // edges go to the nearest whole pixels instead, and pictures that meet still meet.
        const float left = std::round(dst.x), top = std::round(dst.y);
        dst.w = std::round(dst.x + dst.w) - left;
        dst.h = std::round(dst.y + dst.h) - top;
        dst.x = left;
        dst.y = top;
        if (dst.w <= 0.0f || dst.h <= 0.0f) return false;
    }
    *sourcePixels = s;
    *destination = dst;
    *flipping = flip;
    return true;
}

}  // namespace engine
