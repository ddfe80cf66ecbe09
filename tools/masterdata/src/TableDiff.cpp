#include "TableDiff.h"

#include <map>

namespace masterdata {
namespace {

// Rows by id, in their order; a repeated id (a source that does not lint) is told apart by its occurrence.
std::vector<std::pair<std::string, const std::vector<std::string>*>> keyed(const CatalogueTable& table) {
    std::vector<std::pair<std::string, const std::vector<std::string>*>> out;
    std::map<std::string, int> seen;
    for (const auto& row : table.rows) {
        std::string id = row.empty() ? "" : row[0];
        const int n = seen[id]++;
        if (n > 0) id += " (#" + std::to_string(n + 1) + ")";
        out.emplace_back(id, &row);
    }
    return out;
}

}  // namespace

std::vector<TableChange> TableDiff::compare(const Catalogue& before, const Catalogue& after) {
    static const CatalogueTable kNone;
    std::vector<TableChange> out;
    for (const auto& decl : DatabaseSchema::kTables) {
        if (!decl.isMaster) continue;
        auto a = before.getTables().find(decl.name);
        auto b = after.getTables().find(decl.name);
        const CatalogueTable& old = a == before.getTables().end() ? kNone : a->second;
        const CatalogueTable& now = b == after.getTables().end() ? kNone : b->second;
        TableChange change{decl.name, false, {}};
        change.columnsDiffer = !old.columns.empty() && !now.columns.empty() && old.columns != now.columns;
        auto oldRows = keyed(old);
        std::map<std::string, const std::vector<std::string>*> oldById(oldRows.begin(), oldRows.end());
        std::map<std::string, bool> kept;
        for (const auto& [id, row] : keyed(now)) {
            auto it = oldById.find(id);
            if (it == oldById.end()) {
                change.rows.push_back({RowChange::kKind::kAdded, id, {}});
                continue;
            }
            kept[id] = true;
            if (*it->second == *row) continue;
            RowChange changed{RowChange::kKind::kChanged, id, {}};
            for (std::size_t c = 0; c < now.columns.size(); ++c) {
                const std::string* was = nullptr;
                for (std::size_t k = 0; k < old.columns.size(); ++k)
                    if (old.columns[k] == now.columns[c] && k < it->second->size()) was = &(*it->second)[k];
                if (was == nullptr || c >= row->size() || *was != (*row)[c]) changed.columns.push_back(now.columns[c]);
            }
            change.rows.push_back(std::move(changed));
        }
        for (const auto& [id, row] : oldRows)
            if (!kept.count(id)) change.rows.push_back({RowChange::kKind::kRemoved, id, {}});
        if (change.columnsDiffer || !change.rows.empty()) out.push_back(std::move(change));
    }
    return out;
}

void TableDiff::print(const std::vector<TableChange>& changes, std::ostream& out, bool listRows) {
    if (changes.empty()) {
        out << "no changes\n";
        return;
    }
    for (const auto& table : changes) {
        const std::string file = MasterSource::fileNameOf(table.table);
        int added = 0, removed = 0, changed = 0;
        if (table.columnsDiffer) out << file << ": the columns differ\n";
        for (const auto& row : table.rows) {
            if (!listRows) {
                added += row.kind == RowChange::kKind::kAdded;
                removed += row.kind == RowChange::kKind::kRemoved;
                changed += row.kind == RowChange::kKind::kChanged;
                continue;
            }
            switch (row.kind) {
                case RowChange::kKind::kAdded:
                    ++added;
                    out << file << ": + id " << row.id << "\n";
                    break;
                case RowChange::kKind::kRemoved:
                    ++removed;
                    out << file << ": - id " << row.id << "\n";
                    break;
                case RowChange::kKind::kChanged: {
                    ++changed;
                    std::string columns;
                    for (const auto& c : row.columns) columns += (columns.empty() ? "" : ", ") + c;
                    out << file << ": ~ id " << row.id << " (" << columns << ")\n";
                    break;
                }
            }
        }
        out << file << ": " << added << " added, " << changed << " changed, " << removed << " removed\n";
    }
}

}  // namespace masterdata
