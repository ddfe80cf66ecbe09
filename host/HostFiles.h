// Small file helpers of the desktop host: whole-file reads, whole-file writes (engine::FileUtils's atomic write:
// a reader, or the next start after a crash, sees the old or the new content, never a mix), and an advisory lock that keeps the game and a separate
// `sprout --notify-due` process from editing the same schedule at once. Any thread.
#pragma once

#include "engine/FileUtils.h"

#include <optional>
#include <string>

namespace host {

std::optional<std::string> readWholeFile(const std::string& path);
// A relative path is taken from the working directory, as the host's other paths are.
bool writeFileAtomically(const std::string& path, const std::string& content,
                         engine::FileUtils::kAccess access = engine::FileUtils::kAccess::kShared);
bool copyFile(const std::string& from, const std::string& to);
bool ensureDirectory(const std::string& path);

// Holds an exclusive flock on `path` (created if missing) for its lifetime. kWait blocks until the lock is free;
// kTry gives up at once when another process holds it (isLocked() false, heldElsewhere() true).
class FileLock {
public:
    enum class kMode { kWait, kTry };
    explicit FileLock(const std::string& path, kMode mode = kMode::kWait);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool isLocked() const { return m_fd >= 0; }
    bool heldElsewhere() const { return m_heldElsewhere; }

private:
    int m_fd = -1;
    bool m_heldElsewhere = false;
};

}  // namespace host
