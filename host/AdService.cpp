/*
 * Checks and stores ad registrations, then answers show requests from one list of house ads,
 * writing a JSON line for each outcome. Show calls look up an earlier registration and refuse an
 * unknown id; full-screen requests and banner taps meet in openFullScreen, while the banner goes
 * through presentBanner and is turned by advance. Banner and boxes keep separate positions in the
 * same list, which the constructor fills and which must never be empty, because positions are
 * taken modulo its size. The native-ad part hands out links carrying a unit and an entry number,
 * and later resolves those numbers against the same entries.
 */
#include "AdService.h"

#include "HostFiles.h"
#include "HostOverlay.h"

#include "GameApplication.h"

#include "engine/Clock.h"
#include "engine/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace host {

using engine::Log;

namespace {

// These two names are written to the record's "network" field as well as the log, so changing one
// changes the recorded data.
constexpr const char* kAMoAd = "amoad";
constexpr const char* kIMobile = "imobile";
// The refusal messages below spell out 64, 5 and 6 themselves, so a changed length needs its
// message changed too.
constexpr std::size_t kSpaceIdLength = 64;
constexpr std::size_t kPublisherDigits = 5;
constexpr std::size_t kMediaDigits = 6;
constexpr std::size_t kSpotDigits = 6;
constexpr float kPhoneScreenPointsWide = 320.0f;

// What the banner looks like for the inline ad's codes; unknown codes were refused at registration.
HostOverlay::BannerPlacement placementFor(const AdService::InlineAd& ad) {
    using P = HostOverlay::BannerPlacement;
    P placement;
    // Size 0 has no case of its own and takes the default, the 60-point strip.
    switch (ad.adSize) {
        case 1:
            placement.height = 100.0f;
            placement.width = 640.0f;
            break;
        case 2:
            placement.height = 250.0f;
            placement.width = 600.0f;
            break;
        default:
            placement.height = 60.0f;
            placement.width = 640.0f;
            break;
    }
    // A rectangle keeps its shape; a strip follows the window's width when asked to.
    if (ad.adjustMode == 1 && ad.adSize != 2) placement.width = 0.0f;
    // Codes 0 and 1 both end in the default here and in the vertical switch; what sets them apart
    // is only the offset the caller supplies.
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
    // Converts the ad's points to design units and flips y, which the ad counts downwards. With a
    // design width of 640 the scale is 2, so x 10, y 20 becomes (20, -40).
    const float scale = GameApplication::kDesignWidth / kPhoneScreenPointsWide;
    placement.offset = engine::Vec2(static_cast<float>(ad.x) * scale, -static_cast<float>(ad.y) * scale);
    return placement;
}

// Returns the first code out of range, or an empty string when all are accepted. The caller puts
// "unknown" in front, so size 3 reads "unknown size 3".
std::string inlineCodeError(const AdService::InlineAd& ad) {
    if (ad.adSize < 0 || ad.adSize > 2) return "size " + std::to_string(ad.adSize);
    if (ad.horizontalAlign < 0 || ad.horizontalAlign > 3)
        return "horizontal align " + std::to_string(ad.horizontalAlign);
    if (ad.verticalAlign < 0 || ad.verticalAlign > 3) return "vertical align " + std::to_string(ad.verticalAlign);
    if (ad.adjustMode < 0 || ad.adjustMode > 1) return "adjust mode " + std::to_string(ad.adjustMode);
    return {};
}

}  // namespace

// m_record is built before the body runs, and loadHouseAds leaves at least one entry in
// m_houseAds, which the later modulo steps rely on.
AdService::AdService(std::string recordPath, const std::string& houseAdsPath) : m_record(std::move(recordPath)) {
    loadHouseAds(houseAdsPath);
}

// Uppercase hexadecimal digits are refused, so ids can be compared as plain strings afterwards.
bool AdService::isSpaceId(const std::string& id) {
    return id.size() == kSpaceIdLength &&
           std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// An empty id with digits 0 passes, since all_of holds for an empty range. Callers that pass the
// id's own length must therefore test for empty first.
bool AdService::isDigits(const std::string& id, std::size_t digits) {
    return id.size() == digits && std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<AdService::HouseAd> AdService::parseHouseAds(const std::string& json, const std::string& source) {
    std::vector<HouseAd> ads;
    // With exceptions turned off, malformed JSON comes back as a discarded value, which the next
    // test catches together with a wrong layout.
    const auto document = nlohmann::json::parse(json, nullptr, false);
    if (document.is_discarded() || !document.is_object() || !document.contains("ads") || !document["ads"].is_array()) {
        Log::error("ads: %s is not a house-ad list ({\"ads\": [{\"title\": ..., \"text\": ...}]})", source.c_str());
    } else {
        // Counts skipped entries too, so the number in the warning is the entry's zero-based
        // position in the file.
        std::size_t index = 0;
        for (const auto& entry : document["ads"]) {
            // The order matters: contains must come before the lookup, because a const lookup of
            // an absent key is undefined. An empty title passes, an empty text does not.
            const bool ok = entry.is_object() && entry.contains("title") && entry["title"].is_string() &&
                            entry.contains("text") && entry["text"].is_string() &&
                            !entry["text"].get<std::string>().empty();
            if (ok) {
                HouseAd ad{entry["title"].get<std::string>(), entry["text"].get<std::string>(), {}, {}, {}, {}};
                // A missing key and a value that is not a string both give an empty string, so a
                // bad optional field does not cost the entry.
                auto optional = [&entry](const char* key) {
                    return entry.contains(key) && entry[key].is_string() ? entry[key].get<std::string>()
                                                                         : std::string();
                };
                ad.shortTitle = optional("short");
                ad.serviceName = optional("service");
                ad.link = optional("link");
                ad.image = optional("image");
                ads.push_back(std::move(ad));
            } else {
                Log::warning("ads: entry %zu of %s needs a title and a text; skipped", index, source.c_str());
            }
            ++index;
        }
    }
    // Reached for a malformed document, an empty list and a list whose entries were all skipped,
    // so the result always holds at least one ad.
    if (ads.empty()) {
        Log::error("ads: %s has no house ad; the banner shows the game's own line", source.c_str());
        HouseAd own;
        own.title = "もやし研究所";
        own.text = "今日ももやしを育てよう";
        ads.push_back(std::move(own));
    }
    return ads;
}

void AdService::loadHouseAds(const std::string& path) {
    const auto text = readWholeFile(path);
    if (!text) {
        Log::error("ads: cannot read the house ads %s", path.c_str());
        // An empty list is parsed on purpose: it takes the fallback path and yields the built-in
        // entry.
        m_houseAds = parseHouseAds("{\"ads\": []}", path);
    } else {
        m_houseAds = parseHouseAds(*text, path);
    }
    // The boxes start half-way through the list, so the first one is not the banner's entry.
    m_fullScreenIndex = m_houseAds.size() / 2;

    // Native ads: entries with a web page and a picture beside the list.
    const auto slash = path.rfind('/');
    // The slash is kept for joining: "data/ads.json" gives "data/". A path without a slash gives
    // an empty folder, so pictures are looked up relative to the working directory.
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    for (const HouseAd& ad : m_houseAds) {
        // An entry with neither field is an ordinary house ad and passes without a warning; one
        // with only one of them is reported below.
        if (ad.link.empty() && ad.image.empty()) continue;
        const bool webPage = ad.link.rfind("http://", 0) == 0 || ad.link.rfind("https://", 0) == 0;
        // The name is appended to the list's folder, so a leading slash or ".." anywhere rules it
        // out, even in "a..png".
        const bool safeName = !ad.image.empty() && ad.image[0] != '/' && ad.image.find("..") == std::string::npos;
        const auto picture = safeName ? readWholeFile(folder + ad.image) : std::nullopt;
        if (!webPage || !picture) {
            Log::warning("ads: house ad \"%s\" needs an http(s) link and a picture beside %s; not a native ad",
                         ad.title.c_str(), path.c_str());
            continue;
        }
        // The two vectors run in parallel: the same index finds the ad and its picture, and that
        // index is the "ad" number in the links. Always add to both together.
        m_nativeAds.push_back(ad);
        m_nativePictures.push_back(*picture);
    }
}

// Replaces the whole list rather than adding to it; refused units are recorded and left out while
// the others stay.
void AdService::setNativeAdUnits(std::vector<std::string> units) {
    m_nativeUnits.clear();
    for (auto& unit : units) {
        if (isSpaceId(unit)) {
            m_nativeUnits.push_back(std::move(unit));
        } else {
            error("native", "ad unit \"" + unit + "\" is not 64 lowercase hexadecimal characters; not served",
                  {{"space", unit}});
        }
    }
}

bool AdService::startNativeAdService(uint16_t port) {
    // The old server goes first, so its port can be used again and a failed start leaves no server
    // and an empty address.
    stopNativeAdService();
    auto server = std::make_unique<LoopbackHttpServer>(
        [this](const std::string& target) { return answerNativeAdRequest(target); });
    std::string why;
    if (!server->start(port, &why)) {
        Log::warning("ads: the native-ad service cannot listen on 127.0.0.1:%u (%s)", unsigned(port), why.c_str());
        return false;
    }
    // Asked for after start, because with port 0 the number is not known until the system has
    // picked one.
    m_nativeBaseUrl = server->getBaseUrl();
    m_nativeServer = std::move(server);
    Log::info("ads: native ads served at %s (%zu ads)", m_nativeBaseUrl.c_str(), m_nativeAds.size());
    return true;
}

void AdService::stopNativeAdService() {
    m_nativeServer.reset();
    // With the address empty, resolveNativeAdClick returns links unchanged.
    m_nativeBaseUrl.clear();
}

std::string AdService::getNativeAdUrl() const { return m_nativeBaseUrl; }

namespace {

// The value of `key` in a query ("a=1&b=2"), or empty.
std::string queryValue(const std::string& query, const std::string& key) {
    // Walks the pairs between '&' signs and returns the first match, without percent-decoding. For
    // "sid=ab&ad=3" and key "ad", the first pair ends at 6, start becomes 7, and "ad=3" gives "3".
    // At the last pair end is the query's size, so the next start lies past it and the loop stops.
    std::size_t start = 0;
    while (start <= query.size()) {
        const auto end = std::min(query.find('&', start), query.size());
        const std::string pair = query.substr(start, end - start);
        if (pair.rfind(key + "=", 0) == 0) return pair.substr(key.size() + 1);
        start = end + 1;
    }
    return {};
}

LoopbackHttpServer::Response plain(int status, std::string body) {
    LoopbackHttpServer::Response r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

}  // namespace

// `unit` is filled even when the result is null, and it is not checked against the served units
// here.
const AdService::HouseAd* AdService::nativeAdOf(const std::string& query, std::string& unit) const {
    unit = queryValue(query, "sid");
    const std::string number = queryValue(query, "ad");
    // Six digits at most keep stoul from overflowing and throwing; leading zeros are accepted, so
    // "007" means entry 7.
    if (number.empty() || number.size() > 6 || !isDigits(number, number.size())) return nullptr;
    const std::size_t index = std::stoul(number);
    return index < m_nativeAds.size() ? &m_nativeAds[index] : nullptr;
}

LoopbackHttpServer::Response AdService::answerNativeAdRequest(const std::string& target) {
    const auto mark = target.find('?');
    const std::string path = target.substr(0, mark);
    // Without a '?' the mark is npos, and npos + 1 wraps to 0, which would make the whole target
    // the query; hence the separate case.
    const std::string query = mark == std::string::npos ? std::string() : target.substr(mark + 1);
    std::string unit;
    if (path == "/n/v1/" || path == "/n/v1") {
        unit = queryValue(query, "sid");
        // Tested before m_nativeTurn is touched, so an unknown unit adds no key to that map. The
        // id comes from the request, so only its first 80 bytes are logged and recorded.
        if (std::find(m_nativeUnits.begin(), m_nativeUnits.end(), unit) == m_nativeUnits.end()) {
            error("native", "request for ad unit \"" + unit.substr(0, 80) + "\", which this build does not serve",
                  {{"space", unit.substr(0, 80)}});
            return plain(404, "unknown ad unit");
        }
        // Answers a known unit with an empty list, and keeps the modulo below from dividing by
        // zero.
        if (m_nativeAds.empty()) {
            record("nativeRequest", "native", {{"space", unit}}, {}, false);
            LoopbackHttpServer::Response r = plain(200, "{\"ads\":[]}");
            r.contentType = "application/json";
            return r;
        }
        std::size_t index = 0;
        {
            std::lock_guard<std::mutex> lock(m_nativeMutex);
            // A unit seen for the first time starts at 0. With three ads each unit gets 0, 1, 2, 0
            // and so on, independently of other units.
            std::size_t& turn = m_nativeTurn[unit];
            index = turn % m_nativeAds.size();
            turn = (turn + 1) % m_nativeAds.size();
        }
        const HouseAd& ad = m_nativeAds[index];
        const std::string base = m_nativeBaseUrl;
        // Unit and index travel in the links, so a later impression or click names this entry
        // without the service remembering the request.
        const std::string which = "sid=" + unit + "&ad=" + std::to_string(index);
        // The short title and service name fall back to the title when empty. The image link
        // carries no unit because the picture does not depend on it.
        nlohmann::json answer = {
            {"ads", nlohmann::json::array(
                        {nlohmann::json{{"NATIVE_TITLE_LONG", ad.text},
                                        {"NATIVE_TITLE_SHORT", ad.shortTitle.empty() ? ad.title : ad.shortTitle},
                                        {"NATIVE_SERVICE_NAME", ad.serviceName.empty() ? ad.title : ad.serviceName},
                                        {"NATIVE_LINK", base + "/click?" + which},
                                        {"NATIVE_IMP_URL", base + "/imp?" + which},
                                        {"NATIVE_IMAGE_URL", base + "/image?ad=" + std::to_string(index)}}})}};
        record("nativeRequest", "native", {{"space", unit}, {"ad", ad.title}}, {}, true);
        LoopbackHttpServer::Response r = plain(200, answer.dump());
        r.contentType = "application/json";
        return r;
    }
    if (path == "/image") {
        const std::string number = queryValue(query, "ad");
        // The same number test as in nativeAdOf, but bounded by the pictures; it must pass before
        // stoul is used again for the lookup.
        const bool ok = !number.empty() && number.size() <= 6 && isDigits(number, number.size()) &&
                        std::stoul(number) < m_nativePictures.size();
        if (!ok) return plain(404, "no such picture");
        LoopbackHttpServer::Response r = plain(200, m_nativePictures[std::stoul(number)]);
        r.contentType = "image/png";
        return r;
    }
    if (path == "/imp" || path == "/click") {
        const HouseAd* ad = nativeAdOf(query, unit);
        if (!ad) return plain(404, "no such ad");
        if (path == "/imp") {
            Log::info("ads: native impression of \"%s\"", ad->title.c_str());
            record("impression", "native", {{"space", unit.substr(0, 80)}, {"ad", ad->title}});
            return plain(204, "");
        }
        Log::info("ads: native click on \"%s\" (%s)", ad->title.c_str(), ad->link.c_str());
        record("click", "native", {{"space", unit.substr(0, 80)}, {"ad", ad->title}, {"link", ad->link}});
        // The click is already recorded when the redirect goes out, so it counts whether or not
        // the client follows it.
        LoopbackHttpServer::Response r = plain(302, "");
        r.headers.emplace_back("Location", ad->link);
        return r;
    }
    return plain(404, "not found");
}

std::string AdService::resolveNativeAdClick(const std::string& url) {
    // The empty test is needed: with no address the prefix would be just "/click?", and a bare
    // link of that form would match.
    if (m_nativeBaseUrl.empty() || url.rfind(m_nativeBaseUrl + "/click?", 0) != 0) return url;
    std::string unit;
    // 7 is the length of "/click?". Returning the page itself keeps the browser from going through
    // /click, which would record the click a second time.
    const HouseAd* ad = nativeAdOf(url.substr(m_nativeBaseUrl.size() + 7), unit);
    if (!ad) return url;
    Log::info("ads: native click on \"%s\" (%s)", ad->title.c_str(), ad->link.c_str());
    record("click", "native", {{"space", unit.substr(0, 80)}, {"ad", ad->title}, {"link", ad->link}});
    return ad->link;
}

void AdService::record(const std::string& type, const std::string& network, std::map<std::string, std::string> texts,
                       std::map<std::string, int> numbers, std::optional<bool> shown) {
    nlohmann::json line = {{"time", engine::WallClock::nowSeconds()}, {"network", network}, {"type", type}};
    // These are assigned after time, network and type, so a text using one of those keys would
    // overwrite it.
    for (auto& [key, value] : texts) line[key] = std::move(value);
    for (const auto& [key, value] : numbers) line[key] = value;
    if (shown) line["shown"] = *shown;
    // Ids may hold bytes that are not UTF-8, and cutting at 80 bytes can split a character; the
    // replace handler substitutes them where the default would throw. Indent -1 keeps the record
    // on one line.
    m_record.appendLine(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void AdService::error(const std::string& network, const std::string& what, std::map<std::string, std::string> texts) {
    Log::error("ads: %s: %s", network.c_str(), what.c_str());
    // Overwrites any "reason" the caller passed.
    texts["reason"] = what;
    record("error", network, std::move(texts));
}

void AdService::registerInterstitialAd(const std::string& spaceId) {
    if (!isSpaceId(spaceId)) {
        error(kAMoAd,
              "interstitial space id \"" + spaceId + "\" is not 64 lowercase hexadecimal characters; not registered",
              {{"space", spaceId}});
        return;
    }
    // A repeated registration is stored once, yet logged and recorded each time.
    if (!isInterstitialRegistered(spaceId)) m_interstitials.push_back(spaceId);
    Log::info("ads: amoad interstitial %s registered", spaceId.c_str());
    record("registerInterstitial", kAMoAd, {{"space", spaceId}});
}

void AdService::registerInlineAd(const InlineAd& ad) {
    if (!isSpaceId(ad.spaceId)) {
        error(kAMoAd,
              "inline space id \"" + ad.spaceId + "\" is not 64 lowercase hexadecimal characters; not registered",
              {{"space", ad.spaceId}});
        return;
    }
    if (const std::string bad = inlineCodeError(ad); !bad.empty()) {
        error(kAMoAd, "inline ad " + ad.spaceId + ": unknown " + bad + "; not registered", {{"space", ad.spaceId}});
        return;
    }
    // There is one inline slot, so a new registration replaces the old one. Both checks come
    // earlier, so a refused ad leaves the previous registration in force.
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
    // Must be set before presentBanner, which takes its text from getBannerAd, and that returns
    // null until this flag is true.
    m_inlineShown = true;
    // Later calls neither restart the rotation time nor redraw the strip; they only log and record
    // the current entry.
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
    // All faults are gathered, so one refusal names every wrong id; pop_back then drops the last
    // semicolon.
    std::vector<std::string> faults;
    if (!isDigits(publisherId, kPublisherDigits))
        faults.push_back("publisher id \"" + publisherId + "\" is not 5 digits");
    if (!isDigits(mediaId, kMediaDigits)) faults.push_back("media id \"" + mediaId + "\" is not 6 digits");
    if (!isDigits(spotId, kSpotDigits)) faults.push_back("spot id \"" + spotId + "\" is not 6 digits");
    if (!faults.empty()) {
        std::string what = "full-screen spot not registered:";
        for (const auto& f : faults) what += " " + f + ";";
        what.pop_back();
        error(kIMobile, what, {{"publisher", publisherId}, {"media", mediaId}, {"spot", spotId}});
        return;
    }
    // Registering a spot id again replaces its publisher and media ids.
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
    // `kind` is both the record type and the choice of network: anything but "showSpot", including
    // "bannerTap", counts as the first network with a space id.
    const std::string network = kind == "showSpot" ? kIMobile : kAMoAd;
    const std::string idKey = kind == "showSpot" ? "spot" : "space";
    if (m_fullScreenOpen) {
        // A phone's ad network shows one full-screen ad at a time and drops the request made meanwhile.
        Log::info("ads: %s %s: a full-screen ad is already on screen; skipped", network.c_str(), id.c_str());
        record(kind, network, {{idKey, id}, {"skipped", "another ad is on screen"}}, {}, false);
        return false;
    }
    // With four ads the position starts at 2, so the boxes show 2, 3, 0, 1. A skipped request
    // returned earlier and uses up no entry.
    const HouseAd ad = m_houseAds[m_fullScreenIndex % m_houseAds.size()];
    m_fullScreenIndex = (m_fullScreenIndex + 1) % m_houseAds.size();
    Log::info("ads: %s %s shows \"%s\"%s", network.c_str(), id.c_str(), ad.text.c_str(),
              m_overlay ? "" : " (headless: recorded only)");
    record(kind, network, {{idKey, id}, {"ad", ad.title}}, {}, m_overlay != nullptr);
    // Headless, the flag stays false because no box exists whose closing could clear it, so the
    // next request is not skipped.
    if (!m_overlay) return true;

    m_fullScreenOpen = true;
    HostOverlay::Modal modal;
    modal.heading = ad.title;
    modal.text = ad.text;
    modal.buttonText = kCloseText;
    modal.buttonName = HostOverlay::kAdCloseName;
    // The strings are captured by value because this runs after openFullScreen has returned. It is
    // the one place that clears m_fullScreenOpen; until it runs, further requests are recorded as
    // skipped.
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
    // Headless or unregistered, there is nothing to draw. Callers make sure m_inlineShown is true,
    // since the text below is read through getBannerAd without a null test.
    if (!m_overlay || !m_inline) return;
    // Copied for the tap handler, so a tap records the id this banner was presented with even if
    // m_inline changes.
    const std::string spaceId = m_inline->spaceId;
    // Our own ads have no page to open: a tap shows an entry whole, as a box.
    m_overlay->showBanner(placementFor(*m_inline), getBannerAd()->text,
                          [this, spaceId] { openFullScreen("bannerTap", spaceId); });
}

void AdService::advance(double seconds) {
    // A single ad never rotates, and zero or negative time is ignored.
    if (!m_inlineShown || m_houseAds.size() < 2 || seconds <= 0.0) return;
    m_bannerSeconds += seconds;
    if (m_bannerSeconds < kBannerRotationSeconds) return;
    // The remainder is dropped, so one step of 100 seconds moves on by one entry, not three.
    m_bannerSeconds = 0.0;
    m_bannerIndex = (m_bannerIndex + 1) % m_houseAds.size();
    // Only the text changes; the placement and tap handler from presentBanner stay.
    if (m_overlay) m_overlay->setBannerText(getBannerAd()->text);
}

bool AdService::isInterstitialRegistered(const std::string& spaceId) const {
    return std::find(m_interstitials.begin(), m_interstitials.end(), spaceId) != m_interstitials.end();
}

// Returns a copy, so a later registration of the same id does not change what the caller holds.
std::optional<AdService::Spot> AdService::getSpot(const std::string& spotId) const {
    const auto it = m_spots.find(spotId);
    if (it == m_spots.end()) return std::nullopt;
    return it->second;
}

}  // namespace host
