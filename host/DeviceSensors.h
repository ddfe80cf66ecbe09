// DeviceSensors: the device states the sprout lottery asks about, for a desktop.
//
// Battery and screen brightness come from /sys (power_supply and backlight) where the machine has them; a machine
// without a battery or a backlight answers kNoReading for it, which the game takes as an ordinary device (neither
// low nor full battery, not dark): a desktop on mains power is not a phone at 100 %. Network reachability
// comes from the interfaces (one that is up and running, not loopback, with an address). Volume-at-maximum comes
// from the game's own output volume through a probe the executable installs. A desktop has no accelerometer:
// turned over and shaken, like every other state, can be forced on or off from keys in a window and from the
// play script (`device STATE on|off`); a forced state wins over the machine's reading.
//
// Owns the forced states. Any thread (the game calls on the engine thread, keys and scripts set states there too).
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace host {

class DeviceSensors {
public:
    enum class kState { kReversed, kShaken, kBatteryLow, kBatteryFull, kDark, kOffline, kVolumeMax };
    static constexpr int kStateCount = 7;
    // The level answered for a battery or backlight the machine does not have (outside 0 to 1).
    static constexpr float kNoReading = -1.0f;

    // "reversed", "shaken", "battery-low", "battery-full", "dark", "offline", "volume-max".
    static std::optional<kState> parseState(const std::string& name);
    static const char* getStateName(kState state);
    static std::string listStateNames();

    // `sysRoot` replaces "/sys" (tests point it at a prepared folder).
    explicit DeviceSensors(std::string sysRoot = "/sys");

    void setState(kState state, bool on);
    void toggleState(kState state);
    bool getState(kState state) const;

    void startAccelerometer();
    bool isAccelerometerStarted() const { return m_accelerometerStarted.load(); }
    bool isDeviceReversed(float threshold) const;
    bool isDeviceShaked(float threshold) const;
    float getBatteryLevel() const;
    bool isNetworkNotReachable() const;
    float getBrightnessLevel() const;
    bool isSoundVolumeMax() const;

    void setVolumeProbe(std::function<bool()> probe);

    // The machine's own readings (nullopt when it has no battery / backlight).
    std::optional<float> readBattery() const;
    std::optional<float> readBacklight() const;
    static bool hasReachableInterface();

private:
    std::string m_sysRoot;
    std::array<std::atomic<bool>, kStateCount> m_forced{};
    std::atomic<bool> m_accelerometerStarted{false};
    mutable std::mutex m_probeMutex;
    std::function<bool()> m_volumeProbe;
};

}  // namespace host
