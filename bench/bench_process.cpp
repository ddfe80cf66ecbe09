// Whole-process figures of the `sprout` executable of this build, each set beside a yardstick measured in the same
// iteration, so the ratio holds on a loaded machine where the raw times do not:
//  - a headless start with the data present (launch, loading scene, field, quit with the save) against one
//    passphrase key derivation in this process and one stock `sqlcipher` shell opening the same file;
//  - a headless fast-forward of 10 game minutes on the field, in game seconds per wall second (the start of the
//    same run is measured apart, so the frames' own pace is reported too);
//  - the window idle on the field under Xvfb: the share of one core the game's process used over 10 s, read from
//    /proc (the X server's share beside it), against a minimal SDL window with the same renderer settings on the
//    same display over the same seconds (bench/minimal_window.cpp), and the game's resident memory and threads.
// SPROUT_BENCH_EXE names another `sprout` to measure instead (an older build, for figures before and after).
// Figures are read, never asserted. Needs Xvfb and sqlcipher (scripts/setup installs them); a figure whose tool is
// missing is skipped with a message.
#include "SproutSettings.h"
#include "database/DatabaseKey.h"

#include "BenchScratch.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

BenchScratch& scratch() {
    static BenchScratch s("sprout-bench-process");
    return s;
}

std::string buildDir() { return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path().string(); }
// This build's executable, or another one to compare with (SPROUT_BENCH_EXE=/path/to/sprout).
std::string sproutPath() {
    const char* other = std::getenv("SPROUT_BENCH_EXE");
    return other && *other ? other : buildDir() + "/host/sprout";
}

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

bool onPath(const char* tool) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (access((dir + "/" + tool).c_str(), X_OK) == 0) return true;
    return false;
}

// A child with its output to /dev/null (or `stdinFile` as its input); `env` comes before ours.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
            const std::string& stdinFile = "") {
    std::vector<std::string> argv = args;
    std::vector<char*> cargs;
    for (auto& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    std::vector<std::string> envs = env;
    for (char** e = environ; *e; ++e) envs.emplace_back(*e);
    std::vector<char*> cenv;
    for (auto& e : envs) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!stdinFile.empty()) posix_spawn_file_actions_addopen(&actions, 0, stdinFile.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    posix_spawnp(&pid, cargs[0], &actions, nullptr, cargs.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int waitFor(pid_t pid) {
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Wall seconds of one child run to its end; negative when it failed.
double timed(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
             const std::string& stdinFile = "") {
    const auto start = Clock::now();
    const int rc = waitFor(spawn(args, env, stdinFile));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return rc == 0 ? seconds : -1.0;
}

const std::vector<std::string> kHeadlessEnv = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};

std::vector<std::string> headlessRun(const std::string& data, const std::string& script) {
    return {sproutPath(), "--headless", "--data-dir", data, "--script", script, "--seed", "3", "--clock", "1700000000"};
}

// A data directory that has been through a first start (master data imported, the first game saved).
const std::string& preparedData() {
    static std::string data;
    if (!data.empty()) return data;
    data = scratch().file("data") + "/";
    const std::string script = scratch().file("first.txt");
    writeFile(script, "wait-scene MainScene 60\nwait 1\nquit\n");
    if (timed(headlessRun(data, script), kHeadlessEnv) < 0) data.clear();
    return data;
}

void BM_StartBesideKeyDerivationAndSqlcipherOpen(benchmark::State& state) {
    const std::string& data = preparedData();
    if (data.empty()) {
        state.SkipWithError("the first start failed");
        return;
    }
    const bool shell = onPath("sqlcipher");
    const std::string start = scratch().file("start.txt");
    writeFile(start, "wait-scene MainScene 60\nquit\n");
    // The stock shell, given the passphrase on its input (never on its command line), reads the schema.
    const std::string shellInput = scratch().file("open.sql");
    writeFile(shellInput, std::string("PRAGMA key = '") + SPROUT_DB_KEY + "';\nSELECT count(*) FROM sqlite_master;\n");
    const std::vector<uint8_t> salt(DatabaseKey::kSaltSize, 0x5A);
    double startTotal = 0.0, shellTotal = 0.0, deriveTotal = 0.0;
    for (auto _ : state) {
        const double s = timed(headlessRun(data, start), kHeadlessEnv);
        if (s < 0) {
            state.SkipWithError("a start failed");
            return;
        }
        startTotal += s;
        if (shell) shellTotal += timed({"sqlcipher", data + "sprout.db"}, {}, shellInput);
        const auto d0 = Clock::now();
        benchmark::DoNotOptimize(DatabaseKey::derive(salt));
        deriveTotal += std::chrono::duration<double>(Clock::now() - d0).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["start_ms"] = startTotal / n * 1e3;
    state.counters["derive_ms"] = deriveTotal / n * 1e3;
    state.counters["start_per_derive"] = startTotal / deriveTotal;
    if (shell && shellTotal > 0) {
        state.counters["sqlcipher_open_ms"] = shellTotal / n * 1e3;
        state.counters["start_per_sqlcipher_open"] = startTotal / shellTotal;
    }
}
BENCHMARK(BM_StartBesideKeyDerivationAndSqlcipherOpen)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_HeadlessFastForward10GameMinutes(benchmark::State& state) {
    const std::string& data = preparedData();
    if (data.empty()) {
        state.SkipWithError("the first start failed");
        return;
    }
    const std::string start = scratch().file("start.txt");
    writeFile(start, "wait-scene MainScene 60\nquit\n");
    const std::string forward = scratch().file("forward.txt");
    writeFile(forward, "wait-scene MainScene 60\nwait 600\nquit\n");
    double forwardTotal = 0.0, startTotal = 0.0;
    for (auto _ : state) {
        const double f = timed(headlessRun(data, forward), kHeadlessEnv);
        const double s = timed(headlessRun(data, start), kHeadlessEnv);
        if (f < 0 || s < 0) {
            state.SkipWithError("a run failed");
            return;
        }
        forwardTotal += f;
        startTotal += s;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["run_s"] = forwardTotal / n;
    state.counters["game_s_per_wall_s"] = 600.0 * n / forwardTotal;
    // The frames alone: the same run less a start and quit.
    if (forwardTotal > startTotal) state.counters["frames_game_s_per_wall_s"] = 600.0 * n / (forwardTotal - startTotal);
}
BENCHMARK(BM_HeadlessFastForward10GameMinutes)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// utime + stime of a process in clock ticks, from /proc/PID/stat (fields 14 and 15, after the command's parens).
long cpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const auto close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    return utime + stime;
}

// A number field of /proc/PID/status ("VmRSS:" in KiB, "Threads:"); -1 when the process is gone.
long statusField(pid_t pid, const std::string& name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(name, 0) == 0) return std::stol(line.substr(name.size()));
    return -1;
}

void BM_WindowIdleOnTheFieldUnderXvfb(benchmark::State& state) {
    if (!onPath("Xvfb")) {
        state.SkipWithError("Xvfb is not installed");
        return;
    }
    const std::string& data = preparedData();
    if (data.empty()) {
        state.SkipWithError("the first start failed");
        return;
    }
    // Into the field, past the message box the untrusted clock brings, then the script ends and play goes on.
    const std::string script = scratch().file("window.txt");
    writeFile(script, "wait-scene MainScene 60\nwait 2\nkey enter\nwait 1\n");
    const double seconds = 10.0;
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    double gameShare = 0.0, serverShare = 0.0, minimalShare = 0.0, resident = 0.0, threads = 0.0;
    for (auto _ : state) {
        // A display of our own: Xvfb writes the number it took to the pipe.
        int fds[2];
        if (pipe(fds) != 0) break;
        const pid_t server = spawn(
            {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1800x24", "-nolisten", "tcp"});
        close(fds[1]);
        char buf[16] = {};
        const ssize_t got = read(fds[0], buf, sizeof buf - 1);
        close(fds[0]);
        if (server <= 0 || got <= 0) {
            state.SkipWithError("Xvfb did not start");
            return;
        }
        std::string number(buf, static_cast<size_t>(got));
        while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
        const std::string display = ":" + number;
        const pid_t game = spawn(
            {sproutPath(), "--data-dir", data, "--script", script, "--seed", "3", "--clock", "1700000000"},
            {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"});
        // The yardstick beside it on the same display, measured over the same seconds.
        const pid_t minimal = spawn({buildDir() + "/bench/minimal_window"}, {"DISPLAY=" + display});
        // The script's frames run in real time: the field and its box come within a few seconds.
        std::this_thread::sleep_for(std::chrono::seconds(8));
        const long game0 = cpuTicks(game), server0 = cpuTicks(server), minimal0 = cpuTicks(minimal);
        const auto t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const long game1 = cpuTicks(game), server1 = cpuTicks(server), minimal1 = cpuTicks(minimal);
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        const long residentKib = statusField(game, "VmRSS:"), threadCount = statusField(game, "Threads:");
        kill(game, SIGTERM);
        waitFor(game);
        kill(minimal, SIGTERM);
        waitFor(minimal);
        kill(server, SIGTERM);
        waitFor(server);
        if (game0 < 0 || game1 < 0) {
            state.SkipWithError("the game did not keep running in the window");
            return;
        }
        gameShare += double(game1 - game0) / double(ticksPerSecond) / wall;
        serverShare += double(server1 - server0) / double(ticksPerSecond) / wall;
        if (minimal0 >= 0 && minimal1 >= 0) minimalShare += double(minimal1 - minimal0) / double(ticksPerSecond) / wall;
        resident += double(residentKib) / 1024.0;
        threads += double(threadCount);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["game_core_share_pct"] = gameShare / n * 100.0;
    state.counters["xvfb_core_share_pct"] = serverShare / n * 100.0;
    state.counters["minimal_window_core_share_pct"] = minimalShare / n * 100.0;
    if (minimalShare > 0) state.counters["game_per_minimal_window"] = gameShare / minimalShare;
    state.counters["game_resident_mib"] = resident / n;
    state.counters["game_threads"] = threads / n;
}
BENCHMARK(BM_WindowIdleOnTheFieldUnderXvfb)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
