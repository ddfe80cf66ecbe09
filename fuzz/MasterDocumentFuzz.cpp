// The import of a downloaded master-data document: unzip, unscramble, parse, convert, validate and, when all of it
// passes, the rebuild of the document's tables in a real database file.
//
// Input: one byte choosing the document kind (low two bits) and the form (high bit set: the rest is the archive as
// downloaded; clear: the rest is the document's JSON text, which is scrambled and zipped here so the mutations reach
// the parser instead of dying at the archive's checksum).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "SproutSettings.h"
#include "database/sqliteDAO.h"
#include "engine/ZipWriter.h"
#include "master/ParseCenter.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sprout::fuzz::quietLog();
    sqliteDAO::setDatabasePath(sprout::fuzz::scratchDir() + "sprout.db");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int masterType = data[0] & 3;
    std::vector<uint8_t> rest(data + 1, data + size);
    if (data[0] & 0x80) {
        ParseCenter::importDocument(rest, masterType);
        return 0;
    }
    for (auto& byte : rest) byte ^= static_cast<uint8_t>(SPROUT_SCRAMBLE_KEY);
    engine::ZipWriter writer;
    writer.addEntry("document.json", rest);
    if (auto archive = writer.toBytes()) ParseCenter::importDocument(*archive, masterType);
    return 0;
}
