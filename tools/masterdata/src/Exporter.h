// Exporter: a published folder back to sources. Every master table of the four documents becomes TABLE.tsv in the
// output folder (the header, then one row per line, fields escaped as the source format says), so that publishing
// the export gives the same documents byte for byte; the export checks that before it reports success. Comments
// and blank lines of the original sources are not in the documents and so not in the export. Any thread.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace masterdata {

class Exporter {
public:
    // True when every table was written and publishes back to the same documents; errors go to `log`. Refuses an
    // output folder that already holds sources, so nothing is overwritten.
    static bool exportFolder(const std::string& publishedFolder, const std::string& outFolder, uint8_t scrambleKey,
                             std::ostream& log);
};

}  // namespace masterdata
