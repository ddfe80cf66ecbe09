#include "ad/IMobile.h"

#include "HostMethods.h"

#include "engine/Log.h"

#include <algorithm>

namespace {

bool check(const std::string& id, std::size_t digits, const char* what, const char* action) {
    if (IMobile::isDigits(id, digits)) return true;
    engine::Log::error("i-mobile: the %s id \"%s\" is not %zu decimal digits; %s ignored", what, id.c_str(), digits,
                       action);
    return false;
}

}  // namespace

bool IMobile::isDigits(const std::string& id, std::size_t digits) {
    // The exact length makes leading zeros count: with 6 digits expected, "012345" passes and
    // "12345" fails. Signs and spaces fail as well.
    return id.size() == digits && std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void IMobile::registerSpotFullScreen(const std::string& publisherId, const std::string& mediaId,
                                     const std::string& spotId) {
    // Every id is checked, so one log names all that are wrong.
    const bool publisherOk = check(publisherId, kPublisherIdDigits, "publisher", "spot registration");
    const bool mediaOk = check(mediaId, kMediaIdDigits, "media", "spot registration");
    const bool spotOk = check(spotId, kSpotIdDigits, "spot", "spot registration");
    if (!publisherOk || !mediaOk || !spotOk) return;
    HostMethods::imobileRegisterSpotFullScreen(publisherId, mediaId, spotId);
}

void IMobile::show(const std::string& spotId) {
    if (!check(spotId, kSpotIdDigits, "spot", "show")) return;
    HostMethods::imobileShow(spotId);
}
