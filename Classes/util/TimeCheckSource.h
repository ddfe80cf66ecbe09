// VDUtil::TimeCheckSource: where the device-clock check gets the server's time.
//
// fetchServerTime asks an http(s) address and answers, on the engine thread, with the time of the response's
// "Date" header, or -1 when there is no usable answer. The default goes through the engine's HTTP client; tests
// may put their own source in. Engine thread only.
#pragma once

#include <functional>
#include <string>

namespace VDUtil {

class TimeCheckSource {
public:
    using Answer = std::function<void(long serverTime)>;
    using Fetcher = std::function<void(const std::string& url, Answer answer)>;

    static void fetchServerTime(const std::string& url, Answer answer);
    // Replaces the source; an empty fetcher restores the default.
    static void setFetcher(Fetcher fetcher);
};

}  // namespace VDUtil
