/*
 * Places a web page in the node tree by forwarding requests to a backend and keeping that
 * backend's frame and visibility in step with the node. The backend reports back through the
 * notify methods, which ask or inform the user's callbacks. The headless backend shows no page: it
 * records requests, keeps a back and forward history and reports loads as finished or failed,
 * either by a task on the engine thread or when told to.
 */
#include "engine/ui/WebView.h"

#include "engine/Director.h"
#include "engine/Log.h"

#include <algorithm>

namespace engine::ui {

namespace {
// A local static is built on first use, so a factory can be set even during static initialisation
// elsewhere.
WebView::BackendFactory& factory() {
    static WebView::BackendFactory f;
    return f;
}
}  // namespace

// ---- headless backend ----

HeadlessWebViewBackend::~HeadlessWebViewBackend() { *m_alive = false; }

void HeadlessWebViewBackend::finishSoon(const std::string& url) {
    m_pending = url;
    if (!m_autoComplete) return;
    // The task may run after the backend is gone; the weak pointer lets it notice that before
    // touching any member.
    std::weak_ptr<bool> alive = m_alive;
    Director::getInstance()->runOnEngineThread([this, alive]() {
        // If two loads are waiting, the first task finishes the newer address and the second finds
        // nothing pending.
        if (alive.lock() && !m_pending.empty()) simulateLoadFinished(true);
    });
}

void HeadlessWebViewBackend::loadURL(const std::string& url) {
    // Recorded before the owner is asked, so refused addresses are listed too, though they never
    // enter the history.
    m_requested.push_back(url);
    if (!m_owner->notifyShouldStartLoading(url)) return;
    // A new page drops the forward entries: with three pages and index 0, one is kept, the new one
    // is added and the index becomes 1. An index of -1 empties the list.
    m_history.resize(std::size_t(m_index + 1));
    m_history.push_back(url);
    m_index = long(m_history.size()) - 1;
    finishSoon(url);
}

// Unlike loadURL, this doesn't ask the owner for permission, and nor do reload and the history
// moves.
void HeadlessWebViewBackend::loadHTMLString(const std::string& html, const std::string& baseURL) {
    m_html.push_back(html);
    const std::string url = baseURL.empty() ? "about:blank" : baseURL;
    m_history.resize(std::size_t(m_index + 1));
    m_history.push_back(url);
    m_index = long(m_history.size()) - 1;
    finishSoon(url);
}

void HeadlessWebViewBackend::reload() {
    ++m_reloads;
    if (m_index >= 0) finishSoon(getCurrentUrl());
}

void HeadlessWebViewBackend::goBack() {
    if (!canGoBack()) return;
    --m_index;
    finishSoon(getCurrentUrl());
}

void HeadlessWebViewBackend::goForward() {
    if (!canGoForward()) return;
    ++m_index;
    finishSoon(getCurrentUrl());
}

bool HeadlessWebViewBackend::simulateNavigation(const std::string& url, bool succeed) {
    if (!m_owner->notifyShouldStartLoading(url)) return false;
    m_history.resize(std::size_t(m_index + 1));
    m_history.push_back(url);
    m_index = long(m_history.size()) - 1;
    // Set directly instead of through finishSoon, so the outcome is reported within this call
    // whatever m_autoComplete says.
    m_pending = url;
    simulateLoadFinished(succeed);
    return true;
}

void HeadlessWebViewBackend::simulateLoadFinished(bool succeed) {
    if (m_pending.empty()) return;
    const std::string url = std::move(m_pending);
    // Emptied before notifying, so a load started from the callback can set its own pending
    // address without it being wiped afterwards.
    m_pending.clear();
    if (succeed) m_owner->notifyDidFinishLoading(url);
    else m_owner->notifyDidFailLoading(url);
}

// ---- the node ----

WebView* WebView::create() { return engine::finishCreate(new WebView()); }

bool WebView::init() {
    if (!Widget::init()) return false;
    if (factory()) m_backend = factory()(this);
    // Also covers a factory that returns null, so the forwarding methods have a backend once init
    // succeeds.
    if (!m_backend) m_backend = std::make_unique<HeadlessWebViewBackend>(this);
    return true;
}

WebView::~WebView() = default;

void WebView::setBackendFactory(BackendFactory f) { factory() = std::move(f); }

void WebView::loadURL(const std::string& url) {
    if (url.empty()) {
        Log::warning("WebView: asked to load an empty address");
        return;
    }
    m_backend->loadURL(url);
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
    m_backend->loadHTMLString(html, baseURL);
}
void WebView::reload() { m_backend->reload(); }
void WebView::stopLoading() { m_backend->stopLoading(); }
bool WebView::canGoBack() const { return m_backend->canGoBack(); }
bool WebView::canGoForward() const { return m_backend->canGoForward(); }
void WebView::goBack() { m_backend->goBack(); }
void WebView::goForward() { m_backend->goForward(); }
void WebView::evaluateJS(const std::string& script) { m_backend->evaluateJS(script); }
void WebView::setScalesPageToFit(bool fit) { m_backend->setScalesPageToFit(fit); }

bool WebView::notifyShouldStartLoading(const std::string& url) {
    if (!m_scheme.empty()) {
        // The colon is part of the match: scheme "app" catches "APP:go" but not "apple:go". A
        // match is never loaded, even with no callback set.
        const std::string prefix = m_scheme + ":";
        if (url.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), url.begin(), [](char a, char b) {
                return std::tolower((unsigned char)a) == std::tolower((unsigned char)b);
            })) {
            if (m_jsCallback) {
                retain();
                m_jsCallback(this, url);
                release();
            }
            return false;
        }
    }
    if (!m_shouldStart) return true;
    // The callback may release this view, so it is kept alive until the call returns.
    retain();
    const bool go = m_shouldStart(this, url);
    release();
    return go;
}

void WebView::notifyDidFinishLoading(const std::string& url) {
    if (!m_didFinish) return;
    retain();
    m_didFinish(this, url);
    release();
}

void WebView::notifyDidFailLoading(const std::string& url) {
    if (!m_didFail) return;
    retain();
    m_didFail(this, url);
    release();
}

void WebView::setVisible(bool visible) {
    Widget::setVisible(visible);
    syncBackend();
}

void WebView::syncBackend() {
    // There is no backend until init has chosen one.
    if (!m_backend) return;
    m_backend->setVisible(isRunning() && isAncestorsVisible());
    const AffineTransform t = getNodeToWorldTransform();
    const Size& s = getContentSize();
    const Vec2 a = t.apply(Vec2(0, 0)), b = t.apply(Vec2(s.width, s.height));
    // Minimum and absolute difference keep the rectangle positive under a mirroring transform:
    // corners at x 300 and 200 give x 200 and width 100.
    m_backend->setFrame(Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)));
}

void WebView::onEnter() {
    Widget::onEnter();
    // Moving or hiding an ancestor doesn't call this node, so the backend is synced again on each
    // update.
    scheduleUpdate();
    syncBackend();
}

void WebView::onExit() {
    Widget::onExit();
    if (m_backend) m_backend->setVisible(false);
}

void WebView::update(float) { syncBackend(); }

}  // namespace engine::ui
