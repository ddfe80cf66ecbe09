#include "ProcessLauncher.h"

#include "engine/Log.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace host {
namespace {

bool spawn(const std::vector<std::string>& argv, pid_t* pid) {
    if (argv.empty() || argv[0].empty()) return false;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The game ignores broken pipes; the programs it starts (a browser opener, a notifier) get the usual default.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    const int rc = posix_spawnp(pid, args[0], nullptr, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) {
        engine::Log::warning("could not start %s: %s", argv[0].c_str(), std::strerror(rc));
        return false;
    }
    return true;
}

int waitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        // A signal only interrupts the wait; the child is still to be collected.
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

bool ProcessLauncher::launch(const std::vector<std::string>& argv, std::function<void(int status)> onExit) {
    pid_t pid = 0;
    if (!spawn(argv, &pid)) return false;
    std::thread([pid, onExit = std::move(onExit)] {
        const int status = waitFor(pid);
        if (onExit) onExit(status);
    }).detach();
    return true;
}

int ProcessLauncher::run(const std::vector<std::string>& argv) {
    pid_t pid = 0;
    if (!spawn(argv, &pid)) return -1;
    return waitFor(pid);
}

}  // namespace host
