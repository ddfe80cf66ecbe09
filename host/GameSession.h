// GameSession: the running game as the executable's frame loop and a play script see it (the ScriptTarget the
// script runner drives): frames, touches and keys through the overlay first and then the view, nodes found by
// name, scene dumps, screenshots, background and foreground, the clock, device states, a kill, and quitting. And
// the view of headless runs, which draws into an offscreen picture so that screenshots show what a window would.
//
// Made once per run by runSprout, on the engine thread, after the game launched; lives until the run ends.
#pragma once

#include "Options.h"
#include "ScriptRunner.h"

#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/View.h"

#include <memory>

class GameApplication;

namespace host {

class DesktopHost;
class HostOverlay;

// SIGTERM (a shutdown or a kill), SIGINT (Ctrl-C) and SIGHUP (the terminal closed, as a desktop logout closes it)
// each end the session as closing the window does: the game saves and quits. A broken pipe is ignored.
void installStopSignalHandlers();

// Headless frames drawn into an offscreen picture, so screenshots show what a window would.
class OffscreenView : public engine::HeadlessView {
public:
    OffscreenView(engine::Size frameSize, std::unique_ptr<engine::Renderer> renderer)
        : HeadlessView(frameSize), m_renderer(std::move(renderer)) {}
    engine::Renderer* getRenderer() const { return m_renderer.get(); }
    void beginFrame() override {
        if (!m_renderer) return;
        m_renderer->setPointScale(engine::Director::getInstance()->getContentScale());
        m_renderer->beginFrame();
    }
    void present() override {
        if (m_renderer) m_renderer->endFrame();
        HeadlessView::present();
    }

private:
    std::unique_ptr<engine::Renderer> m_renderer;
};

class GameSession : public ScriptTarget {
public:
    // `inputView` is where touches and keys are fed (the SDL view inside a window, the offscreen view headless);
    // `overlay` is the window's message box and text field, offered every scripted touch and key first, as the
    // window offers real ones (null headless).
    static std::unique_ptr<GameSession> create(const Options& options, DesktopHost& desktop, GameApplication& app,
                                               engine::View& inputView, HostOverlay* overlay);
    // Scripted frames in a window: the fixed delta (the same game as headless), shown in real time.
    virtual void setPacedFixedFrames(bool paced) = 0;
    // Quitting: the background sequence saves (unless the game is in the background already, where it saved on
    // the way), and the host finishes what it was asked to do.
    virtual void quit() = 0;
};

}  // namespace host
