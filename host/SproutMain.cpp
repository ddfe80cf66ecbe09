#include "SproutMain.h"

#include "DesktopHost.h"
#include "GameSession.h"
#include "HostFiles.h"
#include "HostOverlay.h"
#include "InstallLayout.h"
#include "Options.h"
#include "PlayScript.h"
#include "SceneInspector.h"
#include "TransferCommand.h"
#include "ScriptRunner.h"
#include "WebKitWebView.h"
#include "WindowView.h"

#include "GameApplication.h"
#include "SproutSettings.h"

#include "engine/AudioEngine.h"
#include "engine/Clock.h"
#include "engine/HttpClient.h"
#include "engine/Director.h"
#include "engine/EngineThreadQueue.h"
#include "engine/Event.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerKeyboard.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/SdlView.h"
#include "engine/View.h"

#include <SDL.h>
#include <unistd.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

namespace host {
namespace {

// The shortest the game is shown (design points; 1,334 is the design): the default window less the house-ad strip
// below it is about 1,270 points tall and plays whole. A wider window gets side bars rather than a squat field.
constexpr float kShortestGameHeight = 1250.0f;

// Held while a game runs on a data folder (the data folder's own file, next to the database).
constexpr const char* kInstanceLockFile = "sprout.lock";
// What a second copy started on the same data folder tells the player in a window of its own, in the game's words
// and the look of its message box (the desktop's own message box may have no Japanese font).
constexpr const char* kAlreadyRunningText =
    "もやし畑はもう起動しています。\n開いているウィンドウを閉じてから\nもう一度起動してください。";
constexpr int kRefusalWindowWidth = 480;
constexpr int kRefusalWindowHeight = 360;

// Whether the window SDL opened can be seen, or the caller chose an invisible driver (SDL_VIDEODRIVER=offscreen
// for tests and recordings).
bool videoDriverIsVisibleOrAskedFor() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string current = driver ? driver : "";
    if (current != "offscreen" && current != "dummy") return true;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return asked && current == asked;
}

// Sound in a window goes to the machine's device; without one the game plays on silently (and says so once).
void chooseWindowSound() {
    auto* audio = engine::AudioEngine::getInstance();
    if (audio->getDriver() == engine::AudioEngine::kDriver::kDevice) return;
    const char* asked = std::getenv("SDL_AUDIODRIVER");
    if (asked && std::string(asked) == "dummy") return;
    engine::Log::warning("no sound device could be opened; the game plays without sound");
    std::fprintf(stderr, "sprout: no sound device could be opened; playing without sound\n");
    // The fallback left the mixer closed; the silent driver opens it on SDL's dummy device so sounds still decode.
    audio->shutdown();
    audio->setDriver(engine::AudioEngine::kDriver::kSilent);
    audio->getDriver();
}

// Going away in a window: the music and effects pause with the game and come back with it, as a player expects
// of a minimised game; what was paused before stays paused.
class WindowSound {
public:
    void pause() {
        auto* audio = engine::AudioEngine::getInstance();
        m_musicWasPlaying = audio->getMusicState().playing;
        m_pausedEffects.clear();
        for (const auto& effect : audio->getActiveEffects()) {
            if (effect.paused) continue;
            audio->pauseEffect(effect.id);
            m_pausedEffects.push_back(effect.id);
        }
        if (m_musicWasPlaying) audio->pauseBackgroundMusic();
    }
    void resume() {
        auto* audio = engine::AudioEngine::getInstance();
        for (unsigned id : m_pausedEffects) audio->resumeEffect(id);
        if (m_musicWasPlaying) audio->resumeBackgroundMusic();
        m_pausedEffects.clear();
        m_musicWasPlaying = false;
    }

private:
    std::vector<unsigned> m_pausedEffects;
    bool m_musicWasPlaying = false;
};

// The device keys: F1-F7 toggle the forced device states, F8 stops a playing video. A listener of the host, ahead
// of the game's own (fixed priority -1).
// The desktop's own keys: F1-F7 force device states, F8 stops a video, F11 toggles full screen in a window.
void installDeviceKeys(DesktopHost& desktop, WindowView* window) {
    using Key = engine::EventKeyboard::KeyCode;
    using kState = DeviceSensors::kState;
    auto* listener = engine::EventListenerKeyboard::create();
    listener->onKeyPressed = [&desktop, window](Key key, engine::Event*) {
        switch (key) {
            case Key::kF1: desktop.getSensors().toggleState(kState::kReversed); break;
            case Key::kF2: desktop.getSensors().toggleState(kState::kShaken); break;
            case Key::kF3: desktop.getSensors().toggleState(kState::kBatteryLow); break;
            case Key::kF4: desktop.getSensors().toggleState(kState::kBatteryFull); break;
            case Key::kF5: desktop.getSensors().toggleState(kState::kDark); break;
            case Key::kF6: desktop.getSensors().toggleState(kState::kOffline); break;
            case Key::kF7: desktop.getSensors().toggleState(kState::kVolumeMax); break;
            case Key::kF8: desktop.getVideo().cancel(); break;
            case Key::kF11:
                if (window) window->toggleFullscreen();
                break;
            default: break;
        }
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, -1);
}

int notifyDue(const Options& options) {
    NotificationSchedule schedule(options.dataDir);
    int shown = 0;
    const int failed = schedule.showDue(engine::WallClock::nowSeconds(), options.notifier, &shown);
    std::printf("sprout: %d notification%s shown", shown, shown == 1 ? "" : "s");
    if (failed > 0) std::printf(", %d could not be shown and stay scheduled", failed);
    std::printf("\n");
    return failed > 0 ? kExitFailure : kExitOk;
}

// The port of a plain loopback address ("http://127.0.0.1:18081", "http://localhost:18081"), which the host serves
// itself; nullopt for any other address.
std::optional<uint16_t> loopbackPort(const std::string& url) {
    for (const char* prefix : {"http://127.0.0.1", "http://localhost"}) {
        const std::string p = prefix;
        if (url.rfind(p, 0) != 0) continue;
        std::string rest = url.substr(p.size());
        while (!rest.empty() && rest.back() == '/') rest.pop_back();
        if (rest.empty()) return uint16_t{80};
        if (rest[0] != ':' || rest.size() > 6) return std::nullopt;
        unsigned port = 0;
        for (std::size_t i = 1; i < rest.size(); ++i) {
            if (rest[i] < '0' || rest[i] > '9') return std::nullopt;
            port = port * 10 + static_cast<unsigned>(rest[i] - '0');
        }
        if (port == 0 || port > 65535) return std::nullopt;
        return static_cast<uint16_t>(port);
    }
    return std::nullopt;
}

// Native ads: the build's loopback address is answered by the host's own house ads (on a free port when that one
// is taken, by a second game for instance); --native-ad-url and any other address are asked as they are.
void startNativeAds(const Options& options, DesktopHost& desktop) {
    std::string url = options.nativeAdUrl.empty() ? std::string(SPROUT_NATIVE_AD_URL) : options.nativeAdUrl;
    if (options.nativeAdUrl.empty()) {
        if (const auto port = loopbackPort(url)) {
            AdService& ads = desktop.getAds();
            ads.setNativeAdUnits({SPROUT_NATIVE_AD_SID_IMAGE, SPROUT_NATIVE_AD_SID_LINE});
            if (ads.startNativeAdService(*port) || ads.startNativeAdService(0)) url = ads.getNativeAdUrl();
        }
    }
    GameApplication::setNativeAdUrl(url);
}

// Shows `text` in a small window of the game's own with the overlay's message box (the game's font and look) until
// the player presses OK, Enter or Escape, or closes the window. False when no window opens.
bool showRefusalWindow(const std::string& text) {
    engine::FileUtils::getInstance()->setResourceRoots({InstallLayout::current().resourcesDir});
    auto sdl = engine::SdlView::createWindow("Sprout", kRefusalWindowWidth, kRefusalWindowHeight);
    if (sdl && !videoDriverIsVisibleOrAskedFor()) sdl.reset();
    if (!sdl) return false;
    setWindowIcon(sdl->getWindow(), InstallLayout::current().resourcesDir + "icon/sprout.png");
    auto* director = engine::Director::getInstance();
    director->setDesignResolutionSize(GameApplication::kDesignWidth, GameApplication::kDesignHeight,
                                      engine::ResolutionPolicy::FixedWidth);
    bool closed = false;
    {
        HostOverlay overlay;
        WindowView window(std::move(sdl), overlay);
        window.attach();
        director->setRenderer(window.getRenderer());
        engine::Renderer::setCurrent(window.getRenderer());
        director->setFrameSize(window.getFrameSize().width, window.getFrameSize().height);
        director->runWithScene(engine::Scene::create());
        HostOverlay::Modal modal;
        modal.text = text;
        modal.onClose = [&closed] { closed = true; };
        overlay.showModal(std::move(modal));
        while (!closed && !window.isCloseRequested()) {
            window.pollEvents();
            director->mainLoop(1.0f / 30.0f);
            SDL_Delay(33);
        }
        // The scene and every listener go before the window and the overlay they draw in.
        director->reset();
        engine::Renderer::setCurrent(nullptr);
    }
    return true;
}

}  // namespace

int runSprout(const std::vector<std::string>& args) {
    Options options;
    const auto parsed = parseOptions(args, options);
    if (!parsed.ok) {
        std::fprintf(stderr, "sprout: %s\n", parsed.error.c_str());
        return kExitBadInput;
    }
    if (options.help) {
        std::fputs(helpText().c_str(), stdout);
        return kExitOk;
    }
    if (options.version) {
        std::printf("sprout %s\n", SPROUT_VERSION);
        return kExitOk;
    }
    if (options.seed) engine::Random::seed(*options.seed);
    if (options.clock) engine::WallClock::setFixed(*options.clock);
    if (!ensureDirectory(options.dataDir)) {
        std::fprintf(stderr, "sprout: cannot create the data directory %s\n", options.dataDir.c_str());
        return kExitFailure;
    }
    if (options.notifyDue) return notifyDue(options);
    // One game per data folder: two would write one database and one settings file over each other.
    FileLock instanceLock(options.dataDir + kInstanceLockFile, FileLock::kMode::kTry);
    if (!instanceLock.isLocked()) {
        if (instanceLock.heldElsewhere()) {
            std::fprintf(stderr,
                         "sprout: another copy of Sprout is already running on %s; close it first, or play another "
                         "game with --data-dir\n",
                         options.dataDir.c_str());
            // Started from the desktop's menu nobody reads the terminal: the player is told in a window.
            if (!options.headless && !isatty(STDERR_FILENO) && !showRefusalWindow(kAlreadyRunningText))
                std::fprintf(stderr, "sprout: cannot show the message in a window: %s\n", SDL_GetError());
            return kExitAlreadyRunning;
        }
        std::fprintf(stderr, "sprout: cannot lock the data directory %s\n", options.dataDir.c_str());
        return kExitFailure;
    }

    // The data transfer on the command line: no window and no game, with the folder held as a running game holds it.
    if (options.transferIssuePassword || options.transferRestore) return runTransferCommand(options);

    PlayScript script;
    if (!options.scriptPath.empty()) {
        script = PlayScript::load(options.scriptPath);
        if (!script.isValid()) {
            std::fprintf(stderr, "sprout: %s\n", script.error.c_str());
            return kExitBadInput;
        }
    }

    installStopSignalHandlers();
    engine::Log::setFile(options.dataDir + "sprout.log");
    engine::Log::info("sprout %s starting; data in %s", SPROUT_VERSION, options.dataDir.c_str());
    engine::EngineThreadQueue::getInstance().setEngineThread(std::this_thread::get_id());

    auto* files = engine::FileUtils::getInstance();
    files->setResourceRoots({InstallLayout::current().resourcesDir});
    engine::Log::info("assets in %s", InstallLayout::current().resourcesDir.c_str());
    files->setWritablePath(options.dataDir);
    GameApplication::setMasterUrl(options.masterUrl);
    GameApplication::setWallUrl(options.wallUrl);

    auto* director = engine::Director::getInstance();
    // Declared before the desktop host, so the message box and text field it draws into outlive it.
    std::unique_ptr<HostOverlay> overlay;
    std::unique_ptr<WindowView> window;
    std::unique_ptr<OffscreenView> offscreen;
    engine::View* view = nullptr;
    engine::View* inputView = nullptr;
    if (options.headless) {
        engine::AudioEngine::getInstance()->setDriver(engine::AudioEngine::kDriver::kSilent);
        // Headless frames are 750 pixels wide, one pixel per design point, as tall as the window's shape asks.
        const int framePixelsWide = static_cast<int>(GameApplication::kDesignWidth);
        const int framePixelsHigh = options.windowSizeGiven ? static_cast<int>(std::lround(
                                                                  GameApplication::kDesignWidth * options.windowHeight /
                                                                  static_cast<double>(options.windowWidth)))
                                                            : static_cast<int>(GameApplication::kDesignHeight);
        offscreen = std::make_unique<OffscreenView>(
            engine::Size(static_cast<float>(framePixelsWide), static_cast<float>(framePixelsHigh)),
            engine::Renderer::createOffscreen(framePixelsWide, framePixelsHigh));
        if (offscreen->getRenderer()) {
            director->setRenderer(offscreen->getRenderer());
            engine::Renderer::setCurrent(offscreen->getRenderer());
        }
        // Nobody sees a headless frame unless a screenshot or a capture asks for it (they draw it then).
        director->setDrawsEveryFrame(options.drawEveryFrame);
        view = inputView = offscreen.get();
    } else {
        // The window comes back as the player left it, unless the command line asks for a size.
        WindowPlacement placement = WindowPlacement::load(options.windowWidth, options.windowHeight);
        if (options.windowSizeGiven) {
            placement.width = options.windowWidth;
            placement.height = options.windowHeight;
            placement.fullscreen = false;
        }
        auto sdl = engine::SdlView::createWindow("Sprout", placement.width, placement.height);
        // With no display SDL falls back to a window nobody can see; only a caller who asks for that gets it.
        if (sdl && !videoDriverIsVisibleOrAskedFor()) sdl.reset();
        if (!sdl) {
            std::fprintf(stderr,
                         "sprout: cannot open a window (is a display there? DISPLAY=%s); use --headless to play "
                         "without one\n",
                         std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
            return kExitFailure;
        }
        const bool placed = placement.applyPosition(sdl->getWindow());
        setWindowIcon(sdl->getWindow(), InstallLayout::current().resourcesDir + "icon/sprout.png");
        // A portrait game: a window wider than the design shape shows it in a column with bars either side.
        sdl->setWidestAspect(GameApplication::kDesignWidth / kShortestGameHeight);
        overlay = std::make_unique<HostOverlay>();
        window = std::make_unique<WindowView>(std::move(sdl), *overlay);
        window->attach();
        if (placed) window->expectPosition(*placement.x, *placement.y);
        if (options.fullscreen || placement.fullscreen) window->setFullscreen(true);
        view = window.get();
        inputView = &window->getSdlView();
        chooseWindowSound();
        // Web pages (the ad wall) show through WebKitGTK in a window; headless keeps the engine's recording view.
        WebKitRuntime::installBackend();
    }

    DesktopHost::Config config;
    config.writableDir = options.dataDir;
    config.photosDir = options.photosDir;
    config.rankingUrl = options.rankingUrl;
    DesktopHost desktop(config);
    desktop.getSensors().setVolumeProbe([] {
        auto* audio = engine::AudioEngine::getInstance();
        return std::max(audio->getEffectsVolume(), audio->getBackgroundMusicVolume()) >= 0.999f;
    });
    if (overlay) {
        desktop.getMessageBox().setPresenter([&overlay](const std::string& text) { overlay->showMessage(text); });
        desktop.getTextField().attachEditor(overlay->makeTextFieldEditor());
        desktop.getAds().setOverlay(overlay.get());
        // The rewarded video shows as the house video over the game; its close button stops it early.
        if (desktop.getHouseVideo()) {
            overlay->setHouseVideo(*desktop.getHouseVideo());
            desktop.getVideo().setScreen(
                {[&overlay, &desktop](double) { overlay->playVideo([&desktop] { desktop.getVideo().cancel(); }); },
                 [&overlay] { overlay->stopVideo(); }});
        }
    }
    desktop.registerAll();
    startNativeAds(options, desktop);

    GameApplication app;
    app.setView(view);
    if (options.headless) app.setFixedDelta(static_cast<float>(options.frameDelta));
    if (!app.launch()) {
        engine::Log::error("launch failed");
        return kExitFailure;
    }
    // In a window the loop is paced at the director's interval: the one --fps asks for.
    if (!options.headless) {
        director->setAnimationInterval(options.frameDelta);
        // A window shows a new picture only when something in it changed.
        director->setSkipsUnchangedFrames(true);
    }
    installDeviceKeys(desktop, window.get());
    engine::Log::info("launched; the first scene runs%s", options.headless ? " headless" : " in a window");
    auto sessionOwner = GameSession::create(options, desktop, app, *inputView, overlay.get());
    GameSession& session = *sessionOwner;

    WindowSound windowSound;
    if (window) {
        window->setCallbacks(
            WindowView::Callbacks{[&] {
                                      engine::Log::info("window minimised: the game goes to the background");
                                      session.enterBackground();
                                      windowSound.pause();
                                  },
                                  [&] {
                                      engine::Log::info("window restored: the game comes back to the foreground");
                                      windowSound.resume();
                                      session.enterForeground();
                                  },
                                  [&] {
                                      // The player turned to something else: what changed is kept now.
                                      if (!window->isHidden()) app.saveProgress();
                                  }});
    }

    int exitCode = kExitOk;
    bool scriptQuit = false;
    if (!options.scriptPath.empty()) {
        // In a window the script's frames keep the fixed delta (the same game as headless) at the real pace.
        if (window) session.setPacedFixedFrames(true);
        ScriptRunner runner(script, session, options.scriptPath);
        const auto result = runner.run();
        scriptQuit = result.quit;
        if (result.exitCode != kExitOk) {
            std::fprintf(stderr, "sprout: %s\n", result.message.c_str());
            engine::Log::error("%s", result.message.c_str());
            exitCode = result.exitCode;
        }
        if (window) session.setPacedFixedFrames(false);
    }
    // A window stays open for play after a script that ended without quitting; headless, the run is over.
    const bool playOn = window && exitCode == kExitOk && !scriptQuit;
    if (options.scriptPath.empty() || playOn) {
        if (playOn && !options.scriptPath.empty()) engine::Log::info("the script is done; play goes on in the window");
        while (!session.isStopRequested()) session.runFrame();
    }

    if (window) window->getPlacement().save();
    session.quit();
    engine::Log::info("sprout exits with %d", exitCode);
    // Downloads still under way are cancelled here, on the engine thread, and calls still queued for it are
    // dropped, so what their callbacks hold (the loading scene, a scene waiting for a video's result) goes with the
    // scenes.
    engine::HttpClient::getInstance()->shutdown();
    engine::EngineThreadQueue::getInstance().discard();
    director->reset();
    engine::Renderer::setCurrent(nullptr);
    return exitCode;
}

}  // namespace host
