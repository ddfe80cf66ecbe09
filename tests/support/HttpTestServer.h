// A small real HTTP/1.1 server on 127.0.0.1 for tests: it listens on an ephemeral port from construction until
// destruction, serves a folder and/or handlers, records every request, and can answer with any status, a delay,
// a body cut short or a dropped connection. One thread accepts, one thread serves each connection; every
// response closes its connection ("Connection: close"). No engine code is used, so any test program may link it.
//
// Thread-safety: every method may be called from any thread while the server runs; handlers run on the
// server's connection threads, so a handler touching test state must lock it itself.
//
// Usage:
//   sprout::test::HttpTestServer server;                       // listening once constructed
//   server.serveDirectory(publishedDir);                       // GET /prd/version.json -> publishedDir/prd/version.json
//   using Response = sprout::test::HttpTestServer::Response;
//   server.setResponse("/missing", Response::withStatus(404, "nope"));
//   server.setResponse("/slow", Response::ok("late").delayedBy(std::chrono::seconds(5)));
//   server.setResponse("/cut", Response::ok(std::string(1000, 'x')).truncatedAfter(10));
//   server.setResponse("/v", Response::ok("{}", "application/json").withHeader("Date", "Sun, 06 Nov 1994 08:49:37 GMT"));
//   server.setHandler("/echo", [](const HttpTestServer::Request& r) { return Response::ok(r.query); });
//   std::string url = server.url("/prd/version.json");       // "http://127.0.0.1:PORT/prd/version.json"
//   ...
//   EXPECT_EQ(server.requestedPaths(), (std::vector<std::string>{"/prd/version.json"}));
//
// Lookup order for a request: the handler or response set for its exact path (query excluded), then the default
// handler, then the served folder, then 404 "not found". A served-folder path with a ".." part is answered 403.
// No Date header is sent unless a response lists one, so a test controls what a clock check sees.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace sprout::test {

class HttpTestServer {
public:
    struct Request {
        std::string method;  // "GET"
        std::string target;  // as sent: "/prd/version.json?t=1"
        std::string path;    // percent-decoded, query removed: "/prd/version.json"
        std::string query;   // after '?', as sent: "t=1"
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;  // read by Content-Length
        // First header of that name (case-insensitive), or empty.
        std::string header(const std::string& name) const;
    };

    struct Response {
        int status = 200;
        std::string body;
        std::string contentType = "application/octet-stream";
        // Extra headers ("Date", "Cache-Control", ...), sent as given after the standard ones.
        std::vector<std::pair<std::string, std::string>> headers;
        // Wait this long before sending anything (cut short when the server stops).
        std::chrono::milliseconds delay{0};
        // Announce the full Content-Length but send only this many body bytes, then close.
        std::optional<std::size_t> truncateAfter;
        // Close the connection without answering at all.
        bool dropConnection = false;

        // Builders (designated initialisers of this struct trip -Wmissing-field-initializers in g++ 12).
        static Response ok(std::string body, std::string contentType = "application/octet-stream") {
            return withStatus(200, std::move(body), std::move(contentType));
        }
        static Response withStatus(int status, std::string body = {}, std::string contentType = "text/plain") {
            Response r;
            r.status = status;
            r.body = std::move(body);
            r.contentType = std::move(contentType);
            return r;
        }
        static Response dropped() {
            Response r;
            r.dropConnection = true;
            return r;
        }
        Response withHeader(std::string name, std::string value) && {
            headers.emplace_back(std::move(name), std::move(value));
            return std::move(*this);
        }
        Response delayedBy(std::chrono::milliseconds d) && {
            delay = d;
            return std::move(*this);
        }
        Response truncatedAfter(std::size_t bytes) && {
            truncateAfter = bytes;
            return std::move(*this);
        }
    };

    using Handler = std::function<Response(const Request&)>;

    // Binds 127.0.0.1 on a port the system picks and starts accepting. Throws std::runtime_error if it cannot.
    HttpTestServer();
    // Stops accepting, cuts delays short and joins every thread.
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;
    HttpTestServer(HttpTestServer&&) = delete;
    HttpTestServer& operator=(HttpTestServer&&) = delete;

    uint16_t port() const { return m_port; }
    // "http://127.0.0.1:PORT"
    std::string baseUrl() const;
    // baseUrl() + path (path starts with '/').
    std::string url(const std::string& path) const;

    // Serves files below `directory` for GET paths no handler takes (content type from the extension).
    void serveDirectory(const std::string& directory);
    void setHandler(const std::string& path, Handler handler);
    void setResponse(const std::string& path, Response response);
    void removeHandler(const std::string& path);
    // Answers every path that has no handler of its own (before the served folder).
    void setDefaultHandler(Handler handler);

    // Every request received, in arrival order (a request counts once its head has been read).
    std::vector<Request> requests() const;
    std::vector<std::string> requestedPaths() const;
    std::size_t requestCount(const std::string& path) const;
    void clearRequests();
    // Blocks the calling thread until `count` requests have arrived in total, or the timeout passes.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;

    // A port on 127.0.0.1 that nothing listens on at the time of the call (bound, then closed).
    static uint16_t closedPort();

private:
    void acceptLoop();
    void serveConnection(int fd);
    Response respond(const Request& request);
    Response fromDirectory(const Request& request) const;
    void reapFinished();

    int m_listenFd = -1;
    int m_wakeFds[2] = {-1, -1};
    uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::string m_directory;
    std::map<std::string, Handler> m_handlers;
    Handler m_defaultHandler;
    std::vector<Request> m_requests;

    std::thread m_acceptThread;
    struct Connection {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Connection> m_connections;  // accept thread only, until the destructor joins them
};

}  // namespace sprout::test
