// The renderer's device: choosing the SDL renderer for a window (the software one where OpenGL would only draw on
// the CPU) or making an offscreen surface, resizing, and letting the device go with the textures made for it.
#include "engine/Renderer.h"

#include "engine/Log.h"
#include "engine/Texture.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace engine {

std::unique_ptr<Renderer> Renderer::createOffscreen(int widthPixels, int heightPixels) {
    std::unique_ptr<Renderer> r(new Renderer());
    if (!r->resize(std::max(1, widthPixels), std::max(1, heightPixels))) return nullptr;
    return r;
}

namespace {

// Whether an OpenGL renderer draws through a software rasteriser (Mesa's llvmpipe or softpipe, as under Xvfb or
// on a machine without a GPU driver): SDL's own software renderer then costs a fraction of the CPU for our 2D
// picture. The renderer's context is current right after it is made.
bool drawsThroughSoftwareGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    if (!name) return false;
    const std::string text = reinterpret_cast<const char*>(name);
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
        if (text.find(soft) != std::string::npos) return true;
    return false;
}

// Whether OpenGL could only draw on the CPU here, found without making a GL context: one made only to learn this
// leaves the GL library, its worker threads and a shader cache behind for the whole session. Without a GPU render
// node, or on an X server that hands no GPU to its clients (Xvfb, a VNC server: neither DRI3 nor DRI2), GL is a
// software rasteriser.
bool openGlCannotUseTheGpu(SDL_Window* window) {
    const char* forced = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    if (forced && *forced && std::strcmp(forced, "0") != 0) return true;
    bool renderNode = false;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        if (entry.path().filename().string().rfind("renderD", 0) == 0 &&
            ::access(entry.path().c_str(), R_OK | W_OK) == 0)
            renderNode = true;
    }
    if (!renderNode) return true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    // SDL has loaded Xlib for the window already; nothing new is loaded here.
    void* xlib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib) return false;
    using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
    auto query = reinterpret_cast<QueryExtension>(::dlsym(xlib, "XQueryExtension"));
    bool direct = true;
    if (query) {
        int opcode = 0, event = 0, error = 0;
        direct = query(info.info.x11.display, "DRI3", &opcode, &event, &error) ||
                 query(info.info.x11.display, "DRI2", &opcode, &event, &error);
    }
    ::dlclose(xlib);
    return !direct;
}

}  // namespace

std::unique_ptr<Renderer> Renderer::createForWindow(SDL_Window* window) {
    if (!window) return nullptr;
    std::unique_ptr<Renderer> r(new Renderer());
    r->m_window = window;
    // A driver the user chose (SDL_RENDER_DRIVER) stays; otherwise GL on the CPU gives way to the software renderer.
    const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool userChose = chosen && *chosen;
    if (!userChose && openGlCannotUseTheGpu(window)) {
        Log::info("Renderer: OpenGL would draw on the CPU here; using the software renderer");
        // The window's own surface goes straight to the display, not through GL.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        r->m_renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    } else {
        r->m_renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    }
    // A GPU that was there to see but whose GL still turned out to draw on the CPU (a missing driver).
    if (r->m_renderer && !userChose && drawsThroughSoftwareGl(r->m_renderer)) {
        Log::info("Renderer: OpenGL draws on the CPU here; using the software renderer");
        SDL_DestroyRenderer(r->m_renderer);
        // The window's own surface goes straight to the display, not through GL again.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        r->m_renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!r->m_renderer) r->m_renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!r->m_renderer) {
        Log::error("Renderer: cannot create a renderer for the window: %s", SDL_GetError());
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(r->m_renderer, SDL_BLENDMODE_BLEND);
    // The software renderer draws straight into the window's surface, which keeps its picture between frames.
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(r->m_renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE))
        r->setRedrawsChangesOnly(true);
    r->resize(0, 0);
    return r;
}

void Renderer::releaseDevice() {
    // The device textures belong to this SDL renderer and go with it.
    auto textures = std::move(m_textures);
    m_textures.clear();
    for (Texture* t : textures) {
        t->m_owner = nullptr;
        t->dropDeviceTexture(true);
    }
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_surface) SDL_FreeSurface(m_surface);
    m_renderer = nullptr;
    m_surface = nullptr;
    m_wholeNext = true;
}

bool Renderer::resize(int widthPixels, int heightPixels) {
    if (m_window) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(m_renderer, &w, &h);
        if (w != m_pixelWidth || h != m_pixelHeight) m_wholeNext = true;
        m_pixelWidth = w;
        m_pixelHeight = h;
        return true;
    }
    if (widthPixels <= 0 || heightPixels <= 0) return false;
    if (m_surface && widthPixels == m_pixelWidth && heightPixels == m_pixelHeight) return true;
    releaseDevice();
    m_surface = SDL_CreateRGBSurfaceWithFormat(0, widthPixels, heightPixels, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!m_surface) {
        Log::error("Renderer: cannot create a %dx%d offscreen surface: %s", widthPixels, heightPixels, SDL_GetError());
        return false;
    }
    m_renderer = SDL_CreateSoftwareRenderer(m_surface);
    if (!m_renderer) {
        Log::error("Renderer: cannot create the software renderer: %s", SDL_GetError());
        SDL_FreeSurface(m_surface);
        m_surface = nullptr;
        return false;
    }
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    m_pixelWidth = widthPixels;
    m_pixelHeight = heightPixels;
    return true;
}

}  // namespace engine
