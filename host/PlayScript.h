// PlayScript: a play script, parsed. One command a line; blank lines and '#' comments are skipped; a token that
// begins with '#' ends the line. Every line is checked before anything runs, so a malformed line stops the run
// with its file and line number before the game has moved. The commands are listed in `sprout --help`.
// Plain data; any thread.
#pragma once

#include <string>
#include <vector>

namespace host {

struct ScriptCommand {
    enum class kType {
        kWait,
        kFrames,
        kWaitScene,
        kWaitFile,
        kTouch,
        kDrag,
        kTap,
        kTapIfShown,
        kKey,
        kType,
        kBackground,
        kForeground,
        kAdvanceClock,
        kDevice,
        kScreenshot,
        kQuit,
        kFinger,
        kDumpScene,
        kKill
    };
    kType type = kType::kQuit;
    int line = 0;
    std::string text;  // scene, node, key, device state, file, typed text or finger phase
    std::vector<double> numbers;
    bool on = false;  // device STATE on|off
};

struct PlayScript {
    std::vector<ScriptCommand> commands;
    std::string error;  // "FILE:LINE: what is wrong", empty when the script is sound

    bool isValid() const { return error.empty(); }

    static PlayScript parse(const std::string& text, const std::string& fileName);
    static PlayScript load(const std::string& path);

    // Key names of `key NAME`, in the order of engine::EventKeyboard::KeyCode from kEscape on.
    static const std::vector<std::string>& getKeyNames();
    static bool isKeyName(const std::string& name);

    static constexpr double kDefaultSceneTimeout = 60.0;
    static constexpr double kDefaultDragSeconds = 0.3;
};

}  // namespace host
