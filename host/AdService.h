// AdService: the desktop's ad networks, in place of the AMoAd and i-mobile modules of the phone. It keeps what the
// game registers (the interstitial and inline space ids, the full-screen spots by spot id), checks every id's shape
// as the networks would (a space id is 64 lowercase hexadecimal characters; a publisher id 5 digits, media and
// spot ids 6), and serves our own house ads: a few entries (title and text) read from a JSON file,
//   {"ads": [{"title": "もやし図鑑", "text": "もやし図鑑をコンプリートしよう"}, ...]}
// shown in turn, with no network.
//
// With a window (an overlay attached): the inline ad is a strip placed by its codes (below), its entry changing
// every kBannerRotationSeconds of game time, a tap on it opening the entry as a full-screen box; the interstitial
// and the spots are the overlay's modal box with a close button ("閉じる"), one at a time. Headless: nothing is
// drawn and nothing waits. Either way every request, refusal and close is logged and recorded as one JSON line in
// the record file ("ads.jsonl" in the writable directory), e.g.
//   {"time":1700000000,"network":"amoad","type":"showInterstitial","space":"3f9a…","ad":"もやし図鑑","shown":true}
// Types: registerInterstitial, registerInline, registerSpot, showInline, showInterstitial, showSpot, bannerTap,
// close, error (a malformed id, an unknown code or an id never registered: nothing is registered or shown).
//
// Inline codes, as AMoAd numbers them: size 0 a 60-point strip, 1 a 100-point strip, 2 a 600 x 250 rectangle;
// horizontal align 0 none (left, at the offset), 1 left, 2 centre, 3 right; vertical align 0 none (top, at the
// offset), 1 top, 2 middle, 3 bottom; adjust mode 0 fixed width (640 points for the strips), 1 the window's width.
// The offset is in phone screen points (320 across, y down), as the game computes them.
//
// Native ads: the same house ads answer the game's infeed requests (the native-ad service of the phone) from a
// small HTTP server on 127.0.0.1 that the service runs when asked (startNativeAdService). Entries with a "link"
// and an "image" (a picture file beside the list) are native ads; optional "short" and "service" give the one-line
// texts:
//   GET /n/v1/?sid=UNIT   {"ads": [{"NATIVE_TITLE_LONG", "NATIVE_TITLE_SHORT", "NATIVE_SERVICE_NAME", "NATIVE_LINK",
//                                   "NATIVE_IMP_URL", "NATIVE_IMAGE_URL"}]}, the entries in turn per unit; an unit
//                         that is not a native unit of this build is answered 404
//   GET /imp?sid=UNIT&ad=N   the impression beacon (204), recorded as "impression"
//   GET /click?sid=UNIT&ad=N the ad's link: recorded as "click", then redirected (302) to the ad's page
//   GET /image?ad=N          the picture
// The game opens NATIVE_LINK through the browser bridge; the host hands it to resolveNativeAdClick first, which
// records the click and gives the page to open, so a click counts also when no browser follows the redirect.
//
// Owns its registrations, house ads and the native-ad server; the overlay belongs to the caller and must outlive
// the service (or be detached). Engine thread only, except the native-ad answers, which the server's thread makes
// from what never changes after construction (the record file takes lines from any thread).
#pragma once

#include "AnalyticsLog.h"
#include "LoopbackHttpServer.h"

#include <atomic>
#include <memory>

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace host {

class HostOverlay;

class AdService {
public:
    struct HouseAd {
        std::string title;
        std::string text;
        // Native ads only (empty otherwise): the one-line texts, the page and the picture file (a path).
        std::string shortTitle;
        std::string serviceName;
        std::string link;
        std::string image;
    };
    struct InlineAd {
        std::string spaceId;
        int adSize = 0;
        int horizontalAlign = 0;
        int verticalAlign = 0;
        int adjustMode = 0;
        int x = 0;
        int y = 0;
    };
    struct Spot {
        std::string publisherId;
        std::string mediaId;
        std::string spotId;
    };

    static constexpr double kBannerRotationSeconds = 30.0;
    static constexpr const char* kCloseText = "閉じる";

    AdService(std::string recordPath, const std::string& houseAdsPath);
    AdService(const AdService&) = delete;
    AdService& operator=(const AdService&) = delete;

    // Null detaches (headless).
    void setOverlay(HostOverlay* overlay) { m_overlay = overlay; }

    // ---- AMoAd ----
    void registerInterstitialAd(const std::string& spaceId);
    void registerInlineAd(const InlineAd& ad);
    // Shows the registered inline ad; it then stays for the whole run.
    void showInlineAd(const std::string& spaceId);
    void showInterstitialAd(const std::string& spaceId);
    // ---- i-mobile ----
    void registerSpotFullScreen(const std::string& publisherId, const std::string& mediaId, const std::string& spotId);
    void showSpot(const std::string& spotId);

    // Game time for the banner's rotation; the frame loop calls it every frame.
    void advance(double seconds);

    const std::vector<HouseAd>& getHouseAds() const { return m_houseAds; }
    bool isInterstitialRegistered(const std::string& spaceId) const;
    std::optional<InlineAd> getInlineAd() const { return m_inline; }
    std::optional<Spot> getSpot(const std::string& spotId) const;
    bool isInlineShown() const { return m_inlineShown; }
    // The entry the banner shows now (nullptr before the inline ad is shown).
    const HouseAd* getBannerAd() const;
    // Whether one of our full-screen boxes is on screen (never headless).
    bool isFullScreenOpen() const { return m_fullScreenOpen; }
    const std::string& getRecordPath() const { return m_record.getPath(); }

    // ---- native ads ----
    // The ad units the game's infeed asks for (64 lowercase hexadecimal characters each); others get 404.
    void setNativeAdUnits(std::vector<std::string> units);
    // Serves the native ads on 127.0.0.1:port (0: a free port the system picks); false (logged) when it cannot.
    bool startNativeAdService(uint16_t port);
    void stopNativeAdService();
    // "http://127.0.0.1:PORT" while serving, else empty.
    std::string getNativeAdUrl() const;
    // The entries that are native ads, in order.
    const std::vector<HouseAd>& getNativeAds() const { return m_nativeAds; }
    // The service's answer to a request target ("/n/v1/?sid=..."). Any thread.
    LoopbackHttpServer::Response answerNativeAdRequest(const std::string& target);
    // What the browser should open for a link the game asked for: one of this service's click addresses is
    // recorded as a click and becomes the ad's page; anything else is returned as it is.
    std::string resolveNativeAdClick(const std::string& url);

    static bool isSpaceId(const std::string& id);
    static bool isDigits(const std::string& id, std::size_t digits);
    // House ads from the JSON text above; malformed entries are skipped with a warning, and a file without any
    // usable entry gives one line of our own so the banner is never blank.
    static std::vector<HouseAd> parseHouseAds(const std::string& json, const std::string& source);

private:
    void loadHouseAds(const std::string& path);
    // The native ad `ad` of a query ("sid=...&ad=N"), or nullptr; `unit` gets the sid.
    const HouseAd* nativeAdOf(const std::string& query, std::string& unit) const;
    // Opens the next house ad as a full-screen box; false when none could be shown now.
    bool openFullScreen(const std::string& kind, const std::string& id);
    void presentBanner();
    void record(const std::string& type, const std::string& network, std::map<std::string, std::string> texts,
                std::map<std::string, int> numbers = {}, std::optional<bool> shown = std::nullopt);
    void error(const std::string& network, const std::string& what, std::map<std::string, std::string> texts);

    AnalyticsLog m_record;
    HostOverlay* m_overlay = nullptr;
    std::vector<HouseAd> m_houseAds;
    std::vector<std::string> m_interstitials;
    std::optional<InlineAd> m_inline;
    std::map<std::string, Spot> m_spots;
    bool m_inlineShown = false;
    bool m_fullScreenOpen = false;
    std::size_t m_bannerIndex = 0;
    std::size_t m_fullScreenIndex = 0;
    double m_bannerSeconds = 0.0;
    std::vector<HouseAd> m_nativeAds;
    std::vector<std::string> m_nativePictures;  // bytes, by native ad
    std::vector<std::string> m_nativeUnits;
    std::map<std::string, std::size_t> m_nativeTurn;  // next entry per unit
    std::mutex m_nativeMutex;                         // m_nativeTurn, from the server's thread
    std::unique_ptr<LoopbackHttpServer> m_nativeServer;
    std::string m_nativeBaseUrl;
};

}  // namespace host
