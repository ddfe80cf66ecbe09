#include "native/SensorNativeBridge.h"

#include "native/HostClass.h"

#include "engine/HostBridge.h"

namespace NativeExt {

using engine::HostBridge;

namespace {

// A level the host reports, taken only when the host has the method and the value lies within 0 to 1: a missing
// method would read as 0, a dead battery and a black screen.
std::optional<float> levelReading(const char* method) {
    if (!HostBridge::getInstance().hasMethod(hostClassName(), method, "()F")) return std::nullopt;
    const float level = HostBridge::callStaticFloatMethod(hostClassName(), method, "()F");
    if (!(level >= 0.0f && level <= 1.0f)) return std::nullopt;
    return level;
}

}  // namespace

void SensorNativeBridge::startAccelerometer() {
    HostBridge::callStaticVoidMethod(hostClassName(), "startAccelerometer", "()V");
}

bool SensorNativeBridge::isDeviceReversed(float threshold) {
    return HostBridge::callStaticBooleanMethod(hostClassName(), "isDeviceReversed", "(F)Z", threshold);
}

bool SensorNativeBridge::isDeviceShaked(float threshold) {
    return HostBridge::callStaticBooleanMethod(hostClassName(), "isDeviceShaked", "(F)Z", threshold);
}

std::optional<float> SensorNativeBridge::getBatteryLevel() { return levelReading("getBatteryLevel"); }

bool SensorNativeBridge::isNetworkNotReachable() {
    return HostBridge::callStaticBooleanMethod(hostClassName(), "isNetworkNotReachable", "()Z");
}

std::optional<float> SensorNativeBridge::getBrightnessLevel() { return levelReading("getBrightnessLevel"); }

bool SensorNativeBridge::isSoundVolumeMax() {
    return HostBridge::callStaticBooleanMethod(hostClassName(), "isSoundVolumeMax", "()Z");
}

}  // namespace NativeExt
