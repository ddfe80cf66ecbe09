// IMobile: the game's side of the i-mobile ad module: full-screen spots, registered at launch and shown at the
// end of loading (the second spot) and when the player runs out of sprays (the first). Each operation is one call
// of a static method of the host class, declared in HostMethods.h; the game uses no result and observes none of
// the module's notifications, and a method the host lacks makes the call do nothing.
//
// Host methods (arguments):
//   imobileRegisterSpotFullScreen   publisher id, media id, spot id
//   imobileShow                     spot id of a registered spot
//
// Ids are decimal digit strings kept as text (a leading zero is part of the id): the publisher id 5 digits, media
// and spot ids 6. A malformed one is logged as an error and not passed on. Static members only; engine thread.
#pragma once

#include <cstddef>
#include <string>

class IMobile {
public:
    static constexpr std::size_t kPublisherIdDigits = 5;
    static constexpr std::size_t kMediaIdDigits = 6;
    static constexpr std::size_t kSpotIdDigits = 6;

    static void registerSpotFullScreen(const std::string& publisherId, const std::string& mediaId,
                                       const std::string& spotId);
    static void show(const std::string& spotId);

    // `id` is exactly `digits` decimal digits.
    static bool isDigits(const std::string& id, std::size_t digits);
};
