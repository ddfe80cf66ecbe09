/*
 * Answers HTTP requests on a loopback socket from handlers or files and keeps a record of what was
 * asked. The accept thread turns each connection into a thread that reads one request, records it,
 * looks up a response, sends it and closes. A single mutex guards the handlers, the folder and the
 * record, and its condition variable wakes both tests waiting for requests and delayed responses.
 * Shutdown sets the stop flag first, then wakes the waits, then joins the accept thread before the
 * connection threads, since only the accept thread adds connections.
 */
#include "HttpTestServer.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sprout::test {
namespace {

// Checked before each further read while the end of the head is missing, so up to 65536 + 4096
// bytes can be held before the connection is given up.
constexpr std::size_t kMaxHeadBytes = 64 * 1024;

const char* reasonFor(int status) {
    switch (status) {
        case 200: return "OK";
        case 204: return "No Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 304: return "Not Modified";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        // A status outside the list still gives a well-formed status line, for example "HTTP/1.1
        // 418 Status".
        default: return "Status";
    }
}

// The extension match is case-sensitive: "a.png" gives image/png, while "a.PNG" or a name without
// a dot falls through to the binary type.
std::string contentTypeFor(const std::string& path) {
    const auto dot = path.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
    if (ext == "json") return "application/json";
    if (ext == "html") return "text/html; charset=utf-8";
    if (ext == "txt") return "text/plain; charset=utf-8";
    if (ext == "png") return "image/png";
    if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
    if (ext == "zip") return "application/zip";
    return "application/octet-stream";
}

// Turns "%2F" into "/" and copies an incomplete or non-hex escape such as "%2" or "%zz" unchanged.
// A "+" stays a plus.
std::string percentDecode(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The casts matter because isxdigit is undefined for negative char values, which bytes
        // above 127 can be.
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

bool sendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL makes a client that
        // hung up an error return here instead of a SIGPIPE that would end the test process.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

}  // namespace

std::string HttpTestServer::Request::header(const std::string& name) const {
    for (const auto& [k, v] : headers) {
        if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
    }
    return {};
}

HttpTestServer::HttpTestServer() {
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0) throw std::runtime_error("HttpTestServer: socket failed");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, which getsockname reads back after the bind, so
    // parallel tests don't collide.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listenFd, 64) != 0 ||
        ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        ::pipe2(m_wakeFds, O_CLOEXEC) != 0) {
        // The text is taken before close, which may overwrite errno.
        const std::string why = std::strerror(errno);
        ::close(m_listenFd);
        throw std::runtime_error("HttpTestServer: cannot listen on 127.0.0.1: " + why);
    }
    m_port = ntohs(addr.sin_port);
    // Started last, because the loop uses the sockets and the pipe at once.
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

HttpTestServer::~HttpTestServer() {
    m_stopping = true;
    {
        // Notifying under the mutex means a waiter that has just seen the flag unset is already
        // asleep, so it can't miss this wake-up.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_changed.notify_all();
    }
    const char byte = 1;
    // Ends the accept thread's poll at once instead of after its timeout. The byte is never read,
    // so the pipe stays readable.
    [[maybe_unused]] const ssize_t n = ::write(m_wakeFds[1], &byte, 1);
    m_acceptThread.join();
    for (Connection& c : m_connections) c.thread.join();
    ::close(m_listenFd);
    ::close(m_wakeFds[0]);
    ::close(m_wakeFds[1]);
}

std::string HttpTestServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }

std::string HttpTestServer::url(const std::string& path) const { return baseUrl() + path; }

void HttpTestServer::serveDirectory(const std::string& directory) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_directory = directory;
    // Request paths begin with a slash, so "/srv/pub/" is kept as "/srv/pub" and joins to
    // "/srv/pub/a.json".
    if (!m_directory.empty() && m_directory.back() == '/') m_directory.pop_back();
}

void HttpTestServer::setHandler(const std::string& path, Handler handler) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handlers[path] = std::move(handler);
}

void HttpTestServer::setResponse(const std::string& path, Response response) {
    // The lambda holds its own copy and returns a fresh one for each request. No lock is taken
    // here because setHandler takes it and the mutex is not recursive.
    setHandler(path, [response](const Request&) { return response; });
}

void HttpTestServer::removeHandler(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handlers.erase(path);
}

void HttpTestServer::setDefaultHandler(Handler handler) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_defaultHandler = std::move(handler);
}

std::vector<HttpTestServer::Request> HttpTestServer::requests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

std::vector<std::string> HttpTestServer::requestedPaths() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> paths;
    for (const Request& r : m_requests) paths.push_back(r.path);
    return paths;
}

std::size_t HttpTestServer::requestCount(const std::string& path) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::size_t n = 0;
    for (const Request& r : m_requests) n += r.path == path ? 1 : 0;
    return n;
}

void HttpTestServer::clearRequests() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.clear();
}

bool HttpTestServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    // A stopping server also ends the wait, so the count is tested again: the result is true only
    // if enough requests are stored. Requests removed by clearRequests no longer count.
    return m_changed.wait_for(lock, timeout, [&] { return m_requests.size() >= count || m_stopping; }) &&
           m_requests.size() >= count;
}

uint16_t HttpTestServer::closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 1 is the fallback when no socket or port can be had.
    if (fd < 0) return 1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    uint16_t port = 1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        port = ntohs(addr.sin_port);
    }
    ::close(fd);  // bound but never listening: connections are refused
    return port;
}

void HttpTestServer::reapFinished() {
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        // The flag is set as the thread's last step, so this join hardly waits. Joining must come
        // before erase, since destroying a joinable std::thread terminates the process.
        if (it->done->load()) {
            it->thread.join();
            it = m_connections.erase(it);
        } else {
            ++it;
        }
    }
}

void HttpTestServer::acceptLoop() {
    while (!m_stopping) {
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_wakeFds[0], POLLIN, 0}};
        // The one-second timeout lets finished threads be reaped even when no client connects.
        const int ready = ::poll(fds, 2, 1000);
        reapFinished();
        if (ready <= 0 || m_stopping) continue;
        if (!(fds[0].revents & POLLIN)) continue;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Shared between the thread and the list entry, so the flag keeps its address when the
        // vector moves its entries.
        auto done = std::make_shared<std::atomic<bool>>(false);
        m_connections.push_back({std::thread([this, fd, done] {
                                     serveConnection(fd);
                                     ::close(fd);
                                     done->store(true);
                                 }),
                                 done});
    }
}

void HttpTestServer::serveConnection(int fd) {
    // Read the head (and a Content-Length body), giving up when the server stops.
    std::string data;
    std::size_t headEnd = std::string::npos;
    auto readMore = [&]() -> bool {
        while (!m_stopping) {
            pollfd p{fd, POLLIN, 0};
            // Waits in 200 ms slices so that an idle client can't hold up shutdown for longer than
            // that.
            const int ready = ::poll(&p, 1, 200);
            if (ready < 0 && errno != EINTR) return false;
            if (ready <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            data.append(buffer, static_cast<std::size_t>(n));
            return true;
        }
        return false;
    };
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
        if (data.size() > kMaxHeadBytes || !readMore()) return;
    }

    Request request;
    std::istringstream head(data.substr(0, headEnd));
    std::string line;
    std::getline(head, line);
    std::istringstream requestLine(trim(line));
    std::string version;
    requestLine >> request.method >> request.target >> version;
    while (std::getline(head, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        request.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    }
    const auto q = request.target.find('?');
    // The query is cut off before decoding, so an escaped question mark stays in the path:
    // "/a%3Fb?t=1" gives path "/a?b" and query "t=1".
    request.path = percentDecode(request.target.substr(0, q));
    if (q != std::string::npos) request.query = request.target.substr(q + 1);
    std::size_t bodyLength = 0;
    const std::string lengthText = request.header("Content-Length");
    if (!lengthText.empty()) bodyLength = std::strtoul(lengthText.c_str(), nullptr, 10);
    // The 4 is the blank-line separator. With a head of 100 bytes and a Content-Length of 5,
    // reading goes on until 109 bytes are in. If the client closes early, the shorter body is
    // still recorded and answered.
    while (data.size() < headEnd + 4 + bodyLength) {
        if (!readMore()) break;
    }
    request.body = data.substr(headEnd + 4, bodyLength);

    {
        // Recorded before the response is worked out, so a test can see a request whose answer is
        // delayed or dropped.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(request);
        m_changed.notify_all();
    }

    const Response response = respond(request);
    if (response.delay.count() > 0) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // New requests notify the same condition variable. The predicate sends the wait back to
        // sleep for the rest of the delay, and the mutex is free meanwhile.
        m_changed.wait_for(lock, response.delay, [&] { return m_stopping.load(); });
    }
    if (m_stopping || response.dropConnection) return;

    std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " + reasonFor(response.status) + "\r\n";
    out += "Content-Type: " + response.contentType + "\r\n";
    out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    out += "Connection: close\r\n";
    for (const auto& [k, v] : response.headers) out += k + ": " + v + "\r\n";
    out += "\r\n";
    // The length header above already gives the full size: a 1000-byte body cut after 10 announces
    // 1000 and sends 10. A limit beyond the body sends it whole.
    const std::size_t bodyBytes = response.truncateAfter ? std::min(*response.truncateAfter, response.body.size())
                                                         : response.body.size();
    if (request.method != "HEAD") out.append(response.body, 0, bodyBytes);
    sendAll(fd, out.data(), out.size());
    ::shutdown(fd, SHUT_WR);
}

HttpTestServer::Response HttpTestServer::respond(const Request& request) {
    // The handler is copied out and called without the lock, so it may call the server's own
    // methods, and replacing or removing it during the call does no harm to that call.
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_handlers.find(request.path);
        if (it != m_handlers.end()) {
            handler = it->second;
        } else {
            handler = m_defaultHandler;
        }
    }
    // An empty handler stored for a path goes on to the folder and does not try the default
    // handler.
    if (handler) return handler(request);
    return fromDirectory(request);
}

HttpTestServer::Response HttpTestServer::fromDirectory(const Request& request) const {
    std::string directory;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        directory = m_directory;
    }
    const Response notFound = Response::withStatus(404, "not found");
    if (directory.empty() || request.path.empty() || request.path.front() != '/') return notFound;
    std::size_t start = 1;
    while (start <= request.path.size()) {
        const auto end = std::min(request.path.find('/', start), request.path.size());
        // The path is already decoded, so "%2e%2e" is caught too. In "/a/../b" the second part
        // spans 3 to 5 and gives 403, while "/a..b" is one ordinary name.
        if (request.path.compare(start, end - start, "..") == 0 && end - start == 2) {
            return Response::withStatus(403, "forbidden");
        }
        start = end + 1;
    }
    const std::string file = directory + request.path;
    struct stat st {};
    // Directories are answered with 404 as well, since there is no index page or listing.
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return notFound;
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return Response::ok(ss.str(), contentTypeFor(file));
}

}  // namespace sprout::test
