#include "ScriptRunner.h"

#include "Options.h"

#include "engine/Log.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace host {
namespace {

std::string seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", s);
    return buf;
}

}  // namespace

using kType = ScriptCommand::kType;
using kTouchPhase = ScriptTarget::kTouchPhase;

ScriptRunner::ScriptRunner(const PlayScript& script, ScriptTarget& target, std::string fileName)
    : m_script(script), m_target(target), m_fileName(std::move(fileName)) {}

// Rounds up, so 0.05 s at 1/30 s takes 2 frames. A zero or negative time or delta gives 0, which a
// caller that needs a frame must handle itself.
long ScriptRunner::framesFor(double seconds, double delta) {
    if (seconds <= 0.0 || delta <= 0.0) return 0;
    // A hair of tolerance so 1.0 s at 1/30 s is 30 frames, not 31.
    return std::max(1L, static_cast<long>(std::ceil(seconds / delta - 1e-9)));
}

ScriptRunner::Result ScriptRunner::fail(const ScriptCommand& c, int exitCode, const std::string& why) const {
    Result r;
    r.exitCode = exitCode;
    r.message = m_fileName + ":" + std::to_string(c.line) + ": " + why;
    return r;
}

bool ScriptRunner::frame() {
    m_target.runFrame();
    return !m_target.isStopRequested();
}

// Press and release are sent in separate frames, so the game runs one frame with the finger down.
// A stop request does not cut this short: the release still follows, and run() sees the request
// before its next command.
void ScriptRunner::touchAt(const engine::Vec2& point) {
    m_target.touch(kTouchPhase::kBegan, point);
    m_target.runFrame();
    m_target.touch(kTouchPhase::kEnded, point);
    m_target.runFrame();
}

ScriptRunner::Result ScriptRunner::run() {
    const double delta = m_target.getFrameDelta();
    Result stopped;
    stopped.quit = true;
    for (const auto& c : m_script.commands) {
        if (m_target.isStopRequested()) return stopped;
        const auto& n = c.numbers;
        switch (c.type) {
            case kType::kWait:
                for (long i = framesFor(n[0], delta); i > 0; --i)
                    if (!frame()) return stopped;
                break;
            case kType::kFrames:
                for (long i = static_cast<long>(n[0]); i > 0; --i)
                    if (!frame()) return stopped;
                break;
            case kType::kWaitScene: {
                const long limit = framesFor(n[0], delta);
                long frames = 0;
                while (!m_target.isRunningScene(c.text)) {
                    if (frames >= limit) {
                        return fail(c, kExitSceneTimeout,
                                    "wait-scene " + c.text + " timed out after " + seconds(n[0]) +
                                        " s; the running scene is " + m_target.describeRunningScene());
                    }
                    if (!frame()) return stopped;
                    ++frames;
                }
                break;
            }
            case kType::kWaitFile: {
                const long limit = framesFor(n[0], delta);
                long frames = 0;
                std::error_code error;
                while (!std::filesystem::exists(c.text, error)) {
                    if (frames >= limit) {
                        return fail(c, kExitSceneTimeout,
                                    "wait-file " + c.text + " timed out after " + seconds(n[0]) + " s");
                    }
                    if (!frame()) return stopped;
                    ++frames;
                }
                break;
            }
            case kType::kTouch: touchAt(engine::Vec2(static_cast<float>(n[0]), static_cast<float>(n[1]))); break;
            case kType::kDrag: {
                const engine::Vec2 from(static_cast<float>(n[0]), static_cast<float>(n[1]));
                const engine::Vec2 to(static_cast<float>(n[2]), static_cast<float>(n[3]));
                const long steps = std::max(1L, framesFor(n[4], delta));
                m_target.touch(kTouchPhase::kBegan, from);
                m_target.runFrame();
                for (long i = 1; i <= steps; ++i) {
                    const float t = static_cast<float>(i) / static_cast<float>(steps);
                    m_target.touch(kTouchPhase::kMoved, from + (to - from) * t);
                    if (!frame()) break;
                }
                m_target.touch(kTouchPhase::kEnded, to);
                m_target.runFrame();
                break;
            }
            case kType::kTap: {
                auto centre = m_target.findNodeCentre(c.text);
                if (!centre)
                    return fail(
                        c, kExitScriptFailed,
                        "tap: no node '" + c.text + "' that a player can see in " + m_target.describeRunningScene());
                touchAt(*centre);
                break;
            }
            case kType::kTapIfShown:
                // A popup that may or may not have opened: close it when it did, touch nothing when it did not.
                // Either way the same frames pass, so the game keeps its pace.
                if (auto centre = m_target.findNodeCentre(c.text)) {
                    touchAt(*centre);
                } else {
                    m_target.runFrame();
                    m_target.runFrame();
                }
                break;
            case kType::kKey:
                m_target.pressKey(c.text);
                m_target.runFrame();
                break;
            case kType::kType: m_target.typeText(c.text); break;
            case kType::kBackground:
                m_target.enterBackground();
                m_target.runFrame();
                break;
            case kType::kForeground:
                m_target.enterForeground();
                m_target.runFrame();
                break;
            case kType::kAdvanceClock: m_target.advanceClock(n[0]); break;
            case kType::kDevice: m_target.setDeviceState(c.text, c.on); break;
            case kType::kFinger: {
                const kTouchPhase phase = c.text == "down"   ? kTouchPhase::kBegan
                                          : c.text == "move" ? kTouchPhase::kMoved
                                                             : kTouchPhase::kEnded;
                m_target.touch(phase, engine::Vec2(static_cast<float>(n[1]), static_cast<float>(n[2])),
                               static_cast<int>(n[0]));
                break;
            }
            case kType::kScreenshot:
                if (!m_target.screenshot(c.text)) return fail(c, kExitScriptFailed, "screenshot " + c.text + " failed");
                break;
            case kType::kDumpScene:
                if (!m_target.dumpScene(c.text)) return fail(c, kExitScriptFailed, "dump-scene " + c.text + " failed");
                break;
            case kType::kKill: m_target.crash(); break;
            case kType::kQuit: {
                Result r;
                r.quit = true;
                return r;
            }
        }
    }
    return {};
}

}  // namespace host
