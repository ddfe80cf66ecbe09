// ScriptRunner: plays a parsed play script against the running game, one command after another, by running
// frames with the fixed delta. What the commands do to the game goes through ScriptTarget, which the executable
// implements on the director, the view and the desktop host.
//
// Runs on the engine thread, inside the frame loop (it owns no thread). A failing command ends the run with its
// exit code and a message naming the script line.
#pragma once

#include "PlayScript.h"

#include "engine/Types.h"

#include <optional>
#include <string>

namespace host {

class ScriptTarget {
public:
    enum class kTouchPhase { kBegan, kMoved, kEnded };

    virtual ~ScriptTarget() = default;
    // One frame with the fixed delta.
    virtual void runFrame() = 0;
    virtual double getFrameDelta() const = 0;
    // Whether the running scene is of the class `name` (the scene itself or the layer it was built around).
    virtual bool isRunningScene(const std::string& name) const = 0;
    virtual std::string describeRunningScene() const = 0;
    // Design points, origin bottom-left; `id` tells fingers apart.
    virtual void touch(kTouchPhase phase, const engine::Vec2& point, int id = 0) = 0;
    // The centre of the node at `path` ("name" or "parent/name", see SceneInspector) that a player can see, on the
    // window's overlay or in the running scene, in design points.
    virtual std::optional<engine::Vec2> findNodeCentre(const std::string& path) const = 0;
    // Writes the running scene's tree with the window's overlay as JSON to `path`; false (logged) when it cannot.
    virtual bool dumpScene(const std::string& path) = 0;
    virtual void pressKey(const std::string& name) = 0;
    virtual void typeText(const std::string& text) = 0;
    virtual void enterBackground() = 0;
    virtual void enterForeground() = 0;
    virtual void advanceClock(double seconds) = 0;
    virtual void setDeviceState(const std::string& state, bool on) = 0;
    virtual bool screenshot(const std::string& path) = 0;
    // A signal or the window asked the process to end: the script stops as if it said quit.
    virtual bool isStopRequested() const { return false; }
    // The script's `kill`: the process ends at once as a crash or a power cut would end it, saving nothing.
    virtual void crash() = 0;
};

class ScriptRunner {
public:
    struct Result {
        int exitCode = 0;
        std::string message;  // empty when all went well
        bool quit = false;    // the script asked to quit
    };

    ScriptRunner(const PlayScript& script, ScriptTarget& target, std::string fileName);

    // Runs every command; returns at `quit`, at the end of the script, or at the first failure.
    Result run();

    // Frames needed for `seconds` of game time (at least one for any positive time).
    static long framesFor(double seconds, double delta);

private:
    Result fail(const ScriptCommand& c, int exitCode, const std::string& why) const;
    void touchAt(const engine::Vec2& point);
    // One frame; false when the process is asked to end.
    bool frame();

    const PlayScript& m_script;
    ScriptTarget& m_target;
    std::string m_fileName;
};

}  // namespace host
