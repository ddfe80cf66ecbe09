// Builds a zip archive from named entries held in memory and hands it out as bytes or writes it to a file
// (the master-data publisher, tests that need real archives). Owns copies of the entries' bytes. Output is
// repeatable: entries keep the order they were added in and carry a fixed modification time unless one is set.
// Any thread, one writer per thread.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class ZipWriter {
public:
    enum class kCompression { kStore, kDeflate };

    ZipWriter() = default;
    ZipWriter(const ZipWriter&) = default;
    ZipWriter& operator=(const ZipWriter&) = default;
    ZipWriter(ZipWriter&&) noexcept = default;
    ZipWriter& operator=(ZipWriter&&) noexcept = default;

    // Adds a file entry. False (and a log line) for an empty name, an absolute name, a name with a ".." part or
    // a name already added.
    bool addEntry(const std::string& name, const std::vector<uint8_t>& bytes,
                  kCompression compression = kCompression::kDeflate);
    bool addEntry(const std::string& name, const std::string& text, kCompression compression = kCompression::kDeflate);
    bool hasEntry(const std::string& name) const;
    std::size_t getEntryCount() const { return m_entries.size(); }
    void clear() { m_entries.clear(); }

    // The modification time stored for every entry (default 2000-01-01 00:00:00 UTC).
    void setModificationTime(std::time_t time) { m_mtime = time; }
    std::time_t getModificationTime() const { return m_mtime; }

    // The archive; nullopt and a log line if libzip fails. An empty writer gives a valid empty archive.
    std::optional<std::vector<uint8_t>> toBytes() const;
    // Writes the archive atomically (FileUtils::writeDataAtomically). False and a log line on failure.
    bool writeToFile(const std::string& path) const;

private:
    struct Entry {
        std::string name;
        std::vector<uint8_t> bytes;
        kCompression compression;
    };
    std::vector<Entry> m_entries;
    std::time_t m_mtime = 946684800;
};

}  // namespace engine
