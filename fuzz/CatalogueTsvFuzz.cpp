// The catalogue's TSV reader (tools/masterdata): one table file parsed from bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "TsvTable.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sprout::fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The bytes are copied with their length, so zero bytes inside them reach the parser.
    const auto table = masterdata::TsvTable::parse("base.tsv", std::string(reinterpret_cast<const char*>(data), size));
    // Looks up each header column in each row, so that access by name is exercised as well as
    // parsing.
    for (const auto& row : table.getRows())
        for (const auto& column : table.getHeader()) (void)table.field(row, column);
    return 0;
}
