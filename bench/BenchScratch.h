// A scratch folder under /tmp for one benchmark program (a fresh data directory, script files), removed with
// everything in it when the program ends. Main thread.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

struct BenchScratch {
    // `prefix` names the folder: /tmp/PREFIX-XXXXXX.
    explicit BenchScratch(const std::string& prefix) {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        dir = mkdtemp(pattern.data());
    }
    ~BenchScratch() { std::filesystem::remove_all(dir); }
    BenchScratch(const BenchScratch&) = delete;
    BenchScratch& operator=(const BenchScratch&) = delete;
    std::string file(const std::string& name) const { return dir + "/" + name; }
    std::string dir;
};
