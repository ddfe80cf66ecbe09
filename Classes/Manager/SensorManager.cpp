#include "Manager/SensorManager.h"

#include "native/SensorNativeBridge.h"

SensorManager* SensorManager::m_mySingleton = nullptr;

SensorManager* SensorManager::getInstance() {
    if (!m_mySingleton) m_mySingleton = new SensorManager();
    return m_mySingleton;
}

bool SensorManager::checkDeviceShaked(float dt, const ShakeRule& rule) {
    if (NativeExt::SensorNativeBridge::isDeviceShaked(rule.sampleThreshold)) {
        if (shakeCount <= 0) shakeIntervalCount = rule.windowSeconds;
        shakeCount += 1;
    }
    if (shakeIntervalCount > 0.0f) {
        shakeIntervalCount -= dt;
    } else {
        shakeCount = 0;
    }
    if (static_cast<float>(shakeCount) >= rule.samplesNeeded) {
        shakeCount = 0;
        isDeviceShaked = true;
        return true;
    }
    return false;
}

void SensorManager::reset() {
    shakeCount = 0;
    shakeIntervalCount = 0.0f;
    isDeviceShaked = false;
}
