// Browser: opens addresses in the desktop's browser through `xdg-open`, started without a shell.
//
// Only web addresses (http, https) and the game's own link kind, "market" (an app-store link of the ad wall,
// turned into the store's web page), are opened; anything else (file:, javascript:, custom schemes, addresses
// with spaces or control characters) is logged and refused. The host's own pages (the share page it writes into
// the writable directory) go through openLocalPage. A link that opens nothing (refused, no opener, the opener
// found no browser and exited with an error) is told to the failure handler, so the player hears of it instead of
// tapping on and on; it runs on the caller's thread or the opener's reaper thread. Owns the opener command and the
// handler. Any thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace host {

class Browser {
public:
    explicit Browser(std::vector<std::string> opener = {"xdg-open"});

    // The address the browser would be given for what the game asked, or nullopt when it is refused.
    static std::optional<std::string> toOpenableUrl(const std::string& url);

    bool open(const std::string& url);
    bool openLocalPage(const std::string& absolutePath);

    // Set before the first link is opened.
    void setFailureHandler(std::function<void()> handler) { m_onFailure = std::move(handler); }

private:
    bool launch(const std::string& address);
    void failed() const {
        if (m_onFailure) m_onFailure();
    }

    std::vector<std::string> m_opener;
    std::function<void()> m_onFailure;
};

}  // namespace host
