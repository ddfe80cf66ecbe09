#include "Browser.h"

#include "ProcessLauncher.h"

#include "engine/Log.h"

#include <algorithm>
#include <cctype>

namespace host {
namespace {

std::string lower(std::string s) {
    // The lambda takes unsigned char because tolower is undefined for negative char values.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

bool hasOnlyUrlCharacters(const std::string& s) {
    // Bytes from 0x80 up pass, so unescaped UTF-8 in an address is accepted.
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return c > 0x20 && c != 0x7f; });
}

bool isPackageName(const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '_'; });
}

}  // namespace

Browser::Browser(std::vector<std::string> opener) : m_opener(std::move(opener)) {}

std::optional<std::string> Browser::toOpenableUrl(const std::string& url) {
    if (url.empty() || !hasOnlyUrlCharacters(url)) return std::nullopt;
    const auto colon = url.find(':');
    if (colon == std::string::npos) return std::nullopt;
    const std::string scheme = lower(url.substr(0, colon));
    const std::string rest = url.substr(colon + 1);
    if (scheme == "http" || scheme == "https") {
        if (rest.rfind("//", 0) != 0) return std::nullopt;
        const auto hostEnd = rest.find_first_of("/?#", 2);
        // For rest "//host/a?b" hostEnd is 6, so the authority is the 4 characters "host". Without
        // a path, query or fragment it runs to the end of the string.
        const std::string authority = rest.substr(2, hostEnd == std::string::npos ? std::string::npos : hostEnd - 2);
        // Text before an '@' is user information and can pass for the host, so such addresses are
        // refused.
        if (authority.empty() || authority[0] == '-' || authority.find('@') != std::string::npos) return std::nullopt;
        return url;
    }
    if (scheme == "market") {
        // market://details?id=PACKAGE (the ad wall's app-store links).
        const std::string prefix = "//details?id=";
        if (rest.rfind(prefix, 0) != 0) return std::nullopt;
        std::string package = rest.substr(prefix.size());
        const auto amp = package.find('&');
        // Further parameters are dropped: "a.b&x=1" becomes "a.b" before the name is checked.
        if (amp != std::string::npos) package.resize(amp);
        if (!isPackageName(package)) return std::nullopt;
        return "https://play.google.com/store/apps/details?id=" + package;
    }
    return std::nullopt;
}

Browser::~Browser() {
    std::lock_guard<std::mutex> lock(m_reports->mutex);
    m_reports->open = false;
    m_reports->onFailure = nullptr;
}

void Browser::setFailureHandler(std::function<void()> handler) {
    std::lock_guard<std::mutex> lock(m_reports->mutex);
    m_reports->onFailure = std::move(handler);
}

void Browser::failed() const {
    std::lock_guard<std::mutex> lock(m_reports->mutex);
    if (m_reports->onFailure) m_reports->onFailure();
}

bool Browser::open(const std::string& url) {
    auto openable = toOpenableUrl(url);
    if (!openable) {
        engine::Log::warning("browser: refused to open an address that is not a web or store link");
        failed();
        return false;
    }
    engine::Log::info("browser: opening %s", openable->c_str());
    return launch(*openable);
}

bool Browser::launch(const std::string& address) {
    std::vector<std::string> argv = m_opener;
    argv.push_back(address);
    const bool started = ProcessLauncher::launch(argv, [reports = m_reports, opener = argv.front()](int status) {
        if (status == 0) return;
        std::lock_guard<std::mutex> lock(reports->mutex);
        if (!reports->open) return;
        engine::Log::warning("browser: %s could not open the page (exit %d)", opener.c_str(), status);
        if (reports->onFailure) reports->onFailure();
    });
    if (!started) failed();
    return started;
}

bool Browser::openLocalPage(const std::string& absolutePath) {
    if (absolutePath.empty() || absolutePath[0] != '/') return false;
    engine::Log::info("browser: opening file://%s", absolutePath.c_str());
    return launch("file://" + absolutePath);
}

}  // namespace host
