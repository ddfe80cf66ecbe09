// The declarations of every table of "sprout.db": names, kinds (kTable), master or user, the
// master-data document that carries a master table, and its columns.
//
// This header and the record headers it includes are the single source of truth for the schema. Each table's
// columns (name, SQL definition, first value, record member) are declared once, next to its record type, in
// database/MasterRecords.h and database/UserRecords.h; the DAOs create the tables from them, GameManager reads and
// writes the rows through them, and the master-data tools (publisher, linter) include this header to write and check
// documents. Header-only: it depends on the standard library and the engine's clock and log. Pure data and pure
// functions: any thread.
#pragma once

#include <array>
#include <map>
#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "database/MasterRecords.h"
#include "database/TableColumn.h"
#include "database/UserRecords.h"

namespace DatabaseSchema {

// The table kinds, also the keys of the generic access objects (sqliteDAO::getInstance). 24 is not used.
enum kTable : int {
    kVersion = 0,
    kAnnounce = 1,
    kHumidity = 2,
    kInstalledApplication = 3,
    kLaboratory = 4,
    kLocalNotification = 5,
    kMedal = 6,
    kParameter = 7,
    kPictorialBook = 8,
    kSkinnySprout = 9,
    kTutorial = 10,
    kWord = 11,
    kBase = 12,
    kDeviceCondition = 13,
    kExistingSproutCondition = 14,
    kPrice = 15,
    kRankUpCondition = 16,
    kRelativeFrequency = 17,
    kTimeCondition = 18,
    kUnlockCondition = 19,
    kVideoCountCondition = 20,
    kFeverCondition = 21,
    kDateCondition = 22,
    kRanking = 23,
    kUnused = 24,
    kUserMedal = 25,
    kUserRanking = 26,
    kUserStatus = 27,
    kUserFieldStatus = 28,
    kUserSprout = 29,
    kUserDateConditionSprout = 30,
    kUserDateConditionSproutGroup = 31,
    kUserVerifiedTime = 32,
};

// The four master-data documents (ParseCenter::kMasterType uses the same values).
enum kMasterType : int {
    kMasterVersion = 0,
    kMasterGame = 1,
    kMasterSprout = 2,
    kMasterSproutEvent = 3,
};
inline constexpr int kNoDocument = -1;

// The only column definitions a master-data document may carry (an import rejects anything else).
inline constexpr const char* kDocPrimaryKey = "INTEGER PRIMARY KEY NOT NULL";
inline constexpr const char* kDocInteger = "INTEGER NOT NULL";
inline constexpr const char* kDocText = "TEXT NOT NULL";
inline constexpr const char* kDocReal = "REAL NOT NULL";
inline constexpr std::array<std::string_view, 4> kDocumentDefinitions = {kDocPrimaryKey, kDocInteger, kDocText,
                                                                         kDocReal};

struct TableDeclaration {
    kTable table;
    const char* name;
    bool isMaster;
    int masterType;                   // kMasterType of the document carrying the table, kNoDocument for user tables
    std::span<const Column> columns;  // in table order
};

// Every table, in kTable order (24 is skipped), which is also the order in which launch creates them.
inline constexpr TableDeclaration kTables[] = {
    {kVersion, "version", true, kMasterVersion, MasterRecords::kVersionColumns},
    {kAnnounce, "announce", true, kMasterGame, MasterRecords::kAnnounceColumns},
    {kHumidity, "humidity", true, kMasterGame, MasterRecords::kHumidityColumns},
    {kInstalledApplication, "installedApplication", true, kMasterGame, MasterRecords::kInstalledApplicationColumns},
    {kLaboratory, "laboratory", true, kMasterGame, MasterRecords::kLaboratoryColumns},
    {kLocalNotification, "localNotification", true, kMasterGame, MasterRecords::kLocalNotificationColumns},
    {kMedal, "medal", true, kMasterGame, MasterRecords::kMedalColumns},
    {kParameter, "parameter", true, kMasterGame, MasterRecords::kParameterColumns},
    {kPictorialBook, "pictorialBook", true, kMasterGame, MasterRecords::kPictorialBookColumns},
    {kSkinnySprout, "skinnySprout", true, kMasterGame, MasterRecords::kSkinnySproutColumns},
    {kTutorial, "tutorial", true, kMasterGame, MasterRecords::kTutorialColumns},
    {kWord, "word", true, kMasterGame, MasterRecords::kWordColumns},
    {kBase, "base", true, kMasterSprout, MasterRecords::kBaseColumns},
    {kDeviceCondition, "deviceCondition", true, kMasterSprout, MasterRecords::kDeviceConditionColumns},
    {kExistingSproutCondition, "existingSproutCondition", true, kMasterSprout,
     MasterRecords::kExistingSproutConditionColumns},
    {kPrice, "price", true, kMasterSprout, MasterRecords::kPriceColumns},
    {kRankUpCondition, "rankUpCondition", true, kMasterSprout, MasterRecords::kRankUpConditionColumns},
    {kRelativeFrequency, "relativeFrequency", true, kMasterSprout, MasterRecords::kRelativeFrequencyColumns},
    {kTimeCondition, "timeCondition", true, kMasterSprout, MasterRecords::kTimeConditionColumns},
    {kUnlockCondition, "unlockCondition", true, kMasterSprout, MasterRecords::kUnlockConditionColumns},
    {kVideoCountCondition, "videoCountCondition", true, kMasterSproutEvent, MasterRecords::kVideoCountConditionColumns},
    {kFeverCondition, "feverCondition", true, kMasterSproutEvent, MasterRecords::kFeverConditionColumns},
    {kDateCondition, "dateCondition", true, kMasterSproutEvent, MasterRecords::kDateConditionColumns},
    {kRanking, "ranking", true, kMasterSproutEvent, MasterRecords::kRankingColumns},
    {kUserMedal, "userMedal", false, kNoDocument, UserRecords::kUserMedalColumns},
    {kUserRanking, "userRanking", false, kNoDocument, UserRecords::kUserRankingColumns},
    {kUserStatus, "userStatus", false, kNoDocument, UserRecords::kUserStatusColumns},
    {kUserFieldStatus, "userFieldStatus", false, kNoDocument, UserRecords::kUserFieldStatusColumns},
    {kUserSprout, "userSprout", false, kNoDocument, UserRecords::kUserSproutColumns},
    {kUserDateConditionSprout, "userDateConditionSprout", false, kNoDocument,
     UserRecords::kUserDateConditionSproutColumns},
    {kUserDateConditionSproutGroup, "userDateConditionSproutGroup", false, kNoDocument,
     UserRecords::kUserDateConditionSproutGroupColumns},
    {kUserVerifiedTime, "userVerifiedTime", false, kNoDocument, UserRecords::kUserVerifiedTimeColumns},
};

inline constexpr std::size_t kTableCount = std::size(kTables);  // 32: 24 master, 8 user

// The layout of the save, kept in the file's user_version by every launch that has created or migrated its tables.
// 0 is a save from before the number was kept: the first layout and the trailing columns added since, which a
// launch adds. A save with a higher number than this is from a newer game, which this one cannot read.
inline constexpr int kSchemaVersion = 2;

// Document names by kMasterType ("version", "game", "sprout", "sproutEvent").
inline constexpr std::array<const char*, 4> kDocumentNames = {"version", "game", "sprout", "sproutEvent"};

inline const TableDeclaration* findTable(kTable table) {
    for (const auto& t : kTables)
        if (t.table == table) return &t;
    return nullptr;
}

inline const TableDeclaration* findTable(std::string_view name) {
    for (const auto& t : kTables)
        if (name == t.name) return &t;
    return nullptr;
}

// Splits a column list at every comma (empty parts stay) and trims white space at both ends of each part.
inline std::vector<std::string> splitColumnList(std::string_view list) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t comma = list.find(',', start);
        std::string_view part = list.substr(start,
                                            comma == std::string_view::npos ? std::string_view::npos : comma - start);
        while (!part.empty() && isSpace(part.front())) part.remove_prefix(1);
        while (!part.empty() && isSpace(part.back())) part.remove_suffix(1);
        parts.emplace_back(part);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return parts;
}

inline std::vector<std::string> columnNames(const TableDeclaration& table) {
    std::vector<std::string> names;
    for (const Column& column : table.columns) names.emplace_back(column.name);
    return names;
}

inline std::vector<std::string> columnDefinitions(const TableDeclaration& table) {
    std::vector<std::string> definitions;
    for (const Column& column : table.columns) definitions.emplace_back(column.definition);
    return definitions;
}

// The names joined by "," without spaces: the column list a save passes for the table.
inline std::string saveColumnList(const TableDeclaration& table) {
    std::string out;
    for (const auto& name : columnNames(table)) {
        if (!out.empty()) out += ',';
        out += name;
    }
    return out;
}

// A row as the database gives it: column name to text.
using Row = std::map<std::string, std::string>;

// A record read from a row through the table's columns; a column missing from the row reads as empty text.
template <class Record>
Record readRecord(const TableDeclaration& table, const Row& row) {
    static const std::string kEmpty;
    Record record;
    for (const Column& column : table.columns) {
        if (column.recordType != recordTypeOf<Record>()) {
            engine::Log::error("database: %s.%s is not a column of this record", table.name, column.name);
            continue;
        }
        auto found = row.find(column.name);
        column.read(column, table.name, &record, found == row.end() ? kEmpty : found->second);
    }
    return record;
}

// The record's values as the save writes them, one per column in table order.
template <class Record>
std::vector<std::string> recordValues(const TableDeclaration& table, const Record& record) {
    std::vector<std::string> values;
    for (const Column& column : table.columns)
        values.push_back(column.recordType == recordTypeOf<Record>() ? column.write(&record) : std::string());
    return values;
}

// The record's values as the save binds them, one per column in table order.
template <class Record>
std::vector<Value> recordBindings(const TableDeclaration& table, const Record& record) {
    std::vector<Value> values;
    values.reserve(table.columns.size());
    for (const Column& column : table.columns)
        values.push_back(column.recordType == recordTypeOf<Record>() ? column.value(&record) : Value(std::string()));
    return values;
}

// The row a new record starts as: each column's first value, `now` where it says kNow, `id` where it says kKey.
inline Row firstRow(const TableDeclaration& table, long now, int id = 0) {
    Row row;
    for (const Column& column : table.columns) {
        const std::string_view first = column.firstValue;
        row[column.name] = first == kNow ? std::to_string(now) : first == kKey ? std::to_string(id) : column.firstValue;
    }
    return row;
}

// A new record of the table under `id`: its first values (read as a saved row would be).
template <class Record>
Record firstRecord(const TableDeclaration& table, long now, int id = 0) {
    return readRecord<Record>(table, firstRow(table, now, id));
}

// The declared table whose columns the record type holds (found once per type).
template <class Record>
const TableDeclaration& tableOfRecord() {
    // Found by place, not by address: the compiler folds the search and warns of an address compared with null.
    static const std::size_t found = [] {
        for (std::size_t i = 0; i < std::size(kTables); ++i)
            if (!kTables[i].columns.empty() && kTables[i].columns.front().recordType == recordTypeOf<Record>())
                return i;
        return std::size(kTables);
    }();
    if (found >= std::size(kTables)) throw std::logic_error("no declared table holds this record type");
    return kTables[found];
}

// The definition a published document carries for a column the game declares with `daoDefinition`.
inline const char* documentDefinition(std::string_view daoDefinition) {
    if (daoDefinition.starts_with("INTEGER PRIMARY KEY")) return kDocPrimaryKey;
    if (daoDefinition.starts_with("INTEGER")) return kDocInteger;
    if (daoDefinition.starts_with("REAL")) return kDocReal;
    return kDocText;
}

inline bool isDocumentDefinition(std::string_view definition) {
    for (auto d : kDocumentDefinitions)
        if (d == definition) return true;
    return false;
}

// A name that may appear in SQL text unquoted: a letter or '_' followed by letters, digits or '_'.
inline bool isPlainIdentifier(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!alpha(name.front())) return false;
    for (char c : name)
        if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

// The master tables the game cannot run without, and why. A document that leaves one of them without rows is
// rejected whole (the tables already in the database stay), and the publisher refuses to write one.
struct RequiredTable {
    kTable table;
    const char* reason;
};
inline constexpr RequiredTable kRequiredTables[] = {
    {kVersion, "it carries the versions of the other documents"},
    {kParameter, "every rule of the game reads its numbers from it"},
    {kWord, "the texts of the buttons and popups come from it"},
    {kTutorial, "a first start walks through its steps"},
    {kLaboratory, "the laboratory grades and their costs come from it"},
    {kHumidity, "watering needs the run time of each moisture level"},
    {kBase, "it is the catalogue of the sprouts the field grows"},
    {kPrice, "a harvested sprout sells at its prices"},
    {kRelativeFrequency, "the lottery draws what grows from it"},
};

// Why the game cannot run without the table, or nullptr when it can.
inline const char* requiredTableReason(std::string_view name) {
    for (const auto& r : kRequiredTables)
        for (const auto& t : kTables)
            if (t.table == r.table && name == t.name) return r.reason;
    return nullptr;
}

// The largest version number a version document may carry: versions are 32-bit integers everywhere they are kept.
inline constexpr long long kLargestVersion = 2147483647LL;

// The tables a document carries, in the order of kTables.
inline std::vector<const TableDeclaration*> tablesOfDocument(int masterType) {
    std::vector<const TableDeclaration*> out;
    for (const auto& t : kTables)
        if (t.isMaster && t.masterType == masterType) out.push_back(&t);
    return out;
}

}  // namespace DatabaseSchema
