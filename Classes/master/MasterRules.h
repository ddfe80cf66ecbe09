// MasterRules: the one set of rules a master-data catalogue must keep before the game uses it: a range for every
// numeric column (money, counts, thresholds, intervals, probabilities, grades, ranks, versions), references between
// tables (a sprout, a grade, an application that exists), the rows the game looks up (every parameter, word, tutorial
// step and medal rule; a price, rank-up and weight row per kind; moisture levels 1 to 5; laboratory grades 1..N
// without gaps and at most the 14 the game can show), unique keys, dates and periods.
//
// Two callers apply them, so they cannot disagree: `masterdata lint` over the sources in data/master/, and the
// game's import (ParseCenter::importDocument) over a downloaded document, with the tables of the other documents
// taken from the database. A catalogue that breaks a rule is refused whole by the import, with one log line per
// fault naming table, row and column.
//
// The rules read values as text, in either form they come in: as authored ("5", "1.5") or as the import stores
// them ("5.000000"). A whole-number column is judged on the value the game reads from it (the leading whole
// number); a text that holds no number at all is left to the linter's type check (the game reads it as 0). A table
// missing from the catalogue is not judged, and neither are references into it.
//
// Stateless; any thread.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace MasterRules {

// kMissingAsset is the linter's alone (a picture or sound the app lacks): the import never sees the app's folder.
enum class kFamily { kStructure, kType, kMissingKey, kDuplicateId, kDanglingId, kBadDate, kBadValue, kMissingAsset };
// "structure", "wrong-type", "missing-key", "duplicate-id", "dangling-id", "bad-date", "bad-value", "missing-asset".
const char* familyName(kFamily family);

struct Row {
    int line = 0;  // where the row stands: its line in a source file, its 1-based position in a document
    std::vector<std::string> fields;
};

// One table as the rules see it: its column names and its rows.
class Table {
public:
    Table() = default;
    Table(std::string name, std::vector<std::string> header, std::vector<Row> rows);

    const std::string& getName() const { return m_name; }
    const std::vector<std::string>& getHeader() const { return m_header; }
    const std::vector<Row>& getRows() const { return m_rows; }
    // The row's field of that column; empty when the table has no such column or the row no such field.
    const std::string& field(const Row& row, std::string_view column) const;

private:
    std::string m_name;
    std::vector<std::string> m_header;
    std::vector<Row> m_rows;
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> m_index;
};

// The tables to judge, by name.
using Catalogue = std::map<std::string, Table>;

struct Violation {
    std::string table;
    int line = 0;        // the row's line, 0 when the fault is about the table or a missing row
    std::string column;  // empty when not about one column
    kFamily family = kFamily::kBadValue;
    std::string message;

    // "table laboratory, row 2, column cost: bad-value: ..." (row and column left out when not known).
    std::string toString() const;
};

std::vector<Violation> check(const Catalogue& catalogue);
// The faults of the `judged` tables only, the same as check(catalogue) gives for them. The rules of a judged table
// read only kReferencedTables of the others, so the catalogue needs no more of them.
std::vector<Violation> check(const Catalogue& catalogue, const std::set<std::string>& judged);
// The tables whose rows other tables' rules refer to: sprout ids, laboratory grades, applications, locked kinds.
inline constexpr std::string_view kReferencedTables[] = {"base", "laboratory", "installedApplication",
                                                         "unlockCondition"};

// The largest sum of money one master value may carry (a price, a cost): see the ranges in MasterRulesChecker.h.
inline constexpr long long kLargestMoney = 1000000000000LL;  // 10^12 yen
// The grades the laboratory, the lottery's weights and the backgrounds have room for.
inline constexpr int kLargestGrade = 14;
// Ranks a kind can hold.
inline constexpr int kLargestRank = 5;

}  // namespace MasterRules
