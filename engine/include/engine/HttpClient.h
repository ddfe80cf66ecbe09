// The engine's HTTP client: requests (GET, and POST or PUT with a body) run on one network worker thread (libcurl's multi interface, every
// transfer at once), and each completion callback runs later on the engine thread, posted through
// EngineThreadQueue, so it may touch nodes and game state. Nothing here blocks the engine thread on the network.
//
// "file://" addresses read a local file on the worker instead (the game's default master data is a folder of
// published files): 200 with the bytes, 404 when there is no such file. Only http, https and file addresses are
// taken; redirects are followed (at most 5) to http and https only.
//
// Owns the worker thread and every curl handle (RAII). The worker starts with the first request; shutdown() (and
// the destructor) cancels what is pending, whose callbacks then never run (they are destroyed by the cancelling
// call, on its thread), and joins the worker. A later request starts it again. Any thread may call send() and
// cancel(); callbacks always run on the engine thread, and a callback that ran is destroyed there too, right after
// it returns, with whatever it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace engine {

struct HttpRequest {
    std::string url;
    // "GET", "POST" or "PUT"; only GET reads file:// addresses. POST and PUT send `body` as it stands.
    std::string method = "GET";
    std::string body;
    // Extra request headers, sent as given.
    std::vector<std::pair<std::string, std::string>> headers;
    // Override the client's defaults for this request (seconds; 0 or less means no limit for the total).
    std::optional<double> connectTimeout;
    std::optional<double> timeout;
    // Bodies beyond this many bytes fail the request; unset, the client's limit applies.
    std::optional<std::size_t> maxResponseSize;
    // Names the request in log lines ("version", "native ad").
    std::string tag;
    // False: a failure is the caller's to report, and the client logs nothing of it.
    bool logFailure = true;
};

struct HttpResponse {
    uint64_t requestId = 0;
    std::string url;
    // The HTTP status of the final response; 0 when none arrived (refused, timed out, bad address).
    long statusCode = 0;
    std::vector<uint8_t> body;
    // Response headers of the final response in arrival order, names as sent.
    std::vector<std::pair<std::string, std::string>> headers;
    // Empty exactly when isSuccess(): otherwise what went wrong ("HTTP 404", curl's text for a refused
    // connection or a timeout, "response cut short", ...).
    std::string errorText;

    // A complete response with a 2xx status.
    bool isSuccess() const { return errorText.empty() && statusCode >= 200 && statusCode < 300; }
    // First header of that name, case-insensitive; empty when absent.
    std::string getHeader(const std::string& name) const;
    std::string getBodyAsString() const { return std::string(body.begin(), body.end()); }
};

class HttpClient {
public:
    using Callback = std::function<void(const HttpResponse&)>;

    // The game's client (shut down at process exit).
    static HttpClient* getInstance();

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;
    HttpClient(HttpClient&&) = delete;
    HttpClient& operator=(HttpClient&&) = delete;

    // Queues a GET; returns its id (never 0). The callback runs once, on the engine thread, unless the request is
    // cancelled first. A malformed or unsupported address completes with an error, never throws.
    uint64_t send(HttpRequest request, Callback callback);
    uint64_t get(const std::string& url, Callback callback);
    // Cancels a request that has not had its callback run yet; true when it was still pending.
    bool cancel(uint64_t requestId);
    // Cancels everything pending and joins the worker. Safe to call twice.
    void shutdown();

    // Defaults for requests that do not set their own: connect 10 s, total 30 s.
    void setConnectTimeout(double seconds);
    double getConnectTimeout() const;
    void setTimeout(double seconds);
    double getTimeout() const;
    // Bodies beyond this many bytes fail the request (default 64 MiB).
    void setMaxResponseSize(std::size_t bytes);
    std::size_t getMaxResponseSize() const;

    // Requests whose callbacks have not run yet (queued, in flight, or waiting on the engine thread).
    std::size_t getPendingCount() const;
    // Blocks until no request is left queued or on the worker (each finished one waits on the engine thread for
    // its callback, or was cancelled), at most `maxSeconds`; true when none is left. The client is an answer
    // source of the engine's queue: headless frames settle it before they drain, so that a response lands on the
    // same frame however fast the frames run; the requests' own timeouts bound the wait. Any thread but the
    // worker's.
    bool waitForTransfers(double maxSeconds);

    struct Job;    // one request on its way
    struct State;  // what the worker, the callers and the posted completions share

private:
    void workerLoop();

    std::shared_ptr<State> m_state;
    std::mutex m_workerMutex;  // serialises starting and joining the worker
    std::thread m_worker;
    uint64_t m_answerSource = 0;
};

}  // namespace engine
