// Document: the master-data documents as the game downloads them. A document is JSON text carrying tables (for
// each table a member named as the table: an array of the column names and the column definitions, each as "num"
// plus "key_%d" members, then one object of "key_%d" members per row); every byte of that text is combined by exclusive-or with the scramble
// key byte, and the result is the only entry of a zip archive published at "prd/<name>-ver3.json.encrypted.zip".
//
// Building reads the sources with the game's own table declarations (database/DatabaseSchema.h): the column
// order, the definitions a document carries ("INTEGER PRIMARY KEY NOT NULL", "INTEGER NOT NULL", "REAL NOT NULL",
// "TEXT NOT NULL") and how each value travels (text columns as JSON strings, the others as JSON numbers).
// Build from sources that lint clean. Stateless; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "MasterSource.h"

namespace masterdata {

struct VersionOverrides {
    std::optional<long long> game;
    std::optional<long long> sprout;
    std::optional<long long> sproutEvent;
    bool everyTimeUpdate = false;  // true forces everyTimeUpdate 1
};

class Document {
public:
    // "version", "game", "sprout", "sproutEvent" for kMasterType 0 to 3.
    static std::string documentName(int masterType);
    // "prd/game-ver3.json.encrypted.zip": the path under the master-data base address.
    static std::string documentPath(int masterType);
    // "game-ver3.json": the archive's entry.
    static std::string entryName(int masterType);

    // The JSON of one document built from the sources (the version row takes the overrides).
    static nlohmann::ordered_json build(const MasterSource& source, int masterType, const VersionOverrides& overrides);

    static void scramble(std::vector<uint8_t>& bytes, uint8_t key);
    // JSON text -> scrambled bytes -> zip archive with one entry; nullopt when the archive cannot be written.
    static std::optional<std::vector<uint8_t>> pack(const std::string& jsonText, const std::string& entry, uint8_t key);
    // Zip archive -> first entry -> unscrambled text; nullopt with a reason when the bytes are no document archive.
    static std::optional<std::string> unpack(const std::vector<uint8_t>& archive, uint8_t key, std::string* error);
};

}  // namespace masterdata
