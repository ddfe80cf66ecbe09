#include "engine/FileUtils.h"

#include "engine/Log.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace engine {
namespace {

// An empty path stays empty; a slash added to it would turn a relative name into one at the
// filesystem root.
std::string withSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path.push_back('/');
    return path;
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file counts, while a directory does not.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string defaultWritablePath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Only absolute values are accepted, tried in the order XDG_DATA_HOME, HOME, temp directory.
    // With just HOME=/h set, the result is "/h/.local/share/sprout/".
    if (xdg && *xdg == '/') return withSlash(xdg) + "sprout/";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return withSlash(home) + ".local/share/sprout/";
    return withSlash(fs::temp_directory_path().string()) + "sprout/";
}

// Writes everything, retrying short writes and interruptions.
std::atomic<FileUtils::FaultHook> g_faultHook{nullptr};

// Whether the disk lets `step` happen (always, outside the fault tests).
bool diskAllows(FileUtils::kDiskStep step) {
    const FileUtils::FaultHook hook = g_faultHook.load();
    if (hook && !hook(step)) {
        errno = EIO;
        return false;
    }
    return true;
}

bool writeAll(int fd, const uint8_t* data, std::size_t size) {
    if (!diskAllows(FileUtils::kDiskStep::kWrite)) return false;
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Makes the rename itself durable: the directory entry is flushed too.
void syncDirectory(const std::string& directory) {
    if (!diskAllows(FileUtils::kDiskStep::kSync)) return;
    const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The last step of an atomic write: the finished temporary file takes the target's name, and the folder is synced
// when the write goes to the disk. False (logged, the temporary removed) when the rename fails.
bool putInPlace(const std::string& temp, const std::string& target, const std::string& directory,
                FileUtils::kFlush flush) {
    if (!diskAllows(FileUtils::kDiskStep::kRename) || ::rename(temp.c_str(), target.c_str()) != 0) {
        Log::error("FileUtils: cannot replace '%s': %s", target.c_str(), std::strerror(errno));
        ::unlink(temp.c_str());
        return false;
    }
    if (flush == FileUtils::kFlush::kToDisk) syncDirectory(directory);
    return true;
}

}  // namespace

void FileUtils::setFaultHookForTesting(FaultHook hook) { g_faultHook.store(hook); }

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

// The single empty root makes relative names resolve against the working directory until other
// roots are set.
FileUtils::FileUtils() : m_resourceRoots{""} {}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    m_searchPaths.clear();
    for (const std::string& p : paths) m_searchPaths.push_back(p.empty() ? p : withSlash(p));
}

const std::vector<std::string>& FileUtils::getSearchPaths() const { return m_searchPaths; }

void FileUtils::setResourceRoots(const std::vector<std::string>& roots) {
    m_resourceRoots.clear();
    for (const std::string& r : roots) m_resourceRoots.push_back(r.empty() ? r : withSlash(r));
    // At least one root has to remain, or fullPathForFilename would have nothing to combine a
    // relative search path with.
    if (m_resourceRoots.empty()) m_resourceRoots.push_back("");
}

const std::vector<std::string>& FileUtils::getResourceRoots() const { return m_resourceRoots; }

bool FileUtils::setWritablePath(const std::string& directory) {
    if (directory.empty()) {
        Log::error("FileUtils: the writable directory must not be empty");
        return false;
    }
    // Kept absolute: paths the game builds from it (the save, the ad picture) are full paths, and a relative
    // folder would be taken inside itself once more where a relative name means "in the writable directory".
    std::error_code ec;
    const fs::path absolute = fs::absolute(directory, ec);
    const std::string path = withSlash(ec ? directory : absolute.lexically_normal().string());
    if (!createDirectory(path)) {
        Log::error("FileUtils: cannot create the writable directory '%s'", path.c_str());
        return false;
    }
    m_writablePath = path;
    return true;
}

std::string FileUtils::getWritablePath() const {
    // The default is worked out on first use and then cached, even if its directory could not be
    // created; later writes there then report their own errors.
    if (m_writablePath.empty()) {
        const std::string path = defaultWritablePath();
        if (!createDirectory(path)) Log::error("FileUtils: cannot create the writable directory '%s'", path.c_str());
        m_writablePath = path;
    }
    return m_writablePath;
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return {};
    // Absolute names bypass both search paths and roots.
    if (filename.front() == '/') return isRegularFile(filename) ? filename : std::string();
    static const std::vector<std::string> kNoSearchPath{""};
    const std::vector<std::string>& searchPaths = m_searchPaths.empty() ? kNoSearchPath : m_searchPaths;
    for (const std::string& searchPath : searchPaths) {
        // An absolute search path stands alone and is not joined to the resource roots.
        if (!searchPath.empty() && searchPath.front() == '/') {
            const std::string candidate = searchPath + filename;
            if (isRegularFile(candidate)) return candidate;
            continue;
        }
        // Search paths take priority over roots. With paths "x/", "y/" and roots "a/", "b/", the
        // name "f" is tried as a/x/f, b/x/f, a/y/f, b/y/f.
        for (const std::string& root : m_resourceRoots) {
            const std::string candidate = root + searchPath + filename;
            if (isRegularFile(candidate)) return candidate;
        }
    }
    return {};
}

bool FileUtils::isFileExist(const std::string& filename) const { return !fullPathForFilename(filename).empty(); }

bool FileUtils::isDirectoryExist(const std::string& path) const {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileUtils::createDirectory(const std::string& path) const {
    if (path.empty()) return false;
    std::error_code ec;
    fs::create_directories(path, ec);
    // Success means that the directory exists now, so one that was already there also counts. The
    // error code only keeps create_directories from throwing.
    return isDirectoryExist(path);
}

bool FileUtils::removeFile(const std::string& fullPath) const {
    if (fullPath.empty()) return false;
    if (diskAllows(kDiskStep::kRemove) && (::unlink(fullPath.c_str()) == 0 || errno == ENOENT)) return true;
    Log::warning("FileUtils: cannot remove '%s': %s", fullPath.c_str(), std::strerror(errno));
    return false;
}

std::optional<std::vector<uint8_t>> FileUtils::getDataFromFile(const std::string& filename) const {
    const std::string path = fullPathForFilename(filename);
    if (path.empty()) {
        Log::warning("FileUtils: file not found: '%s'", filename.c_str());
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::warning("FileUtils: cannot open '%s'", path.c_str());
        return std::nullopt;
    }
    // An empty file yields an empty vector, which callers can tell apart from the nullopt of a
    // failure.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        Log::warning("FileUtils: cannot read '%s'", path.c_str());
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::string> FileUtils::getStringFromFile(const std::string& filename) const {
    auto bytes = getDataFromFile(filename);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::string FileUtils::resolveWritable(const std::string& path) const {
    // A relative path may trigger the lazy choice and creation of the writable directory.
    if (!path.empty() && path.front() == '/') return path;
    return getWritablePath() + path;
}

bool FileUtils::writeFileAtomically(const std::string& fullPath, const std::string& content, kAccess access) const {
    return writeDataAtomically(fullPath, reinterpret_cast<const uint8_t*>(content.data()), content.size(),
                               kFlush::kToDisk, access);
}

bool FileUtils::writeDataAtomically(const std::string& fullPath, const uint8_t* data, std::size_t size, kFlush flush,
                                    kAccess access) const {
    if (fullPath.empty() || fullPath.back() == '/') {
        Log::error("FileUtils: cannot write to '%s': not a file name", fullPath.c_str());
        return false;
    }
    const std::string target = resolveWritable(fullPath);
    const std::string directory = target.substr(0, target.rfind('/') + 1);

    static std::atomic<unsigned> counter{0};
    const std::string temp = target + kTempSuffix + std::to_string(::getpid()) + "-" + std::to_string(++counter);

    const mode_t mode = access == kAccess::kOwnerOnly ? 0600 : 0644;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        Log::error("FileUtils: cannot create '%s': %s", temp.c_str(), std::strerror(errno));
        return false;
    }
    int savedErrno = 0;
    bool ok = writeAll(fd, data, size) &&
              (flush == kFlush::kNone || (diskAllows(kDiskStep::kSync) && ::fsync(fd) == 0));
    if (!ok) savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        Log::error("FileUtils: cannot write '%s': %s", temp.c_str(), std::strerror(savedErrno));
        ::unlink(temp.c_str());
        return false;
    }
    return putInPlace(temp, target, directory, flush);
}

bool FileUtils::writeThroughAtomically(const std::string& fullPath,
                                       const std::function<bool(const std::string&)>& write, kFlush flush) const {
    if (fullPath.empty() || fullPath.back() == '/') {
        Log::error("FileUtils: cannot write to '%s': not a file name", fullPath.c_str());
        return false;
    }
    const std::string target = resolveWritable(fullPath);
    const std::string directory = target.substr(0, target.rfind('/') + 1);
    static std::atomic<unsigned> counter{0};
    const std::string temp = target + kTempSuffix + std::to_string(::getpid()) + "-w" + std::to_string(++counter);

    const int created = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (created < 0) {
        Log::error("FileUtils: cannot create '%s': %s", temp.c_str(), std::strerror(errno));
        return false;
    }
    ::close(created);
    if (!diskAllows(kDiskStep::kWrite) || !write(temp)) {
        Log::error("FileUtils: cannot write '%s'", temp.c_str());
        ::unlink(temp.c_str());
        return false;
    }
    if (flush == kFlush::kToDisk) {
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CLOEXEC);
        const bool synced = fd >= 0 && diskAllows(kDiskStep::kSync) && ::fsync(fd) == 0;
        const int savedErrno = errno;
        if (fd >= 0) ::close(fd);
        if (!synced) {
            Log::error("FileUtils: cannot write '%s': %s", temp.c_str(), std::strerror(savedErrno));
            ::unlink(temp.c_str());
            return false;
        }
    }
    return putInPlace(temp, target, directory, flush);
}

bool FileUtils::moveFile(const std::string& from, const std::string& to) const {
    const std::string source = resolveWritable(from);
    const std::string target = resolveWritable(to);
    if (!diskAllows(kDiskStep::kRename) || ::rename(source.c_str(), target.c_str()) != 0) {
        Log::error("FileUtils: cannot move '%s' to '%s': %s", source.c_str(), target.c_str(), std::strerror(errno));
        return false;
    }
    syncDirectory(target.substr(0, target.rfind('/') + 1));
    return true;
}

}  // namespace engine
