#include "DeviceSensors.h"

#include "HostFiles.h"

#include "engine/Log.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <filesystem>
#include <string_view>

namespace host {
namespace {

// The order must match kState because the enum value is the index in both directions: kDark is 4
// and kNames[4] is "dark".
constexpr std::array<const char*, DeviceSensors::kStateCount> kNames = {
    "reversed", "shaken", "battery-low", "battery-full", "dark", "offline", "volume-max"};

std::optional<double> readNumber(const std::filesystem::path& path) {
    auto text = readWholeFile(path.string());
    if (!text) return std::nullopt;
    try {
        std::size_t used = 0;
        // stod stops after the leading number, so "87\n" reads as 87. It throws when there is no
        // number or it is out of range, and the catch turns that into nullopt.
        const double value = std::stod(*text, &used);
        return value;
    } catch (...) {
        return std::nullopt;
    }
}

std::string readWord(const std::filesystem::path& path) {
    auto text = readWholeFile(path.string());
    if (!text) return {};
    // Trailing line breaks and spaces are removed so that a file holding "Battery\n" compares
    // equal to "Battery".
    std::string s = *text;
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

}  // namespace

std::optional<DeviceSensors::kState> DeviceSensors::parseState(const std::string& name) {
    for (int i = 0; i < kStateCount; ++i) {
        // The match is exact and case-sensitive; an unknown name gives nullopt.
        if (name == kNames[i]) return static_cast<kState>(i);
    }
    return std::nullopt;
}

const char* DeviceSensors::getStateName(kState state) { return kNames[static_cast<int>(state)]; }

std::string DeviceSensors::listStateNames() {
    std::string out;
    for (const char* n : kNames) {
        if (!out.empty()) out += ", ";
        out += n;
    }
    return out;
}

DeviceSensors::DeviceSensors(std::string sysRoot) : m_sysRoot(std::move(sysRoot)) {}

void DeviceSensors::setState(kState state, bool on) {
    // Switching a state off only clears the flag and does not force the opposite: with offline
    // off, the interfaces decide again.
    m_forced[static_cast<int>(state)].store(on);
    engine::Log::info("device %s %s", getStateName(state), on ? "on" : "off");
}

void DeviceSensors::toggleState(kState state) { setState(state, !getState(state)); }

bool DeviceSensors::getState(kState state) const { return m_forced[static_cast<int>(state)].load(); }

void DeviceSensors::startAccelerometer() {
    // exchange returns the previous value, so the message is logged on the first call only, even
    // if several threads call at once.
    if (!m_accelerometerStarted.exchange(true)) {
        engine::Log::info(
            "motion: no accelerometer on this machine; turned over and shaken follow the keys and the "
            "play script");
    }
}

// The simulated motion sample is "fully turned over" / "shaken hard" while the state is on, above any threshold
// the master data may use, and at rest otherwise.
bool DeviceSensors::isDeviceReversed(float) const { return getState(kState::kReversed); }

bool DeviceSensors::isDeviceShaked(float) const { return getState(kState::kShaken); }

float DeviceSensors::getBatteryLevel() const {
    if (getState(kState::kBatteryLow)) return 0.05f;
    if (getState(kState::kBatteryFull)) return 1.0f;
    return readBattery().value_or(kNoReading);
}

bool DeviceSensors::isNetworkNotReachable() const {
    if (getState(kState::kOffline)) return true;
    return !hasReachableInterface();
}

float DeviceSensors::getBrightnessLevel() const {
    if (getState(kState::kDark)) return 0.0f;
    return readBacklight().value_or(kNoReading);
}

bool DeviceSensors::isSoundVolumeMax() const {
    if (getState(kState::kVolumeMax)) return true;
    // The probe runs while the mutex is held, so it cannot be replaced in the middle of a call. It
    // must not call back into setVolumeProbe, which would lock the same non-recursive mutex.
    std::lock_guard<std::mutex> lock(m_probeMutex);
    return m_volumeProbe ? m_volumeProbe() : false;
}

void DeviceSensors::setVolumeProbe(std::function<bool()> probe) {
    std::lock_guard<std::mutex> lock(m_probeMutex);
    m_volumeProbe = std::move(probe);
}

std::optional<float> DeviceSensors::readBattery() const {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path dir = fs::path(m_sysRoot) / "class" / "power_supply";
    double total = 0.0;
    int count = 0;
    // With the error code, a directory that cannot be opened gives an empty range instead of an
    // exception, and the result is nullopt.
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (readWord(entry.path() / "type") != "Battery") continue;
        auto capacity = readNumber(entry.path() / "capacity");
        if (!capacity) continue;
        total += *capacity;
        ++count;
    }
    if (count == 0) return std::nullopt;
    // Several batteries are averaged with equal weight: 80 and 40 give 120 / 2 / 100 = 0.6. The
    // limits below keep the level within 0 to 1.
    double level = total / count / 100.0;
    if (level < 0.0) level = 0.0;
    if (level > 1.0) level = 1.0;
    return static_cast<float>(level);
}

std::optional<float> DeviceSensors::readBacklight() const {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path dir = fs::path(m_sysRoot) / "class" / "backlight";
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        auto brightness = readNumber(entry.path() / "brightness");
        auto maximum = readNumber(entry.path() / "max_brightness");
        // A device with an unreadable value or a maximum of zero is skipped, which also prevents
        // the division by zero.
        if (!brightness || !maximum || *maximum <= 0.0) continue;
        double level = *brightness / *maximum;
        if (level < 0.0) level = 0.0;
        if (level > 1.0) level = 1.0;
        // The first usable backlight decides, with no averaging: 300 of 1200 gives 0.25.
        return static_cast<float>(level);
    }
    return std::nullopt;
}

bool DeviceSensors::hasReachableInterface() {
    ifaddrs* list = nullptr;
    // If the interfaces cannot be listed, the network counts as unreachable.
    if (getifaddrs(&list) != 0) return false;
    bool reachable = false;
    for (ifaddrs* it = list; it; it = it->ifa_next) {
        // getifaddrs may list an entry without an address, so the pointer is checked before its
        // family is read.
        if (!it->ifa_addr) continue;
        const int family = it->ifa_addr->sa_family;
        // Only IPv4 and IPv6 entries count; a link-layer entry does not show that the interface
        // has an IP address.
        if (family != AF_INET && family != AF_INET6) continue;
        const unsigned flags = it->ifa_flags;
        if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK)) {
            reachable = true;
            break;
        }
    }
    // The loop leaves with break rather than return so that the list is freed here on either
    // outcome.
    freeifaddrs(list);
    return reachable;
}

}  // namespace host
