/*
 * Shows one layout with the engine's Director, either stepped by a fixed frame time and written as
 * a picture, or live in an SDL window with key control. Both entry points follow the same order:
 * create a renderer, hand it to the Director, then call loadLayout, which builds the scene,
 * collects the animation names and starts the requested one. After that, control stays in a loop
 * around Director::mainLoop. The Director is a singleton holding a plain pointer to the viewer's
 * renderer, so the destructor has to detach it.
 */
#include "LayoutViewer.h"

#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/LayoutLoader.h"
#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Timeline.h"

#include <SDL.h>

#include <cstdio>

namespace sprout_layout {

namespace {
constexpr float kFrameDelta = 1.0f / 30.0f;
}

LayoutViewer::LayoutViewer(ViewerOptions options) : m_options(std::move(options)) {}

// Order matters: the Director lets go of its scene and its plain renderer pointer first, then the
// renderer goes, and last the window that the renderer was created on. Headless runs have no
// window, hence the null test.
LayoutViewer::~LayoutViewer() {
    engine::Director::getInstance()->reset();
    engine::Director::getInstance()->setRenderer(nullptr);
    m_renderer.reset();
    if (m_window) SDL_DestroyWindow(m_window);
}

// Needs the renderer already set on the Director. It appends to m_animations, so it is meant to
// run once per viewer. False means a message was printed and the caller should exit with 1.
bool LayoutViewer::loadLayout() {
    engine::Director* director = engine::Director::getInstance();
    director->setDesignResolutionSize(static_cast<float>(m_options.width), static_cast<float>(m_options.height),
                                      engine::ResolutionPolicy::FixedWidth);
    director->setFrameSize(static_cast<float>(m_options.width), static_cast<float>(m_options.height));
    director->setAnimationInterval(kFrameDelta);
    engine::Scene* scene = engine::Scene::create();
    director->runWithScene(scene);
    // Runs one frame of zero length while the scene is still empty, so no animation time passes
    // before the layout is added.
    director->mainLoop(0.0f);

    m_root = engine::LayoutLoader::createNode(m_options.file);
    if (!m_root) {
        std::fprintf(stderr, "sprout-layout: %s cannot be built (see the log above)\n", m_options.file.c_str());
        return false;
    }
    if (m_options.center) {
        // Anchor and position are set together: with the anchor in the middle, a 750x1334 screen
        // puts the root's centre at (375, 667).
        m_root->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
        m_root->setPosition(engine::Vec2(m_options.width / 2.0f, m_options.height / 2.0f));
    }
    scene->addChild(m_root);
    m_timeline = engine::LayoutLoader::createTimeline(m_options.file);
    // A layout without a timeline is still shown; m_animations then stays empty and the replay
    // keys do nothing.
    if (m_timeline) {
        m_root->runAction(m_timeline);
        for (const auto& info : m_timeline->getAnimationInfos()) m_animations.push_back(info.name);
    }
    // A requested name that the timeline lacks fails the load. With no name requested nothing
    // plays yet, and m_current stays 0, so space starts the first animation.
    if (!m_options.animation.empty()) {
        if (!m_timeline || !m_timeline->isAnimationInfoExists(m_options.animation)) {
            std::fprintf(stderr, "sprout-layout: %s has no animation \"%s\"\n", m_options.file.c_str(),
                         m_options.animation.c_str());
            return false;
        }
        for (std::size_t i = 0; i < m_animations.size(); ++i) {
            if (m_animations[i] == m_options.animation) m_current = i;
        }
        playCurrent();
    }
    return true;
}

// Starts the animation at m_current from the loop flag as it stands now; loadLayout and the key
// handling both come here. The callback captures its own copy of the name, as it runs after this
// method has returned.
void LayoutViewer::playCurrent() {
    if (!m_timeline || m_animations.empty()) return;
    const std::string& name = m_animations[m_current];
    m_timeline->play(name, m_options.loop, [name] { std::printf("\"%s\" reached its last frame\n", name.c_str()); });
    const auto info = m_timeline->getAnimationInfo(name);
    std::printf("playing \"%s\" (frames %d-%d%s)\n", name.c_str(), info.startFrame, info.endFrame,
                m_options.loop ? ", looping" : "");
}

int LayoutViewer::runHeadless() {
    engine::AudioEngine::getInstance()->setDriver(engine::AudioEngine::kDriver::kSilent);
    m_renderer = engine::Renderer::createOffscreen(m_options.width, m_options.height);
    if (!m_renderer) {
        std::fprintf(stderr, "sprout-layout: no offscreen renderer\n");
        return 1;
    }
    m_renderer->setClearColor(engine::Color4B(40, 40, 48, 255));
    engine::Director::getInstance()->setRenderer(m_renderer.get());
    if (!loadLayout()) return 1;

    // A negative count means the length of the requested animation: frames 10-40 give 30 steps,
    // one second at 1/30 s. loadLayout has already checked that the name exists. Without an
    // animation the count is 0 and the picture shows the layout as loaded.
    int frames = m_options.frames;
    if (frames < 0) {
        frames = 0;
        if (m_timeline && !m_options.animation.empty()) {
            const auto info = m_timeline->getAnimationInfo(m_options.animation);
            frames = info.endFrame - info.startFrame;
        }
    }
    engine::Director* director = engine::Director::getInstance();
    for (int i = 0; i < frames; ++i) director->mainLoop(kFrameDelta);

    bool saved = false;
    const std::string out = m_options.screenshot;
    // The callback sets the local flag by reference, so the capture has to finish within the frame
    // below, before the flag is read. If it never runs, the flag stays false and the run reports
    // failure.
    m_renderer->requestCapture(
        [&saved, out](const engine::Image& image) { saved = image.getWidth() > 0 && image.saveToFile(out); });
    m_renderer->beginFrame();
    // A zero delta draws without advancing, so the picture shows the state after exactly the
    // counted steps.
    director->mainLoop(0.0f);
    m_renderer->endFrame();
    if (!saved) {
        std::fprintf(stderr, "sprout-layout: cannot write %s\n", m_options.screenshot.c_str());
        return 1;
    }
    std::printf("%s: %d frames%s%s, screenshot %s\n", m_options.file.c_str(), frames,
                m_options.animation.empty() ? "" : " of ", m_options.animation.c_str(), m_options.screenshot.c_str());
    return 0;
}

int LayoutViewer::runWindow() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "sprout-layout: no display (%s); use --screenshot for headless runs\n", SDL_GetError());
        return 1;
    }
    // Half size on screen keeps a 750x1334 layout on a laptop display.
    const int windowWidth = m_options.width / 2;
    const int windowHeight = m_options.height / 2;
    m_window = SDL_CreateWindow(("sprout-layout " + m_options.file).c_str(), SDL_WINDOWPOS_CENTERED,
                                SDL_WINDOWPOS_CENTERED, windowWidth, windowHeight, SDL_WINDOW_RESIZABLE);
    if (!m_window) {
        std::fprintf(stderr, "sprout-layout: cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    m_renderer = engine::Renderer::createForWindow(m_window);
    if (!m_renderer) return 1;
    m_renderer->setClearColor(engine::Color4B(40, 40, 48, 255));
    engine::Director::getInstance()->setRenderer(m_renderer.get());
    if (!loadLayout()) return 1;
    std::printf("space: replay  A/D: previous/next animation  L: toggle loop  Esc: close\n");

    engine::Director* director = engine::Director::getInstance();
    bool running = true;
    Uint64 last = SDL_GetTicks64();
    while (running) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) running = false;
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                m_renderer->resize(event.window.data1, event.window.data2);
            }
            // Everything below handles keys only; other events go back to the poll loop.
            if (event.type != SDL_KEYDOWN) continue;
            switch (event.key.keysym.sym) {
                case SDLK_ESCAPE: running = false; break;
                case SDLK_SPACE: playCurrent(); break;
                case SDLK_l:
                    // The flag reaches the timeline only through play(), so the animation restarts
                    // to apply it.
                    m_options.loop = !m_options.loop;
                    playCurrent();
                    break;
                case SDLK_a:
                case SDLK_d:
                    if (!m_animations.empty()) {
                        const std::size_t n = m_animations.size();
                        // Stepping back adds n - 1 instead of subtracting 1, which keeps the
                        // unsigned index from going below zero. With three animations, A at index
                        // 0 gives (0 + 2) % 3 = 2, and D at index 2 gives 0.
                        m_current = (m_current + (event.key.keysym.sym == SDLK_d ? 1 : n - 1)) % n;
                        playCurrent();
                    }
                    break;
                default: break;
            }
        }
        int pixelWidth = 0;
        SDL_GetWindowSize(m_window, &pixelWidth, nullptr);
        // Worked out again each frame so that it follows window resizing: a window 375 wide
        // showing a 750 point layout gives 0.5.
        m_renderer->setPointScale(pixelWidth / static_cast<float>(m_options.width));
        const Uint64 now = SDL_GetTicks64();
        // Real elapsed time, capped so that a stall does not skip far ahead: after a pause of 2 s
        // the animation moves on by 0.1 s.
        const float dt = std::min(0.1f, (now - last) / 1000.0f);
        last = now;
        m_renderer->beginFrame();
        director->mainLoop(dt);
        m_renderer->endFrame();
        // Truncates to 33 ms. The wait comes on top of the frame's own work, which is why dt is
        // measured and not assumed.
        SDL_Delay(static_cast<Uint32>(kFrameDelta * 1000));
    }
    return 0;
}

}  // namespace sprout_layout
