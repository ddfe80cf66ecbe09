// Runs the `sprout` executable of this build as a child process (headless, silent audio) and reads what it left
// in its data directory: the saved database, the log, the analytics lines. For the scripted play tests.
#pragma once

#include "database/UserFieldStatusDAO.h"
#include "database/UserStatusDAO.h"
#include "database/sqliteDAO.h"

#include "TempDir.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace playtest {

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

// Runs sprout with `args` and waits for it; stdout and stderr go to files in `dir` named after `tag`.
inline RunResult runSprout(const sprout::test::TempDir& dir, const std::string& tag, const std::vector<std::string>& args) {
    const std::string exe =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "host" / "sprout").string();
    const std::string outPath = dir.file(tag + ".out"), errPath = dir.file(tag + ".err");
    std::vector<std::string> argv = {exe};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargs;
    for (auto& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    std::vector<char*> cenv;
    for (auto& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, cargs[0], &actions, nullptr, cargs.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    RunResult r;
    int status = 0;
    if (rc == 0 && waitpid(pid, &status, 0) == pid)
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = readFile(outPath);
    r.err = readFile(errPath);
    return r;
}

// The rows of a table of the database a run saved in `dataDir` (which ends with '/').
template <class DAO>
std::vector<sqliteDAO::Row> savedRows(const std::string& dataDir) {
    if (!std::filesystem::exists(dataDir + "sprout.db")) return {};
    sqliteDAO::setDatabasePath(dataDir + "sprout.db");
    auto rows = DAO::getInstance()->getAllData();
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

}  // namespace playtest
