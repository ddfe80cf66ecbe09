#include "ad/HouseWall.h"

#include "GameApplication.h"
#include "SproutSettings.h"

#include "native/CommonNativeBridge.h"

#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/LayoutLoader.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/Timeline.h"
#include "engine/ui/WebView.h"

#include <algorithm>
#include <cctype>

namespace Vendelo {

namespace {

// One address shared by all walls, taken from the build setting on first use. The reference lets
// setWallUrl replace it; a page already loaded stays, but later navigations are judged by the new
// address.
std::string& wallUrl() {
    static std::string url = SPROUT_AD_WALL_URL;
    return url;
}

// The character passes through unsigned char because std::tolower is undefined for negative
// values, which bytes above 127 may have.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The folder the wall's pages live in: the address itself when it names a folder, else the folder of its page.
std::string wallFolder(const std::string& url) {
    // The query is cut off before the last slash is sought, since it may hold slashes itself:
    // "a/wall/p.html?x=b/c" gives "a/wall/".
    const std::size_t query = url.find_first_of("?#");
    const std::string path = url.substr(0, query);
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(0, slash + 1);
}

}  // namespace

// The word goes unescaped into a page selector, so it must stay a plain class name. Values outside
// the enum fall back to "others".
const char* HouseWall::classWord(kCategory category) {
    switch (category) {
        case kCategoryGirl: return "girl";
        case kCategoryAction: return "action";
        case kCategoryHouchi: return "houchi";
        default: return "others";
    }
}

void HouseWall::setWallUrl(const std::string& url) { wallUrl() = url; }
const std::string& HouseWall::getWallUrl() { return wallUrl(); }

std::string HouseWall::pageUrlFor(const std::string& url) {
    if (lower(url.substr(0, 7)) == "file://" && !url.empty() && url.back() == '/') return url + "index.html";
    return url;
}

// The folder must match exactly, case included. Its closing slash keeps neighbours out:
// "a/wallet/x" does not begin with "a/wall/". An empty wall address admits no page.
bool HouseWall::isWallPage(const std::string& url, const std::string& wall) {
    const std::string folder = wallFolder(wall);
    if (folder.empty() || url.size() < folder.size() || url.compare(0, folder.size(), folder) != 0) return false;
    // What follows the folder may not climb out of it, however it is spelt.
    const std::size_t end = std::min(url.find_first_of("?#", folder.size()), url.size());
    // Only the path after the folder is examined, not the query. Lowercasing lets one search catch
    // both "%2E" and "%2e", the encoded dot; the encoded slash and backslash are caught alike.
    const std::string rest = lower(url.substr(folder.size(), end - folder.size()));
    if (rest.find('\\') != std::string::npos || rest.find("%2e") != std::string::npos ||
        rest.find("%2f") != std::string::npos || rest.find("%5c") != std::string::npos)
        return false;
    std::size_t start = 0;
    // Tests the path piece by piece: "x/../y" yields "x", then "..", and is refused, while "a..b"
    // passes. The <= lets the last piece, even an empty one, be handled before start moves past
    // the end.
    while (start <= rest.size()) {
        const std::size_t stop = std::min(rest.find('/', start), rest.size());
        const std::string part = rest.substr(start, stop - start);
        if (part == "." || part == "..") return false;
        start = stop + 1;
    }
    return true;
}

HouseWall* HouseWall::create(engine::Node* parent, kCategory category) {
    HouseWall* wall = engine::finishCreate(new HouseWall());
    if (!wall) return nullptr;
    // Setting the genre after init is early enough, because it is first read when a page finishes
    // loading.
    wall->setCategory(category);
    wall->setName(kName);
    wall->setVisible(false);
    if (wall->m_webView) wall->m_webView->setVisible(false);
    if (parent) parent->addChild(wall);
    return wall;
}

// A window of 1500 by 2400 is 2 times the 750 design width, so the height becomes 1200. A width of
// 0 gives height 0 instead of a division by zero.
engine::Size HouseWall::getBaseWinSize() const {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const float width = GameApplication::kDesignWidth;
    return engine::Size(width, visible.width > 0.0f ? visible.height / (visible.width / width) : 0.0f);
}

bool HouseWall::init() {
    if (!engine::ui::Widget::init()) return false;
    // The wall covers the scene from its bottom-left corner; no touch reaches what lies under it.
    setAnchorPoint(engine::Vec2(0, 0));
    setTouchEnabled(true);
    setSwallowTouches(true);

    m_inner = engine::LayoutLoader::createNode(kLayoutFile);
    if (!m_inner) {
        engine::Log::error("HouseWall: cannot build %s", kLayoutFile);
        return false;
    }
    const float layoutWidth = m_inner->getContentSize().width;
    m_scale = layoutWidth > 0.0f ? GameApplication::kDesignWidth / layoutWidth : 1.0f;
    const float s = m_scale;
    m_inner->setName("wallInner");
    addChild(m_inner);

    if (engine::Sprite* header = engine::Sprite::create(kHeaderFile)) {
        header->setAnchorPoint(engine::Vec2(0, 1));
        header->setScale(s);
        m_inner->addChild(header, 5);
        m_header = header;
    } else {
        engine::Log::warning("HouseWall: no header picture %s", kHeaderFile);
    }

    if (engine::Node* close = engine::LayoutLoader::createNode(kCloseButtonFile)) {
        if (auto* button = close->getChildByName<engine::ui::Widget>("Button_1")) {
            button->setAnchorPoint(engine::Vec2(1, 1));
            button->addTouchEventListener(
                [this](engine::Ref* sender, engine::ui::Widget::kTouchEventType type) { onCloseWall(sender, type); });
        }
        close->setScale(s);
        m_inner->addChild(close, 6);
        m_close = close;
    }

    engine::Node* failed = m_inner->getChildByName("failed");
    if (failed) failed->setVisible(false);
    if (engine::Node* loading = m_inner->getChildByName("icon_loadhing")) {
        if (engine::Timeline* timeline = engine::LayoutLoader::createTimeline(kLoadingFile)) {
            loading->runAction(timeline);
            timeline->gotoFrameAndPlay(0, true);
        }
    }

    m_webView = engine::ui::WebView::create();
    setWebView(m_webView);
    m_webView->setName("webView");
    m_webView->setAnchorPoint(engine::Vec2(0, 0));
    m_webView->setPosition(engine::Vec2(0, 0));
    addChild(m_webView, 1);
    followVisibleSize();

    m_webView->setJavascriptInterfaceScheme(kMarketScheme);
    m_webView->setOnJSCallback([](engine::ui::WebView*, const std::string& url) {
        // An app-store link: the device opens it; the wall stays as it is.
        NativeExt::CommonNativeBridge::launchBrowser(url);
    });
    m_webView->setOnShouldStartLoading(
        [this](engine::ui::WebView*, const std::string& url) { return onShouldStartLoading(url); });
    m_webView->setOnDidFailLoading([this](engine::ui::WebView*, const std::string& url) {
        if (m_pageLoaded) return;
        engine::Log::warning("HouseWall: the wall page %s did not load", url.c_str());
        showFailed();
    });
    m_webView->setOnDidFinishLoading([this](engine::ui::WebView*, const std::string&) {
        m_pageLoaded = true;
        if (engine::Node* loading = m_inner->getChildByName("icon_loadhing")) loading->setVisible(false);
        m_webView->evaluateJS(getScriptToOrderByCategory());
    });

    if (auto* reload = failed ? failed->getChildByName<engine::ui::Widget>("btn_reload") : nullptr) {
        reload->addTouchEventListener([this](engine::Ref*, engine::ui::Widget::kTouchEventType type) {
            if (type != engine::ui::Widget::kTouchEventType::kEnded) return;
            if (engine::Node* loading = m_inner->getChildByName("icon_loadhing")) loading->setVisible(true);
            if (engine::Node* panel = m_inner->getChildByName("failed")) panel->setVisible(false);
            m_webView->setVisible(true);
            loadWallPage();
        });
    }
    return true;
}

// The result tells the view whether to go on: true loads the page inside, false cancels the
// navigation after the address was passed to the browser.
bool HouseWall::onShouldStartLoading(const std::string& url) {
    if (isWallPage(url, getWallUrl())) return true;
    // Not ours to show: the browser's own allow-list decides whether it opens at all.
    engine::Log::info("HouseWall: %s is not a wall page; handed to the browser", url.c_str());
    NativeExt::CommonNativeBridge::launchBrowser(url);
    return false;
}

void HouseWall::loadWallPage() { m_webView->loadURL(pageUrlFor(getWallUrl())); }

void HouseWall::showFailed() {
    m_webView->setVisible(false);
    if (engine::Node* loading = m_inner->getChildByName("icon_loadhing")) loading->setVisible(false);
    if (engine::Node* failed = m_inner->getChildByName("failed")) failed->setVisible(true);
}

void HouseWall::followVisibleSize() {
    const engine::Size base = getBaseWinSize();
    const float s = m_scale;
    setContentSize(base);
    m_inner->setContentSize(base);
    if (engine::Node* mask = m_inner->getChildByName("mask")) mask->setContentSize(base);
    if (m_header) m_header->setPosition(engine::Vec2(0, base.height));
    if (m_close) m_close->setPosition(engine::Vec2(base.width - 10.0f * s, base.height - 13.0f * s));
    // The loading mark and the reload panel in the middle of the window.
    for (const char* name : {"icon_loadhing", "failed"})
        if (engine::Node* node = m_inner->getChildByName(name)) node->setPositionY(base.height / 2);
    const float headerHeight = m_header ? m_header->getContentSize().height * s : 0.0f;
    if (m_webView) m_webView->setContentSize(engine::Size(base.width, std::max(0.0f, base.height - headerHeight)));
    // A closed wall waits below the window, out of sight, whatever its height now.
    if (!isVisible()) setPositionY(-base.height);
}

void HouseWall::show() {
    if (!m_loadRequested) {
        loadWallPage();
        m_loadRequested = true;
    }
    setVisible(true);
    // A page that failed keeps its reload panel: the view comes back with a successful reload.
    engine::Node* failed = m_inner->getChildByName("failed");
    m_webView->setVisible(!(failed && failed->isVisible()));
    const float height = engine::Director::getInstance()->getVisibleSize().height;
    setPosition(engine::Vec2(0, -height));
    // Cancels a closing slide still under way; its final step would otherwise hide the wall that
    // was just reopened.
    stopAllActions();
    runAction(engine::EaseExponentialOut::create(engine::MoveTo::create(kSlideSeconds, engine::Vec2(0, 0))));
}

void HouseWall::onCloseWall(engine::Ref*, engine::ui::Widget::kTouchEventType type) {
    if (type != engine::ui::Widget::kTouchEventType::kEnded) return;
    stopAllActions();
    // Hiding waits for the end of the slide, so the panel is seen leaving. The page stays in the
    // view, and the next show reuses it.
    runAction(engine::Sequence::create(engine::EaseExponentialOut::create(engine::MoveTo::create(
                                           kSlideSeconds, engine::Vec2(0, -getBaseWinSize().height))),
                                       engine::CallFunc::create([this] {
                                           setVisible(false);
                                           m_webView->setVisible(false);
                                       })));
}

// Each script puts its entries at the front, so the one run last wins. For the list others, girl,
// hottest and genre girl, the first gives girl, others, hottest and the second hottest, girl,
// others.
std::string HouseWall::getScriptToOrderByCategory() const {
    auto moveUp = [](const std::string& word) {
        return "(function(){var entries=$('#js-service ." + word +
               "');var list=$('#js-service');list.prepend(entries);})();";
    };
    return moveUp(classWord(m_category)) + moveUp("hottest");
}

}  // namespace Vendelo
