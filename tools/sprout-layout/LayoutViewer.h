// LayoutViewer: loads one layout into a scene of the design width and plays its animations, either headless
// (stepping fixed frames and writing a screenshot) or in a window (space replays, A/D pick the previous/next
// animation, Esc closes). Owns the renderer and, in window mode, the SDL window.
//
// Used by the sprout-layout tool's main() on its only thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace engine {
class Node;
class Renderer;
class Timeline;
}  // namespace engine

namespace sprout_layout {

struct ViewerOptions {
    std::string file;
    std::string animation;  // empty: none
    bool loop = false;
    int frames = -1;         // frames to step before the screenshot; -1: to the animation's end
    std::string screenshot;  // headless when set
    int width = 750;         // points; pixels equal points
    int height = 1334;
    bool center = false;  // place the layout's root at the middle of the screen
};

class LayoutViewer {
public:
    explicit LayoutViewer(ViewerOptions options);
    ~LayoutViewer();
    LayoutViewer(const LayoutViewer&) = delete;
    LayoutViewer& operator=(const LayoutViewer&) = delete;

    // Each returns the process exit code and prints what went wrong.
    int runHeadless();
    int runWindow();

private:
    bool loadLayout();
    void playCurrent();

    ViewerOptions m_options;
    std::unique_ptr<engine::Renderer> m_renderer;
    SDL_Window* m_window = nullptr;
    engine::Node* m_root = nullptr;          // owned by the scene
    engine::Timeline* m_timeline = nullptr;  // owned by the action manager
    std::vector<std::string> m_animations;
    std::size_t m_current = 0;
};

}  // namespace sprout_layout
