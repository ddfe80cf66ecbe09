/*
 * Passes HTTP requests to the shared HttpClient and hands each response, failed or not, to the
 * caller's callback together with that client. getData builds a request from an address and logs a
 * failure; send takes a finished request and returns the id that cancel accepts.
 */
#include "master/ApiCenter.h"

#include "engine/HttpClient.h"
#include "engine/Log.h"

ApiCenter* ApiCenter::m_mySingleton = nullptr;

ApiCenter* ApiCenter::getInstance() {
    if (!m_mySingleton) m_mySingleton = new ApiCenter();
    return m_mySingleton;
}

void ApiCenter::getData(const std::string& url, Callback callback, bool release) {
    getData(url, std::move(callback), 0.0f, release);
}

void ApiCenter::getData(const std::string& url, Callback callback, float connectTimeout, bool) {
    engine::HttpClient* client = engine::HttpClient::getInstance();
    // Set on the shared client, not on this request; zero or less leaves the client's current
    // setting alone.
    if (connectTimeout > 0.0f) client->setConnectTimeout(connectTimeout);
    engine::HttpRequest request;
    request.url = url;
    request.tag = "master data";
    // The address and callback are captured by value because the response may arrive after this
    // call has returned.
    client->send(std::move(request),
                 [client, url, callback = std::move(callback)](const engine::HttpResponse& response) {
                     if (!response.isSuccess())
                         engine::Log::warning("GET %s failed: %s", url.c_str(), response.errorText.c_str());
                     if (callback) callback(client, response);
                 });
}

uint64_t ApiCenter::send(engine::HttpRequest request, Callback callback) {
    engine::HttpClient* client = engine::HttpClient::getInstance();
    return client->send(std::move(request),
                        [client, callback = std::move(callback)](const engine::HttpResponse& response) {
                            if (callback) callback(client, response);
                        });
}

void ApiCenter::cancel(uint64_t requestId) {
    // An id of 0 stands for no request and is ignored.
    if (requestId != 0) engine::HttpClient::getInstance()->cancel(requestId);
}
