// Options: the command line of the `sprout` executable, its defaults and its help text.
// The database key and other secrets are never part of the help or of any message here. Main thread.
#pragma once

#include "GameApplication.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace host {

struct Options {
    std::string dataDir;      // the writable directory; ends with '/'
    std::string masterUrl;    // the master-data base address
    std::string nativeAdUrl;  // empty: the build's native-ad address (served by the host when it is loopback)
    std::string wallUrl;      // the ad wall's folder address
    std::string scriptPath;   // empty: no play script
    std::string photosDir;    // empty: "photos/" in the data directory
    std::string rankingUrl;   // the ranking service for many players; empty: the local file service
    bool headless = false;
    // Headless frames are drawn only when a screenshot or a capture looks at them, unless this is set.
    bool drawEveryFrame = false;
    bool notifyDue = false;
    // --transfer-issue PASSWORD / --transfer-restore ID PASSWORD: the data transfer on the command line.
    std::optional<std::string> transferIssuePassword;
    std::optional<std::pair<std::string, std::string>> transferRestore;
    bool help = false;
    bool version = false;
    std::optional<uint64_t> seed;
    std::optional<double> clock;
    double frameDelta = GameApplication::kFrameInterval;
    // The window's size in pixels; headless, only its shape counts (frames are 750 pixels wide).
    int windowWidth = 450;
    int windowHeight = 800;
    bool windowSizeGiven = false;
    bool fullscreen =
        false;  // start in full screen (F11 toggles it)  // headless frames without --window-size are the design size, 750x1334
    std::vector<std::string> notifier{"notify-send"};

    // The default data directory: $XDG_DATA_HOME/sprout, else ~/.local/share/sprout.
    static std::string defaultDataDir();
};

struct OptionsResult {
    bool ok = true;
    std::string error;  // for the user, without the program name
};

OptionsResult parseOptions(const std::vector<std::string>& args, Options& options);
std::string helpText();

// Exit codes of the executable.
enum ExitCode {
    kExitOk = 0,
    kExitFailure = 1,         // start-up failed, notifications could not be shown, or a transfer failed
    kExitBadInput = 2,        // a bad option or a malformed play-script line
    kExitSceneTimeout = 3,    // wait-scene or wait-file timed out
    kExitScriptFailed = 4,    // a script command could not be carried out (a node not found, a screenshot failed)
    kExitAlreadyRunning = 5,  // another copy of the game plays on the same data folder
};

}  // namespace host
