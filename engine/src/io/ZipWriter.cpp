/*
 * Collects named entries in memory and, on request, builds a zip archive from them with libzip,
 * again in memory. addEntry checks the name and stores a copy of the content; toBytes builds a
 * fresh archive from m_entries at each call, so entries may be added between calls. writeToFile
 * passes the finished bytes to the atomic file write, so a failed build leaves the target file
 * alone.
 */
#include "engine/ZipWriter.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <zip.h>

#include <algorithm>
#include <memory>

namespace engine {
namespace {

bool isSafeName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.back() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos) {
        return false;
    }
    std::size_t start = 0;
    // Checks each part between slashes. "a/b" gives "a" and "b" and passes, "a//b" fails on its
    // empty part, and "a/../b" fails on "..". For the last part find returns npos, which min turns
    // into the end of the name.
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

struct SourceDeleter {
    // Drops one reference; libzip frees the source when the last one is gone.
    void operator()(zip_source_t* s) const { zip_source_free(s); }
};
using SourcePtr = std::unique_ptr<zip_source_t, SourceDeleter>;

// An archive with no entries: just the end-of-central-directory record. libzip writes nothing at all for one.
std::vector<uint8_t> emptyArchive() {
    std::vector<uint8_t> bytes(22, 0);
    bytes[0] = 0x50;
    bytes[1] = 0x4b;
    bytes[2] = 0x05;
    bytes[3] = 0x06;
    return bytes;
}

}  // namespace

bool ZipWriter::addEntry(const std::string& name, const std::vector<uint8_t>& bytes, kCompression compression) {
    if (!isSafeName(name)) {
        Log::error("ZipWriter: refusing entry name '%s'", name.c_str());
        return false;
    }
    // Names must be unique within the archive; the first entry stays and the second is refused.
    if (hasEntry(name)) {
        Log::error("ZipWriter: entry '%s' was already added", name.c_str());
        return false;
    }
    m_entries.push_back({name, bytes, compression});
    return true;
}

bool ZipWriter::addEntry(const std::string& name, const std::string& text, kCompression compression) {
    return addEntry(name, std::vector<uint8_t>(text.begin(), text.end()), compression);
}

bool ZipWriter::hasEntry(const std::string& name) const {
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.name == name; });
}

std::optional<std::vector<uint8_t>> ZipWriter::toBytes() const {
    if (m_entries.empty()) return emptyArchive();

    zip_error_t error;
    zip_error_init(&error);
    // Null data of length 0 gives an empty in-memory source that grows as the archive is written
    // into it.
    SourcePtr target(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!target) {
        Log::error("ZipWriter: cannot create a buffer: %s", zip_error_strerror(&error));
        zip_error_fini(&error);
        return std::nullopt;
    }
    // The archive takes a reference to the target; ours keeps it alive to read the result after closing.
    zip_t* za = zip_open_from_source(target.get(), ZIP_TRUNCATE, &error);
    if (!za) {
        Log::error("ZipWriter: cannot start an archive: %s", zip_error_strerror(&error));
        zip_error_fini(&error);
        return std::nullopt;
    }
    zip_error_fini(&error);
    // The open archive now owns the original reference, so a second is added for target. This must
    // follow a successful open: on failure the archive took nothing, and an extra reference would
    // never be dropped.
    zip_source_keep(target.get());

    for (const Entry& entry : m_entries) {
        // The bytes are not copied. libzip reads them during zip_close, so m_entries must stay
        // unchanged until then.
        zip_source_t* data = zip_source_buffer(za, entry.bytes.data(), entry.bytes.size(), 0);
        const zip_int64_t index = data ? zip_file_add(za, entry.name.c_str(), data, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE)
                                       : -1;
        if (index < 0) {
            Log::error("ZipWriter: cannot add '%s': %s", entry.name.c_str(), zip_strerror(za));
            // zip_file_add takes over the data source only on success, so a refused one is freed
            // here.
            if (data) zip_source_free(data);
            zip_discard(za);
            return std::nullopt;
        }
        const auto i = static_cast<zip_uint64_t>(index);
        const zip_int32_t method = entry.compression == kCompression::kStore ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        // Deflated entries use level 9, the strongest. The entries all get the same m_mtime, so
        // the stored times do not depend on when the archive is built.
        if (zip_set_file_compression(za, i, method, method == ZIP_CM_DEFLATE ? 9 : 0) != 0 ||
            zip_file_set_mtime(za, i, m_mtime, 0) != 0) {
            Log::error("ZipWriter: cannot set up '%s': %s", entry.name.c_str(), zip_strerror(za));
            zip_discard(za);
            return std::nullopt;
        }
    }
    if (zip_close(za) != 0) {
        Log::error("ZipWriter: cannot write the archive: %s", zip_strerror(za));
        // Compression and writing happen inside zip_close. If that fails the archive handle
        // remains open and has to be discarded.
        zip_discard(za);
        return std::nullopt;
    }

    zip_stat_t st;
    zip_stat_init(&st);
    // The order matters: the size must be known to allocate the result, and the source has to be
    // opened before it can be read.
    if (zip_source_stat(target.get(), &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || zip_source_open(target.get()) != 0) {
        Log::error("ZipWriter: cannot read the written archive");
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(static_cast<std::size_t>(st.size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const zip_int64_t n = zip_source_read(target.get(), bytes.data() + done, bytes.size() - done);
        // An early end and a read error both stop the loop; the length check after it reports
        // either.
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    zip_source_close(target.get());
    if (done != bytes.size()) {
        Log::error("ZipWriter: the written archive came back short (%zu of %zu bytes)", done, bytes.size());
        return std::nullopt;
    }
    return bytes;
}

bool ZipWriter::writeToFile(const std::string& path) const {
    auto bytes = toBytes();
    // toBytes has already logged the reason.
    if (!bytes) return false;
    return FileUtils::getInstance()->writeDataAtomically(path, *bytes);
}

}  // namespace engine
