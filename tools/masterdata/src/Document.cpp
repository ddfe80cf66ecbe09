/*
 * Turns master-data tables into JSON documents and packs them into zip archives or unpacks them.
 * In a document each table is an array: the column names, the column definitions, then one object
 * per row. pack scrambles the text before zipping it and unpack undoes the steps in reverse, so
 * both need the same key. The functions keep no state between calls.
 */
#include "Document.h"

#include "engine/ZipReader.h"
#include "engine/ZipWriter.h"

namespace masterdata {
namespace {

// The index is the only link between a row's value and its column, so the two heading objects and
// the rows must all number columns through this function.
std::string keyName(std::size_t index) {
    std::string name = "key_";
    name += std::to_string(index);
    return name;
}

// Two columns named id and name give {"num": 2, "key_0": "id", "key_1": "name"}.
nlohmann::ordered_json structure(const std::vector<std::string>& texts) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["num"] = texts.size();
    for (std::size_t i = 0; i < texts.size(); ++i) out[keyName(i)] = texts[i];
    return out;
}

// A definition that is neither text nor real is read as an integer. stod and stoll throw on an
// empty or non-numeric field, so numeric columns must hold numbers before build runs.
nlohmann::ordered_json value(const std::string& text, std::string_view definition) {
    if (definition == DatabaseSchema::kDocText) return text;
    if (definition == DatabaseSchema::kDocReal) return std::stod(text);
    return std::stoll(text);
}

// What the publisher's options put in a column of the version row, if anything.
std::optional<long long> versionOverride(const std::string& column, const VersionOverrides& overrides) {
    if (column == "game") return overrides.game;
    if (column == "sprout") return overrides.sprout;
    if (column == "sproutEvent") return overrides.sproutEvent;
    // The option can only force a 1. When it is not set, the row keeps the value from its source.
    if (column == "everyTimeUpdate" && overrides.everyTimeUpdate) return 1;
    return std::nullopt;
}

}  // namespace

std::string Document::documentName(int masterType) {
    // An unknown type gives an empty name, but entryName and documentPath still add their fixed
    // parts to it, so test the name and not the path.
    if (masterType < 0 || masterType >= static_cast<int>(DatabaseSchema::kDocumentNames.size())) return "";
    return DatabaseSchema::kDocumentNames[masterType];
}

std::string Document::documentPath(int masterType) {
    // Appended piecewise: g++ 12 warns falsely (-Wrestrict) about a literal + string chain here.
    std::string path = "prd/";
    // A document named game gives prd/game-ver3.json.encrypted.zip.
    path += entryName(masterType);
    path += ".encrypted.zip";
    return path;
}

std::string Document::entryName(int masterType) { return documentName(masterType) + "-ver3.json"; }

nlohmann::ordered_json Document::build(const MasterSource& source, int masterType, const VersionOverrides& overrides) {
    nlohmann::ordered_json root = nlohmann::ordered_json::object();
    for (const DatabaseSchema::TableDeclaration* decl : DatabaseSchema::tablesOfDocument(masterType)) {
        std::vector<std::string> names = DatabaseSchema::columnNames(*decl);
        std::vector<std::string> definitions;
        for (const auto& column : decl->columns)
            definitions.emplace_back(DatabaseSchema::documentDefinition(column.definition));
        nlohmann::ordered_json table = nlohmann::ordered_json::array();
        // These two headings are written even when the source lacks the table, so the document
        // still describes its columns.
        table.push_back(structure(names));
        table.push_back(structure(definitions));
        if (const TsvTable* tsv = source.find(decl->name)) {
            for (const auto& row : tsv->getRows()) {
                nlohmann::ordered_json out = nlohmann::ordered_json::object();
                for (std::size_t c = 0; c < names.size(); ++c) {
                    std::optional<long long> replaced;
                    if (decl->table == DatabaseSchema::kVersion) replaced = versionOverride(names[c], overrides);
                    // An override goes in as an integer and the source field is then not converted
                    // at all. It applies to each row of the version table.
                    out[keyName(c)] = replaced ? nlohmann::ordered_json(*replaced)
                                               : value(tsv->field(row, names[c]), definitions[c]);
                }
                table.push_back(std::move(out));
            }
        }
        root[decl->name] = std::move(table);
    }
    return root;
}

void Document::scramble(std::vector<uint8_t>& bytes, uint8_t key) {
    // XOR undoes itself, so one function serves both directions: with key 0x0F, 0x41 becomes 0x4E
    // and then 0x41 again.
    for (auto& b : bytes) b ^= key;
}

std::optional<std::vector<uint8_t>> Document::pack(const std::string& jsonText, const std::string& entry, uint8_t key) {
    std::vector<uint8_t> bytes(jsonText.begin(), jsonText.end());
    // Scrambling changes a copy of the text and comes before zipping, so the archive structure and
    // entry name stay readable by ordinary zip tools.
    scramble(bytes, key);
    engine::ZipWriter writer;
    if (!writer.addEntry(entry, bytes)) return std::nullopt;
    return writer.toBytes();
}

// The error pointer may be null, and it is written only on failure.
std::optional<std::string> Document::unpack(const std::vector<uint8_t>& archive, uint8_t key, std::string* error) {
    engine::ZipReader reader;
    if (!reader.openFromMemory(archive)) {
        if (error) *error = "not a readable zip archive";
        return std::nullopt;
    }
    // Only the first entry is read, and its name is not compared with entryName.
    auto entry = reader.readFirstEntry();
    if (!entry) {
        if (error) *error = "the archive holds no readable entry";
        return std::nullopt;
    }
    // A wrong key is not detected here; the result is merely different bytes, so the caller has to
    // check that they parse.
    scramble(*entry, key);
    return std::string(entry->begin(), entry->end());
}

}  // namespace masterdata
