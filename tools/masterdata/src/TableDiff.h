// TableDiff: what changed between two catalogues (Catalogue.h), table by table and row by row. Rows are matched by
// their id (the first column of every master table); a row is added, removed, or changed in some columns. This is
// the list `masterdata diff` prints and `masterdata publish` shows before it puts new documents in place.
// Pure functions; any thread.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "Catalogue.h"

namespace masterdata {

struct RowChange {
    enum class kKind { kAdded, kRemoved, kChanged };
    kKind kind = kKind::kChanged;
    std::string id;
    std::vector<std::string> columns;  // changed columns of a changed row
};

struct TableChange {
    std::string table;
    bool columnsDiffer = false;  // the two tables name different columns (every row then counts as changed)
    std::vector<RowChange> rows;
};

class TableDiff {
public:
    // Tables in the game's order; tables without changes are left out.
    static std::vector<TableChange> compare(const Catalogue& before, const Catalogue& after);

    // "base.tsv: + id 71", "base.tsv: ~ id 2 (description, sound)", "base.tsv: - id 9", one line each, and a line of
    // counts per table; "no changes" when there are none. Without `listRows` only the counts.
    static void print(const std::vector<TableChange>& changes, std::ostream& out, bool listRows = true);
};

}  // namespace masterdata
