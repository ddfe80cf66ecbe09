// WebView: a rectangle of the scene that shows a web page. The node holds the page's place (its world rectangle,
// in scene points) and visibility; a backend does the browsing. The page reports back through the node's
// callbacks: should-start-loading (return false to stop a navigation), did-finish and did-fail loading, and the
// JavaScript callback for addresses of the custom scheme (setJavascriptInterfaceScheme), which never load.
//
// Backends: the default one, HeadlessWebViewBackend, shows nothing and records everything it was asked (addresses,
// scripts, visibility, frame) so callers can be tested; with auto-complete on (default) every load it is asked for
// finishes at the start of the next frame. A desktop backend can be installed with setBackendFactory.
//
// The backend's reports must arrive on the engine thread. Engine thread only.
#pragma once

#include "engine/ui/Widget.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine::ui {

class WebView;

class WebViewBackend {
public:
    virtual ~WebViewBackend() = default;
    virtual void loadURL(const std::string& url) = 0;
    virtual void loadHTMLString(const std::string& html, const std::string& baseURL) = 0;
    virtual void reload() = 0;
    virtual void stopLoading() = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    virtual void evaluateJS(const std::string& script) = 0;
    virtual void setVisible(bool visible) = 0;
    // World rectangle in scene points (origin bottom-left).
    virtual void setFrame(const Rect& frame) = 0;
    virtual void setScalesPageToFit(bool fit) = 0;
};

class HeadlessWebViewBackend : public WebViewBackend {
public:
    explicit HeadlessWebViewBackend(WebView* owner) : m_owner(owner) {}
    ~HeadlessWebViewBackend() override;

    void loadURL(const std::string& url) override;
    void loadHTMLString(const std::string& html, const std::string& baseURL) override;
    void reload() override;
    void stopLoading() override { ++m_stops; }
    bool canGoBack() const override { return m_index > 0; }
    bool canGoForward() const override { return m_index + 1 < long(m_history.size()); }
    void goBack() override;
    void goForward() override;
    void evaluateJS(const std::string& script) override { m_scripts.push_back(script); }
    void setVisible(bool visible) override { m_visible = visible; }
    void setFrame(const Rect& frame) override { m_frame = frame; }
    void setScalesPageToFit(bool fit) override { m_scalesPageToFit = fit; }

    // ---- what it was asked ----
    const std::vector<std::string>& getRequestedUrls() const { return m_requested; }
    const std::vector<std::string>& getEvaluatedScripts() const { return m_scripts; }
    const std::vector<std::string>& getLoadedHtml() const { return m_html; }
    bool isVisible() const { return m_visible; }
    const Rect& getFrame() const { return m_frame; }
    bool isScalesPageToFit() const { return m_scalesPageToFit; }
    int getReloadCount() const { return m_reloads; }
    int getStopCount() const { return m_stops; }
    // The page shown now (the last navigation that was not refused).
    std::string getCurrentUrl() const { return m_index >= 0 ? m_history[std::size_t(m_index)] : std::string(); }

    // ---- playing the page's part ----
    void setAutoComplete(bool autoComplete) { m_autoComplete = autoComplete; }
    // The page navigates to `url` (a link tap, a script): asks the owner, then finishes or fails the load.
    // Returns whether the navigation went ahead.
    bool simulateNavigation(const std::string& url, bool succeed = true);
    // The load in progress finishes (or fails).
    void simulateLoadFinished(bool succeed = true);

private:
    void finishSoon(const std::string& url);

    WebView* m_owner;
    std::vector<std::string> m_requested, m_scripts, m_html, m_history;
    long m_index = -1;
    std::string m_pending;
    bool m_visible = true;
    Rect m_frame;
    bool m_scalesPageToFit = false;
    int m_reloads = 0;
    int m_stops = 0;
    bool m_autoComplete = true;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

class WebView : public Widget {
public:
    using ShouldStartCallback = std::function<bool(WebView* sender, const std::string& url)>;
    using UrlCallback = std::function<void(WebView* sender, const std::string& url)>;
    using BackendFactory = std::function<std::unique_ptr<WebViewBackend>(WebView* owner)>;

    static WebView* create();
    bool init() override;

    void loadURL(const std::string& url);
    void loadHTMLString(const std::string& html, const std::string& baseURL = "");
    void reload();
    void stopLoading();
    bool canGoBack() const;
    bool canGoForward() const;
    void goBack();
    void goForward();
    void evaluateJS(const std::string& script);
    // Addresses beginning with "scheme:" go to the JavaScript callback instead of loading.
    void setJavascriptInterfaceScheme(const std::string& scheme) { m_scheme = scheme; }
    const std::string& getJavascriptInterfaceScheme() const { return m_scheme; }
    void setScalesPageToFit(bool fit);

    void setOnShouldStartLoading(ShouldStartCallback callback) { m_shouldStart = std::move(callback); }
    void setOnDidFinishLoading(UrlCallback callback) { m_didFinish = std::move(callback); }
    void setOnDidFailLoading(UrlCallback callback) { m_didFail = std::move(callback); }
    void setOnJSCallback(UrlCallback callback) { m_jsCallback = std::move(callback); }

    // ---- reports from the backend (engine thread) ----
    // Whether the navigation may go ahead; custom-scheme addresses go to the JavaScript callback and stop.
    bool notifyShouldStartLoading(const std::string& url);
    void notifyDidFinishLoading(const std::string& url);
    void notifyDidFailLoading(const std::string& url);

    WebViewBackend* getBackend() const { return m_backend.get(); }
    // The backend a new web view gets; nullptr restores the headless one.
    static void setBackendFactory(BackendFactory factory);

    void setVisible(bool visible) override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    // Pushes visibility (with the ancestors') and the world rectangle to the backend now.
    void syncBackend();

protected:
    WebView() = default;
    ~WebView() override;

private:
    std::unique_ptr<WebViewBackend> m_backend;
    std::string m_scheme;
    ShouldStartCallback m_shouldStart;
    UrlCallback m_didFinish, m_didFail, m_jsCallback;
};

}  // namespace engine::ui
