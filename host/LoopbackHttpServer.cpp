/*
 * Runs a one-thread HTTP loop on the loopback address. start() prepares the listening socket and a
 * wake pipe before it launches the thread, acceptLoop waits on both and serves one connection at a
 * time, and stop() signals the thread and joins it before closing the descriptors. A slow client
 * or handler therefore holds up the next connection.
 */
#include "LoopbackHttpServer.h"

#include "engine/Log.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {

namespace {

const char* reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 204: return "No Content";
        case 302: return "Found";
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 431: return "Request Header Fields Too Large";
        default: return "Error";
    }
}

// send may take only part of the bytes, so the loop goes on from where it stopped and gives up on
// an error or timeout. MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE, whose
// default action ends the process.
void sendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            return;
        }
        sent += static_cast<std::size_t>(n);
    }
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : m_handler(std::move(handler)) {}

LoopbackHttpServer::~LoopbackHttpServer() { stop(); }

bool LoopbackHttpServer::start(uint16_t port, std::string* error) {
    // Ends an earlier run first: assigning to a std::thread that is still joinable would terminate
    // the process.
    stop();
    auto fail = [&](const char* what) {
        // errno is read before close, which could change it.
        if (error) *error = std::string(what) + ": " + std::strerror(errno);
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
        return false;
    };
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) return fail("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return fail("bind");
    if (::listen(m_fd, 16) != 0) return fail("listen");
    socklen_t length = sizeof address;
    // With port 0 the system chooses at bind, so the real number is read back here for getPort and
    // getBaseUrl.
    if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return fail("getsockname");
    m_port = ntohs(address.sin_port);
    if (::pipe2(m_wake, O_CLOEXEC) != 0) return fail("pipe");
    m_stopping = false;
    m_thread = std::thread([this] { acceptLoop(); });
    return true;
}

void LoopbackHttpServer::stop() {
    if (m_thread.joinable()) {
        m_stopping = true;
        const char byte = 1;
        // The poll has no timeout, so the flag alone would go unseen until the next connection;
        // the byte wakes it at once.
        [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &byte, 1);
        m_thread.join();
    }
    for (int& fd : m_wake) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

std::string LoopbackHttpServer::getBaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }

void LoopbackHttpServer::acceptLoop() {
    while (!m_stopping) {
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (m_stopping || (fds[1].revents & POLLIN)) return;
        if (!(fds[0].revents & POLLIN)) continue;
        const int client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        serve(client);
        ::close(client);
    }
}

void LoopbackHttpServer::serve(int fd) {
    // Without these limits a silent client would block the only thread, and with it the join in
    // stop().
    timeval timeout{kReadTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    std::string head;
    char buffer[2048];
    Response response;
    while (head.find("\r\n\r\n") == std::string::npos) {
        // Tested before each read, so the head can pass the limit by at most one buffer.
        if (head.size() > kMaxHeadBytes) {
            response.status = 431;
            break;
        }
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            return;  // gone or too slow: nothing to answer
        }
        head.append(buffer, static_cast<std::size_t>(n));
    }
    // A status still at 200 means the whole head arrived.
    if (response.status == 200) {
        const auto lineEnd = head.find("\r\n");
        const std::string line = head.substr(0, lineEnd);
        // In "GET /a HTTP/1.1" the spaces stand at 3 and 6, so the target is the two characters
        // from 4, "/a". A line with fewer than two spaces is answered with 400.
        const auto first = line.find(' ');
        const auto second = first == std::string::npos ? std::string::npos : line.find(' ', first + 1);
        if (second == std::string::npos) {
            response.status = 400;
        } else if (line.substr(0, first) != "GET") {
            response.status = 405;
        } else {
            response = m_handler(line.substr(first + 1, second - first - 1));
        }
    }
    if (response.status >= 400 && response.body.empty()) response.body = reason(response.status);
    std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " + reason(response.status) + "\r\n";
    out += "Content-Type: " + response.contentType + "\r\n";
    out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    for (const auto& [name, value] : response.headers) out += name + ": " + value + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += response.body;
    sendAll(fd, out);
}

}  // namespace host
