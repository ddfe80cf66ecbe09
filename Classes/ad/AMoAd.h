// AMoAd: the game's side of the AMoAd ad module: an inline banner, registered at launch and shown from the
// loading screen on (never hidden), and an interstitial the field shows at chosen moments. Each operation is one
// call of a static method of the host class, declared in HostMethods.h; the game uses no result, and a method the
// host lacks makes the call do nothing, as with every host call.
//
// Host methods (arguments):
//   amoadRegisterInterstitialAd   space id
//   amoadRegisterInlineAd         space id, size, horizontal align, vertical align, adjust mode, x offset, y offset
//   amoadShow                     space id of a registered inline ad
//   amoadShowInterstitialAd       space id of a registered interstitial
//
// A space id is 64 lowercase hexadecimal characters. A malformed one is logged as an error and not passed on:
// AMoAd would refuse it anyway, and the log line names the build setting to fix. Static members only; engine
// thread.
#pragma once

#include <string>

class AMoAd {
public:
    // The inline ad's layout codes, as AMoAd numbers them.
    enum kAdSize { kAdSize320x50 = 0, kAdSize320x100 = 1, kAdSize300x250 = 2 };
    enum kHorizontalAlign { kHorizontalNone = 0, kHorizontalLeft = 1, kHorizontalCenter = 2, kHorizontalRight = 3 };
    enum kVerticalAlign { kVerticalNone = 0, kVerticalTop = 1, kVerticalMiddle = 2, kVerticalBottom = 3 };
    enum kAdjustMode { kAdjustFixed = 0, kAdjustResponsive = 1 };

    static constexpr std::size_t kSpaceIdLength = 64;

    static void registerInterstitialAd(const std::string& spaceId);
    static void registerInlineAd(const std::string& spaceId, int adSize, int horizontalAlign, int verticalAlign,
                                 int adjustMode, int x, int y);
    // Shows the inline ad registered under `spaceId`.
    static void show(const std::string& spaceId);
    static void showInterstitialAd(const std::string& spaceId);

    static bool isSpaceId(const std::string& spaceId);

private:
    // False (with the error logged) when `spaceId` is malformed.
    static bool checkSpaceId(const std::string& spaceId, const char* what, const char* action);
};
