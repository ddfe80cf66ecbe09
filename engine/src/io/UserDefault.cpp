#include "engine/UserDefault.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <optional>

namespace engine {
namespace {

using json = nlohmann::json;
constexpr int kFormat = 1;

// The file looks like {"format":1,"values":{...},"checksum":"<16 hex digits>"}; the checksum is FNV-1a (64 bit)
// of the compact dump of "values", which catches damage that still parses.
std::string checksumOf(const json& values) {
    uint64_t hash = 1469598103934665603ull;
    // A json object keeps its keys sorted, so the dump, and with it the hash, does not depend on
    // key order or spacing in the file.
    for (unsigned char c : values.dump()) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    // Sixteen hex digits plus the terminator.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// The values of one stored copy, or nullopt with the reason in `why`.
std::optional<json> parseCopy(const std::string& path, std::string* why) {
    std::error_code ec;
    // loadLocked compares the reason with the exact word "missing" to tell an absent file from a
    // damaged one, so the two places must stay in step.
    if (!std::filesystem::exists(path, ec)) {
        *why = "missing";
        return std::nullopt;
    }
    auto text = FileUtils::getInstance()->getStringFromFile(path);
    if (!text) {
        *why = "unreadable";
        return std::nullopt;
    }
    // The last argument turns parse exceptions off; a syntax error yields a discarded value
    // instead, tested next.
    json doc = json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        *why = "not valid JSON (half-written?)";
        return std::nullopt;
    }
    auto values = doc.find("values");
    auto checksum = doc.find("checksum");
    if (values == doc.end() || !values->is_object() || checksum == doc.end() || !checksum->is_string()) {
        *why = "missing values or checksum";
        return std::nullopt;
    }
    // The hash is recomputed from the parsed values, so the indented layout that writeLocked uses
    // does not matter.
    if (checksum->get<std::string>() != checksumOf(*values)) {
        *why = "checksum mismatch";
        return std::nullopt;
    }
    return *values;
}

}  // namespace

UserDefault* UserDefault::getInstance() {
    static UserDefault instance(FileUtils::getInstance()->getWritablePath());
    // Runs on each call, so after FileUtils gets another writable path the next getInstance
    // switches to the settings there. On the first call the paths normally match and nothing
    // happens.
    instance.followDirectory(FileUtils::getInstance()->getWritablePath());
    return &instance;
}

void UserDefault::followDirectory(const std::string& directory) {
    std::string dir = directory;
    if (dir.empty()) return;
    if (dir.back() != '/') dir.push_back('/');
    std::lock_guard<std::mutex> lock(m_mutex);
    // The same file means no reload, so values held in memory survive repeated getInstance calls.
    if (m_filePath == dir + kFileName) return;
    if (!FileUtils::getInstance()->createDirectory(dir)) {
        // Work goes on without the directory: getters and setters still use m_values, while the
        // failed writes make setters return false.
        Log::error("UserDefault: cannot create the directory '%s'; settings stay in memory", dir.c_str());
    }
    m_filePath = dir + kFileName;
    // The values of the previous directory are replaced by those found in the new one, not merged
    // or carried over.
    loadLocked();
}

UserDefault::UserDefault(const std::string& directory) {
    std::string dir = directory.empty() ? FileUtils::getInstance()->getWritablePath() : directory;
    if (dir.back() != '/') dir.push_back('/');
    if (!FileUtils::getInstance()->createDirectory(dir)) {
        Log::error("UserDefault: cannot create the directory '%s'; settings stay in memory", dir.c_str());
    }
    m_filePath = dir + kFileName;
    std::lock_guard<std::mutex> lock(m_mutex);
    loadLocked();
}

void UserDefault::reload() {
    std::lock_guard<std::mutex> lock(m_mutex);
    loadLocked();
}

void UserDefault::loadLocked() {
    m_values.clear();
    m_dirty = false;

    // Temp files of writes a crash interrupted: never read, always swept.
    const std::filesystem::path mainPath(m_filePath);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(mainPath.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        const std::string mainPrefix = std::string(kFileName) + FileUtils::kTempSuffix;
        const std::string backupPrefix = std::string(kFileName) + kBackupSuffix + FileUtils::kTempSuffix;
        if (name.rfind(mainPrefix, 0) == 0 || name.rfind(backupPrefix, 0) == 0) {
            std::filesystem::remove(entry.path(), ec);
        }
    }

    const std::string backupPath = m_filePath + kBackupSuffix;
    std::string whyMain, whyBackup;
    std::optional<json> values = parseCopy(m_filePath, &whyMain);
    if (!values) {
        values = parseCopy(backupPath, &whyBackup);
        if (whyMain != "missing") {
            Log::warning("UserDefault: '%s' is %s; %s", m_filePath.c_str(), whyMain.c_str(),
                         values ? "using the backup copy" : "no usable backup either, starting empty");
            FileUtils::getInstance()->moveFile(m_filePath, m_filePath + kCorruptSuffix);
        } else if (!values && whyBackup != "missing") {
            Log::warning("UserDefault: backup '%s' is %s, starting empty", backupPath.c_str(), whyBackup.c_str());
        }
        // Put a good main file back at once, so the next start does not depend on the backup.
        if (values) m_dirty = true;
    }
    if (!values) return;

    for (auto it = values->begin(); it != values->end(); ++it) {
        const json& v = it.value();
        if (v.is_boolean()) {
            m_values[it.key()] = v.get<bool>();
        } else if (v.is_number_integer()) {
            m_values[it.key()] = v.get<int64_t>();
        } else if (v.is_number_float()) {
            m_values[it.key()] = v.get<double>();
        } else if (v.is_string()) {
            m_values[it.key()] = v.get<std::string>();
        } else {
            Log::warning("UserDefault: ignoring '%s' of an unsupported type", it.key().c_str());
        }
    }
    if (m_dirty) writeLocked();
}

bool UserDefault::writeLocked() {
    json values = json::object();
    for (const auto& [key, value] : m_values) {
        // The pointer capture is needed because C++17 lambdas cannot capture the structured
        // binding key directly. Each value is stored under its own JSON type.
        std::visit([&, k = &key](const auto& v) { values[*k] = v; }, value);
    }
    json doc = {{"format", kFormat}, {"values", values}, {"checksum", checksumOf(values)}};
    const std::string text = doc.dump(1) + "\n";
    FileUtils* fu = FileUtils::getInstance();
    // Backup first: while the main file is being replaced, the backup already holds the new values.
    const bool ok = fu->writeFileAtomically(m_filePath + kBackupSuffix, text) &&
                    fu->writeFileAtomically(m_filePath, text);
    // A failed backup write skips the main file, which then keeps its old content. The new values
    // stay in memory, and m_dirty makes a later store or delete try again.
    if (!ok) {
        Log::error("UserDefault: cannot store the settings in '%s'", m_filePath.c_str());
        m_dirty = true;
        return false;
    }
    m_dirty = false;
    return true;
}

bool UserDefault::store(const std::string& key, Value value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_values.find(key);
    // An equal value costs no disk write unless an earlier write failed. Equality includes the
    // type: integer 1 and double 1.0 differ.
    if (it != m_values.end() && it->second == value && !m_dirty) return true;
    m_values[key] = std::move(value);
    // On a false result the new value is still in memory and visible to the getters.
    return writeLocked();
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    // A key stored under another type gives the default; nothing is converted.
    const bool* v = std::get_if<bool>(&it->second);
    return v ? *v : defaultValue;
}

int64_t UserDefault::getIntegerForKey(const std::string& key, int64_t defaultValue) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    const int64_t* v = std::get_if<int64_t>(&it->second);
    return v ? *v : defaultValue;
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    if (const double* v = std::get_if<double>(&it->second)) return *v;
    // Integers are accepted too: a stored 3 reads as 3.0. The reverse does not hold, since
    // getIntegerForKey returns its default for a stored double.
    if (const int64_t* v = std::get_if<int64_t>(&it->second)) return static_cast<double>(*v);
    return defaultValue;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : defaultValue;
}

bool UserDefault::hasKey(const std::string& key) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_values.count(key) != 0;
}

bool UserDefault::setBoolForKey(const std::string& key, bool value) { return store(key, value); }
bool UserDefault::setIntegerForKey(const std::string& key, int64_t value) { return store(key, value); }
bool UserDefault::setDoubleForKey(const std::string& key, double value) { return store(key, value); }
bool UserDefault::setStringForKey(const std::string& key, const std::string& value) { return store(key, value); }

bool UserDefault::deleteValueForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Deleting an absent key writes only when an earlier write is still outstanding.
    if (m_values.erase(key) == 0 && !m_dirty) return true;
    return writeLocked();
}

bool UserDefault::flush() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Writes both copies even when nothing has changed.
    return writeLocked();
}

}  // namespace engine
