#include "GameSession.h"

#include "DesktopHost.h"
#include "HostFiles.h"
#include "HostOverlay.h"
#include "PlayScript.h"
#include "SceneInspector.h"

#include "GameApplication.h"

#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/EventListenerKeyboard.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/TextInput.h"
#include "engine/View.h"

#include <cxxabi.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <typeinfo>

namespace host {
namespace {

std::atomic<bool> g_stopSignal{false};

void onStopSignal(int) { g_stopSignal.store(true); }

// The session's end: SIGTERM (a shutdown or a kill), SIGINT (Ctrl-C) and SIGHUP (the terminal closed, as a desktop
// logout closes it) each save the game and quit as closing the window does. A broken pipe (the output piped to a
// reader that has gone) is no reason to stop: the write fails and the game plays on to its save.
void installStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

std::string className(const engine::Node* node) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(*node).name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : typeid(*node).name();
    std::free(name);
    return out;
}

engine::EventKeyboard::KeyCode keyCodeFor(const std::string& name) {
    const auto& names = PlayScript::getKeyNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name)
            return static_cast<engine::EventKeyboard::KeyCode>(
                static_cast<int>(engine::EventKeyboard::KeyCode::kEscape) + static_cast<int>(i));
    }
    return engine::EventKeyboard::KeyCode::kUnknown;
}

// The running game as the frame loop and the play script see it. `inputView` is where touches and keys are fed
// (the SDL view inside a window, the offscreen view headless); `overlay` is the window's message box and text
// field, offered every scripted touch and key first, as the window offers real ones (null headless).
class Session final : public GameSession {
public:
    Session(const Options& options, DesktopHost& desktop, GameApplication& app, engine::View& inputView,
            HostOverlay* overlay)
        : m_options(options), m_desktop(desktop), m_app(app), m_view(inputView), m_overlay(overlay) {}

    // Scripted frames in a window: the fixed delta (the same game as headless), shown in real time.
    void setPacedFixedFrames(bool paced) override {
        m_paced = paced;
        m_app.setFixedDelta(paced || m_view.isHeadless() ? static_cast<float>(m_options.frameDelta) : 0.0f);
        m_nextFrame = {};
    }

    void runFrame() override {
        if (m_paced) {
            const auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(m_options.frameDelta));
            const auto now = std::chrono::steady_clock::now();
            if (m_nextFrame.time_since_epoch().count() == 0 || m_nextFrame < now - interval) m_nextFrame = now;
            std::this_thread::sleep_until(m_nextFrame);
            m_nextFrame += interval;
        }
        // Headless, the frame itself first waits for what the host's services and the downloads were asked.
        m_app.stepFrame();
        double dt = m_options.frameDelta;
        if (!m_view.isHeadless() && !m_paced) {
            const auto now = std::chrono::steady_clock::now();
            if (m_lastFrame.time_since_epoch().count() != 0)
                dt = std::min(std::chrono::duration<double>(now - m_lastFrame).count(), 0.25);
            m_lastFrame = now;
        }
        m_desktop.advance(dt);
        if (m_overlay) m_overlay->advance(dt);
        // In a window the host's services answer what the frame asked before the next one, as they always have;
        // downloads land when they come.
        if (!m_view.isHeadless()) m_desktop.waitIdle();
    }
    double getFrameDelta() const override { return m_options.frameDelta; }

    bool isRunningScene(const std::string& name) const override {
        auto* scene = engine::Director::getInstance()->getRunningScene();
        if (!scene) return false;
        if (className(scene) == name) return true;
        for (auto* child : scene->getChildren())
            if (className(child) == name) return true;
        return false;
    }
    std::string describeRunningScene() const override {
        auto* scene = engine::Director::getInstance()->getRunningScene();
        if (!scene) return "none";
        std::string out = className(scene);
        for (auto* child : scene->getChildren()) out += " > " + className(child);
        return out;
    }

    void touch(kTouchPhase phase, const engine::Vec2& point, int id = 0) override {
        using Code = engine::EventTouch::kEventCode;
        if (m_overlay) {
            const auto overlayPhase = phase == kTouchPhase::kBegan   ? HostOverlay::kTouchPhase::kBegan
                                      : phase == kTouchPhase::kMoved ? HostOverlay::kTouchPhase::kMoved
                                                                     : HostOverlay::kTouchPhase::kEnded;
            if (m_overlay->handleTouch(0, overlayPhase, point)) return;
        }
        const Code code = phase == kTouchPhase::kBegan   ? Code::kBegan
                          : phase == kTouchPhase::kMoved ? Code::kMoved
                                                         : Code::kEnded;
        m_view.handleTouchesInPoints(code, {{id, point}});
    }
    std::optional<engine::Vec2> findNodeCentre(const std::string& path) const override {
        // The overlay lies over the game, so its nodes come first.
        if (m_overlay) {
            if (auto centre = m_overlay->findNodeCentre(path)) return centre;
        }
        auto* scene = engine::Director::getInstance()->getRunningScene();
        if (!scene) return std::nullopt;
        const engine::Node* node = SceneInspector::findShown(scene, path, gameRect());
        if (!node) return std::nullopt;
        return SceneInspector::worldCentre(node);
    }
    bool dumpScene(const std::string& path) override {
        std::vector<const engine::Node*> roots;
        if (auto* scene = engine::Director::getInstance()->getRunningScene()) roots.push_back(scene);
        if (m_overlay) roots.push_back(m_overlay->getRoot());
        const engine::Rect window = m_overlay ? m_overlay->getWindowRect() : gameRect();
        if (!writeFileAtomically(path, SceneInspector::dumpJson("window", roots, window) + "\n")) {
            engine::Log::error("dump-scene %s could not be written", path.c_str());
            return false;
        }
        return true;
    }
    void pressKey(const std::string& name) override {
        const auto code = keyCodeFor(name);
        if (m_overlay && m_overlay->handleKey(code, true)) {
            m_overlay->handleKey(code, false);
            return;
        }
        // Backspace and return edit a game edit box that has the keyboard, as the window's keyboard does.
        auto& input = engine::TextInput::getInstance();
        if (input.isActive() && (name == "backspace" || name == "enter")) {
            if (name == "backspace") input.deleteBackward();
            else input.returnPressed();
            return;
        }
        m_view.handleKey(code, true);
        m_view.handleKey(code, false);
    }
    void typeText(const std::string& text) override {
        if (m_overlay && m_overlay->isModal()) return;
        // A game edit box with the keyboard takes what is typed, as the window's keyboard would give it.
        if (engine::TextInput::getInstance().isActive()) {
            engine::TextInput::getInstance().insertText(text);
            return;
        }
        m_desktop.getTextField().typeText(text);
    }

    void enterBackground() override {
        m_view.cancelAllTouches();
        {
            // The game cancels its notifications and schedules them anew: one write of the schedule.
            NotificationSchedule::Batch notifications(m_desktop.getNotifications());
            m_app.enterBackground();
        }
        m_desktop.waitIdle();
    }
    void enterForeground() override { m_app.enterForeground(); }
    void advanceClock(double seconds) override {
        if (engine::WallClock::isFixed()) {
            engine::WallClock::advance(seconds);
        } else {
            engine::Log::warning("advance-clock needs a fixed clock (--clock); the system clock cannot jump");
        }
    }
    void setDeviceState(const std::string& state, bool on) override {
        if (auto s = DeviceSensors::parseState(state)) m_desktop.getSensors().setState(*s, on);
    }
    bool screenshot(const std::string& path) override {
        auto* renderer = engine::Director::getInstance()->getRenderer();
        if (!renderer) {
            engine::Log::error("screenshot %s: nothing draws the screen", path.c_str());
            return false;
        }
        engine::Image::kFormat format{};
        if (!engine::Image::formatForPath(path, &format)) {
            engine::Log::error("screenshot %s: use a .png or .jpg file name", path.c_str());
            return false;
        }
        bool saved = false;
        bool done = false;
        renderer->requestCapture([&](const engine::Image& image) {
            done = true;
            saved = !image.isEmpty() && image.saveToFile(path);
        });
        runFrame();
        if (!done) runFrame();
        if (!saved) engine::Log::error("screenshot %s could not be saved", path.c_str());
        return saved;
    }
    void crash() override {
        engine::Log::info("play script: kill; the game ends at once, saving nothing");
        std::fflush(nullptr);
        ::kill(::getpid(), SIGKILL);
    }
    bool isStopRequested() const override {
        return g_stopSignal.load() || m_view.isCloseRequested() || m_app.isQuitRequested();
    }

    // Quitting: the background sequence saves (unless the game is in the background already, where it saved on
    // the way), and the host finishes what it was asked to do.
    void quit() override {
        enterBackground();
        m_desktop.waitIdle();
        m_desktop.finishNetworkWork(15.0);
    }

private:
    // The game's part of the window in design points.
    static engine::Rect gameRect() {
        auto* director = engine::Director::getInstance();
        return engine::Rect(director->getVisibleOrigin(), director->getVisibleSize());
    }

    const Options& m_options;
    DesktopHost& m_desktop;
    GameApplication& m_app;
    engine::View& m_view;
    HostOverlay* m_overlay;
    bool m_paced = false;
    std::chrono::steady_clock::time_point m_lastFrame{};
    std::chrono::steady_clock::time_point m_nextFrame{};
};

}  // namespace

void installStopSignalHandlers() { installStopSignals(); }

std::unique_ptr<GameSession> GameSession::create(const Options& options, DesktopHost& desktop, GameApplication& app,
                                                 engine::View& inputView, HostOverlay* overlay) {
    return std::make_unique<Session>(options, desktop, app, inputView, overlay);
}

}  // namespace host
