// ParseCenter: parses one downloaded master-data document (JSON, after unzipping and unscrambling) into tables of
// text rows, and imports a whole document into the database (importDocument, what the loading scene's onParse
// calls).
//
// A document's root object has one member per table: an array whose element 0 holds the column names and element
// 1 the column definitions (each as {"num": n, "key_0": ..., "key_n-1": ...}), and every further element one row
// ({"key_0": value, ...}, values JSON numbers or strings). Values become text: a TEXT column keeps a string and
// formats a number with "%lf"; any other column formats a number with "%lf" and keeps a string.
//
// The whole document is checked and converted before any table is touched: a syntax error, a missing table, a
// column name that is not a plain identifier, a definition other than the four a document may carry, or a value
// that is missing, null, boolean or structured rejects the document (logged with the table and column), and the
// database keeps what it had. So does a table the game cannot run without (DatabaseSchema::kRequiredTables) left
// without rows, and a version document whose versions are not whole numbers from 0 to 2^31-1. A parsed document
// must then keep the master-data rules (master/MasterRules.h: ranges, references, required rows, dates) together
// with the other documents' tables as the database holds them; one that breaks any is refused whole, each fault
// logged with its table, row and column. The import then rebuilds the document's tables in one transaction.
//
// One ParseCenter lives for one document's import. Engine thread only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "database/DatabaseSchema.h"
#include "master/MasterRules.h"

class sqliteDAO;

class ParseCenter {
public:
    using kMasterType = DatabaseSchema::kMasterType;
    using TextRows = std::vector<std::vector<std::string>>;

    explicit ParseCenter(int masterType);

    // Parses the document and fills the parsed data; false (and nothing filled) when the document is rejected.
    bool dataParse(const char* text, int length);

    // {"num": n, "key_0".."key_n-1"} → the n strings. Throws the JSON library's errors on a malformed object.
    static std::vector<std::string> parseStructureData(const nlohmann::json& object);
    // One row's values as text, by the column definitions in structure[1]. Throws the JSON library's errors on a
    // value it cannot convert.
    static std::vector<std::string> parseInsertData(const TextRows& structure, const nlohmann::json& object);

    // A version as stored or sent: a whole number from 0 to 2^31-1 ("3", "3.000000"); nothing for anything else.
    static std::optional<int> versionNumber(const std::string& text);

    // Table name → generic access object, for the tables of this document kind.
    const std::map<std::string, sqliteDAO*>& getTables() const { return m_tables; }
    // "<table>Structure" → {names, definitions}; "<table>Detail" → rows.
    const std::map<std::string, TextRows>& getParsed() const { return m_parsed; }
    int getMasterType() const { return m_masterType; }

    // The import of one downloaded document: open the zip archive from memory, unscramble its first entry with
    // `scrambleKey`, parse, and rebuild every table of the document (ascending name order) in one transaction.
    // True when the database now holds the document; false when anything failed, and then no table changed.
    static bool importDocument(const std::vector<uint8_t>& response, int masterType, uint8_t scrambleKey);
    // The same with the build's scramble key.
    static bool importDocument(const std::vector<uint8_t>& response, int masterType);

private:
    // The version columns hold whole numbers; `report` logs the first that does not.
    static bool checkVersionRow(const std::map<std::string, TextRows>& parsed, bool report);
    // The document read in one stream into the tables' rows, for the ordinary shape only; false leaves the
    // document to the full parse (which names what is wrong).
    bool streamParse(const char* text, int length);
    // Every table of the document present with sound names and definitions, rows where the game needs them.
    bool validTables(const std::map<std::string, TextRows>& parsed) const;
    // The parsed document's tables, and from the database the other documents' tables that its rules refer to.
    MasterRules::Catalogue catalogueWithDatabase() const;
    // The parsed document keeps every rule of MasterRules with the rest of the catalogue; each fault is logged.
    bool keepsTheRules() const;

    static constexpr std::size_t kReportedViolations = 20;

    int m_masterType;
    std::map<std::string, sqliteDAO*> m_tables;
    std::map<std::string, TextRows> m_parsed;
};
