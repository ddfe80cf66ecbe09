// NativeExt::SensorNativeBridge: the host's motion sampling and device states the sprout lottery asks about.
// Stateless; engine thread only.
#pragma once

namespace NativeExt {

class SensorNativeBridge {
public:
    static void startAccelerometer();
    static bool isDeviceReversed(float threshold);
    static bool isDeviceShaked(float threshold);
    // 0.0 to 1.0.
    static float getBatteryLevel();
    static bool isNetworkNotReachable();
    static float getBrightnessLevel();
    static bool isSoundVolumeMax();
    static float getSoundVolume() { return 0.0f; }
};

}  // namespace NativeExt
