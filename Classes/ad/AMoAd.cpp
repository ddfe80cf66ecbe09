#include "ad/AMoAd.h"

#include "HostMethods.h"

#include "engine/Log.h"

#include <algorithm>

// The length is compared first, so an empty id fails at once. Capitals fail too: 64 characters
// with a single "A" among them are refused.
bool AMoAd::isSpaceId(const std::string& spaceId) {
    return spaceId.size() == kSpaceIdLength && std::all_of(spaceId.begin(), spaceId.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

bool AMoAd::checkSpaceId(const std::string& spaceId, const char* what, const char* action) {
    if (isSpaceId(spaceId)) return true;
    engine::Log::error("AMoAd: the %s space id \"%s\" is not %zu lowercase hexadecimal characters; %s ignored", what,
                       spaceId.c_str(), kSpaceIdLength, action);
    return false;
}

void AMoAd::registerInterstitialAd(const std::string& spaceId) {
    if (!checkSpaceId(spaceId, "interstitial", "registration")) return;
    HostMethods::amoadRegisterInterstitialAd(spaceId);
}

void AMoAd::registerInlineAd(const std::string& spaceId, int adSize, int horizontalAlign, int verticalAlign,
                             int adjustMode, int x, int y) {
    if (!checkSpaceId(spaceId, "inline", "registration")) return;
    HostMethods::amoadRegisterInlineAd(spaceId, int32_t{adSize}, int32_t{horizontalAlign}, int32_t{verticalAlign},
                                       int32_t{adjustMode}, int32_t{x}, int32_t{y});
}

void AMoAd::show(const std::string& spaceId) {
    if (!checkSpaceId(spaceId, "inline", "show")) return;
    HostMethods::amoadShow(spaceId);
}

void AMoAd::showInterstitialAd(const std::string& spaceId) {
    if (!checkSpaceId(spaceId, "interstitial", "show")) return;
    HostMethods::amoadShowInterstitialAd(spaceId);
}
