#include "native/SensorNativeBridge.h"

#include "HostMethods.h"

namespace NativeExt {

namespace {

// A level the host reports, taken only when the host has the method and the value lies within 0 to 1: a missing
// method would read as 0, a dead battery and a black screen.
std::optional<float> levelReading(const HostMethods::Method<float()>& method) {
    bool found = false;
    const float level = method.call(&found);
    if (!found || !(level >= 0.0f && level <= 1.0f)) return std::nullopt;
    return level;
}

}  // namespace

void SensorNativeBridge::startAccelerometer() { HostMethods::startAccelerometer(); }

bool SensorNativeBridge::isDeviceReversed(float threshold) { return HostMethods::isDeviceReversed(threshold); }

bool SensorNativeBridge::isDeviceShaked(float threshold) { return HostMethods::isDeviceShaked(threshold); }

std::optional<float> SensorNativeBridge::getBatteryLevel() { return levelReading(HostMethods::getBatteryLevel); }

bool SensorNativeBridge::isNetworkNotReachable() { return HostMethods::isNetworkNotReachable(); }

std::optional<float> SensorNativeBridge::getBrightnessLevel() { return levelReading(HostMethods::getBrightnessLevel); }

bool SensorNativeBridge::isSoundVolumeMax() { return HostMethods::isSoundVolumeMax(); }

}  // namespace NativeExt
