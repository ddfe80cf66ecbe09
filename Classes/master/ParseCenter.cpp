#include "master/ParseCenter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "SproutSettings.h"
#include "database/DatabaseConnection.h"
#include "database/sqliteDAO.h"
#include "engine/Log.h"
#include "engine/ZipReader.h"
#include "master/DataCenter.h"
#include "master/JsonScan.h"
#include "master/MasterRules.h"
#include "util/NumberUtil.h"

using engine::Log;
using nlohmann::json;

namespace {

// A number as the database text of a document value: "%lf" of its double ("3.000000"). Whole numbers that a
// double holds exactly are written without printf, which is most of a document's cells and gives the same text.
std::string formatNumber(const json& value) {
    constexpr long long kExact = 1LL << 53;
    if (value.is_number_integer() || value.is_number_unsigned()) {
        const bool fits = value.is_number_unsigned()
                              ? value.get<unsigned long long>() <= static_cast<unsigned long long>(kExact)
                              : value.get<long long>() >= -kExact && value.get<long long>() <= kExact;
        if (fits) {
            char digits[32];
            const auto written = value.is_number_unsigned()
                                     ? std::to_chars(digits, digits + 24, value.get<unsigned long long>())
                                     : std::to_chars(digits, digits + 24, value.get<long long>());
            std::memcpy(written.ptr, ".000000", 7);
            return std::string(digits, written.ptr + 7);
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
        return VDUtil::NumberUtil::toInteger<long long>(v, low, high);
    }
    return std::nullopt;
}

const char* const kVersionColumns[] = {"game", "sprout", "sproutEvent"};

// {"num": n, "key_0".."key_n-1"} → the n strings; throws the JSON library's errors on a malformed object. For a
// parsed JSON object and for the streaming parse's elements alike.
template <class Object>
std::vector<std::string> structureOf(Object& object) {
    const auto count = integerIn(object.at("num"), 1, 1000);
    if (!count) throw json::other_error::create(501, "bad column count", nullptr);
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(*count));
    for (long long i = 0; i < *count; ++i)
        out.push_back(object.at(keyName(static_cast<std::size_t>(i))).template get<std::string>());
    return out;
}

// A string value as text: copied from a document tree, taken from the streaming parse's element, which is
// dropped once its row is made.
std::string textOf(const json& value) { return value.get<std::string>(); }
std::string textOf(json& value) { return std::move(value.get_ref<std::string&>()); }

// One row's values as text by the column definitions in structure[1]; throws on a value it cannot convert.
template <class Object>
std::vector<std::string> rowOf(const ParseCenter::TextRows& structure, Object& object) {
    const auto& names = structure.at(0);
    const auto& definitions = structure.at(1);
    std::vector<std::string> row;
    row.reserve(names.size());
    for (std::size_t k = 0; k < names.size(); ++k) {
        auto& value = object.at(keyName(k));
        if (!value.is_number() && !value.is_string())
            throw json::type_error::create(302, "value is neither a number nor a string", &value);
        if (definitions[k] == DatabaseSchema::kDocText) {
            row.push_back(value.is_string() ? textOf(value) : formatNumber(value));
        } else {
            row.push_back(value.is_number() ? formatNumber(value) : textOf(value));
        }
    }
    return row;
}

}  // namespace

ParseCenter::ParseCenter(int masterType) : m_masterType(masterType) {
    for (const auto* declaration : DatabaseSchema::tablesOfDocument(masterType))
        m_tables.emplace(declaration->name, sqliteDAO::getInstance(declaration->table));
}

std::vector<std::string> ParseCenter::parseStructureData(const json& object) { return structureOf(object); }

std::vector<std::string> ParseCenter::parseInsertData(const TextRows& structure, const json& object) {
    return rowOf(structure, object);
}

namespace {

// One element of a table's array as the streaming parse keeps it: its members in document order, scalars only.
// at() answers as a JSON object's would, looking first where the next key usually is.
class FlatObject {
public:
    void clear() {
        m_members.clear();
        m_cursor = 0;
        m_inOrder = true;
    }
    // False for a key the object has already (a document that repeats keys is left to the full parse). While
    // the keys come as "key_0", "key_1", ... in order, the next one in that order cannot repeat an earlier one.
    bool add(std::string key, json value) {
        if (!m_inOrder || key != keyName(m_members.size())) {
            m_inOrder = false;
            for (const auto& member : m_members)
                if (member.first == key) return false;
        }
        m_members.emplace_back(std::move(key), std::move(value));
        return true;
    }
    json& at(const std::string& key) {
        const std::size_t n = m_members.size();
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t at = (m_cursor + i) % n;
            if (m_members[at].first == key) {
                m_cursor = at + 1;
                return m_members[at].second;
            }
        }
        throw json::out_of_range::create(403, "key '" + key + "' not found", nullptr);
    }

private:
    std::vector<std::pair<std::string, json>> m_members;
    std::size_t m_cursor = 0;
    bool m_inOrder = true;
};

// The streaming parse of a document of the ordinary shape: an object of table arrays whose elements are objects
// of scalars. It builds the tables' text rows as the elements go by, without the document's whole tree. Whatever
// it does not expect (another shape, a repeated key, a value that does not convert, a syntax error) stops it, and
// the full parse then judges the document and names the fault.
class DocumentStream : public nlohmann::json_sax<json> {
public:
    using TextRows = ParseCenter::TextRows;

    DocumentStream(const std::map<std::string, sqliteDAO*>& tables, std::map<std::string, TextRows>& parsed)
        : m_tables(tables), m_parsed(parsed) {}

    bool complete() const { return m_seen.size() == m_tables.size() && m_depth == 0 && m_finished; }

    bool null() override { return scalar(json(nullptr)); }
    bool boolean(bool value) override { return scalar(json(value)); }
    bool number_integer(number_integer_t value) override { return scalar(json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return scalar(json(value)); }
    bool number_float(number_float_t value, const string_t&) override { return scalar(json(value)); }
    bool string(string_t& value) override { return scalar(json(std::move(value))); }
    bool binary(binary_t&) override { return false; }

    bool start_object(std::size_t) override {
        if (m_skip > 0) return ++m_skip, true;
        switch (m_depth) {
            case 0: m_depth = 1; return true;
            case 1: return skipOrRefuse();
            case 2:
                m_element.clear();
                m_depth = 3;
                return true;
            default: return false;
        }
    }
    bool end_object() override {
        if (m_skip > 0) return --m_skip, true;
        if (m_depth == 3) {
            m_depth = 2;
            try {
                if (m_index < 2) {
                    m_structure->push_back(structureOf(m_element));
                } else {
                    if (m_index == 2 && (*m_structure)[0].size() != (*m_structure)[1].size()) return false;
                    m_detail->push_back(rowOf(*m_structure, m_element));
                }
            } catch (const json::exception&) {
                return false;
            }
            ++m_index;
            return true;
        }
        if (m_depth == 1) {
            m_depth = 0;
            m_finished = true;
            return true;
        }
        return false;
    }
    bool start_array(std::size_t) override {
        if (m_skip > 0) return ++m_skip, true;
        if (m_depth != 1) return false;
        if (m_table.empty()) return skipOrRefuse();
        m_structure = &m_parsed[m_table + "Structure"];
        m_detail = &m_parsed[m_table + "Detail"];
        m_index = 0;
        m_depth = 2;
        return true;
    }
    bool end_array() override {
        if (m_skip > 0) return --m_skip, true;
        if (m_depth != 2 || m_index < 2) return false;
        m_depth = 1;
        return true;
    }
    bool key(string_t& name) override {
        if (m_skip > 0) return true;
        if (m_depth == 1) {
            m_table.clear();
            if (m_tables.count(name) == 0) return true;
            if (!m_seen.insert(name).second) return false;
            m_table = name;
            return true;
        }
        if (m_depth == 3) {
            m_key = std::move(name);
            return true;
        }
        return false;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool scalar(json value) {
        if (m_skip > 0) return true;
        if (m_depth == 1) return m_table.empty();  // another member's value is ignored; a table's must be an array
        if (m_depth == 3) return m_element.add(std::move(m_key), std::move(value));
        return false;
    }
    // A container as the value of a root member: ignored unless it is where a table should be.
    bool skipOrRefuse() {
        if (!m_table.empty()) return false;
        m_skip = 1;
        return true;
    }

    const std::map<std::string, sqliteDAO*>& m_tables;
    std::map<std::string, TextRows>& m_parsed;
    std::set<std::string> m_seen;
    std::string m_table;  // the table whose array comes next; empty for another member
    std::string m_key;
    FlatObject m_element;
    TextRows* m_structure = nullptr;
    TextRows* m_detail = nullptr;
    std::size_t m_index = 0;
    int m_depth = 0;
    int m_skip = 0;  // open containers of an ignored member
    bool m_finished = false;
};

}  // namespace

bool ParseCenter::validTables(const std::map<std::string, TextRows>& parsed) const {
    for (const auto& [table, dao] : m_tables) {
        (void)dao;
        const auto structure = parsed.find(table + "Structure");
        const auto detail = parsed.find(table + "Detail");
        if (structure == parsed.end() || detail == parsed.end() || structure->second.size() != 2) return false;
        const auto& names = structure->second[0];
        const auto& definitions = structure->second[1];
        if (names.size() != definitions.size()) return false;
        for (std::size_t k = 0; k < names.size(); ++k) {
            if (!DatabaseSchema::isPlainIdentifier(names[k]) || !DatabaseSchema::isDocumentDefinition(definitions[k]))
                return false;
        }
        if (detail->second.empty() && DatabaseSchema::requiredTableReason(table)) return false;
    }
    return m_masterType != DatabaseSchema::kMasterVersion || checkVersionRow(parsed, false);
}

bool ParseCenter::streamParse(const char* text, int length) {
    std::map<std::string, TextRows> parsed;
    DocumentStream stream(m_tables, parsed);
    const bool read = JsonScan::scan(std::string_view(text, length > 0 ? static_cast<std::size_t>(length) : 0), stream);
    if (!read || !stream.complete() || !validTables(parsed)) return false;
    m_parsed = std::move(parsed);
    return true;
}

bool ParseCenter::dataParse(const char* text, int length) {
    m_parsed.clear();
    // The ordinary document goes by in one stream; anything else is judged below, with the fault named.
    if (streamParse(text, length)) return true;
    m_parsed.clear();
    const char* documentName = DatabaseSchema::kDocumentNames[static_cast<std::size_t>(m_masterType)];
    json root;
    try {
        root = json::parse(text, text + (length > 0 ? length : 0));
    } catch (const json::parse_error& e) {
        Log::error("master data: the \"%s\" document is not JSON: syntax error at byte %zu", documentName, e.byte);
        return false;
    } catch (const json::exception& e) {
        // A number too large for any JSON number type, found by the fuzzer: the parser throws out_of_range.
        Log::error("master data: the \"%s\" document is not usable JSON: %s", documentName, e.what());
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
                Log::error(
                    "master data: table %s of the \"%s\" document has no rows; the game cannot run without "
                    "it (%s)",
                    table.c_str(), documentName, reason);
                return false;
            }
        }
    }
    if (m_masterType == DatabaseSchema::kMasterVersion && !checkVersionRow(parsed, true)) return false;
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
    return VDUtil::NumberUtil::toInt(value);
}

bool ParseCenter::checkVersionRow(const std::map<std::string, TextRows>& parsed, bool report) {
    const TextRows& names = parsed.at("versionStructure");
    const TextRows& rows = parsed.at("versionDetail");
    for (const char* column : kVersionColumns) {
        std::size_t k = 0;
        while (k < names[0].size() && names[0][k] != column) ++k;
        if (k == names[0].size()) {
            if (report)
                Log::error("master data: the version document has no column %s; the document is rejected", column);
            return false;
        }
        for (const auto& row : rows) {
            if (!versionNumber(row.at(k))) {
                if (report)
                    Log::error(
                        "master data: the version document gives %s as \"%s\", not a whole number from 0 to %lld; "
                        "the document is rejected",
                        column, row.at(k).c_str(), DatabaseSchema::kLargestVersion);
                return false;
            }
        }
    }
    return true;
}

MasterRules::Catalogue ParseCenter::catalogueWithDatabase() const {
    MasterRules::Catalogue catalogue;
    for (const auto& [table, dao] : m_tables) {
        (void)dao;
        const auto& structure = m_parsed.at(table + "Structure");
        const auto& detail = m_parsed.at(table + "Detail");
        std::vector<MasterRules::Row> rows;
        rows.reserve(detail.size());
        for (std::size_t i = 0; i < detail.size(); ++i) rows.push_back({static_cast<int>(i) + 1, detail[i]});
        catalogue.emplace(table, MasterRules::Table(table, structure.at(0), std::move(rows)));
    }
    if (m_masterType == DatabaseSchema::kMasterVersion) return catalogue;
    // The other documents' tables that this document's rows refer to, as the database holds them now. A table
    // not there yet (a first start imports one document after the other) is not judged.
    for (const auto& declaration : DatabaseSchema::kTables) {
        if (!declaration.isMaster || declaration.masterType == DatabaseSchema::kMasterVersion ||
            catalogue.count(declaration.name) ||
            std::find(std::begin(MasterRules::kReferencedTables), std::end(MasterRules::kReferencedTables),
                      declaration.name) == std::end(MasterRules::kReferencedTables))
            continue;
        const auto stored = sqliteDAO::getInstance(declaration.table)->getAllData();
        if (stored.empty()) continue;
        const auto names = DatabaseSchema::columnNames(declaration);
        std::vector<MasterRules::Row> rows;
        rows.reserve(stored.size());
        for (std::size_t i = 0; i < stored.size(); ++i) {
            MasterRules::Row row{static_cast<int>(i) + 1, {}};
            for (const auto& name : names) {
                const auto value = stored[i].find(name);
                row.fields.push_back(value == stored[i].end() ? std::string() : value->second);
            }
            rows.push_back(std::move(row));
        }
        catalogue.emplace(declaration.name, MasterRules::Table(declaration.name, names, std::move(rows)));
    }
    return catalogue;
}

bool ParseCenter::keepsTheRules() const {
    const char* documentName = DatabaseSchema::kDocumentNames[static_cast<std::size_t>(m_masterType)];
    // The faults of this document; one in a table already stored is the older document's, judged when it came.
    std::set<std::string> ownTables;
    for (const auto& [table, dao] : m_tables) ownTables.insert(table);
    const auto violations = MasterRules::check(catalogueWithDatabase(), ownTables);
    std::size_t reported = 0;
    for (const auto& v : violations) {
        if (++reported <= kReportedViolations)
            Log::error("master data: the \"%s\" document breaks a rule: %s", documentName, v.toString().c_str());
    }
    if (reported > kReportedViolations)
        Log::error("master data: the \"%s\" document breaks %zu further rules", documentName,
                   reported - kReportedViolations);
    return reported == 0;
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
    // One connection for the rules' reads of the other documents' tables and the rebuild: a connection of its own
    // for each table read cost more than the whole rebuild, and the rules judge what the commit then builds on.
    DatabaseTransaction transaction(parser.getTables().begin()->second->getDBPath());
    if (!transaction.isOpen()) return false;
    if (!parser.keepsTheRules()) {
        Log::error("master data: the \"%s\" document was refused whole; the previous master data stays", documentName);
        return false;
    }
    for (const auto& [table, dao] : parser.getTables()) {
        if (!DataCenter<sqliteDAO*>::dataRegister(dao, table, parser.getParsed())) {
            Log::error("master data: rebuilding %s failed; the \"%s\" document is not imported", table.c_str(),
                       documentName);
            return false;
        }
    }
    return transaction.commit();
}
