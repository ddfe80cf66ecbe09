// SaveArchive: the game as it travels to another machine. The encrypted database exactly as it lies on disk after
// a save, and the settings that belong to the game rather than to this machine (the sound switch; the window's
// placement stays with the desktop it was placed on, the ranking account is replaced by the identity the service
// gives the new machine).
//
// The format: "SPRTSAVE", a 32-bit format version, a 32-bit entry count, then per entry a 16-bit name length, the
// name, a 32-bit data length and the data; every number little-endian. Reading is defensive: the whole archive is
// at most kMaxBytes, entries are known names only (each at most once, "sprout.db" required), every length must fit
// what is left, and nothing may follow the last entry. A name from an archive is only ever compared, never used as
// a path.
//
// Plain values; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct SaveArchive {
    static constexpr std::size_t kMaxBytes = 1024 * 1024;  // what the transfer service keeps at most
    static constexpr uint32_t kFormatVersion = 1;
    static constexpr const char* kDatabaseEntry = "sprout.db";
    static constexpr const char* kSettingsEntry = "settings.json";

    std::vector<uint8_t> database;
    // The sound switch as the player left it; nullopt when it was never changed.
    std::optional<bool> soundSwitch;

    std::vector<uint8_t> encode() const;
    // The archive in `bytes`, or nullopt with what is wrong with it in `why` (for the log).
    static std::optional<SaveArchive> decode(const std::vector<uint8_t>& bytes, std::string* why);
};
