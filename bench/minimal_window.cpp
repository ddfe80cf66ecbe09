// The yardstick of the window benchmark: the least a window can cost with the game's renderer settings — an SDL2
// window drawn by the software renderer straight into its own surface, cleared and shown 30 times a second, with
// nothing in it. Runs until it is sent SIGTERM.
#include <SDL.h>

#include <csignal>

namespace {
volatile std::sig_atomic_t g_stop = 0;
}

int main(int, char**) {
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window* window = SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 450, 800, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!renderer) return 1;
    while (!g_stop) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) g_stop = 1;
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        SDL_Delay(33);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
