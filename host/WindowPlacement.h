// WindowPlacement: the window's size, position and full-screen state, kept between runs in the game's settings
// file (the engine's UserDefault in the data folder: "windowWidth", "windowHeight", "windowX", "windowY",
// "windowFullscreen"), and the window's icon. A stored position is used only when it still lies on a connected
// display, so a window never comes back off screen after a monitor was unplugged. Engine thread only.
#pragma once

#include <optional>
#include <string>

struct SDL_Window;

namespace host {

struct WindowPlacement {
    int width = 0;
    int height = 0;
    std::optional<int> x;
    std::optional<int> y;
    bool fullscreen = false;

    // What the settings hold, with the default size where they hold none.
    static WindowPlacement load(int defaultWidth, int defaultHeight);
    // Writes the placement to the settings.
    void save() const;
    // Moves `window` to the stored position when that is on a display.
    void applyPosition(SDL_Window* window) const;
};

// The window's icon from a PNG file; false (and a log line) when it cannot be read.
bool setWindowIcon(SDL_Window* window, const std::string& pngPath);

}  // namespace host
