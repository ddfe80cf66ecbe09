#include "AdService.h"

#include "HostFiles.h"
#include "HostOverlay.h"

#include "engine/Clock.h"
#include "engine/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace host {

using engine::Log;

namespace {

constexpr const char* kAMoAd = "amoad";
constexpr const char* kIMobile = "imobile";
constexpr std::size_t kSpaceIdLength = 64;
constexpr std::size_t kPublisherDigits = 5;
constexpr std::size_t kMediaDigits = 6;
constexpr std::size_t kSpotDigits = 6;
constexpr float kPhoneScreenPointsWide = 320.0f;
constexpr float kDesignPointsWide = 750.0f;

// What the banner looks like for the inline ad's codes; unknown codes were refused at registration.
HostOverlay::BannerPlacement placementFor(const AdService::InlineAd& ad) {
    using P = HostOverlay::BannerPlacement;
    P placement;
    switch (ad.adSize) {
        case 1: placement.height = 100.0f; placement.width = 640.0f; break;
        case 2: placement.height = 250.0f; placement.width = 600.0f; break;
        default: placement.height = 60.0f; placement.width = 640.0f; break;
    }
    // A rectangle keeps its shape; a strip follows the window's width when asked to.
    if (ad.adjustMode == 1 && ad.adSize != 2) placement.width = 0.0f;
    switch (ad.horizontalAlign) {
        case 2: placement.horizontal = P::kHorizontal::kCenter; break;
        case 3: placement.horizontal = P::kHorizontal::kRight; break;
        default: placement.horizontal = P::kHorizontal::kLeft; break;
    }
    switch (ad.verticalAlign) {
        case 2: placement.vertical = P::kVertical::kMiddle; break;
        case 3: placement.vertical = P::kVertical::kBottom; break;
        default: placement.vertical = P::kVertical::kTop; break;
    }
    const float scale = kDesignPointsWide / kPhoneScreenPointsWide;
    placement.offset = engine::Vec2(static_cast<float>(ad.x) * scale, -static_cast<float>(ad.y) * scale);
    return placement;
}

std::string inlineCodeError(const AdService::InlineAd& ad) {
    if (ad.adSize < 0 || ad.adSize > 2) return "size " + std::to_string(ad.adSize);
    if (ad.horizontalAlign < 0 || ad.horizontalAlign > 3) return "horizontal align " + std::to_string(ad.horizontalAlign);
    if (ad.verticalAlign < 0 || ad.verticalAlign > 3) return "vertical align " + std::to_string(ad.verticalAlign);
    if (ad.adjustMode < 0 || ad.adjustMode > 1) return "adjust mode " + std::to_string(ad.adjustMode);
    return {};
}

}  // namespace

AdService::AdService(std::string recordPath, const std::string& houseAdsPath) : m_record(std::move(recordPath)) {
    loadHouseAds(houseAdsPath);
}

bool AdService::isSpaceId(const std::string& id) {
    return id.size() == kSpaceIdLength &&
           std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool AdService::isDigits(const std::string& id, std::size_t digits) {
    return id.size() == digits && std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<AdService::HouseAd> AdService::parseHouseAds(const std::string& json, const std::string& source) {
    std::vector<HouseAd> ads;
    const auto document = nlohmann::json::parse(json, nullptr, false);
    if (document.is_discarded() || !document.is_object() || !document.contains("ads") ||
        !document["ads"].is_array()) {
        Log::error("ads: %s is not a house-ad list ({\"ads\": [{\"title\": ..., \"text\": ...}]})", source.c_str());
    } else {
        std::size_t index = 0;
        for (const auto& entry : document["ads"]) {
            const bool ok = entry.is_object() && entry.contains("title") && entry["title"].is_string() &&
                            entry.contains("text") && entry["text"].is_string() &&
                            !entry["text"].get<std::string>().empty();
            if (ok) {
                ads.push_back({entry["title"].get<std::string>(), entry["text"].get<std::string>()});
            } else {
                Log::warning("ads: entry %zu of %s needs a title and a text; skipped", index, source.c_str());
            }
            ++index;
        }
    }
    if (ads.empty()) {
        Log::error("ads: %s has no house ad; the banner shows the game's own line", source.c_str());
        ads.push_back({"もやし研究所", "今日ももやしを育てよう"});
    }
    return ads;
}

void AdService::loadHouseAds(const std::string& path) {
    const auto text = readWholeFile(path);
    if (!text) {
        Log::error("ads: cannot read the house ads %s", path.c_str());
        m_houseAds = parseHouseAds("{\"ads\": []}", path);
    } else {
        m_houseAds = parseHouseAds(*text, path);
    }
    // The boxes start half-way through the list, so the first one is not the banner's entry.
    m_fullScreenIndex = m_houseAds.size() / 2;
}

void AdService::record(const std::string& type, const std::string& network, std::map<std::string, std::string> texts,
                       std::map<std::string, int> numbers, std::optional<bool> shown) {
    nlohmann::json line = {{"time", engine::WallClock::nowSeconds()}, {"network", network}, {"type", type}};
    for (auto& [key, value] : texts) line[key] = std::move(value);
    for (const auto& [key, value] : numbers) line[key] = value;
    if (shown) line["shown"] = *shown;
    m_record.appendLine(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void AdService::error(const std::string& network, const std::string& what, std::map<std::string, std::string> texts) {
    Log::error("ads: %s: %s", network.c_str(), what.c_str());
    texts["reason"] = what;
    record("error", network, std::move(texts));
}

void AdService::registerInterstitialAd(const std::string& spaceId) {
    if (!isSpaceId(spaceId)) {
        error(kAMoAd, "interstitial space id \"" + spaceId + "\" is not 64 lowercase hexadecimal characters; not registered",
              {{"space", spaceId}});
        return;
    }
    if (!isInterstitialRegistered(spaceId)) m_interstitials.push_back(spaceId);
    Log::info("ads: amoad interstitial %s registered", spaceId.c_str());
    record("registerInterstitial", kAMoAd, {{"space", spaceId}});
}

void AdService::registerInlineAd(const InlineAd& ad) {
    if (!isSpaceId(ad.spaceId)) {
        error(kAMoAd, "inline space id \"" + ad.spaceId + "\" is not 64 lowercase hexadecimal characters; not registered",
              {{"space", ad.spaceId}});
        return;
    }
    if (const std::string bad = inlineCodeError(ad); !bad.empty()) {
        error(kAMoAd, "inline ad " + ad.spaceId + ": unknown " + bad + "; not registered", {{"space", ad.spaceId}});
        return;
    }
    m_inline = ad;
    Log::info("ads: amoad inline %s registered (size %d, align %d/%d, adjust %d, offset %d,%d)", ad.spaceId.c_str(),
              ad.adSize, ad.horizontalAlign, ad.verticalAlign, ad.adjustMode, ad.x, ad.y);
    record("registerInline", kAMoAd, {{"space", ad.spaceId}},
           {{"size", ad.adSize},
            {"horizontalAlign", ad.horizontalAlign},
            {"verticalAlign", ad.verticalAlign},
            {"adjustMode", ad.adjustMode},
            {"x", ad.x},
            {"y", ad.y}});
    // Registered again while shown: the banner moves to its new place.
    if (m_inlineShown) presentBanner();
}

void AdService::showInlineAd(const std::string& spaceId) {
    if (!m_inline || m_inline->spaceId != spaceId) {
        error(kAMoAd, "inline space id \"" + spaceId + "\" was never registered; nothing shown", {{"space", spaceId}});
        return;
    }
    const bool first = !m_inlineShown;
    m_inlineShown = true;
    if (first) {
        m_bannerSeconds = 0.0;
        presentBanner();
    }
    const HouseAd* ad = getBannerAd();
    Log::info("ads: amoad inline %s shown: %s", spaceId.c_str(), ad->text.c_str());
    record("showInline", kAMoAd, {{"space", spaceId}, {"ad", ad->title}}, {}, m_overlay != nullptr);
}

void AdService::showInterstitialAd(const std::string& spaceId) {
    if (!isInterstitialRegistered(spaceId)) {
        error(kAMoAd, "interstitial space id \"" + spaceId + "\" was never registered; nothing shown",
              {{"space", spaceId}});
        return;
    }
    openFullScreen("showInterstitial", spaceId);
}

void AdService::registerSpotFullScreen(const std::string& publisherId, const std::string& mediaId,
                                       const std::string& spotId) {
    std::vector<std::string> faults;
    if (!isDigits(publisherId, kPublisherDigits)) faults.push_back("publisher id \"" + publisherId + "\" is not 5 digits");
    if (!isDigits(mediaId, kMediaDigits)) faults.push_back("media id \"" + mediaId + "\" is not 6 digits");
    if (!isDigits(spotId, kSpotDigits)) faults.push_back("spot id \"" + spotId + "\" is not 6 digits");
    if (!faults.empty()) {
        std::string what = "full-screen spot not registered:";
        for (const auto& f : faults) what += " " + f + ";";
        what.pop_back();
        error(kIMobile, what, {{"publisher", publisherId}, {"media", mediaId}, {"spot", spotId}});
        return;
    }
    m_spots[spotId] = Spot{publisherId, mediaId, spotId};
    Log::info("ads: imobile spot %s registered (publisher %s, media %s)", spotId.c_str(), publisherId.c_str(),
              mediaId.c_str());
    record("registerSpot", kIMobile, {{"publisher", publisherId}, {"media", mediaId}, {"spot", spotId}});
}

void AdService::showSpot(const std::string& spotId) {
    if (m_spots.count(spotId) == 0) {
        error(kIMobile, "spot id \"" + spotId + "\" was never registered; nothing shown", {{"spot", spotId}});
        return;
    }
    openFullScreen("showSpot", spotId);
}

bool AdService::openFullScreen(const std::string& kind, const std::string& id) {
    const std::string network = kind == "showSpot" ? kIMobile : kAMoAd;
    const std::string idKey = kind == "showSpot" ? "spot" : "space";
    if (m_fullScreenOpen) {
        // A phone's ad network shows one full-screen ad at a time and drops the request made meanwhile.
        Log::info("ads: %s %s: a full-screen ad is already on screen; skipped", network.c_str(), id.c_str());
        record(kind, network, {{idKey, id}, {"skipped", "another ad is on screen"}}, {}, false);
        return false;
    }
    const HouseAd ad = m_houseAds[m_fullScreenIndex % m_houseAds.size()];
    m_fullScreenIndex = (m_fullScreenIndex + 1) % m_houseAds.size();
    Log::info("ads: %s %s shows \"%s\"%s", network.c_str(), id.c_str(), ad.text.c_str(),
              m_overlay ? "" : " (headless: recorded only)");
    record(kind, network, {{idKey, id}, {"ad", ad.title}}, {}, m_overlay != nullptr);
    if (!m_overlay) return true;

    m_fullScreenOpen = true;
    HostOverlay::Modal modal;
    modal.heading = ad.title;
    modal.text = ad.text;
    modal.buttonText = kCloseText;
    modal.buttonName = HostOverlay::kAdCloseName;
    modal.onClose = [this, kind, network, idKey, id, title = ad.title] {
        m_fullScreenOpen = false;
        Log::info("ads: %s %s closed", network.c_str(), id.c_str());
        record("close", network, {{idKey, id}, {"ad", title}, {"from", kind}});
    };
    m_overlay->showModal(std::move(modal));
    return true;
}

const AdService::HouseAd* AdService::getBannerAd() const {
    if (!m_inlineShown) return nullptr;
    return &m_houseAds[m_bannerIndex % m_houseAds.size()];
}

void AdService::presentBanner() {
    if (!m_overlay || !m_inline) return;
    const std::string spaceId = m_inline->spaceId;
    // Our own ads have no page to open: a tap shows an entry whole, as a box.
    m_overlay->showBanner(placementFor(*m_inline), getBannerAd()->text,
                          [this, spaceId] { openFullScreen("bannerTap", spaceId); });
}

void AdService::advance(double seconds) {
    if (!m_inlineShown || m_houseAds.size() < 2 || seconds <= 0.0) return;
    m_bannerSeconds += seconds;
    if (m_bannerSeconds < kBannerRotationSeconds) return;
    m_bannerSeconds = 0.0;
    m_bannerIndex = (m_bannerIndex + 1) % m_houseAds.size();
    if (m_overlay) m_overlay->setBannerText(getBannerAd()->text);
}

bool AdService::isInterstitialRegistered(const std::string& spaceId) const {
    return std::find(m_interstitials.begin(), m_interstitials.end(), spaceId) != m_interstitials.end();
}

std::optional<AdService::Spot> AdService::getSpot(const std::string& spotId) const {
    const auto it = m_spots.find(spotId);
    if (it == m_spots.end()) return std::nullopt;
    return it->second;
}

}  // namespace host
