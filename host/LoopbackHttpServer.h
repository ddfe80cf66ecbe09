// LoopbackHttpServer: a very small HTTP/1.1 server on 127.0.0.1 for the host's own services (the house-ad
// service answers the game's native-ad requests with it). GET only; one request per connection ("Connection:
// close"); a request head larger than kMaxHeadBytes, a slow client (kReadTimeoutSeconds) or anything but GET is
// answered with an error and closed. Never reachable from another machine.
//
// Owns its socket and its one thread, which accepts and serves connections in turn; start() binds and starts it,
// stop() (and the destructor) closes the socket and joins the thread. The handler runs on that thread: what it
// touches must be safe there.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace host {

class LoopbackHttpServer {
public:
    struct Response {
        int status = 200;
        std::string contentType = "text/plain; charset=utf-8";
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
    };
    // The request target as sent ("/n/v1/?sid=..."); returns the answer.
    using Handler = std::function<Response(const std::string& target)>;

    static constexpr std::size_t kMaxHeadBytes = 16 * 1024;
    static constexpr int kReadTimeoutSeconds = 3;

    explicit LoopbackHttpServer(Handler handler);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // Listens on 127.0.0.1:port (0: a port the system picks); false with the reason when it cannot.
    bool start(uint16_t port, std::string* error = nullptr);
    void stop();
    bool isRunning() const { return m_fd >= 0; }
    uint16_t getPort() const { return m_port; }
    // "http://127.0.0.1:PORT"
    std::string getBaseUrl() const;

private:
    void acceptLoop();
    void serve(int fd);

    Handler m_handler;
    int m_fd = -1;
    int m_wake[2] = {-1, -1};
    uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

}  // namespace host
