// What every fuzz target shares: a private temporary directory for the files a target writes, and a quiet log.
// Header only; each target is its own program (libFuzzer calls LLVMFuzzerTestOneInput on its one thread).
#pragma once

#include <cstdlib>
#include <string>

#include "engine/Log.h"

namespace sprout::fuzz {

// A fresh directory under $TMPDIR (or /tmp), made once per process; ends with '/'.
inline const std::string& scratchDir() {
    static const std::string dir = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/sprout-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        return pattern + "/";
    }();
    return dir;
}

inline void quietLog() { engine::Log::setStderrEnabled(false); }

}  // namespace sprout::fuzz
