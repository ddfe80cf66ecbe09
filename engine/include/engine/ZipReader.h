// Reads entries of a zip archive held in memory (a downloaded master-data document). The archive bytes are copied
// in, so the caller's buffer may go away. RAII: the archive is closed with the reader. Any thread, one reader per
// thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class ZipReader {
public:
    ZipReader() = default;
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;
    ZipReader(ZipReader&& other) noexcept;
    ZipReader& operator=(ZipReader&& other) noexcept;

    // Opens an archive from bytes; false (and a log line naming the reason) when they are not a readable zip.
    bool openFromMemory(const uint8_t* data, std::size_t size);
    bool openFromMemory(const std::vector<uint8_t>& data) { return openFromMemory(data.data(), data.size()); }
    // Reads the whole file, then opens it from memory.
    bool openFromFile(const std::string& path);
    bool isOpen() const { return m_archive != nullptr; }

    std::vector<std::string> entryNames() const;
    // The whole entry; nullopt (and a log line) when missing or corrupt (a CRC or inflate failure).
    std::optional<std::vector<uint8_t>> readEntry(const std::string& name) const;
    // The first file entry (documents hold exactly one), with its name.
    std::optional<std::vector<uint8_t>> readFirstEntry(std::string* nameOut = nullptr) const;

    // Entries that inflate beyond this many bytes are refused (a hostile archive may claim gigabytes).
    static constexpr std::size_t kDefaultMaxEntrySize = 256u * 1024u * 1024u;
    void setMaxEntrySize(std::size_t bytes) { m_maxEntrySize = bytes; }
    std::size_t getMaxEntrySize() const { return m_maxEntrySize; }

    void close();

private:
    std::vector<uint8_t> m_bytes;
    void* m_archive = nullptr;  // zip_t*, kept opaque so no libzip header reaches the game; it owns its source,
                                // which reads m_bytes in place (a move keeps the buffer where it is)
    std::size_t m_maxEntrySize = kDefaultMaxEntrySize;
};

}  // namespace engine
