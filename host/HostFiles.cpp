#include "HostFiles.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace host {

std::optional<std::string> readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool writeFileAtomically(const std::string& path, const std::string& content, engine::FileUtils::kAccess access) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return engine::FileUtils::getInstance()->writeFileAtomically(ec ? path : absolute.string(), content, access);
}

bool copyFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        engine::Log::warning("cannot copy %s to %s: %s", from.c_str(), to.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

bool ensureDirectory(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // create_directories returns false for a directory that already exists, so success is judged
    // by the error code and by what stands at the path.
    if (ec || !std::filesystem::is_directory(path)) {
        engine::Log::error("cannot create directory %s: %s", path.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

FileLock::FileLock(const std::string& path, kMode mode) {
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0) return;
    const int operation = mode == kMode::kTry ? LOCK_EX | LOCK_NB : LOCK_EX;
    // A signal can interrupt a waiting flock with EINTR; only that case tries again.
    while (::flock(m_fd, operation) != 0) {
        if (errno != EINTR) {
            // Read before close(), which may change errno.
            m_heldElsewhere = errno == EWOULDBLOCK;
            ::close(m_fd);
            m_fd = -1;
            return;
        }
    }
}

FileLock::~FileLock() {
    if (m_fd >= 0) ::close(m_fd);
}

}  // namespace host
