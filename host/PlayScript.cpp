#include "PlayScript.h"

#include "DeviceSensors.h"
#include "HostFiles.h"

#include "engine/Clock.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace host {
namespace {

using kType = ScriptCommand::kType;

// The largest numbers a script line may carry: a wait of about 30 years of play, a point a million points off
// the screen, a finger id.
constexpr double kLongestWait = 1e9;
constexpr double kFarthestPoint = 1e6;
constexpr double kMostFingers = 1000;

// Takes a token only as a whole: strtod must stop at its end, so "1.5x" fails at the x. strtod
// also reads "inf" and "nan", which isfinite turns away.
bool toNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    // strtod sets errno on a range error but does not clear it on success, so an old value would
    // make a good number fail.
    errno = 0;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return errno == 0 && end && *end == '\0' && std::isfinite(out);
}

std::vector<std::string> tokens(const std::string& line, std::string* rest) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string t;
    while (in >> t) {
        if (t[0] == '#') break;
        out.push_back(t);
    }
    // Everything after the first word, for commands that take free text.
    rest->clear();
    // The text is cut from the line itself, not joined from the tokens, so inner spaces and a '#'
    // survive: "type a  # b" gives "a  # b", while the tokens are just "type" and "a".
    const auto begin = line.find_first_not_of(" \t");
    if (begin != std::string::npos) {
        const auto gap = line.find_first_of(" \t", begin);
        if (gap != std::string::npos) {
            const auto text = line.find_first_not_of(" \t", gap);
            if (text != std::string::npos) *rest = line.substr(text);
        }
    }
    while (!rest->empty() && (rest->back() == '\r' || rest->back() == ' ' || rest->back() == '\t')) rest->pop_back();
    return out;
}

}  // namespace

const std::vector<std::string>& PlayScript::getKeyNames() {
    // Built once, at the first call. Positions count: 11 named keys, then a to z from index 11,
    // the digits from 37 and f1 to f12 from 47, 59 in all. A name put in the middle shifts those
    // after it.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n = {"escape", "back", "menu",  "enter", "space", "backspace",
                                      "tab",    "left", "right", "up",    "down"};
        for (char c = 'a'; c <= 'z'; ++c) n.push_back(std::string(1, c));
        for (char c = '0'; c <= '9'; ++c) n.push_back(std::string(1, c));
        for (int i = 1; i <= 12; ++i) n.push_back(std::string("f").append(std::to_string(i)));
        return n;
    }();
    return names;
}

bool PlayScript::isKeyName(const std::string& name) {
    const auto& names = getKeyNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

PlayScript PlayScript::parse(const std::string& text, const std::string& fileName) {
    PlayScript script;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::string rest;
        const auto t = tokens(line, &rest);
        if (t.empty()) continue;
        auto fail = [&](const std::string& why) {
            script.commands.clear();
            script.error = fileName + ":" + std::to_string(number) + ": " + why + ": " + line;
            return script;
        };
        ScriptCommand c;
        c.line = number;
        const std::string& name = t[0];
        const std::size_t args = t.size() - 1;
        auto numbersFrom = [&](std::size_t first, std::size_t count) {
            for (std::size_t i = first; i < first + count; ++i) {
                double v = 0.0;
                if (!toNumber(t[i], v)) return false;
                c.numbers.push_back(v);
            }
            return true;
        };
        // Every number becomes a frame count, a point or a clock time: one beyond what those hold is refused.
        auto outOfRangeAt = [&](std::size_t index, std::size_t token, double low, double high,
                                const std::string& what) {
            if (c.numbers[index] >= low && c.numbers[index] <= high) return false;
            char range[96];
            std::snprintf(range, sizeof range, " (%.0f to %.0f)", low, high);
            script.commands.clear();
            script.error = fileName + ":" + std::to_string(number) + ": " + name + " " + t[token] + ": " + what +
                           range + ": " + line;
            return true;
        };
        auto outOfRange = [&](std::size_t index, double low, double high, const std::string& what) {
            return outOfRangeAt(index, index + 1, low, high, what);
        };
        if (name == "wait" || name == "advance-clock") {
            c.type = name == "wait" ? kType::kWait : kType::kAdvanceClock;
            if (args != 1 || !numbersFrom(1, 1) || c.numbers[0] < 0) return fail(name + " needs SECONDS (0 or more)");
            if (name == "wait" && outOfRange(0, 0, kLongestWait, "a wait of more seconds than a script may take"))
                return script;
            if (name == "advance-clock" &&
                outOfRange(0, 0, engine::WallClock::kLatest, "a jump beyond the years 1970 to 9999"))
                return script;
        } else if (name == "frames") {
            c.type = kType::kFrames;
            if (args != 1 || !numbersFrom(1, 1) || c.numbers[0] < 0 || c.numbers[0] != std::floor(c.numbers[0]))
                return fail("frames needs a whole number N");
            if (outOfRange(0, 0, kLongestWait * 240, "more frames than a script may take")) return script;
        } else if (name == "wait-scene") {
            c.type = kType::kWaitScene;
            if (args < 1 || args > 2) return fail("wait-scene needs NAME [TIMEOUT]");
            c.text = t[1];
            if (args == 2) {
                if (!numbersFrom(2, 1) || c.numbers[0] <= 0) return fail("wait-scene TIMEOUT must be seconds above 0");
                if (outOfRangeAt(0, 2, 0, kLongestWait, "a wait of more seconds than a script may take")) return script;
            } else {
                c.numbers.push_back(kDefaultSceneTimeout);
            }
        } else if (name == "wait-file") {
            // What drives the game from outside (a person, a test at a window) says "go on" by making a file.
            c.type = kType::kWaitFile;
            if (args < 1 || args > 2) return fail("wait-file needs FILE [TIMEOUT]");
            c.text = t[1];
            if (args == 2) {
                if (!numbersFrom(2, 1) || c.numbers[0] <= 0) return fail("wait-file TIMEOUT must be seconds above 0");
                if (outOfRangeAt(0, 2, 0, kLongestWait, "a wait of more seconds than a script may take")) return script;
            } else {
                c.numbers.push_back(kDefaultSceneTimeout);
            }
        } else if (name == "touch") {
            c.type = kType::kTouch;
            if (args != 2 || !numbersFrom(1, 2)) return fail("touch needs X Y");
            if (outOfRange(0, -kFarthestPoint, kFarthestPoint, "a point far outside the screen") ||
                outOfRange(1, -kFarthestPoint, kFarthestPoint, "a point far outside the screen"))
                return script;
        } else if (name == "drag") {
            c.type = kType::kDrag;
            if ((args != 4 && args != 5) || !numbersFrom(1, args)) return fail("drag needs X1 Y1 X2 Y2 [SECONDS]");
            if (args == 4) c.numbers.push_back(kDefaultDragSeconds);
            if (c.numbers[4] < 0) return fail("drag SECONDS must be 0 or more");
            for (std::size_t k = 0; k < 4; ++k)
                if (outOfRange(k, -kFarthestPoint, kFarthestPoint, "a point far outside the screen")) return script;
            if (outOfRange(4, 0, kLongestWait, "a drag of more seconds than a script may take")) return script;
        } else if (name == "tap" || name == "tap-if-shown") {
            c.type = name == "tap" ? kType::kTap : kType::kTapIfShown;
            if (args != 1) return fail(name + " needs one NODE name (or PARENT/NODE)");
            c.text = t[1];
            if (c.text.find_first_not_of('/') == std::string::npos)
                return fail(name + " needs one NODE name (or PARENT/NODE)");
        } else if (name == "key") {
            c.type = kType::kKey;
            if (args != 1) return fail("key needs one NAME");
            if (!isKeyName(t[1])) return fail("unknown key '" + t[1] + "'");
            c.text = t[1];
        } else if (name == "type") {
            c.type = kType::kType;
            if (rest.empty()) return fail("type needs TEXT");
            c.text = rest;
        } else if (name == "background" || name == "foreground" || name == "quit" || name == "kill") {
            c.type = name == "background"   ? kType::kBackground
                     : name == "foreground" ? kType::kForeground
                     : name == "kill"       ? kType::kKill
                                            : kType::kQuit;
            if (args != 0) return fail(name + " takes nothing");
        } else if (name == "device") {
            c.type = kType::kDevice;
            if (args != 2 || (t[2] != "on" && t[2] != "off")) return fail("device needs STATE on|off");
            if (!DeviceSensors::parseState(t[1]))
                return fail("unknown device state '" + t[1] + "' (" + DeviceSensors::listStateNames() + ")");
            c.text = t[1];
            c.on = t[2] == "on";
        } else if (name == "finger") {
            // One finger of several: its phase is delivered at once, without a frame, so fingers can overlap.
            c.type = kType::kFinger;
            if (args != 4 || (t[2] != "down" && t[2] != "move" && t[2] != "up") || !numbersFrom(1, 1) ||
                !numbersFrom(3, 2) || c.numbers[0] < 0 || c.numbers[0] != std::floor(c.numbers[0]))
                return fail("finger needs ID down|move|up X Y");
            if (outOfRange(0, 0, kMostFingers, "more fingers than a screen tells apart") ||
                outOfRangeAt(1, 3, -kFarthestPoint, kFarthestPoint, "a point far outside the screen") ||
                outOfRangeAt(2, 4, -kFarthestPoint, kFarthestPoint, "a point far outside the screen"))
                return script;
            c.text = t[2];
        } else if (name == "dump-scene") {
            c.type = kType::kDumpScene;
            if (args != 1) return fail("dump-scene needs one FILE");
            c.text = t[1];
        } else if (name == "screenshot") {
            c.type = kType::kScreenshot;
            if (args != 1) return fail("screenshot needs one FILE");
            c.text = t[1];
        } else {
            return fail("unknown command '" + name + "'");
        }
        script.commands.push_back(std::move(c));
    }
    return script;
}

PlayScript PlayScript::load(const std::string& path) {
    auto text = readWholeFile(path);
    // An unreadable file must carry an error, since a script without commands and without an error
    // counts as valid.
    if (!text) {
        PlayScript script;
        script.error = path + ": cannot read the play script";
        return script;
    }
    return parse(*text, path);
}

}  // namespace host
