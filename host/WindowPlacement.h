// WindowPlacement: the window's size, position and full-screen state, kept between runs in the game's settings
// file (the engine's UserDefault in the data folder: "windowWidth", "windowHeight", "windowX", "windowY",
// "windowFullscreen", and the window manager's frame around it, "windowFrameLeft", "windowFrameTop"), and the
// window's icon.
//
// The position is the inside of the window (what SDL reports). A window manager places a new window's frame where
// it is asked, before SDL knows how thick that frame is, so the window is asked for the inside position less the
// frame it had last time; once the frame is known the position is checked once more (WindowView). A window always
// comes back wholly on a display: on the one under its middle (or the first), moved in and made smaller as far as
// needed, so a monitor unplugged or a window dragged half off the screen never leaves it out of reach.
// Engine thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct SDL_Window;

namespace host {

struct WindowPlacement {
    int width = 0;
    int height = 0;
    std::optional<int> x;
    std::optional<int> y;
    bool fullscreen = false;
    // The window manager's frame: its left and top thickness.
    int frameLeft = 0;
    int frameTop = 0;

    // What the settings hold, with the default size where they hold none.
    static WindowPlacement load(int defaultWidth, int defaultHeight);
    // Writes the placement to the settings.
    void save() const;
    // Moves `window` to the stored position, kept on a display (see above); false when there is none to go to.
    bool applyPosition(SDL_Window* window);

    struct Area {
        int x = 0, y = 0, width = 0, height = 0;
    };
    // The placement moved (and shrunk) so that the window with its frame (`frameLeft`, `frameTop`, and `frameRight`,
    // `frameBottom`) lies inside one of `displays` (their usable areas): the one under the window's middle, else
    // the first. Without a stored position only the size is fitted.
    void keepOn(const std::vector<Area>& displays, int frameRight, int frameBottom);
};

// The window's icon from a PNG file; false (and a log line) when it cannot be read.
bool setWindowIcon(SDL_Window* window, const std::string& pngPath);

}  // namespace host
