// Publisher: turns a folder of master-data sources into the four documents in a folder that any static web server
// can serve (OUT/prd/version-ver3.json.encrypted.zip and the game, sprout and sproutEvent documents). Refuses to
// publish sources that do not lint clean, so a broken catalogue never reaches players. Each archive is written
// atomically; the output is byte-for-byte repeatable for the same sources. Any thread.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "Document.h"

namespace masterdata {

class Publisher {
public:
    struct Options {
        VersionOverrides versions;
        uint8_t scrambleKey = 0;
    };

    // True when all four documents were written; faults and errors go to `log`.
    static bool publish(const std::string& sourceFolder, const std::string& outFolder, const Options& options,
                        std::ostream& log);
};

}  // namespace masterdata
