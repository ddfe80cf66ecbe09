/*
 * Counts shake samples frame by frame inside a timed window and raises a flag that stays set until
 * a caller clears it.
 */
#include "Manager/SensorManager.h"

#include "Manager/GameManager.h"
#include "native/SensorNativeBridge.h"

#include "engine/Log.h"

SensorManager* SensorManager::m_mySingleton = nullptr;

SensorManager* SensorManager::getInstance() {
    if (!m_mySingleton) m_mySingleton = new SensorManager();
    return m_mySingleton;
}

bool SensorManager::checkDeviceShaked(float dt) {
    const auto& conditions = GameManager::getInstance()->getDeviceConditionMap();
    const auto found = conditions.find("deviceShaked");
    if (found == conditions.end()) {
        // Logged once per process, as this runs every frame.
        static bool reported = false;
        if (!reported) engine::Log::error("master data: no deviceShaked device condition; shakes are not recognised");
        reported = true;
        return false;
    }
    const auto& record = found->second;
    return checkDeviceShaked(dt, ShakeRule{record.parameter1, record.parameter2, record.parameter3});
}

bool SensorManager::checkDeviceShaked(float dt, const ShakeRule& rule) {
    if (NativeExt::SensorNativeBridge::isDeviceShaked(rule.sampleThreshold)) {
        // Only the first sample starts the window; later ones do not extend it.
        if (shakeCount <= 0) shakeIntervalCount = rule.windowSeconds;
        shakeCount += 1;
    }
    if (shakeIntervalCount > 0.0f) {
        shakeIntervalCount -= dt;
    } else {
        // Runs before the gesture test, so a sample arriving after the window ran out is lost:
        // with 3 needed, a late third is dropped with the other two.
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
