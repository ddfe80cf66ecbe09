/*
 * Gets a server's clock reading over HTTP and passes it to a callback, unless a replacement
 * fetcher is set, in which case that fetcher takes over the whole request, the callback included.
 */
#include "util/TimeCheckSource.h"

#include <utility>

#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "util/TimeUtil.h"

namespace VDUtil {
namespace {

TimeCheckSource::Fetcher& customFetcher() {
    static TimeCheckSource::Fetcher fetcher;
    return fetcher;
}

}  // namespace

void TimeCheckSource::setFetcher(Fetcher fetcher) { customFetcher() = std::move(fetcher); }

void TimeCheckSource::fetchServerTime(const std::string& url, Answer answer) {
    if (customFetcher()) {
        customFetcher()(url, std::move(answer));
        return;
    }
    engine::HttpRequest request;
    request.url = url;
    request.tag = "time check";
    request.connectTimeout = 5.0;
    request.timeout = 10.0;
    // Any answer carries the server's clock in its Date header, an error page included.
    engine::HttpClient::getInstance()->send(
        std::move(request), [answer = std::move(answer)](const engine::HttpResponse& response) {
            // Status 0 stands for no HTTP response at all, so there is no header to read; an error
            // status such as 404 still goes on to the Date parse.
            if (response.statusCode == 0) {
                engine::Log::info("time check: no answer from the time server (%s)", response.errorText.c_str());
                answer(-1);
                return;
            }
            answer(TimeUtil::parseHttpDate(response.getHeader("Date")));
        });
}

}  // namespace VDUtil
