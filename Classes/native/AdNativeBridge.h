// NativeExt::AdNativeBridge: the rewarded video of the host. The game asks for a video with showAdstirVideo; the
// host reports its progress with integer codes, which reach cbAd on the engine thread (the native callback moves
// them there) and go on to the application's ad callback. Holds that callback for the whole run. Engine thread.
#pragma once

#include <functional>

namespace NativeExt {

class AdNativeBridge {
public:
    // Replaces any earlier callback.
    static void setAdCallBack(std::function<void(int)> callback);
    // Runs the callback when one is set; a code that comes earlier is ignored. The callback stays set.
    static void cbAd(int code);
    static void showAdstirVideo();
    // The host prepares its videos by itself.
    static void initAdstirVideo() {}

private:
    static std::function<void(int)> _adCB;
};

}  // namespace NativeExt
