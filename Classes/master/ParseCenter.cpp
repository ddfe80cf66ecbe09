#include "master/ParseCenter.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "SproutSettings.h"
#include "database/DatabaseConnection.h"
#include "database/sqliteDAO.h"
#include "engine/Log.h"
#include "engine/ZipReader.h"
#include "master/DataCenter.h"

using engine::Log;
using nlohmann::json;

namespace {

std::string formatNumber(const json& value) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%lf", value.get<double>());
    return buffer;
}

std::string keyName(std::size_t index) { return "key_" + std::to_string(index); }

}  // namespace

ParseCenter::ParseCenter(int masterType) : m_masterType(masterType) {
    for (const auto* declaration : DatabaseSchema::tablesOfDocument(masterType))
        m_tables.emplace(declaration->name, sqliteDAO::getInstance(declaration->table));
}

std::vector<std::string> ParseCenter::parseStructureData(const json& object) {
    const int count = object.at("num").get<int>();
    if (count < 1 || count > 1000) throw json::other_error::create(501, "bad column count", &object);
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) out.push_back(object.at(keyName(static_cast<std::size_t>(i))).get<std::string>());
    return out;
}

std::vector<std::string> ParseCenter::parseInsertData(const TextRows& structure, const json& object) {
    const auto& names = structure.at(0);
    const auto& definitions = structure.at(1);
    std::vector<std::string> row;
    row.reserve(names.size());
    for (std::size_t k = 0; k < names.size(); ++k) {
        const json& value = object.at(keyName(k));
        if (!value.is_number() && !value.is_string())
            throw json::type_error::create(302, "value is neither a number nor a string", &value);
        if (definitions.at(k) == DatabaseSchema::kDocText) {
            row.push_back(value.is_string() ? value.get<std::string>() : formatNumber(value));
        } else {
            row.push_back(value.is_number() ? formatNumber(value) : value.get<std::string>());
        }
    }
    return row;
}

bool ParseCenter::dataParse(const char* text, int length) {
    m_parsed.clear();
    json root = json::parse(text, text + (length > 0 ? length : 0), nullptr, false);
    if (root.is_discarded()) {
        Log::error("error");
        return false;
    }
    if (!root.is_object()) {
        Log::error("master data: the document is not an object");
        return false;
    }
    std::map<std::string, TextRows> parsed;
    for (const auto& [table, dao] : m_tables) {
        (void)dao;
        auto member = root.find(table);
        if (member == root.end() || !member->is_array() || member->size() < 2) {
            Log::error("master data: table %s is missing or has no column declarations", table.c_str());
            return false;
        }
        std::size_t index = 0;
        std::string column;
        try {
            TextRows& structure = parsed[table + "Structure"];
            TextRows& detail = parsed[table + "Detail"];
            for (const json& element : *member) {
                if (index < 2) {
                    structure.push_back(parseStructureData(element));
                } else {
                    if (index == 2) {
                        // Names and definitions reach SQL text: only plain names and the four definitions.
                        if (structure[0].size() != structure[1].size()) {
                            Log::error("master data: table %s declares %zu names and %zu definitions", table.c_str(),
                                       structure[0].size(), structure[1].size());
                            return false;
                        }
                    }
                    detail.push_back(parseInsertData(structure, element));
                }
                ++index;
            }
            const auto& names = structure[0];
            const auto& definitions = structure[1];
            if (names.size() != definitions.size()) {
                Log::error("master data: table %s declares %zu names and %zu definitions", table.c_str(), names.size(),
                           definitions.size());
                return false;
            }
            for (std::size_t k = 0; k < names.size(); ++k) {
                if (!DatabaseSchema::isPlainIdentifier(names[k])) {
                    Log::error("master data: table %s, column %zu: refusing the name \"%s\"", table.c_str(), k,
                               names[k].c_str());
                    return false;
                }
                if (!DatabaseSchema::isDocumentDefinition(definitions[k])) {
                    Log::error("master data: table %s, column %s: refusing the definition \"%s\"", table.c_str(),
                               names[k].c_str(), definitions[k].c_str());
                    return false;
                }
            }
        } catch (const json::exception& e) {
            Log::error("master data: table %s, element %zu: %s", table.c_str(), index, e.what());
            return false;
        }
    }
    m_parsed = std::move(parsed);
    return true;
}

bool ParseCenter::importDocument(const std::vector<uint8_t>& response, int masterType) {
    return importDocument(response, masterType, static_cast<uint8_t>(SPROUT_SCRAMBLE_KEY));
}

bool ParseCenter::importDocument(const std::vector<uint8_t>& response, int masterType, uint8_t scrambleKey) {
    if (masterType < DatabaseSchema::kMasterVersion || masterType > DatabaseSchema::kMasterSproutEvent) {
        Log::error("master data: unknown document kind %d", masterType);
        return false;
    }
    const char* documentName = DatabaseSchema::kDocumentNames[static_cast<std::size_t>(masterType)];
    engine::ZipReader zip;
    if (!zip.openFromMemory(response)) {
        Log::error("master data: the \"%s\" document is not a readable archive", documentName);
        return false;
    }
    auto entry = zip.readFirstEntry();
    if (!entry) {
        Log::error("master data: the \"%s\" archive has no readable entry", documentName);
        return false;
    }
    Log::info("unzip size[%ld]", static_cast<long>(entry->size()));
    for (auto& byte : *entry) byte ^= scrambleKey;

    ParseCenter parser(masterType);
    if (!parser.dataParse(reinterpret_cast<const char*>(entry->data()), static_cast<int>(entry->size()))) {
        Log::error("master data: the \"%s\" document was rejected; the previous master data stays", documentName);
        return false;
    }
    if (parser.getTables().empty()) return false;

    DatabaseTransaction transaction(parser.getTables().begin()->second->getDBPath());
    if (!transaction.isOpen()) return false;
    for (const auto& [table, dao] : parser.getTables()) {
        if (!DataCenter<sqliteDAO*>::dataRegister(dao, table, parser.getParsed())) {
            Log::error("master data: rebuilding %s failed; the \"%s\" document is not imported", table.c_str(),
                       documentName);
            return false;
        }
    }
    return transaction.commit();
}
