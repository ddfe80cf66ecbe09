// ProcessLauncher: starts helper programs of the desktop (xdg-open, notify-send) with posix_spawnp and an argument
// vector. Nothing goes through a shell, so no argument (a URL, a notification text) is ever interpreted as a
// command. Owns nothing after the call: a detached reaper collects each child so none is left a zombie.
// Any thread may call it.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace host {

class ProcessLauncher {
public:
    // Starts argv[0] (looked up in PATH) with the arguments as given; returns false (and logs) when the
    // program cannot be started. The child is reaped in the background, which then hands its exit status (-1 when
    // it was killed) to `onExit`, on the reaper's thread.
    static bool launch(const std::vector<std::string>& argv, std::function<void(int status)> onExit = nullptr);
    // Starts the program and waits for it; returns its exit status, or -1 when it could not start or was killed.
    static int run(const std::vector<std::string>& argv);
};

}  // namespace host
