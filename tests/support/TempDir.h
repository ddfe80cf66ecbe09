// A fresh directory under the system's temporary folder (in memory where the machine has a memory file system),
// removed with everything in it when the object goes.
#pragma once

#include <string>

namespace sprout::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Ends with '/'.
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + name; }

private:
    std::string m_path;
};

}  // namespace sprout::test
