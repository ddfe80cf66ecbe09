#include "WindowPlacement.h"

#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"

#include <SDL.h>

#include <algorithm>

namespace host {
namespace {

constexpr const char* kWidthKey = "windowWidth";
constexpr const char* kHeightKey = "windowHeight";
constexpr const char* kXKey = "windowX";
constexpr const char* kYKey = "windowY";
constexpr const char* kFullscreenKey = "windowFullscreen";
constexpr const char* kFrameLeftKey = "windowFrameLeft";
constexpr const char* kFrameTopKey = "windowFrameTop";
// A frame thicker than this is no window manager's border.
constexpr int kThickestFrame = 200;
// The sizes the window accepts (as --window-size does).
constexpr int kMinimumSide = 100;
constexpr int kMaximumSide = 8192;

bool usableSide(int64_t side) { return side >= kMinimumSide && side <= kMaximumSide; }

int frameSide(int64_t side) { return side >= 0 && side <= kThickestFrame ? static_cast<int>(side) : 0; }

std::vector<WindowPlacement::Area> usableDisplays() {
    std::vector<WindowPlacement::Area> out;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r{};
        if (SDL_GetDisplayUsableBounds(i, &r) != 0 || r.w <= 0 || r.h <= 0) {
            if (SDL_GetDisplayBounds(i, &r) != 0 || r.w <= 0 || r.h <= 0) continue;
        }
        out.push_back({r.x, r.y, r.w, r.h});
    }
    return out;
}

}  // namespace

WindowPlacement WindowPlacement::load(int defaultWidth, int defaultHeight) {
    auto* settings = engine::UserDefault::getInstance();
    WindowPlacement placement;
    const int64_t width = settings->getIntegerForKey(kWidthKey, 0);
    const int64_t height = settings->getIntegerForKey(kHeightKey, 0);
    const bool sized = usableSide(width) && usableSide(height);
    placement.width = sized ? static_cast<int>(width) : defaultWidth;
    placement.height = sized ? static_cast<int>(height) : defaultHeight;
    if (settings->hasKey(kXKey) && settings->hasKey(kYKey)) {
        const int64_t x = settings->getIntegerForKey(kXKey, 0);
        const int64_t y = settings->getIntegerForKey(kYKey, 0);
        if (x > -kMaximumSide && x < 4 * kMaximumSide && y > -kMaximumSide && y < 4 * kMaximumSide) {
            placement.x = static_cast<int>(x);
            placement.y = static_cast<int>(y);
        }
    }
    placement.fullscreen = settings->getBoolForKey(kFullscreenKey, false);
    placement.frameLeft = frameSide(settings->getIntegerForKey(kFrameLeftKey, 0));
    placement.frameTop = frameSide(settings->getIntegerForKey(kFrameTopKey, 0));
    return placement;
}

void WindowPlacement::save() const {
    auto* settings = engine::UserDefault::getInstance();
    if (usableSide(width) && usableSide(height)) {
        settings->setIntegerForKey(kWidthKey, width);
        settings->setIntegerForKey(kHeightKey, height);
    }
    if (x && y) {
        settings->setIntegerForKey(kXKey, *x);
        settings->setIntegerForKey(kYKey, *y);
    }
    settings->setBoolForKey(kFullscreenKey, fullscreen);
    settings->setIntegerForKey(kFrameLeftKey, frameSide(frameLeft));
    settings->setIntegerForKey(kFrameTopKey, frameSide(frameTop));
}

void WindowPlacement::keepOn(const std::vector<Area>& displays, int frameRight, int frameBottom) {
    if (displays.empty()) return;
    const Area* on = &displays.front();
    if (x && y) {
        const int middleX = *x + width / 2, middleY = *y + height / 2;
        for (const Area& d : displays) {
            if (middleX >= d.x && middleX < d.x + d.width && middleY >= d.y && middleY < d.y + d.height) {
                on = &d;
                break;
            }
        }
    }
    // The size first: the inside and the frame must fit the display.
    const int roomWide = on->width - frameLeft - frameRight;
    const int roomHigh = on->height - frameTop - frameBottom;
    if (roomWide >= kMinimumSide && width > roomWide) width = roomWide;
    if (roomHigh >= kMinimumSide && height > roomHigh) height = roomHigh;
    if (!x || !y) return;
    const int left = on->x + frameLeft, top = on->y + frameTop;
    const int right = on->x + on->width - frameRight - width, bottom = on->y + on->height - frameBottom - height;
    x = std::max(left, std::min(*x, right));
    y = std::max(top, std::min(*y, bottom));
}

bool WindowPlacement::applyPosition(SDL_Window* window) {
    if (!window) return false;
    // What SDL knows of the frame now (nothing, before the window manager has framed the window): the frame of the
    // last run stands in for it.
    int top = 0, left = 0, bottom = 0, right = 0;
    const bool known = SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 && (top > 0 || left > 0);
    if (known) {
        frameLeft = left;
        frameTop = top;
    }
    const int oldWidth = width, oldHeight = height;
    const std::optional<int> oldX = x, oldY = y;
    // The frame's right and bottom edges are as thick as its left one on every common window manager.
    keepOn(usableDisplays(), known ? right : frameLeft, known ? bottom : frameLeft);
    if (width != oldWidth || height != oldHeight) {
        engine::Log::info("window: %dx%d does not fit the display; made %dx%d", oldWidth, oldHeight, width, height);
        SDL_SetWindowSize(window, width, height);
    }
    if (!x || !y) return false;
    if (x != oldX || y != oldY)
        engine::Log::info("window: the stored position %d,%d is moved to %d,%d to lie on a display", *oldX, *oldY, *x,
                          *y);
    // Unframed, SDL puts the frame where it is asked; framed, the inside.
    SDL_SetWindowPosition(window, known ? *x : *x - frameLeft, known ? *y : *y - frameTop);
    return true;
}

bool setWindowIcon(SDL_Window* window, const std::string& pngPath) {
    if (!window) return false;
    engine::Image image;
    if (!image.initWithImageFile(pngPath)) {
        engine::Log::warning("window: no icon at %s", pngPath.c_str());
        return false;
    }
    // The surface borrows the image's pixels, four bytes each, so `image` must stay alive until
    // the surface is freed. SDL keeps its own copy of the icon, which allows freeing it right
    // after the call.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        image.getData().data(), image.getWidth(), image.getHeight(), 32, image.getWidth() * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        engine::Log::warning("window: cannot make the icon: %s", SDL_GetError());
        return false;
    }
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
    return true;
}

}  // namespace host
