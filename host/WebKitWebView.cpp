#include "WebKitWebView.h"

#include "WebKitLibrary.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerTouch.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/Touch.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace host {

namespace {

// Outcome of the single attempt to start WebKitGTK. kUnavailable is final for the run, so a
// missing library or display costs one attempt and one warning, not one per web view.
enum class kRuntime { kUntried, kAvailable, kUnavailable };
kRuntime g_runtime = kRuntime::kUntried;
// Backends enter in their constructor and leave in their destructor, so a pointer found here can
// still be called. pump relies on this to skip a backend destroyed earlier in the same round.
std::set<WebKitWebViewBackend*>& liveBackends() {
    static std::set<WebKitWebViewBackend*> backends;
    return backends;
}

// Seconds between two pictures of a page that is on screen.
constexpr double kSnapshotInterval = 0.1;
// A touch that moves this far (node points) scrolls instead of clicking.
constexpr float kDragThreshold = 12.0f;

// Goes through g_api, so the library must be loaded; tick makes sure of that by testing m_view
// first. GLib counts microseconds: 2500000 becomes 2.5.
double monotonicSeconds() { return static_cast<double>(g_get_monotonic_time()) / 1e6; }

// The backend keeps its widget as an untyped pointer. This cast checks nothing, so hand it only a
// non-null m_view.
WebKitWebView* webView(void* view) { return static_cast<WebKitWebView*>(view); }

// What a callback of a view's asynchronous work needs: whether the view is still there.
struct Pending {
    // Expires together with the backend's m_alive; when lock fails, the backend pointer below must
    // not be touched. Each request allocates its own Pending, and the request's callback deletes
    // it. That callback also runs after a cancel, so the memory is freed either way.
    std::weak_ptr<bool> alive;
    WebKitWebViewBackend* backend;
    // Used for scripts only; snapshots pass null.
    WebKitWebViewBackend::ScriptResult done;
};

}  // namespace

// Signal handlers, with the backend as their data.
struct WebKitWebViewBackend::Impl {
    // Returning TRUE tells WebKit that the decision was made here; FALSE leaves it to the default
    // handling.
    static gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer data) {
        auto* self = static_cast<WebKitWebViewBackend*>(data);
        // A response decision is not a navigation decision, so it has to leave before the cast
        // below.
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        const std::string url = uri ? uri : "";
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            // No page opens a window of its own; the address is the node's to judge like any navigation.
            webkit_policy_decision_ignore(decision);
            self->m_owner->notifyShouldStartLoading(url);
            return TRUE;
        }
        // The node's answer settles the navigation. A refused one comes back to loadFailed as
        // interrupted by a policy change and is passed over there, so the node gets no failure
        // report for its own refusal.
        if (self->m_owner->notifyShouldStartLoading(url)) {
            webkit_policy_decision_use(decision);
        } else {
            webkit_policy_decision_ignore(decision);
        }
        return TRUE;
    }

    // WebKit sends the finished event after a failed load too. m_failed, set by loadFailed just
    // before, holds back the success report in that case, and the next start clears it.
    static void loadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
        auto* self = static_cast<WebKitWebViewBackend*>(data);
        if (event == WEBKIT_LOAD_STARTED) self->m_failed = false;
        if (event != WEBKIT_LOAD_FINISHED) return;
        // Set before the m_failed test, so both outcomes get a fresh picture without waiting for
        // the interval.
        self->m_dirty = true;
        if (self->m_failed) return;
        const gchar* uri = webkit_web_view_get_uri(view);
        self->m_owner->notifyDidFinishLoading(uri ? uri : "");
    }

    static gboolean loadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
        auto* self = static_cast<WebKitWebViewBackend*>(data);
        // A navigation the node refused, or one replaced by the next, is no failure of the page.
        if (g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
            g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))
            return TRUE;
        engine::Log::warning("web view: %s did not load (%s)", uri ? uri : "", error ? error->message : "?");
        self->m_failed = true;
        self->m_dirty = true;
        self->m_owner->notifyDidFailLoading(uri ? uri : "");
        // Our own "failed" panel stands in for WebKit's error page.
        return TRUE;
    }

    // A null answer makes WebKit open nothing, so a page's request for a new view that gets this
    // far still gives none.
    static GtkWidget* createWindow(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

    // Runs from the main loop inside pump when a requested picture is ready, has failed or was
    // cancelled. The finish call comes first even when the backend is gone, because it hands over
    // the surface or the error, which this function then has to free.
    static void snapshotReady(GObject* source, GAsyncResult* result, gpointer data) {
        auto* pending = static_cast<Pending*>(data);
        GError* error = nullptr;
        cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (pending->alive.lock()) {
            WebKitWebViewBackend* self = pending->backend;
            // Cleared on failure too; left set, tick would never ask for another picture.
            self->m_snapshotPending = false;
            // applySnapshot reads four-byte pixels with alpha, so a surface of another format is
            // skipped and the previous picture stays.
            if (surface && cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32) {
                // Completes any drawing cairo still has pending before the pixel memory is read
                // directly.
                cairo_surface_flush(surface);
                self->applySnapshot(cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
                                    cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface));
            }
        }
        if (surface) cairo_surface_destroy(surface);
        if (error) g_error_free(error);
        delete pending;
    }

    // Hands a script's outcome to its callback: true with the value converted to a string, or
    // false with the error's message. A failure is logged even when there is no callback.
    static void scriptDone(GObject* source, GAsyncResult* result, gpointer data) {
        auto* pending = static_cast<Pending*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        std::string text;
        if (value) {
            // The converted string is newly allocated and the value is a reference of our own, so
            // both are released once the text is copied.
            gchar* s = jsc_value_to_string(value);
            text = s ? s : "";
            g_free(s);
            g_object_unref(value);
        } else {
            text = error ? error->message : "";
            engine::Log::warning("web view: a script failed (%s)", text.c_str());
        }
        // The callback may remove the web view and the backend with it, so alive is asked again
        // before m_dirty is touched on the next line.
        if (pending->alive.lock() && pending->done) pending->done(value != nullptr, text);
        // A script can change what the page shows, as the one from scrollBy does, so the next tick
        // should not wait for the interval.
        if (pending->alive.lock()) pending->backend->m_dirty = true;
        if (error) g_error_free(error);
        delete pending;
    }
};

// Makes its attempt once and afterwards returns the remembered outcome. The steps run from cheap
// to costly: the environment, then the libraries, then GTK itself.
bool WebKitRuntime::start() {
    if (g_runtime != kRuntime::kUntried) return g_runtime == kRuntime::kAvailable;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // An empty variable counts as unset. Testing this before loadWebKit spares a run without a
    // display the cost of loading the libraries.
    if ((!display || !*display) && (!wayland || !*wayland)) {
        engine::Log::warning("web view: no display for WebKitGTK; pages cannot show");
        g_runtime = kRuntime::kUnavailable;
        return false;
    }
    if (!loadWebKit()) {
        g_runtime = kRuntime::kUnavailable;
        return false;
    }
    // gtk_init_check returns false when it cannot open the display, where gtk_init would end the
    // program.
    if (!gtk_init_check(nullptr, nullptr)) {
        engine::Log::warning("web view: GTK could not start; pages cannot show");
        g_runtime = kRuntime::kUnavailable;
        return false;
    }
    g_runtime = kRuntime::kAvailable;
    return true;
}

bool WebKitRuntime::isAvailable() { return g_runtime == kRuntime::kAvailable; }

// Page work finishes only while this runs: load signals, script results and snapshots are all
// delivered by the loop below. Events go first, so a page they mark dirty has its next picture
// requested in the same round.
void WebKitRuntime::pump(int budgetMs) {
    if (g_runtime != kRuntime::kAvailable) return;
    // GLib's clock counts microseconds, so a budget of 4 ms adds 4000.
    const gint64 end = g_get_monotonic_time() + gint64(budgetMs) * 1000;
    // FALSE keeps the call from blocking when nothing is waiting. The clock is read only between
    // events: one slow event can overrun the budget, and a waiting event is handled even with a
    // budget of 0.
    while (g_main_context_iteration(nullptr, FALSE) && g_get_monotonic_time() < end) {
    }
    // A copy: a report may remove a view, and with it its backend.
    const std::vector<WebKitWebViewBackend*> backends(liveBackends().begin(), liveBackends().end());
    for (WebKitWebViewBackend* backend : backends)
        if (liveBackends().count(backend)) backend->tick();
}

// Installing loads nothing; the libraries wait for the first backend to be constructed. The
// factory returns a backend even when WebKitGTK cannot start, and that backend then reports its
// loads as failed.
void WebKitRuntime::installBackend() {
    engine::ui::WebView::setBackendFactory(
        [](engine::ui::WebView* owner) { return std::make_unique<WebKitWebViewBackend>(owner); });
}

// Only the factory is cleared. Backends already made stay registered, and pump keeps ticking them.
void WebKitRuntime::uninstallBackend() { engine::ui::WebView::setBackendFactory(nullptr); }

// Each early return leaves the backend without a view. The methods that talk to WebKit therefore
// test m_view or are reached only after such a test, and a new method has to do the same.
WebKitWebViewBackend::WebKitWebViewBackend(engine::ui::WebView* owner) : m_owner(owner) {
    liveBackends().insert(this);
    if (!WebKitRuntime::start()) return;
    WebKitSettings* settings = webkit_settings_new();
    // The page runs its own script (the list needs it) and nothing more: no windows, no files, no tools.
    webkit_settings_set_enable_javascript(settings, TRUE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, FALSE);
    GtkWidget* view = webkit_web_view_new_with_settings(settings);
    // The view holds its own reference to the settings, so ours can go.
    g_object_unref(settings);
    if (!view) {
        engine::Log::warning("web view: WebKitGTK could not make a view");
        return;
    }
    // The offscreen window gives the view a GDK window and a size to lay out in, with nothing
    // appearing on the desktop. It owns the view once added, so destroying the window in the
    // destructor destroys both.
    GtkWidget* window = gtk_offscreen_window_new();
    gtk_container_add(GTK_CONTAINER(window), view);
    // A starting size, in force until setFrame brings the node's real one.
    gtk_widget_set_size_request(view, 320, 480);
    gtk_widget_show_all(window);
    m_window = window;
    m_view = view;
    m_cancel = g_cancellable_new();
    // The handlers get this backend as their data, so the destructor has to disconnect them before
    // the view is destroyed.
    g_signal_connect(view, "decide-policy", G_CALLBACK(Impl::decidePolicy), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(Impl::loadChanged), this);
    g_signal_connect(view, "load-failed", G_CALLBACK(Impl::loadFailed), this);
    g_signal_connect(view, "create", G_CALLBACK(Impl::createWindow), this);
    addTouchListener();
}

// The order matters. Leaving the live set stops further ticks, cancelling ends the snapshots and
// scripts still on their way, and disconnecting before the destroy keeps signals raised while the
// view is torn down from reaching a half-destroyed backend.
WebKitWebViewBackend::~WebKitWebViewBackend() {
    *m_alive = false;
    liveBackends().erase(this);
    if (m_cancel) {
        // Cancelled requests still get their callbacks later; those find alive expired and free
        // their data without touching the backend.
        g_cancellable_cancel(G_CANCELLABLE(m_cancel));
        g_object_unref(m_cancel);
    }
    if (m_view) g_signal_handlers_disconnect_by_data(m_view, this);
    if (m_window) gtk_widget_destroy(GTK_WIDGET(m_window));
}

// Reports a failed load when there is no view to do the loading. The report goes through
// runOnEngineThread instead of straight to the owner, and the weak pointer turns it into nothing
// if the backend is destroyed before it runs.
void WebKitWebViewBackend::failSoon(const std::string& url) {
    std::weak_ptr<bool> alive = m_alive;
    engine::Director::getInstance()->runOnEngineThread([this, alive, url] {
        if (alive.lock()) m_owner->notifyDidFailLoading(url);
    });
}

// The outcome is not known on return. It comes later through loadChanged or loadFailed, or through
// failSoon when there is no view.
void WebKitWebViewBackend::loadURL(const std::string& url) {
    if (!m_view) {
        engine::Log::warning("web view: %s cannot show without WebKitGTK", url.c_str());
        failSoon(url);
        return;
    }
    webkit_web_view_load_uri(webView(m_view), url.c_str());
}

void WebKitWebViewBackend::loadHTMLString(const std::string& html, const std::string& baseURL) {
    if (!m_view) {
        failSoon(baseURL);
        return;
    }
    // An empty base address is passed as null, WebKit's way of saying that the page has none.
    webkit_web_view_load_html(webView(m_view), html.c_str(), baseURL.empty() ? nullptr : baseURL.c_str());
}

void WebKitWebViewBackend::reload() {
    // Without a view no address is at hand, so the failure report below carries an empty one.
    if (m_view) webkit_web_view_reload(webView(m_view));
    else failSoon(std::string());
}

void WebKitWebViewBackend::stopLoading() {
    if (m_view) webkit_web_view_stop_loading(webView(m_view));
}
// The test of m_view also guards the table: without a view, the g_api entry itself may be null.
bool WebKitWebViewBackend::canGoBack() const { return m_view && webkit_web_view_can_go_back(webView(m_view)); }
bool WebKitWebViewBackend::canGoForward() const { return m_view && webkit_web_view_can_go_forward(webView(m_view)); }
void WebKitWebViewBackend::goBack() {
    if (m_view) webkit_web_view_go_back(webView(m_view));
}
void WebKitWebViewBackend::goForward() {
    if (m_view) webkit_web_view_go_forward(webView(m_view));
}

// Null from WebKit, or no view at all, becomes an empty string, since a std::string must not be
// built from null.
std::string WebKitWebViewBackend::getCurrentUrl() const {
    const gchar* uri = m_view ? webkit_web_view_get_uri(webView(m_view)) : nullptr;
    return uri ? uri : "";
}

// Takes the same path with no callback, so a failing script is still logged and the page is still
// pictured anew.
void WebKitWebViewBackend::evaluateJS(const std::string& script) { evaluateJS(script, nullptr); }

// Without a view the callback runs before this returns; otherwise it runs later, from pump.
// Callers must cope with both.
void WebKitWebViewBackend::evaluateJS(const std::string& script, ScriptResult done) {
    if (!m_view) {
        if (done) done(false, "no web view");
        return;
    }
    // The length -1 means the script is null-terminated. The shared cancellable lets the
    // destructor cancel the script along with any snapshot.
    webkit_web_view_evaluate_javascript(webView(m_view), script.c_str(), -1, nullptr, nullptr, G_CANCELLABLE(m_cancel),
                                        Impl::scriptDone, new Pending{m_alive, this, std::move(done)});
}

// While hidden, tick asks for no pictures, so the last one may be out of date when the page is
// shown again; marking it dirty replaces it at the next tick. Loading goes on while hidden, since
// pump runs the loop regardless.
void WebKitWebViewBackend::setVisible(bool visible) {
    if (visible && !m_visible) m_dirty = true;
    m_visible = visible;
    if (m_picture) m_picture->setVisible(visible);
}

void WebKitWebViewBackend::setFrame(const engine::Rect& frame) {
    m_nodeSize = m_owner->getContentSize();
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    const float scale = renderer && renderer->getPointScale() > 0.0f ? renderer->getPointScale() : 1.0f;
    const int width = std::max(1, static_cast<int>(std::lround(frame.size.width * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(frame.size.height * scale)));
    if (width == m_pixelWidth && height == m_pixelHeight) return;
    m_pixelWidth = width;
    m_pixelHeight = height;
    m_dirty = true;
    if (!m_view) return;
    // The page is laid out as on a phone, kPageWidth CSS pixels wide, and drawn at the window's pixels: its text
    // keeps its size beside the game's whatever the window's, and is as sharp.
    webkit_web_view_set_zoom_level(webView(m_view), getZoom());
    gtk_widget_set_size_request(GTK_WIDGET(m_view), width, height);
    gtk_window_resize(GTK_WINDOW(m_window), width, height);
}

// Decides whether a new picture is due. A dirty page gets one at once; any other visible page gets
// one every kSnapshotInterval, which is how animations and late content show up without a signal.
// One request at a time: a slow snapshot delays the next instead of piling up.
void WebKitWebViewBackend::tick() {
    if (!m_view || !m_visible || m_snapshotPending) return;
    const double now = monotonicSeconds();
    if (!m_dirty && now - m_lastSnapshot < kSnapshotInterval) return;
    requestSnapshot();
}

void WebKitWebViewBackend::requestSnapshot() {
    m_snapshotPending = true;
    // Cleared before the request, not when the picture arrives, so a change made in between marks
    // the page dirty again and gets a picture of its own.
    m_dirty = false;
    m_lastSnapshot = monotonicSeconds();
    webkit_web_view_get_snapshot(webView(m_view), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
                                 G_CANCELLABLE(m_cancel), Impl::snapshotReady, new Pending{m_alive, this, nullptr});
}

void WebKitWebViewBackend::applySnapshot(const unsigned char* argb, int width, int height, int stride) {
    if (!argb || width <= 0 || height <= 0) return;
    // Cairo keeps premultiplied 0xAARRGGBB words in the machine's order; textures take straight RGBA bytes.
    std::vector<uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(argb + std::size_t(y) * std::size_t(stride));
        uint8_t* out = rgba.data() + std::size_t(y) * std::size_t(width) * 4;
        for (int x = 0; x < width; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            uint32_t r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            if (a != 0 && a != 255) {
                r = std::min<uint32_t>(255, r * 255 / a);
                g = std::min<uint32_t>(255, g * 255 / a);
                b = std::min<uint32_t>(255, b * 255 / a);
            }
            out[x * 4 + 0] = uint8_t(r);
            out[x * 4 + 1] = uint8_t(g);
            out[x * 4 + 2] = uint8_t(b);
            out[x * 4 + 3] = uint8_t(a);
        }
    }
    engine::Image image;
    if (!image.initWithRawData(rgba.data(), width, height)) return;
    engine::Texture* texture = engine::Texture::createWithImage(std::move(image));
    if (!texture) return;
    // The page was drawn at the window's pixels: copied as it is, its text is as sharp as the game's.
    texture->setKeepsPixels(true);
    auto* sprite = dynamic_cast<engine::Sprite*>(m_picture);
    if (!sprite) {
        sprite = engine::Sprite::createWithTexture(texture);
        if (!sprite) return;
        sprite->setAnchorPoint(engine::Vec2(0, 0));
        sprite->setPosition(engine::Vec2(0, 0));
        sprite->setName("webViewPage");
        m_owner->addChild(sprite);
        m_picture = sprite;
    } else {
        sprite->setTexture(texture);
        sprite->setTextureRect(engine::Rect(0, 0, float(width), float(height)));
    }
    const engine::Size size = m_owner->getContentSize();
    sprite->setScaleX(size.width / float(width));
    sprite->setScaleY(size.height / float(height));
    sprite->setVisible(m_visible);
    ++m_snapshots;
}

// Plays a left click to the page as the events a real mouse would send. They go straight to the
// widget, because the offscreen window gets no input from the desktop.
void WebKitWebViewBackend::clickAt(const engine::Vec2& nodePoint) {
    if (!m_view) return;
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(m_view));
    // A widget has no GDK window until it is realized, and the events below need one.
    if (!window) return;
    const engine::Size size = m_owner->getContentSize();
    if (size.width <= 0 || size.height <= 0) return;
    const double x = nodePoint.x / size.width * m_pixelWidth;
    // Node points count up from the bottom, GDK pixels down from the top. On a node 200 points
    // high with a 400 pixel page, y = 150 becomes (200 - 150) / 200 * 400 = 100.
    const double y = (size.height - nodePoint.y) / size.height * m_pixelHeight;
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window)));
    // The motion comes first so that the page knows what is under the pointer before the button
    // goes down.
    for (GdkEventType type : {GDK_MOTION_NOTIFY, GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
        GdkEvent* event = gdk_event_new(type);
        if (type == GDK_MOTION_NOTIFY) {
            // gdk_event_free drops the event's reference to its window, so each event needs one of
            // its own; without it, the window's count would sink with every click.
            event->motion.window = GDK_WINDOW(g_object_ref(window));
            event->motion.x = x;
            event->motion.y = y;
            event->motion.time = GDK_CURRENT_TIME;
        } else {
            event->button.window = GDK_WINDOW(g_object_ref(window));
            event->button.x = x;
            event->button.y = y;
            event->button.button = 1;
            event->button.time = GDK_CURRENT_TIME;
        }
        // GTK looks up the device of a pointer event, and a newly made event has none.
        gdk_event_set_device(event, pointer);
        gtk_widget_event(GTK_WIDGET(m_view), event);
        gdk_event_free(event);
    }
    // A click often changes the page, so the next tick takes a picture without waiting.
    m_dirty = true;
}

void WebKitWebViewBackend::scrollBy(float dy) {
    const engine::Size size = m_owner->getContentSize();
    if (!m_view || size.height <= 0) return;
    // The page scrolls in its own (CSS) pixels: window pixels over the zoom.
    const int pixels = static_cast<int>(std::lround(dy / size.height * m_pixelHeight / getZoom()));
    if (pixels == 0) return;
    evaluateJS("window.scrollBy(0," + std::to_string(pixels) + ");");
}

// Tells taps from drags. A touch starts as a possible click, becomes a scroll once it has moved
// far enough up or down, and clicks on release only if it never did.
void WebKitWebViewBackend::addTouchListener() {
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
        // Returning false leaves the touch to others, which matters because this listener swallows
        // the touches it takes.
        if (!m_visible) return false;
        const engine::Vec2 local = m_owner->convertToNodeSpace(touch->getLocation());
        const engine::Size size = m_owner->getContentSize();
        if (local.x < 0 || local.y < 0 || local.x > size.width || local.y > size.height) return false;
        m_touchStart = local;
        // The first move past the threshold measures its scroll from here.
        m_touchLastY = local.y;
        m_dragging = false;
        return true;
    };
    listener->onTouchMoved = [this](engine::Touch* touch, engine::Event*) {
        const engine::Vec2 local = m_owner->convertToNodeSpace(touch->getLocation());
        // Only vertical travel counts, and once a drag has begun it stays one, even if the finger
        // returns to its start. From y = 100, a move to 108 does nothing; a move to 113 starts the
        // drag and scrolls by the full 13, because m_touchLastY is still 100.
        if (!m_dragging && std::abs(local.y - m_touchStart.y) < kDragThreshold) return;
        m_dragging = true;
        // A finger moving up pulls the page's lower part into view.
        scrollBy(local.y - m_touchLastY);
        m_touchLastY = local.y;
    };
    listener->onTouchEnded = [this](engine::Touch* touch, engine::Event*) {
        // The click lands where the finger was lifted, which may be a little off the place where
        // it went down.
        if (!m_dragging) clickAt(m_owner->convertToNodeSpace(touch->getLocation()));
        m_dragging = false;
    };
    // A cancelled touch ends without a click, even if it never moved.
    listener->onTouchCancelled = [this](engine::Touch*, engine::Event*) { m_dragging = false; };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, m_owner);
}

}  // namespace host
