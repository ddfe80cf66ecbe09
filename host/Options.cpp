#include "Options.h"

#include "InstallLayout.h"
#include "SproutSettings.h"
#include "engine/Clock.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace host {
namespace {

// Leaves out unchanged on failure. A leading sign is refused up front because strtoull accepts
// "-1" and wraps it to a huge value.
bool parseUnsigned(const std::string& text, uint64_t& out) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    // strtoull reports overflow through errno and does not clear it on success, so an old error
    // would otherwise be taken for a new one.
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    // end stops at the first character that is not part of the number: for "12x" it points at the
    // x, and the text is refused.
    if (errno != 0 || !end || *end != '\0') return false;
    out = v;
    return true;
}

// Works like parseUnsigned but allows signs and fractions. strtod also reads "inf" and "nan",
// which the finite test refuses, so callers can compare and divide the result without checking
// again.
bool parseNumber(const std::string& text, double& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || !end || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Lets callers append a file name directly. An empty text stays empty, since a slash alone would
// name the root directory.
std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// An address as it may be shown: any user name or password in it is left out.
std::string displayAddress(const std::string& url) {
    const auto scheme = url.find("://");
    if (scheme == std::string::npos) return url;
    const auto start = scheme + 3;
    const auto end = url.find_first_of("/?#", start);
    // The search runs backwards from the end of the host part, so a password that itself contains
    // @ is dropped whole.
    const auto at = url.rfind('@', end == std::string::npos ? std::string::npos : end);
    if (at == std::string::npos || at < start) return url;
    return url.substr(0, start) + url.substr(at + 1);
}

// Tests the form only: a lower-case http or https scheme, something after "://", and no space or
// control character anywhere.
bool isWebAddress(const std::string& url) {
    const auto scheme = url.find("://");
    if (scheme == std::string::npos) return false;
    const std::string name = url.substr(0, scheme);
    if (name != "http" && name != "https") return false;
    if (url.size() <= scheme + 3) return false;
    // Read as unsigned, UTF-8 bytes above 0x7F stay large; as signed values they would be below
    // the space and be refused.
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f) return false;
    return true;
}

}  // namespace

std::string Options::defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules ask, and HOME is tried
    // next.
    if (xdg && *xdg == '/') return withSlash(std::string(xdg)) + "sprout/";
    const char* home = std::getenv("HOME");
    // Without a usable HOME the folder lies below the working directory.
    return withSlash(std::string(home && *home ? home : ".")) + ".local/share/sprout/";
}

OptionsResult parseOptions(const std::vector<std::string>& args, Options& o) {
    o.dataDir = Options::defaultDataDir();
    o.masterUrl = defaultMasterUrl();
    o.rankingUrl = SPROUT_RANKING_URL;
    o.wallUrl = defaultWallUrl();
    auto fail = [](std::string message) { return OptionsResult{false, std::move(message)}; };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--draw-every-frame") {
            o.drawEveryFrame = true;
        } else if (a == "--notify-due") {
            o.notifyDue = true;
        } else if (a == "--transfer-issue") {
            if (!value(v) || v.empty()) return fail("--transfer-issue needs the transfer's password");
            o.transferIssuePassword = v;
        } else if (a == "--transfer-restore") {
            std::string password;
            if (!value(v) || v.empty() || !value(password) || password.empty())
                return fail("--transfer-restore needs the transfer's ID and its password");
            o.transferRestore = std::make_pair(v, password);
        } else if (a == "--data-dir") {
            if (!value(v) || v.empty()) return fail("--data-dir needs a directory");
            o.dataDir = withSlash(v);
        } else if (a == "--wall-url") {
            if (!value(v) || v.empty()) return fail("--wall-url needs an address");
            o.wallUrl = v;
        } else if (a == "--master-url") {
            if (!value(v) || v.empty()) return fail("--master-url needs an address");
            o.masterUrl = v;
        } else if (a == "--ranking-url") {
            if (!value(v) || !isWebAddress(v)) return fail("--ranking-url needs an http:// or https:// address");
            o.rankingUrl = v;
        } else if (a == "--native-ad-url") {
            if (!value(v) || !isWebAddress(v)) return fail("--native-ad-url needs an http:// or https:// address");
            o.nativeAdUrl = v;
        } else if (a == "--script") {
            if (!value(v) || v.empty()) return fail("--script needs a file");
            o.scriptPath = v;
        } else if (a == "--photos-dir") {
            if (!value(v) || v.empty()) return fail("--photos-dir needs a directory");
            o.photosDir = withSlash(v);
        } else if (a == "--seed") {
            uint64_t seed = 0;
            if (!value(v) || !parseUnsigned(v, seed)) return fail("--seed needs a non-negative integer");
            o.seed = seed;
        } else if (a == "--clock") {
            double epoch = 0.0;
            if (!value(v) || !parseNumber(v, epoch)) return fail("--clock needs seconds since the epoch");
            if (!engine::WallClock::isKeepable(epoch))
                return fail("--clock " + v + " lies outside the years 1970 to 9999 (0 to 253402300799 seconds)");
            o.clock = epoch;
        } else if (a == "--fps") {
            double fps = 0.0;
            if (!value(v) || !parseNumber(v, fps) || fps < 1.0 || fps > 240.0)
                return fail("--fps needs a frame rate from 1 to 240");
            o.frameDelta = 1.0 / fps;
        } else if (a == "--window-size") {
            const auto x = value(v) ? v.find('x') : std::string::npos;
            uint64_t w = 0, h = 0;
            if (x == std::string::npos || !parseUnsigned(v.substr(0, x), w) || !parseUnsigned(v.substr(x + 1), h) ||
                w < 100 || h < 100 || w > 8192 || h > 8192)
                return fail("--window-size needs WIDTHxHEIGHT in pixels (100 to 8192)");
            o.windowWidth = static_cast<int>(w);
            o.windowHeight = static_cast<int>(h);
            o.windowSizeGiven = true;
        } else {
            return fail("unknown option '" + a + "' (see --help)");
        }
    }
    if (o.transferIssuePassword && o.transferRestore)
        return fail("--transfer-issue and --transfer-restore cannot be given together");
    return {};
}

std::string helpText() {
    std::string t;
    t += "usage: sprout [options]\n\n";
    t += "Sprout, an idle game about growing bean sprouts.\n\n";
    t += "options:\n";
    t += "  --data-dir DIR      the writable directory (database, settings, log, schedule);\n";
    t += "                      created if missing (default: " + Options::defaultDataDir() + ")\n";
    t += "  --master-url URL    master-data base address (default: " + displayAddress(defaultMasterUrl()) + ")\n";
    t += "  --ranking-url URL   the ranking service for many players (server/ranking); the player registers\n";
    t += "                      once, its id and token kept in DATA-DIR/ranking_account.json (default: " +
         (std::string(SPROUT_RANKING_URL).empty() ? std::string("none, the local ranking service in ranking.json")
                                                  : displayAddress(SPROUT_RANKING_URL)) +
         ")\n";
    t += "  --native-ad-url URL native-ad service address (default: " + displayAddress(SPROUT_NATIVE_AD_URL) +
         ",\n                      where the game's own house ads are served on 127.0.0.1)\n";
    t += "  --wall-url URL      the ad wall's folder address, ending in /wall/ (default: " +
         displayAddress(defaultWallUrl()) + ")\n";
    t += "  --headless          no window and no sound device; frames run as fast as they can\n";
    t += "                      with the fixed frame delta (default: off, play in a window); a frame\n";
    t += "                      is drawn only when a screenshot or the game's own capture needs it\n";
    t += "  --draw-every-frame  headless, draw every frame as a window does (slower; the game and its\n";
    t += "                      save are the same either way)\n";
    t += "  --script FILE       follow a play script, one command a line (default: none); headless,\n";
    t += "                      the game saves and exits at its end; in a window it runs in real time\n";
    t += "                      and play goes on when it ends without 'quit'\n";
    t += "  --seed N            seed of the random source (default: from the system)\n";
    t += "  --clock EPOCH       start the wall clock at EPOCH seconds; it then moves with the frames\n";
    t += "                      (default: the system clock). With --seed, a run is repeatable.\n";
    t += "  --fps N             frames per second of the frame loop (default: 30)\n";
    t += "  --window-size WxH   window size in pixels (default: 450x800); the game is 750 points wide and\n";
    t += "                      as tall as the window's shape; headless, it sets the shape of the frames\n";
    t += "                      (750 pixels wide; default: 750x1334)\n";
    t += "  --fullscreen        start in full screen (F11 toggles it); the game stays a portrait column\n";
    t += "                      in the middle of a wide screen (default: the window as you left it)\n";
    t += "  --photos-dir DIR    where saved screenshots go (default: DATA-DIR/photos/)\n";
    t += "  --notify-due        show the due local notifications with notify-send and exit\n";
    t += "                      (for a user timer; see the README)\n";
    t += "  --transfer-issue PASSWORD\n";
    t += "                      move the game in DATA-DIR to another machine: upload its save to the\n";
    t += "                      --ranking-url service and print 'transfer-id: ID' and 'expires: YYYY-MM-DD'\n";
    t += "                      (the password: 8 characters or more; the ID lasts 30 days, for one restore)\n";
    t += "  --transfer-restore ID PASSWORD\n";
    t += "                      replace the game in DATA-DIR with the one transferred under ID (the game it\n";
    t += "                      replaces is kept in DATA-DIR/transfer-backup/ until the next start)\n";
    t += "  --version           print the version and exit\n";
    t += "  --help              print this help and exit\n\n";
    t += "play-script commands (design points, origin bottom-left; '#' starts a comment):\n";
    t += "  wait SECONDS                 run frames for SECONDS of game time\n";
    t += "  frames N                     run N frames\n";
    t += "  wait-scene NAME [TIMEOUT]    run until the scene NAME (a class, e.g. MainScene) runs;\n";
    t += "                               exit 3 after TIMEOUT seconds of game time (default 60)\n";
    t += "  wait-file FILE [TIMEOUT]     run until FILE exists (made by whoever drives the game from outside);\n";
    t += "                               exit 3 after TIMEOUT seconds of game time (default 60)\n";
    t += "  touch X Y                    touch and release at a point\n";
    t += "  drag X1 Y1 X2 Y2 [SECONDS]   drag from one point to another (default 0.3 s)\n";
    t += "  finger ID down|move|up X Y   one finger of several, without a frame (multi-touch)\n";
    t += "  tap NODE                     touch the centre of the first node of that name a player can see\n";
    t += "  tap PARENT/NODE              the same, for a NODE inside a node named PARENT (at any depth)\n";
    t += "  tap-if-shown NODE            tap NODE when a player can see it, else touch nothing\n";
    t += "  key NAME                     press and release a key (escape, back, space, enter, a-z, 0-9, f1-f12);\n";
    t += "                               backspace and enter edit the game edit box that has the keyboard\n";
    t += "  type TEXT                    type TEXT into the game edit box that has the keyboard, else the open text "
         "field\n";
    t += "  background / foreground      leave the game (it saves) / come back to it\n";
    t += "  advance-clock SECONDS        the wall clock jumps forward (time away)\n";
    t += "  device STATE on|off          force a device state: reversed, shaken, battery-low, battery-full,\n";
    t += "                               dark, offline, volume-max\n";
    t += "  screenshot FILE              save the screen to FILE (PNG or JPEG by extension)\n";
    t += "  dump-scene FILE              write the scene's node tree (with popups and the window's overlay)\n";
    t += "                               to FILE as JSON: name, type, visible, x, y, width, height, text,\n";
    t += "                               image, enabled, children\n";
    t += "  quit                         save and exit\n";
    t += "  kill                         end at once as a crash or a power cut would: nothing is saved on the\n";
    t += "                               way (the process kills itself with SIGKILL, exit status 137)\n\n";
    t += "in a window: the left mouse button is a finger (press, drag, release); a touch screen works too.\n";
    t += "  Minimising the window sends the game to the background (it saves, schedules its notifications\n";
    t += "  and the sound pauses); restoring it brings the game back. A window that only loses the focus\n";
    t += "  keeps playing. Closing the window saves and exits. A message box waits for OK (or Enter,\n";
    t += "  Space, Escape) and takes all input until then; the text field takes typing while it shows\n";
    t += "  (Enter starts a new line, a click puts the caret, a drag or Shift with the arrows selects;\n";
    t += "  Escape or a click beside it ends typing). In play scripts the message box's button is\n";
    t += "  the node host_message_ok and 'key enter' closes it.\n";
    t += "window keys: F1 reversed, F2 shaken, F3 battery-low, F4 battery-full, F5 dark, F6 offline,\n";
    t += "  F7 volume-max (each toggles), F8 stops a playing video, F11 full screen, Ctrl+Q saves and quits.\n";
    t += "  The window's size, position and full screen are kept for the next run.\n\n";
    t += "exit codes: 0 done (saved), 1 failure (a transfer too: wrong ID or password, expired or used,\n";
    t += "  no service; the data folder is left as it was), 2 bad option or script line, 3 wait-scene or\n";
    t += "  wait-file timed out, 4 a script command could not be carried out, 5 another copy of the game is\n";
    t += "  running on the same data folder.\n";
    return t;
}

}  // namespace host
