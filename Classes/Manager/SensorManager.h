// SensorManager: turns the host's shake samples into one debounced "shaken" flag for the sprout lottery.
//
// Once per frame the main scene calls checkDeviceShaked(dt). A sample above the threshold (parameter3 of the
// "deviceShaked" device condition) opens a window of parameter2 seconds if none is open and counts; parameter1
// samples inside one window make a shake gesture, which sets isDeviceShaked until the lottery uses it.
// A singleton that lives for the process; engine thread only.
#pragma once

class SensorManager {
public:
    // The thresholds of the "deviceShaked" device condition.
    struct ShakeRule {
        float samplesNeeded = 0.0f;    // parameter1
        float windowSeconds = 0.0f;    // parameter2
        float sampleThreshold = 0.0f;  // parameter3
    };

    static SensorManager* getInstance();

    // One frame of shake recognition with the "deviceShaked" device condition of the master data; false (and a
    // log line) when the record is missing.
    bool checkDeviceShaked(float dt);
    // One frame of shake recognition with the rule given; true when this frame completed a gesture.
    bool checkDeviceShaked(float dt, const ShakeRule& rule);

    bool getIsDeviceShaked() const { return isDeviceShaked; }
    void setIsDeviceShaked(bool shaked) { isDeviceShaked = shaked; }
    int getShakeCount() const { return shakeCount; }
    float getShakeIntervalCount() const { return shakeIntervalCount; }
    // Back to the start-of-process state (tests).
    void reset();

    int shakeCount = 0;
    float shakeIntervalCount = 0.0f;
    bool isDeviceShaked = false;

private:
    SensorManager() = default;
    static SensorManager* m_mySingleton;
};
