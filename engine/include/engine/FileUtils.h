// File access for the engine and the game: search paths for assets, the writable directory for saves, whole-file
// reads, existence checks, full-path lookup and atomic writes.
//
// Owns only its path lists. Engine thread for changing the search paths, resource roots and writable directory;
// lookups, reads and writes are also safe from other threads as long as those are not being changed at the time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils* getInstance();

    // Bare names ("loading.csb", "sound/se/se_button.mp3") are looked up in each search path in order, each taken
    // relative to the resource roots in order (absolute search paths are used as they are). With no search path
    // set, the resource roots themselves are searched. Absolute file names are used as they are.
    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchPaths() const;
    // Directories the relative search paths are resolved against, in order (the desktop host sets the build's
    // Resources folder). Default: the current directory.
    void setResourceRoots(const std::vector<std::string>& roots);
    const std::vector<std::string>& getResourceRoots() const;

    // The directory for saves, settings and logs, made absolute against the current directory when set relative;
    // ends with '/'. Created (with its parents) if missing when set;
    // false and a log line when it cannot be created, and the previous directory stays. The default, used until
    // one is set, is $XDG_DATA_HOME/sprout/ (or ~/.local/share/sprout/), created on first use.
    bool setWritablePath(const std::string& directory);
    std::string getWritablePath() const;

    // Full path of the first match (a regular file), or empty when no search path has the file.
    std::string fullPathForFilename(const std::string& filename) const;
    // A regular file found through the search paths (or at the absolute path given).
    bool isFileExist(const std::string& filename) const;
    bool isDirectoryExist(const std::string& path) const;
    // Creates the directory and its parents; true when it exists afterwards.
    bool createDirectory(const std::string& path) const;
    // Removes one file; true when it is gone afterwards (also when it never existed).
    bool removeFile(const std::string& fullPath) const;

    // Whole file as bytes / as text; nullopt (and a log line) when missing or unreadable.
    std::optional<std::vector<uint8_t>> getDataFromFile(const std::string& filename) const;
    std::optional<std::string> getStringFromFile(const std::string& filename) const;

    // The one way the game, the host and the tools write a file: through a temporary file of a unique name in the
    // same directory, flushed to disk, then renamed over the target, and the directory flushed too, so a reader (or
    // the next start after a crash or a power cut) sees the old or the new content, never a mix, and two writers
    // never share a temporary file. A relative path is taken inside the writable directory. False and a log line on
    // any failure; the old file is then untouched and no temporary file is left.
    // A file that can be made again (a downloaded picture) may skip the flushes: a crash can then leave the old
    // content, still never a mix, and the write costs no wait for the disk.
    // A file that holds a secret (a token) is made readable by its owner only, from its first byte.
    enum class kFlush { kToDisk, kNone };
    enum class kAccess { kShared, kOwnerOnly };
    bool writeFileAtomically(const std::string& fullPath, const std::string& content,
                             kAccess access = kAccess::kShared) const;
    bool writeDataAtomically(const std::string& fullPath, const uint8_t* data, std::size_t size,
                             kFlush flush = kFlush::kToDisk, kAccess access = kAccess::kShared) const;
    bool writeDataAtomically(const std::string& fullPath, const std::vector<uint8_t>& data,
                             kFlush flush = kFlush::kToDisk, kAccess access = kAccess::kShared) const {
        return writeDataAtomically(fullPath, data.data(), data.size(), flush, access);
    }
    // The same for content another library writes to a path of its own choosing (an encoder that takes a file
    // name): `write` is given the temporary file's path, created empty, and writes the whole content there, true
    // when it did.
    bool writeThroughAtomically(const std::string& fullPath, const std::function<bool(const std::string&)>& write,
                                kFlush flush = kFlush::kToDisk) const;
    // Moves a whole file (or folder) to another name in the same file system in one step, replacing what was
    // there, and flushes the directory it lands in, so the move survives a power cut. Relative paths as above.
    // False and a log line when it cannot.
    bool moveFile(const std::string& from, const std::string& to) const;

    // The prefix of the temporary files writeFileAtomically leaves behind when the process dies mid-write
    // (target + this + a unique suffix). Readers of a file ignore them; owners may sweep them.
    static constexpr const char* kTempSuffix = ".tmp-";

    // Tests only: a function asked before each write, sync, rename and removal of the writes above (the disk
    // failing or the process dying there); false fails the operation as the disk would. Null: none.
    enum class kDiskStep { kWrite, kSync, kRename, kRemove };
    using FaultHook = bool (*)(kDiskStep step);
    static void setFaultHookForTesting(FaultHook hook);

private:
    FileUtils();
    std::string resolveWritable(const std::string& path) const;

    std::vector<std::string> m_searchPaths;
    std::vector<std::string> m_resourceRoots;
    mutable std::string m_writablePath;
};

}  // namespace engine
