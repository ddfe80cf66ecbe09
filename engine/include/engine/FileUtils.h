// File access for the engine and the game: search paths for assets, the writable directory for saves, whole-file
// reads, existence checks and full-path lookup. Engine thread (reads are also safe from other threads as long as
// the search paths are not being changed).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils* getInstance();

    // Bare names ("loading.csb") are looked up in each search path in order, each taken relative to the resource
    // roots (absolute search paths are used as they are). Absolute file names are used as they are.
    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchPaths() const;
    // Directories the relative search paths are resolved against, in order (the desktop host sets the build's
    // Resources folder).
    void setResourceRoots(const std::vector<std::string>& roots);
    const std::vector<std::string>& getResourceRoots() const;

    // The directory for saves, settings and logs; ends with '/'. Created if missing when set.
    bool setWritablePath(const std::string& directory);
    std::string getWritablePath() const;

    // Full path of the first match, or empty when no search path has the file.
    std::string fullPathForFilename(const std::string& filename) const;
    bool isFileExist(const std::string& filename) const;
    bool isDirectoryExist(const std::string& path) const;
    bool createDirectory(const std::string& path) const;

    // Whole file as bytes / as text; nullopt (and a log line) when missing or unreadable.
    std::optional<std::vector<uint8_t>> getDataFromFile(const std::string& filename) const;
    std::optional<std::string> getStringFromFile(const std::string& filename) const;
    // Writes through a temporary file and rename, so a reader sees the old or the new content, never a mix.
    bool writeFileAtomically(const std::string& fullPath, const std::string& content) const;

private:
    std::vector<std::string> m_searchPaths;
    std::vector<std::string> m_resourceRoots;
    std::string m_writablePath;
};

}  // namespace engine
