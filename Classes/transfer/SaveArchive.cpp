#include "transfer/SaveArchive.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <set>

namespace {

constexpr char kMagic[8] = {'S', 'P', 'R', 'T', 'S', 'A', 'V', 'E'};
constexpr uint32_t kMaxEntries = 8;
constexpr uint16_t kMaxNameLength = 64;
constexpr std::size_t kMaxSettingsBytes = 4096;

void putU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xff));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xff));
}
void putEntry(std::vector<uint8_t>& out, const std::string& name, const uint8_t* data, std::size_t size) {
    putU16(out, static_cast<uint16_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    putU32(out, static_cast<uint32_t>(size));
    out.insert(out.end(), data, data + size);
}

// Reads forward through the archive; every read checks what is left first.
class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
    std::size_t left() const { return m_bytes.size() - m_at; }
    bool bytes(std::size_t n, const uint8_t** out) {
        if (n > left()) return false;
        *out = m_bytes.data() + m_at;
        m_at += n;
        return true;
    }
    bool u16(uint16_t* v) {
        const uint8_t* p = nullptr;
        if (!bytes(2, &p)) return false;
        *v = static_cast<uint16_t>(p[0] | (p[1] << 8));
        return true;
    }
    bool u32(uint32_t* v) {
        const uint8_t* p = nullptr;
        if (!bytes(4, &p)) return false;
        *v = 0;
        for (int i = 0; i < 4; ++i) *v |= static_cast<uint32_t>(p[i]) << (8 * i);
        return true;
    }

private:
    const std::vector<uint8_t>& m_bytes;
    std::size_t m_at = 0;
};

}  // namespace

std::vector<uint8_t> SaveArchive::encode() const {
    std::vector<uint8_t> out(kMagic, kMagic + sizeof(kMagic));
    putU32(out, kFormatVersion);
    nlohmann::json settings = nlohmann::json::object();
    if (soundSwitch) settings["soundSwitch"] = *soundSwitch;
    const std::string settingsText = settings.dump();
    putU32(out, 2);
    putEntry(out, kDatabaseEntry, database.data(), database.size());
    putEntry(out, kSettingsEntry, reinterpret_cast<const uint8_t*>(settingsText.data()), settingsText.size());
    return out;
}

std::optional<SaveArchive> SaveArchive::decode(const std::vector<uint8_t>& bytes, std::string* why) {
    auto fail = [why](const std::string& text) -> std::optional<SaveArchive> {
        if (why) *why = text;
        return std::nullopt;
    };
    if (bytes.size() > kMaxBytes) return fail("the archive is larger than " + std::to_string(kMaxBytes) + " bytes");
    Reader in(bytes);
    const uint8_t* magic = nullptr;
    if (!in.bytes(sizeof(kMagic), &magic) || std::memcmp(magic, kMagic, sizeof(kMagic)) != 0)
        return fail("not a save archive");
    uint32_t version = 0, count = 0;
    if (!in.u32(&version) || !in.u32(&count)) return fail("the archive ends inside its header");
    if (version != kFormatVersion) return fail("archive format " + std::to_string(version) + " is not known");
    if (count == 0 || count > kMaxEntries) return fail("the archive holds " + std::to_string(count) + " entries");

    SaveArchive archive;
    std::set<std::string> seen;
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t nameLength = 0;
        const uint8_t* name = nullptr;
        if (!in.u16(&nameLength) || nameLength == 0 || nameLength > kMaxNameLength || !in.bytes(nameLength, &name))
            return fail("entry " + std::to_string(i + 1) + " has no readable name");
        const std::string entry(reinterpret_cast<const char*>(name), nameLength);
        uint32_t size = 0;
        const uint8_t* data = nullptr;
        if (!in.u32(&size) || !in.bytes(size, &data))
            return fail("entry " + std::to_string(i + 1) + " is longer than the archive");
        if (!seen.insert(entry).second) return fail("an entry comes twice");
        if (entry == kDatabaseEntry) {
            archive.database.assign(data, data + size);
        } else if (entry == kSettingsEntry) {
            if (size > kMaxSettingsBytes) return fail("the settings entry is too large");
            const auto settings = nlohmann::json::parse(data, data + size, nullptr, false);
            if (settings.is_discarded() || !settings.is_object()) return fail("the settings entry is not readable");
            if (settings.contains("soundSwitch")) {
                if (!settings["soundSwitch"].is_boolean()) return fail("the sound switch is not a yes or no");
                archive.soundSwitch = settings["soundSwitch"].get<bool>();
            }
        } else {
            return fail("entry " + std::to_string(i + 1) + " is not part of a save");
        }
    }
    if (in.left() != 0) return fail("bytes follow the last entry");
    if (!seen.count(kDatabaseEntry) || archive.database.empty()) return fail("the archive holds no database");
    return archive;
}
