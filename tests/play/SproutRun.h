// Runs the `sprout` executable of this build as a child process (headless, silent audio) and reads what it left
// in its data directory: the saved database, the log, the analytics lines. For the scripted play tests.
#pragma once

#include "database/TableDAO.h"
#include "database/sqliteDAO.h"
#include "scene/MainScene.h"

#include "TempDir.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace playtest {

// Where hole `hole` (1 to 17) of the field is, in whole design points as a play script writes them (the field's own
// table, HolesController::kHolePositions).
inline std::array<int, 2> holePoint(int hole) {
    const engine::Vec2& p = HolesController::kHolePositions.at(static_cast<size_t>(hole - 1));
    return {static_cast<int>(p.x), static_cast<int>(p.y)};
}

// A play-script drag that pulls the sprout of hole `hole` (1 to 17) upward.
inline std::string dragUp(int hole) {
    const auto& h = holePoint(hole);
    const int y = h[1] + 180;
    return "drag " + std::to_string(h[0]) + " " + std::to_string(y) + " " + std::to_string(h[0]) + " " +
           std::to_string(y + 120) + " 0.2\n";
}

// Every hole once, front holes first (they stand in front of the ones behind). Only a new kind shows its card, so
// the card's close button is tapped only when the card shows: a touch at a fixed point would land on whatever is
// there when no card does (the field's native ad).
inline std::string pullEveryHole(bool closeCards) {
    std::string s;
    for (int hole = 17; hole >= 1; --hole) {
        s += dragUp(hole);
        if (closeCards) s += "wait 3.5\ntap-if-shown popup_pirrin/btn_close\nwait 1\n";
    }
    return s;
}

// A new player's first minutes as a play script (without an ending): through the tutorial and its fever, pulling
// whatever grows, spraying, closing new kinds' cards.
// A first start with a transfer service (--ranking-url): the loading flow offers to bring a game from another
// machine, and はじめから starts a new one.
inline std::string declineTransferOffer() { return "wait-scene PopupTransfer 30\nwait 1\ntap btn_start\n"; }

inline std::string firstMinutesScript() {
    std::string s = "wait-scene MainScene 20\nwait 2\ntap //btn_ok\nwait 2\ntap //btn_ok\nwait 40\n";
    s += dragUp(13) + "wait 3.5\ntap //btn_close\nwait 2\ntap //btn_ok\nwait 1\n";
    s += pullEveryHole(false);
    s += "wait 3\ntap //btn_ok\nwait 2\ntap //btn_ok\nwait 1.5\ntap //btn_spray\nwait 1.5\ntap //btn_ok\nwait 1\n";
    for (int i = 0; i < 16; ++i) s += "tap //btn_spray\nwait 0.3\n";
    s += "wait 1\ntap //btn_ok\nwait 1.5\ntap //btn_ok\nwait 2\n";
    s += pullEveryHole(true);
    s += "wait 1.5\ntap //btn_ok\nwait 3\n";
    for (int round = 0; round < 2; ++round) s += pullEveryHole(true) + "wait 20\n";
    return s;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// The path of this build's `sprout` (tests/sprout_play_tests -> host/sprout in the same build tree).
inline std::string sproutPath() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "host" / "sprout").string();
}

// One `sprout` child, headless drivers, stdout and stderr in files of `dir` named after `tag`; `extraEnv` comes
// before the test's own environment. A child still running when the object goes is killed, so a hung game never
// outlives its test.
class SproutProcess {
public:
    SproutProcess(const sprout::test::TempDir& dir, const std::string& tag, const std::vector<std::string>& args,
                  const std::vector<std::string>& extraEnv = {})
        : m_out(dir.file(tag + ".out")), m_err(dir.file(tag + ".err")) {
        std::vector<std::string> argv = {sproutPath()};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargs;
        for (auto& a : argv) cargs.push_back(a.data());
        cargs.push_back(nullptr);
        std::vector<std::string> env = extraEnv;
        env.insert(env.end(), {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        std::vector<char*> cenv;
        for (auto& e : env) cenv.push_back(e.data());
        cenv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&m_pid, cargs[0], &actions, nullptr, cargs.data(), cenv.data()) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~SproutProcess() {
        if (m_pid > 0 && !m_done) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    SproutProcess(const SproutProcess&) = delete;
    SproutProcess& operator=(const SproutProcess&) = delete;

    void signal(int sig) { kill(m_pid, sig); }
    // Waits for the exit, at most `limit`; a child that does not end by then is killed (exit code -1).
    RunResult wait(std::chrono::seconds limit = std::chrono::seconds(240)) {
        RunResult r;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (m_pid > 0 && !m_done) {
            const pid_t got = waitpid(m_pid, &status, WNOHANG);
            if (got == m_pid) {
                m_done = true;
                r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            } else if (got < 0 || std::chrono::steady_clock::now() >= deadline) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, nullptr, 0);
                m_done = true;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        r.out = readFile(m_out);
        r.err = readFile(m_err);
        return r;
    }

private:
    pid_t m_pid = -1;
    bool m_done = false;
    std::string m_out, m_err;
};

// Runs sprout with `args` and waits for it.
inline RunResult runSprout(const sprout::test::TempDir& dir, const std::string& tag,
                           const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {}) {
    SproutProcess process(dir, tag, args, extraEnv);
    return process.wait();
}

// The rows of a table of the database a run saved in `dataDir` (which ends with '/').
template <DatabaseSchema::kTable Table>
std::vector<sqliteDAO::Row> savedRows(const std::string& dataDir) {
    if (!std::filesystem::exists(dataDir + "sprout.db")) return {};
    sqliteDAO::setDatabasePath(dataDir + "sprout.db");
    auto rows = TableDAO<Table>::getInstance()->getAllData();
    sqliteDAO::setDatabasePath("");
    return rows;
}

// The analytics screen names the run reported, in order.
inline std::vector<std::string> reportedScreens(const std::string& dataDir) {
    std::vector<std::string> screens;
    std::istringstream lines(readFile(dataDir + "analytics.jsonl"));
    for (std::string line; std::getline(lines, line);) {
        if (line.find("\"type\":\"screen\"") == std::string::npos) continue;
        const auto at = line.find("\"name\":\"");
        if (at == std::string::npos) continue;
        const auto start = at + 8;
        screens.push_back(line.substr(start, line.find('"', start) - start));
    }
    return screens;
}

// A `dump-scene` file, parsed (null when it cannot be read).
inline nlohmann::json readScene(const std::string& path) {
    return nlohmann::json::parse(readFile(path), nullptr, false);
}

// The first node of a dump at `path` ("name" or "parent/name", as `tap` takes it), depth first; with `shownOnly`
// only one a player can see. nullptr when there is none.
inline const nlohmann::json* sceneNode(const nlohmann::json& tree, const std::string& path, bool shownOnly = false) {
    std::vector<std::string> names;
    std::istringstream parts(path);
    for (std::string part; std::getline(parts, part, '/');)
        if (!part.empty()) names.push_back(part);
    if (names.empty() || !tree.is_object()) return nullptr;
    const std::function<const nlohmann::json*(const nlohmann::json&, std::size_t)> below =
        [&](const nlohmann::json& node, std::size_t next) -> const nlohmann::json* {
        for (const auto& child : node["children"]) {
            if (child["name"] == names[next]) {
                if (next + 1 == names.size()) {
                    if (!shownOnly || child["visible"] == true) return &child;
                } else if (const auto* found = below(child, next + 1)) {
                    return found;
                }
            }
            if (const auto* found = below(child, next)) return found;
        }
        return nullptr;
    };
    return below(tree, 0);
}

}  // namespace playtest
