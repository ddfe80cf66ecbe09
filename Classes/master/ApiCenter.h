// ApiCenter: issues the game's HTTP GET requests through the engine's HTTP client and hands each answer back on
// the engine thread, whether the request succeeded or not.
//
// A process-wide singleton without state of its own (created on first use, never destroyed); the client and its
// worker belong to the engine. Call from the engine thread; callbacks run there too.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace engine {
class HttpClient;
struct HttpRequest;
struct HttpResponse;
}  // namespace engine

class ApiCenter {
public:
    // The client that ran the request and its response (check response.isSuccess()).
    using Callback = std::function<void(engine::HttpClient* client, const engine::HttpResponse& response)>;

    static ApiCenter* getInstance();

    // GET `url`; `callback` runs once on the engine thread when the request completes. `release`: the request
    // object is let go as soon as it is sent (our client keeps what it needs, so both forms behave alike).
    void getData(const std::string& url, Callback callback, bool release);
    // The same with a connect timeout in seconds, applied to the client's default first when it is above 0.
    void getData(const std::string& url, Callback callback, float connectTimeout, bool release);
    // GET with the request's own timeouts, size limit, tag and logging (answers from outside are the caller's to
    // judge and report); returns the request's id for cancel().
    uint64_t send(engine::HttpRequest request, Callback callback);
    // Drops a pending request: its callback never runs. Unknown or finished ids are ignored.
    void cancel(uint64_t requestId);

    ApiCenter(const ApiCenter&) = delete;
    ApiCenter& operator=(const ApiCenter&) = delete;

private:
    ApiCenter() = default;
    ~ApiCenter() = default;

    static ApiCenter* m_mySingleton;
};
