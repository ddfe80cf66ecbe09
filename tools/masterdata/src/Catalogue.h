// Catalogue: the master tables of a catalogue as rows of value texts, from any of the forms a catalogue takes: a
// source folder (data/master/), a published folder (OUT/prd/*.zip) or the four documents in memory. Values read
// the way the documents carry them (integers as whole numbers, reals in the documents' shortest form, texts as
// they are), so a source and its published documents give the same rows, and two catalogues can be compared row
// by row whatever their form (TableDiff.h). Read once, then only read; any thread.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "MasterSource.h"

namespace masterdata {

struct CatalogueTable {
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;  // one text per column
};

class Catalogue {
public:
    // The four documents of a published folder (FOLDER/prd/...), unscrambled JSON text by kMasterType; nullopt with
    // `error` naming the file when one is missing or unreadable.
    static std::optional<std::map<int, std::string>> readPublished(const std::string& folder, uint8_t key,
                                                                   std::string& error);
    static bool isPublishedFolder(const std::string& folder);

    // The tables a document's JSON carries; nullopt with `error` when it is no master-data document.
    static std::optional<Catalogue> fromDocuments(const std::map<int, std::string>& texts, std::string& error);
    // The tables of a source folder's files, values read by the game's column types where they parse.
    static Catalogue fromSource(const MasterSource& source);
    // A source folder or a published folder, whichever `folder` is.
    static std::optional<Catalogue> read(const std::string& folder, uint8_t key, std::string& error);

    const std::map<std::string, CatalogueTable>& getTables() const { return m_tables; }

    // A JSON value as a source field holds it.
    static std::optional<std::string> fieldText(const nlohmann::ordered_json& value);

private:
    std::map<std::string, CatalogueTable> m_tables;
};

}  // namespace masterdata
