// NativeExt::SensorNativeBridge: the host's motion sampling and device states the sprout lottery asks about.
// Stateless; engine thread only.
//
// A device with no host attached (the balance simulator, tests without a host) is an ordinary device: held upright,
// online, not at full volume, and with no battery or brightness reading at all, so neither the low- nor the
// full-battery kind nor the dark-screen kind grows. A host that has no battery or backlight (a desktop) answers
// a reading outside 0 to 1, and so does any reading that makes no sense: both count as none.
#pragma once

#include <optional>

namespace NativeExt {

class SensorNativeBridge {
public:
    static void startAccelerometer();
    static bool isDeviceReversed(float threshold);
    static bool isDeviceShaked(float threshold);
    // The battery's charge, 0.0 to 1.0; none without a battery (or a host).
    static std::optional<float> getBatteryLevel();
    static bool isNetworkNotReachable();
    // The screen's brightness, 0.0 to 1.0; none without a backlight (or a host).
    static std::optional<float> getBrightnessLevel();
    static bool isSoundVolumeMax();
    static float getSoundVolume() { return 0.0f; }
};

}  // namespace NativeExt
