// Browser: opens addresses in the desktop's browser through `xdg-open`, started without a shell.
//
// Only web addresses (http, https) and the game's own link kind, "market" (an app-store link of the ad wall,
// turned into the store's web page), are opened; anything else (file:, javascript:, custom schemes, addresses
// with spaces or control characters) is logged and refused. The host's own pages (the share page it writes into
// the writable directory) go through openLocalPage. Owns the opener command only. Any thread.
#pragma once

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

private:
    std::vector<std::string> m_opener;
};

}  // namespace host
