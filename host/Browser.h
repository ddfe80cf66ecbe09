// Browser: opens addresses in the desktop's browser through `xdg-open`, started without a shell.
//
// Only web addresses (http, https) and the game's own link kind, "market" (an app-store link of the ad wall,
// turned into the store's web page), are opened; anything else (file:, javascript:, custom schemes, addresses
// with spaces or control characters) is logged and refused. The host's own pages (the share page it writes into
// the writable directory) go through openLocalPage. A link that opens nothing (refused, no opener, the opener
// found no browser and exited with an error) is told to the failure handler, so the player hears of it instead of
// tapping on and on; it runs on the caller's thread or the opener's reaper thread. An opener that ends after its
// Browser is gone (the game quit while xdg-open was still looking for a browser) reports nothing: its reaper thread
// outlives the host, and must touch neither the log nor the engine's queue while the process winds down. Owns the
// opener command and the handler. Any thread.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace host {

class Browser {
public:
    explicit Browser(std::vector<std::string> opener = {"xdg-open"});
    ~Browser();
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    // The address the browser would be given for what the game asked, or nullopt when it is refused.
    static std::optional<std::string> toOpenableUrl(const std::string& url);

    bool open(const std::string& url);
    bool openLocalPage(const std::string& absolutePath);

    void setFailureHandler(std::function<void()> handler);

private:
    // What the reaper threads of this browser's openers report to, shared with them: closed (and the handler
    // dropped) when the browser goes, so a late reaper reports nothing.
    struct Reports {
        std::mutex mutex;
        bool open = true;
        std::function<void()> onFailure;
    };

    bool launch(const std::string& address);
    void failed() const;

    std::vector<std::string> m_opener;
    std::shared_ptr<Reports> m_reports = std::make_shared<Reports>();
};

}  // namespace host
