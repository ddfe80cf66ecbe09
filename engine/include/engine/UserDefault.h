// Stored settings: small values by key ("SOUND_SWITCH"), kept in "UserDefault.json" in the writable directory.
//
// Every change is written at once, atomically (temp file, fsync, rename), first to a backup copy and then to the
// main file, so at every moment at least one complete copy is on disk. Each copy carries a checksum of its values.
// At load a main file that is missing, unreadable, half-written or fails its checksum falls back to the backup;
// a corrupt main file is kept aside as "UserDefault.json.corrupt" for inspection; temp files a crash left behind
// are swept. When nothing valid is found the settings start empty and getters return their defaults.
//
// Owns the in-memory values and its two files. Engine thread in the game; the methods lock, so tests and tools
// may use an instance from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <variant>

namespace engine {

class UserDefault {
public:
    static constexpr const char* kFileName = "UserDefault.json";
    static constexpr const char* kBackupSuffix = ".bak";
    static constexpr const char* kCorruptSuffix = ".corrupt";

    // The game's settings, in FileUtils' writable directory. The instance stays the same, but follows the
    // directory: when the writable directory has changed since the last call, the settings of the new one are
    // loaded (the game sets it once, before the first use; tests give each case a directory of its own).
    static UserDefault* getInstance();

    // Settings kept in `directory` (created if missing); loads what is stored there.
    explicit UserDefault(const std::string& directory);
    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;
    UserDefault(UserDefault&&) = delete;
    UserDefault& operator=(UserDefault&&) = delete;

    // Getters return `defaultValue` when the key is absent or holds another type.
    bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
    int64_t getIntegerForKey(const std::string& key, int64_t defaultValue = 0) const;
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0) const;
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = {}) const;
    bool hasKey(const std::string& key) const;

    // Setters store the value and write the file; false (and a log line) when the write failed, in which case the
    // value is still held in memory and the next successful write stores it.
    bool setBoolForKey(const std::string& key, bool value);
    bool setIntegerForKey(const std::string& key, int64_t value);
    bool setDoubleForKey(const std::string& key, double value);
    bool setStringForKey(const std::string& key, const std::string& value);
    bool deleteValueForKey(const std::string& key);

    // Writes the current values now.
    bool flush();
    // Drops the in-memory values and loads the files again.
    void reload();

    const std::string& getFilePath() const { return m_filePath; }

private:
    using Value = std::variant<bool, int64_t, double, std::string>;
    void followDirectory(const std::string& directory);
    bool store(const std::string& key, Value value);
    bool writeLocked();
    void loadLocked();

    mutable std::mutex m_mutex;
    std::string m_filePath;
    std::map<std::string, Value> m_values;
    bool m_dirty = false;
};

}  // namespace engine
