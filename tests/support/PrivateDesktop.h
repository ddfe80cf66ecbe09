// Header only. A desktop of the test's own for the window tests: an Xvfb server on a free display number (Xvfb picks
// it and reports it) with openbox managing its windows, as a player's desktop places, decorates, resizes and
// full-screens the game's window (or the bare server, for a test that needs no window manager). Both are stopped
// with the object. `display()` is empty when Xvfb cannot start (no
// Xvfb installed, no room for a server): the test then skips with `skipReason()`.
// Test thread only.
#pragma once

#include <cerrno>
#include <cstdio>
#include <initializer_list>
#include <vector>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace sprout::test {

class PrivateDesktop {
public:
    enum class kManager { kOpenbox, kNone };

    PrivateDesktop(int width = 1280, int height = 1024, kManager manager = kManager::kOpenbox) {
        // Several test processes may start servers at once; one that fails to come up is tried again.
        for (int attempt = 0; attempt < 3 && m_display.empty(); ++attempt) startServer(width, height);
        if (m_display.empty() || manager == kManager::kNone) return;
        m_wm = spawn({"openbox", "--sm-disable"});
        // openbox takes the screen when it has set its own property on the root window; give it that long.
        for (int i = 0; i < 100 && !managed(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~PrivateDesktop() {
        stop(m_wm);
        stop(m_server);
    }
    PrivateDesktop(const PrivateDesktop&) = delete;
    PrivateDesktop& operator=(const PrivateDesktop&) = delete;

    // ":N", or empty when no server runs.
    const std::string& display() const { return m_display; }
    bool hasWindowManager() const { return m_wm > 0 && managed(); }
    std::string skipReason() const {
        return m_display.empty() ? "Xvfb could not start here: the window tests need it (scripts/setup installs it)"
                                 : "openbox could not manage the test's display (scripts/setup installs it)";
    }

    // Runs a command of the X tools (xdotool, xwininfo, xprop) on this display; its standard output.
    std::string run(const std::string& command) const {
        const std::string line = "DISPLAY=" + m_display + " " + command + " 2>/dev/null";
        std::string out;
        if (FILE* pipe = popen(line.c_str(), "r")) {
            char buffer[512];
            size_t n;
            while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
            pclose(pipe);
        }
        return out;
    }

private:
    bool managed() const { return run("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos; }

    void startServer(int width, int height) {
        int fds[2];
        if (pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The server writes its display number and a newline once it listens; a signal may cut a read short.
        std::string number;
        while (pid > 0 && number.find('\n') == std::string::npos) {
            char buffer[16];
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            number.append(buffer, std::size_t(n));
        }
        close(fds[0]);
        while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
        if (number.empty()) {
            stop(pid);
            return;
        }
        m_server = pid;
        m_display = ":" + number;
    }

    pid_t spawn(std::initializer_list<const char*> argv) const {
        const pid_t pid = fork();
        if (pid == 0) {
            setenv("DISPLAY", m_display.c_str(), 1);
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            std::vector<char*> args;
            for (const char* a : argv) args.push_back(const_cast<char*>(a));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        return pid;
    }

    static void stop(pid_t pid) {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }

    pid_t m_server = -1;
    pid_t m_wm = -1;
    std::string m_display;
};

}  // namespace sprout::test
