/*
 * Carries the window's geometry from one run to the next and sets the window's icon. Loading
 * judges the size and the position apart, so a bad value costs only its own pair and the rest
 * still applies. Saving writes a pair only when it is complete and usable, and otherwise leaves
 * the one already stored. Whether the position lies on a display is tested only when it is applied
 * to a window.
 */
#include "WindowPlacement.h"

#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"

#include <SDL.h>

namespace host {
namespace {

constexpr const char* kWidthKey = "windowWidth";
constexpr const char* kHeightKey = "windowHeight";
constexpr const char* kXKey = "windowX";
constexpr const char* kYKey = "windowY";
constexpr const char* kFullscreenKey = "windowFullscreen";
// The sizes the window accepts (as --window-size does).
constexpr int kMinimumSide = 100;
constexpr int kMaximumSide = 8192;

bool usableSide(int64_t side) { return side >= kMinimumSide && side <= kMaximumSide; }

// True when a corner of the window's title area would be on some display.
bool onSomeDisplay(int x, int y) {
    // With a display starting at 0,0 and none to its left, a window at -10,0 tests the point 6,16
    // and passes; one at -20,0 tests -4,16 and does not.
    const SDL_Point corner{x + 16, y + 16};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&corner, &bounds)) return true;
    }
    return false;
}

}  // namespace

WindowPlacement WindowPlacement::load(int defaultWidth, int defaultHeight) {
    auto* settings = engine::UserDefault::getInstance();
    WindowPlacement placement;
    const int64_t width = settings->getIntegerForKey(kWidthKey, 0);
    const int64_t height = settings->getIntegerForKey(kHeightKey, 0);
    // One bad side drops both: a stored 1200 by 50 gives the whole default size, never a mix. A
    // missing key reads as 0 and fails the same test.
    const bool sized = usableSide(width) && usableSide(height);
    placement.width = sized ? static_cast<int>(width) : defaultWidth;
    placement.height = sized ? static_cast<int>(height) : defaultHeight;
    // Zero is a valid coordinate, so the keys' presence is asked instead of relying on a default
    // value.
    if (settings->hasKey(kXKey) && settings->hasKey(kYKey)) {
        const int64_t x = settings->getIntegerForKey(kXKey, 0);
        const int64_t y = settings->getIntegerForKey(kYKey, 0);
        // Negative values are accepted because a display can lie left of or above the main one.
        // The limits also keep the narrowing to int lossless; outside them x and y stay empty and
        // applyPosition does nothing.
        if (x > -kMaximumSide && x < 4 * kMaximumSide && y > -kMaximumSide && y < 4 * kMaximumSide) {
            placement.x = static_cast<int>(x);
            placement.y = static_cast<int>(y);
        }
    }
    placement.fullscreen = settings->getBoolForKey(kFullscreenKey, false);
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
}

void WindowPlacement::applyPosition(SDL_Window* window) const {
    if (!window || !x || !y) return;
    if (!onSomeDisplay(*x, *y)) {
        engine::Log::info("window: the stored position %d,%d is on no display; placed by the desktop", *x, *y);
        return;
    }
    SDL_SetWindowPosition(window, *x, *y);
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
