// The ranking service of the source tree (server/ranking/run, with a Redis of its own) as a child process on
// 127.0.0.1, for the play tests that speak to it: the build's published master data, its clock fixed, and any
// further options of run. Header-only, for the play tests (it needs SPROUT_RANKING_SERVICE_DIR).
#pragma once

#include "SproutRun.h"

#include "HttpTestServer.h"
#include "SproutSettings.h"
#include "TempDir.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace playtest {

// server/ranking/run as a child process on a free port (or `port`), with the build's published master data and
// its clock at `clock`. Stopped with SIGTERM (which stops its Redis too, its data kept in `dir`
// for a service started there again) when the object goes.
class RankingServiceProcess {
public:
    RankingServiceProcess(const sprout::test::TempDir& dir, double clock, int port = 0,
                          const std::vector<std::string>& extraArgs = {})
        : m_port(port > 0 ? port : sprout::test::HttpTestServer::closedPort()) {
        const std::string log = dir.file("service.log");
        std::vector<std::string> argv = {SPROUT_RANKING_PYTHON,
                                         std::string(SPROUT_RANKING_SERVICE_DIR) + "/run",
                                         "--port",
                                         std::to_string(m_port),
                                         "--data",
                                         dir.file("service-data"),
                                         "--master",
                                         SPROUT_BUILD_MASTER_DIR,
                                         "--workers",
                                         "2",
                                         "--clock",
                                         std::to_string(static_cast<long long>(clock))};
        argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
        std::vector<char*> cargs;
        for (auto& a : argv) cargs.push_back(a.data());
        cargs.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&m_pid, cargs[0], &actions, nullptr, cargs.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (m_pid > 0 && std::chrono::steady_clock::now() < deadline) {
            m_log = playtest::readFile(log);
            if (m_log.find("ranking: serving") != std::string::npos) {
                m_ready = true;
                break;
            }
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~RankingServiceProcess() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        for (int i = 0; i < 400 && waitpid(m_pid, nullptr, WNOHANG) != m_pid; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (kill(m_pid, 0) == 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool isReady() const { return m_ready; }
    const std::string& startLog() const { return m_log; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    int port() const { return m_port; }

private:
    int m_port;
    pid_t m_pid = -1;
    bool m_ready = false;
    std::string m_log;
};

}  // namespace playtest
