#include "Catalogue.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Document.h"

namespace masterdata {
namespace {

namespace fs = std::filesystem;

std::string keyName(std::size_t index) { return "key_" + std::to_string(index); }

// A real the way the documents write it (the publisher turns the source's text into a double).
std::string realText(double value) { return nlohmann::ordered_json(value).dump(); }

// A source field as the document would carry it, when it parses as the column's type.
std::string normalised(const std::string& text, std::string_view definition) {
    if (definition == DatabaseSchema::kDocText || text.empty()) return text;
    errno = 0;
    char* end = nullptr;
    if (definition == DatabaseSchema::kDocReal) {
        double value = std::strtod(text.c_str(), &end);
        return end == text.c_str() + text.size() && errno == 0 ? realText(value) : text;
    }
    long long value = std::strtoll(text.c_str(), &end, 10);
    return end == text.c_str() + text.size() && errno == 0 ? std::to_string(value) : text;
}

std::optional<std::vector<std::string>> structure(const nlohmann::ordered_json& element) {
    if (!element.is_object() || !element.contains("num") || !element["num"].is_number_unsigned()) return std::nullopt;
    std::vector<std::string> out;
    const std::size_t n = element["num"].get<std::size_t>();
    for (std::size_t i = 0; i < n; ++i) {
        const std::string key = keyName(i);
        if (!element.contains(key) || !element[key].is_string()) return std::nullopt;
        out.push_back(element[key].get<std::string>());
    }
    return out;
}

}  // namespace

std::optional<std::string> Catalogue::fieldText(const nlohmann::ordered_json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return value.dump();
    if (value.is_number_float()) return realText(value.get<double>());
    return std::nullopt;
}

bool Catalogue::isPublishedFolder(const std::string& folder) {
    std::error_code ec;
    return fs::is_regular_file(fs::path(folder) / Document::documentPath(DatabaseSchema::kMasterVersion), ec);
}

std::optional<std::map<int, std::string>> Catalogue::readPublished(const std::string& folder, uint8_t key,
                                                                   std::string& error) {
    std::map<int, std::string> texts;
    for (int type = DatabaseSchema::kMasterVersion; type <= DatabaseSchema::kMasterSproutEvent; ++type) {
        const fs::path path = fs::path(folder) / Document::documentPath(type);
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            error = path.string() + ": missing or unreadable";
            return std::nullopt;
        }
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string why;
        auto text = Document::unpack(bytes, key, &why);
        if (!text) {
            error = path.string() + ": " + why;
            return std::nullopt;
        }
        texts[type] = std::move(*text);
    }
    return texts;
}

std::optional<Catalogue> Catalogue::fromDocuments(const std::map<int, std::string>& texts, std::string& error) {
    Catalogue catalogue;
    for (const auto& [type, text] : texts) {
        const std::string where = Document::documentPath(type);
        auto json = nlohmann::ordered_json::parse(text, nullptr, false);
        if (json.is_discarded() || !json.is_object()) {
            error = where + ": not a master-data document (another scramble key?)";
            return std::nullopt;
        }
        for (const DatabaseSchema::TableDeclaration* decl : DatabaseSchema::tablesOfDocument(type)) {
            if (!json.contains(decl->name) || !json[decl->name].is_array() || json[decl->name].size() < 2) {
                error = where + ": no table \"" + decl->name + "\"";
                return std::nullopt;
            }
            const auto& array = json[decl->name];
            auto columns = structure(array[0]);
            if (!columns) {
                error = where + ": the table \"" + std::string(decl->name) + "\" has no readable column names";
                return std::nullopt;
            }
            CatalogueTable table{*columns, {}};
            for (std::size_t r = 2; r < array.size(); ++r) {
                std::vector<std::string> row;
                for (std::size_t c = 0; c < columns->size(); ++c) {
                    const std::string k = keyName(c);
                    auto text = array[r].is_object() && array[r].contains(k) ? fieldText(array[r][k]) : std::nullopt;
                    if (!text) {
                        error = where + ": row " + std::to_string(r - 1) + " of \"" + decl->name + "\" has no value " +
                                k + " (" + (*columns)[c] + ") that a source can hold";
                        return std::nullopt;
                    }
                    row.push_back(std::move(*text));
                }
                table.rows.push_back(std::move(row));
            }
            catalogue.m_tables[decl->name] = std::move(table);
        }
    }
    return catalogue;
}

Catalogue Catalogue::fromSource(const MasterSource& source) {
    Catalogue catalogue;
    for (const auto& decl : DatabaseSchema::kTables) {
        if (!decl.isMaster) continue;
        const TsvTable* tsv = source.find(decl.name);
        if (tsv == nullptr || !tsv->hasHeader()) continue;
        CatalogueTable table{tsv->getHeader(), {}};
        std::vector<std::string_view> definitions;
        for (const auto& name : table.columns) {
            std::string_view definition = DatabaseSchema::kDocText;
            for (const auto& column : decl.columns)
                if (name == column.name) definition = DatabaseSchema::documentDefinition(column.definition);
            definitions.push_back(definition);
        }
        for (const auto& row : tsv->getRows()) {
            std::vector<std::string> values;
            for (std::size_t c = 0; c < row.fields.size(); ++c)
                values.push_back(normalised(row.fields[c], definitions[c]));
            table.rows.push_back(std::move(values));
        }
        catalogue.m_tables[decl.name] = std::move(table);
    }
    return catalogue;
}

std::optional<Catalogue> Catalogue::read(const std::string& folder, uint8_t key, std::string& error) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        error = folder + ": no such folder";
        return std::nullopt;
    }
    if (isPublishedFolder(folder)) {
        auto texts = readPublished(folder, key, error);
        if (!texts) return std::nullopt;
        return fromDocuments(*texts, error);
    }
    return fromSource(MasterSource::readFolder(folder));
}

}  // namespace masterdata
