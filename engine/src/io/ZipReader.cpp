/*
 * Reads entries from a zip archive through libzip, working on a private copy of its bytes in
 * m_bytes. libzip keeps a pointer into that buffer, so the buffer must outlive the archive handle
 * and stay unchanged while it is open. Opening first closes the previous archive, and a failed
 * open leaves none. Entry reads end in readIndex, which applies m_maxEntrySize and returns either
 * the full content or nullopt, not a partial result.
 */
#include "engine/ZipReader.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <zip.h>

#include <utility>

namespace engine {
namespace {

zip_t* asArchive(void* p) { return static_cast<zip_t*>(p); }

bool isDirectoryName(const char* name) {
    // Entries without a usable name are treated like directories, so readFirstEntry passes over
    // them and does not copy a null name.
    if (!name || !*name) return true;
    const std::string s(name);
    return s.back() == '/';
}

std::optional<std::vector<uint8_t>> readIndex(zip_t* za, zip_uint64_t index, std::size_t maxSize) {
    const char* name = zip_get_name(za, index, ZIP_FL_ENC_GUESS);
    // The name is used only in log messages, so a missing one does not stop the read.
    const std::string entry = name ? name : "?";
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, index, 0, &st) != 0) {
        Log::warning("ZipReader: cannot stat entry '%s': %s", entry.c_str(), zip_strerror(za));
        return std::nullopt;
    }
    // The declared size is checked before any data is inflated. It counts only if libzip marks the
    // field as valid.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > maxSize) {
        Log::warning("ZipReader: entry '%s' is too large (%llu bytes)", entry.c_str(),
                     static_cast<unsigned long long>(st.size));
        return std::nullopt;
    }
    zip_file_t* file = zip_fopen_index(za, index, 0);
    if (!file) {
        Log::warning("ZipReader: cannot open entry '%s': %s", entry.c_str(), zip_strerror(za));
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    if (st.valid & ZIP_STAT_SIZE) bytes.reserve(static_cast<std::size_t>(st.size));
    uint8_t chunk[64 * 1024];
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_fread(file, chunk, sizeof chunk);
        if (n < 0) {
            Log::warning("ZipReader: entry '%s' is corrupt: %s", entry.c_str(), zip_file_strerror(file));
            ok = false;
            break;
        }
        if (n == 0) break;
        // The declared size may be absent or untrue, so the real total is checked before each
        // append. With a limit of 100000, a first chunk of 65536 fits, but a second full one would
        // make 131072 and ends the read.
        if (bytes.size() + static_cast<std::size_t>(n) > maxSize) {
            Log::warning("ZipReader: entry '%s' inflates beyond %zu bytes", entry.c_str(), maxSize);
            ok = false;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    // The loop leaves by break rather than return, so the entry is closed on success and failure
    // alike.
    zip_fclose(file);
    // Catches data that ended cleanly but does not match the declared length.
    if (ok && (st.valid & ZIP_STAT_SIZE) && bytes.size() != st.size) {
        Log::warning("ZipReader: entry '%s' is truncated (%zu of %llu bytes)", entry.c_str(), bytes.size(),
                     static_cast<unsigned long long>(st.size));
        ok = false;
    }
    if (!ok) return std::nullopt;
    return bytes;
}

}  // namespace

ZipReader::~ZipReader() { close(); }

// Moving the vector hands over its heap buffer at the same address, so libzip's pointer into it
// stays valid. The source loses its handle and will not discard the archive a second time.
ZipReader::ZipReader(ZipReader&& other) noexcept
    : m_bytes(std::move(other.m_bytes)),
      m_archive(std::exchange(other.m_archive, nullptr)),
      m_maxEntrySize(other.m_maxEntrySize) {
    other.m_bytes.clear();
}

ZipReader& ZipReader::operator=(ZipReader&& other) noexcept {
    if (this != &other) {
        // The old archive must go before m_bytes is replaced, since it still points into the old
        // buffer.
        close();
        m_bytes = std::move(other.m_bytes);
        other.m_bytes.clear();
        m_archive = std::exchange(other.m_archive, nullptr);
        m_maxEntrySize = other.m_maxEntrySize;
    }
    return *this;
}

void ZipReader::close() {
    if (m_archive) {
        // Discarding closes the archive without writing, and it comes before the buffer is freed.
        zip_discard(asArchive(m_archive));  // frees the source too
        m_archive = nullptr;
    }
    m_bytes.clear();
    m_bytes.shrink_to_fit();
}

bool ZipReader::openFromMemory(const uint8_t* data, std::size_t size) {
    close();
    if (!data || size == 0) {
        Log::warning("ZipReader: cannot open an empty buffer as a zip archive");
        return false;
    }
    // With its own copy the reader does not depend on how long the caller keeps the data.
    m_bytes.assign(data, data + size);

    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer, which m_bytes still owns.
    zip_source_t* source = zip_source_buffer_create(m_bytes.data(), m_bytes.size(), 0, &error);
    if (!source) {
        Log::warning("ZipReader: cannot read the buffer: %s", zip_error_strerror(&error));
        zip_error_fini(&error);
        m_bytes.clear();
        return false;
    }
    // ZIP_CHECKCONS adds consistency checks, so an archive whose headers contradict each other is
    // refused here rather than at a later read.
    zip_t* za = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!za) {
        Log::warning("ZipReader: not a readable zip archive (%zu bytes): %s", size, zip_error_strerror(&error));
        zip_error_fini(&error);
        // After a failed open the source still belongs to this method; after a successful one the
        // archive owns it.
        zip_source_free(source);
        m_bytes.clear();
        return false;
    }
    zip_error_fini(&error);
    m_archive = za;
    return true;
}

bool ZipReader::openFromFile(const std::string& path) {
    close();
    auto bytes = FileUtils::getInstance()->getDataFromFile(path);
    // getDataFromFile has already logged the reason, and the reader stays closed.
    if (!bytes) return false;
    return openFromMemory(*bytes);
}

std::vector<std::string> ZipReader::entryNames() const {
    std::vector<std::string> names;
    if (!m_archive) return names;
    const zip_int64_t count = zip_get_num_entries(asArchive(m_archive), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(asArchive(m_archive), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        // Directory entries are listed, but nameless ones are left out, so a position in this list
        // need not equal the libzip index.
        if (name) names.emplace_back(name);
    }
    return names;
}

std::optional<std::vector<uint8_t>> ZipReader::readEntry(const std::string& name) const {
    if (!m_archive) {
        Log::warning("ZipReader: no archive open (reading '%s')", name.c_str());
        return std::nullopt;
    }
    const zip_int64_t index = zip_name_locate(asArchive(m_archive), name.c_str(), ZIP_FL_ENC_GUESS);
    if (index < 0) {
        Log::warning("ZipReader: no entry '%s' in the archive", name.c_str());
        return std::nullopt;
    }
    return readIndex(asArchive(m_archive), static_cast<zip_uint64_t>(index), m_maxEntrySize);
}

std::optional<std::vector<uint8_t>> ZipReader::readFirstEntry(std::string* nameOut) const {
    if (!m_archive) {
        Log::warning("ZipReader: no archive open");
        return std::nullopt;
    }
    const zip_int64_t count = zip_get_num_entries(asArchive(m_archive), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(asArchive(m_archive), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (isDirectoryName(name)) continue;
        if (nameOut) *nameOut = name;
        // The first file entry decides the result: if reading it fails, later entries are not
        // tried, though nameOut is already set. For "docs/" and "docs/a.txt" the second is chosen.
        return readIndex(asArchive(m_archive), static_cast<zip_uint64_t>(i), m_maxEntrySize);
    }
    Log::warning("ZipReader: the archive holds no file entry");
    return std::nullopt;
}

}  // namespace engine
