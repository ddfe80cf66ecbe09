// Vendelo::HouseWall: the house ad wall, a full-screen panel that slides up over the current scene and shows, in
// the engine's web view, the page listing the maker's other apps ("wall_scene.csb": header picture, close button,
// loading indicator, the "failed" panel with "btn_reload"). Once the page has loaded, a script in the page moves
// the entries of the wall's genre (kCategory), then the "hottest" entries, to the top of the list.
//
// The page and its links are outside input. The view loads only the wall address and pages under it; "market"
// links (app-store links) and every other navigation are refused there and handed to the device's browser, whose
// own allow-list (http, https, market) decides, so a page can open nothing but web and store pages. The page gets
// no way into the game: the only path out of it is a navigation, and navigations end here.
//
// The owning scene creates it once (create), keeps it hidden, and opens it with show(); the first show requests
// the page, later ones only slide the panel in. A load that fails before the page has ever loaded shows "failed";
// failures after that are ignored. Owns its layouts and the web view through the node tree. Engine thread only;
// the web view's reports arrive on it.
#pragma once

#include "engine/ui/Widget.h"

#include <string>

namespace engine::ui {
class WebView;
}

namespace Vendelo {

class HouseWall : public engine::ui::Widget {
public:
    enum kCategory { kCategoryGirl = 0, kCategoryAction = 1, kCategoryHouchi = 2, kCategoryOthers = 3 };
    static constexpr const char* kName = "wallScene";
    static constexpr const char* kLayoutFile = "wall_scene.csb";
    static constexpr const char* kCloseButtonFile = "btn_close.csb";
    static constexpr const char* kLoadingFile = "icon_loading.csb";
    static constexpr const char* kHeaderFile = "wall_header.jpg";
    static constexpr const char* kMarketScheme = "market";
    static constexpr float kSlideSeconds = 0.75f;

    // Constructed, initialised, named "wallScene", hidden (with its web view) and added to `parent`; nullptr (and
    // nothing added) when the layouts cannot be built.
    static HouseWall* create(engine::Node* parent, kCategory category);
    bool init() override;

    void show();
    // Lays the wall out again for the window's shape now (the owning scene calls it when the director says the
    // visible size changed): the panel, its header and close button at the top, the page below the header, the
    // loading and "failed" panels in the middle; an open wall stays where it is.
    void followVisibleSize();
    // Closes on the release of the close button.
    void onCloseWall(engine::Ref* sender, engine::ui::Widget::kTouchEventType type);
    std::string getScriptToOrderByCategory() const;
    // Width 750, height of the window at that width.
    engine::Size getBaseWinSize() const;

    virtual kCategory getCategory() const { return m_category; }
    virtual void setCategory(kCategory category) { m_category = category; }
    virtual engine::ui::WebView* getWebView() const { return m_webView; }
    virtual void setWebView(engine::ui::WebView* webView) { m_webView = webView; }

    bool getLoadRequested() const { return m_loadRequested; }
    bool getPageLoaded() const { return m_pageLoaded; }

    // The page class of a genre ("girl", "action", "houchi", "others").
    static const char* classWord(kCategory category);
    // The wall's address (a folder address ending in "/wall/"; a build setting by default).
    static void setWallUrl(const std::string& url);
    static const std::string& getWallUrl();
    // What the view loads for the address: a file:// folder has no server to pick its index page, so it is named.
    static std::string pageUrlFor(const std::string& wallUrl);
    // Whether `url` is the wall's page or a page under the wall's folder (and so may load in the view).
    static bool isWallPage(const std::string& url, const std::string& wallUrl);

protected:
    HouseWall() = default;
    ~HouseWall() override = default;

private:
    void loadWallPage();
    void showFailed();
    bool onShouldStartLoading(const std::string& url);

    bool m_loadRequested = false;
    kCategory m_category = kCategoryOthers;
    engine::ui::WebView* m_webView = nullptr;
    bool m_pageLoaded = false;
    engine::Node* m_inner = nullptr;
    engine::Node* m_header = nullptr;
    engine::Node* m_close = nullptr;
    float m_scale = 1.0f;  // the layout's points to the wall's
};

}  // namespace Vendelo
