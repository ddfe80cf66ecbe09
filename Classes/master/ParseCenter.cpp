#include "master/ParseCenter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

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

// A number as the database text of a document value: "%lf" of its double ("3.000000"). Whole numbers that a
// double holds exactly are written without printf, which is most of a document's cells and gives the same text.
std::string formatNumber(const json& value) {
    constexpr long long kExact = 1LL << 53;
    if (value.is_number_integer() || value.is_number_unsigned()) {
        const bool fits = value.is_number_unsigned() ? value.get<unsigned long long>() <= static_cast<unsigned long long>(kExact)
                                                     : value.get<long long>() >= -kExact && value.get<long long>() <= kExact;
        if (fits) {
            std::string text = value.is_number_unsigned() ? std::to_string(value.get<unsigned long long>())
                                                          : std::to_string(value.get<long long>());
            text += ".000000";
            return text;
        }
    }
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%lf", value.get<double>());
    return buffer;
}

// "key_0", "key_1", ...: made once, not per cell.
const std::string& keyName(std::size_t index) {
    static std::vector<std::string> names;
    while (names.size() <= index) names.push_back("key_" + std::to_string(names.size()));
    return names[index];
}

// A JSON number that is a whole number within [low, high], as a long long; nothing for anything else. A float is
// taken when it is integral (documents may write 3.0), and never converted when it lies outside the range.
std::optional<long long> integerIn(const json& value, long long low, long long high) {
    if (value.is_number_unsigned()) {
        const auto v = value.get<unsigned long long>();
        if (high < 0 || v > static_cast<unsigned long long>(high)) return std::nullopt;
        if (low > 0 && v < static_cast<unsigned long long>(low)) return std::nullopt;
        return static_cast<long long>(v);
    }
    if (value.is_number_integer()) {
        const auto v = value.get<long long>();
        if (v < low || v > high) return std::nullopt;
        return v;
    }
    if (value.is_number_float()) {
        const double v = value.get<double>();
        if (!(v >= static_cast<double>(low) && v <= static_cast<double>(high)) || v != std::floor(v))
            return std::nullopt;
        return static_cast<long long>(v);
    }
    return std::nullopt;
}

const char* const kVersionColumns[] = {"game", "sprout", "sproutEvent"};


}  // namespace

ParseCenter::ParseCenter(int masterType) : m_masterType(masterType) {
    for (const auto* declaration : DatabaseSchema::tablesOfDocument(masterType))
        m_tables.emplace(declaration->name, sqliteDAO::getInstance(declaration->table));
}

std::vector<std::string> ParseCenter::parseStructureData(const json& object) {
    const auto count = integerIn(object.at("num"), 1, 1000);
    if (!count) throw json::other_error::create(501, "bad column count", &object);
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(*count));
    for (long long i = 0; i < *count; ++i) out.push_back(object.at(keyName(static_cast<std::size_t>(i))).get<std::string>());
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
        if (definitions[k] == DatabaseSchema::kDocText) {
            row.push_back(value.is_string() ? value.get<std::string>() : formatNumber(value));
        } else {
            row.push_back(value.is_number() ? formatNumber(value) : value.get<std::string>());
        }
    }
    return row;
}

bool ParseCenter::dataParse(const char* text, int length) {
    m_parsed.clear();
    const char* documentName = DatabaseSchema::kDocumentNames[static_cast<std::size_t>(m_masterType)];
    json root;
    try {
        root = json::parse(text, text + (length > 0 ? length : 0));
    } catch (const json::parse_error& e) {
        Log::error("master data: the \"%s\" document is not JSON: syntax error at byte %zu", documentName, e.byte);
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
        if (parsed[table + "Detail"].empty()) {
            if (const char* reason = DatabaseSchema::requiredTableReason(table)) {
                Log::error("master data: table %s of the \"%s\" document has no rows; the game cannot run without "
                           "it (%s)",
                           table.c_str(), documentName, reason);
                return false;
            }
        }
    }
    if (m_masterType == DatabaseSchema::kMasterVersion && !checkVersionRow(parsed)) return false;
    m_parsed = std::move(parsed);
    return true;
}

std::optional<int> ParseCenter::versionNumber(const std::string& text) {
    // Digits, and a fraction of zeros at most ("3.000000" is how the import writes a number): no sign, exponent,
    // hexadecimal or white space.
    if (text.empty() || text.size() > 64) return std::nullopt;
    const std::size_t point = text.find('.');
    const std::string whole = text.substr(0, point);
    if (whole.empty() || whole.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    if (point != std::string::npos && text.find_first_not_of('0', point + 1) != std::string::npos) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return std::nullopt;
    if (!(value >= 0.0 && value <= static_cast<double>(DatabaseSchema::kLargestVersion)) || value != std::floor(value))
        return std::nullopt;
    return static_cast<int>(value);
}

bool ParseCenter::checkVersionRow(const std::map<std::string, TextRows>& parsed) {
    const TextRows& names = parsed.at("versionStructure");
    const TextRows& rows = parsed.at("versionDetail");
    for (const char* column : kVersionColumns) {
        std::size_t k = 0;
        while (k < names[0].size() && names[0][k] != column) ++k;
        if (k == names[0].size()) {
            Log::error("master data: the version document has no column %s; the document is rejected", column);
            return false;
        }
        for (const auto& row : rows) {
            if (!versionNumber(row.at(k))) {
                Log::error("master data: the version document gives %s as \"%s\", not a whole number from 0 to %lld; "
                           "the document is rejected",
                           column, row.at(k).c_str(), DatabaseSchema::kLargestVersion);
                return false;
            }
        }
    }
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
