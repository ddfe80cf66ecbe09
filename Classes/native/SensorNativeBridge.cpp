/*
 * Asks the host class for motion and device states through static Java calls. Nothing is cached,
 * so two calls in a row can give different answers.
 */
#include "native/SensorNativeBridge.h"

#include "native/HostClass.h"

#include "engine/HostBridge.h"

namespace NativeExt {

using engine::HostBridge;

void SensorNativeBridge::startAccelerometer() {
    HostBridge::callStaticVoidMethod(hostClassName(), "startAccelerometer", "()V");
}

// The signature (F)Z means one float in and a boolean out; it has to change together with the Java
// method. The threshold is passed on unchecked, and what counts as reversed is decided by the
// host.
bool SensorNativeBridge::isDeviceReversed(float threshold) {
    return HostBridge::callStaticBooleanMethod(hostClassName(), "isDeviceReversed", "(F)Z", threshold);
}

bool SensorNativeBridge::isDeviceShaked(float threshold) {
    return HostBridge::callStaticBooleanMethod(hostClassName(), "isDeviceShaked", "(F)Z", threshold);
}

float SensorNativeBridge::getBatteryLevel() {
    return HostBridge::callStaticFloatMethod(hostClassName(), "getBatteryLevel", "()F");
}

bool SensorNativeBridge::isNetworkNotReachable() {
    return HostBridge::callStaticBooleanMethod(hostClassName(), "isNetworkNotReachable", "()Z");
}

float SensorNativeBridge::getBrightnessLevel() {
    return HostBridge::callStaticFloatMethod(hostClassName(), "getBrightnessLevel", "()F");
}

bool SensorNativeBridge::isSoundVolumeMax() {
    return HostBridge::callStaticBooleanMethod(hostClassName(), "isSoundVolumeMax", "()Z");
}

}  // namespace NativeExt
