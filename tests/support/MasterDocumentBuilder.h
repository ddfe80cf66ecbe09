// Builds a real master-data document in memory, as the server publishes it: JSON tables (names, definitions,
// rows as {"key_%d": value}), every byte XOR the scramble key, one entry in a zip archive (engine::ZipWriter).
// Tables default to the columns the game declares (database/DatabaseSchema.h, document definitions); tests can
// declare any columns, break the JSON, or use another key. Header-only; for test programs linking sprout_game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>

#include "SproutSettings.h"
#include "database/DatabaseSchema.h"
#include "database/sqliteDAO.h"
#include "engine/ZipReader.h"
#include "engine/ZipWriter.h"
#include "master/DataCenter.h"
#include "master/ParseCenter.h"

namespace sprout::test {

class MasterDocumentBuilder {
public:
    // Every table of a document kind (DatabaseSchema::kMasterType) with the game's columns and no rows.
    static MasterDocumentBuilder forDocument(int masterType) {
        MasterDocumentBuilder builder;
        for (const auto* declaration : DatabaseSchema::tablesOfDocument(masterType)) builder.table(declaration->name);
        return builder;
    }

    // Declares a table with the game's columns for it.
    MasterDocumentBuilder& table(const std::string& name) {
        std::vector<std::string> names, definitions;
        if (const auto* declaration = DatabaseSchema::findTable(name)) {
            names = DatabaseSchema::columnNames(*declaration);
            for (const auto& column : declaration->columns)
                definitions.push_back(DatabaseSchema::documentDefinition(column.definition));
        }
        return table(name, names, definitions);
    }

    MasterDocumentBuilder& table(const std::string& name, const std::vector<std::string>& names,
                                 const std::vector<std::string>& definitions) {
        nlohmann::json array = nlohmann::json::array();
        array.push_back(structure(names));
        array.push_back(structure(definitions));
        m_root[name] = std::move(array);
        return *this;
    }

    // Appends a row; values in column order (numbers or strings; anything else to test rejection).
    MasterDocumentBuilder& row(const std::string& table, const std::vector<nlohmann::json>& values) {
        nlohmann::json object = nlohmann::json::object();
        for (std::size_t i = 0; i < values.size(); ++i) object["key_" + std::to_string(i)] = values[i];
        m_root[table].push_back(std::move(object));
        return *this;
    }

    MasterDocumentBuilder& removeTable(const std::string& table) {
        m_root.erase(table);
        return *this;
    }

    // The document the build published from data/master/, to edit.
    static MasterDocumentBuilder shipped(int masterType) {
        std::ifstream in(std::string(SPROUT_BUILD_MASTER_DIR) + "/prd/" +
                             DatabaseSchema::kDocumentNames[static_cast<std::size_t>(masterType)] +
                             "-ver3.json.encrypted.zip",
                         std::ios::binary);
        engine::ZipReader zip;
        zip.openFromMemory({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
        auto entry = zip.readFirstEntry().value_or(std::vector<uint8_t>{});
        for (auto& b : entry) b ^= static_cast<uint8_t>(SPROUT_SCRAMBLE_KEY);
        MasterDocumentBuilder builder;
        builder.m_root = nlohmann::json::parse(entry.begin(), entry.end());
        return builder;
    }

    // Writes the document's tables straight into the database, as an older game's import may have left them: the
    // master-data rules are not applied (for tests of what the game does with rows already stored).
    bool storeUnchecked(int masterType) const {
        ParseCenter parser(masterType);
        const std::string json = text();
        if (!parser.dataParse(json.data(), static_cast<int>(json.size()))) return false;
        for (const auto& [table, dao] : parser.getTables())
            if (!DataCenter<sqliteDAO*>::dataRegister(dao, table, parser.getParsed())) return false;
        return true;
    }

    nlohmann::json& json() { return m_root; }
    std::string text() const { return m_root.dump(); }

    // The archive the game downloads.
    std::vector<uint8_t> zip(uint8_t scrambleKey = static_cast<uint8_t>(SPROUT_SCRAMBLE_KEY)) const {
        return zipText(text(), scrambleKey);
    }

    // Scrambles and zips any text (for broken documents).
    static std::vector<uint8_t> zipText(const std::string& text,
                                        uint8_t scrambleKey = static_cast<uint8_t>(SPROUT_SCRAMBLE_KEY),
                                        const std::string& entryName = "document.json") {
        std::vector<uint8_t> bytes(text.begin(), text.end());
        for (auto& b : bytes) b ^= scrambleKey;
        engine::ZipWriter writer;
        writer.addEntry(entryName, bytes);
        return writer.toBytes().value_or(std::vector<uint8_t>{});
    }

private:
    static nlohmann::json structure(const std::vector<std::string>& items) {
        nlohmann::json object = nlohmann::json::object();
        object["num"] = items.size();
        for (std::size_t i = 0; i < items.size(); ++i) object["key_" + std::to_string(i)] = items[i];
        return object;
    }

    nlohmann::json m_root = nlohmann::json::object();
};

}  // namespace sprout::test
