// WebKitWebView: the engine's web view on the desktop, drawn by WebKitGTK. Each view is a WebKit page in a GTK
// offscreen window, as large as the node's rectangle at the window's pixel scale. Its picture (a snapshot taken a
// few times a second while the node shows, and after each load) becomes a sprite inside the node, so the page is
// drawn with the scene, clipped, covered and screenshotted like any other node. The page is laid out kPageWidth CSS
// pixels wide and zoomed to the window's pixels, so its text keeps its size beside the game's and stays sharp. A tap on the node clicks the page
// at that point; a drag scrolls it.
//
// What may load is the node's decision (WebView::notifyShouldStartLoading) for every navigation, the page's own
// link taps and scripts included; a page that asks for a new window gets none, its address goes the same way.
// No script message handler, custom scheme handler or other bridge is installed, so the page's script has no path
// into the game but a navigation. Loads that fail are reported to the node; a navigation the node refused is not
// a failure.
//
// WebKitRuntime starts GTK once (gtk_init_check): with no display, or when WebKitGTK cannot start, every view
// reports each load it is asked for as failed on the next frame, so the caller shows its "failed" panel. GTK's
// main context is pumped by WebKitRuntime::pump (the window view calls it each frame), on the engine thread, so
// every WebKit signal, and every report to the node, arrives there. Install with installBackend(); headless runs
// keep the engine's recording backend. Engine thread only.
#pragma once

#include "engine/Types.h"
#include "engine/ui/WebView.h"

#include <functional>
#include <memory>
#include <string>

namespace host {

class WebKitRuntime {
public:
    // Starts GTK on first use; whether web views can show pages in this process.
    static bool start();
    static bool isAvailable();
    // Runs what is due in GTK's main context (WebKit's signals, snapshots), at most `budgetMs` milliseconds.
    static void pump(int budgetMs = 4);
    // Makes every new engine web view a WebKit one.
    static void installBackend();
    static void uninstallBackend();
};

class WebKitWebViewBackend : public engine::ui::WebViewBackend {
public:
    using ScriptResult = std::function<void(bool succeeded, const std::string& value)>;

    explicit WebKitWebViewBackend(engine::ui::WebView* owner);
    ~WebKitWebViewBackend() override;
    WebKitWebViewBackend(const WebKitWebViewBackend&) = delete;
    WebKitWebViewBackend& operator=(const WebKitWebViewBackend&) = delete;

    void loadURL(const std::string& url) override;
    void loadHTMLString(const std::string& html, const std::string& baseURL) override;
    void reload() override;
    void stopLoading() override;
    bool canGoBack() const override;
    bool canGoForward() const override;
    void goBack() override;
    void goForward() override;
    void evaluateJS(const std::string& script) override;
    // Runs `script` in the page and hands its value, as text, to `done` (on the engine thread, from a pump).
    void evaluateJS(const std::string& script, ScriptResult done);
    void setVisible(bool visible) override;
    void setFrame(const engine::Rect& frame) override;
    void setScalesPageToFit(bool) override {}

    bool isStarted() const { return m_view != nullptr; }
    std::string getCurrentUrl() const;
    // Clicks the page at a point of the node (node points, origin bottom-left).
    void clickAt(const engine::Vec2& nodePoint);
    // Scrolls the page by `dy` node points (positive: further down the page).
    void scrollBy(float dy);
    // Snapshots taken so far (each one replaced the node's picture).
    int getSnapshotCount() const { return m_snapshots; }
    // How wide the page is laid out, in its own (CSS) pixels, whatever the window: a phone's page.
    static constexpr double kPageWidth = 420.0;
    // The page's zoom: window pixels per CSS pixel.
    double getZoom() const { return m_pixelWidth > 0 ? double(m_pixelWidth) / kPageWidth : 1.0; }

    struct Impl;

private:
    void failSoon(const std::string& url);
    void tick();
    void requestSnapshot();
    void applySnapshot(const unsigned char* argb, int width, int height, int stride);
    void addTouchListener();

    engine::ui::WebView* m_owner;
    void* m_window = nullptr;  // GtkWidget* (the offscreen window)
    void* m_view = nullptr;    // WebKitWebView*
    void* m_cancel = nullptr;  // GCancellable* for snapshots and scripts of this view
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_visible = false;
    bool m_failed = false;
    bool m_snapshotPending = false;
    bool m_dirty = true;
    double m_lastSnapshot = 0.0;
    int m_snapshots = 0;
    int m_pixelWidth = 0, m_pixelHeight = 0;
    engine::Size m_nodeSize;
    engine::Node* m_picture = nullptr;  // a sprite child of the owner
    engine::Vec2 m_touchStart;
    float m_touchLastY = 0.0f;
    bool m_dragging = false;

    friend struct Impl;
    friend class WebKitRuntime;
};

}  // namespace host
