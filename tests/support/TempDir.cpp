#include "TempDir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace sprout::test {

namespace {

// $TMPDIR when it is set; otherwise the machine's memory file system where there is one: no test's files need to
// outlive the machine (a kill test ends a process, not the power), and the hundreds of saves of the fault sweeps
// would otherwise each wait for the disk to sync.
std::string baseFolder() {
    const char* base = std::getenv("TMPDIR");
    if (base && *base) return base;
    std::error_code error;
    if (std::filesystem::is_directory("/dev/shm", error) && access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
    return "/tmp";
}

}  // namespace

TempDir::TempDir() {
    std::string pattern = baseFolder() + "/sprout-test-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
    m_path = std::string(buffer.data()) + "/";
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

}  // namespace sprout::test
