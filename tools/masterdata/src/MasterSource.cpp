/*
 * Loads each master table of the schema from its own file, then scans the same folder for leftover
 * .tsv files, so one object carries both to the linter.
 */
#include "MasterSource.h"

#include <algorithm>
#include <filesystem>

namespace masterdata {

MasterSource MasterSource::readFolder(const std::string& folder) {
    MasterSource source;
    source.m_folder = folder;
    for (const auto& table : DatabaseSchema::kTables) {
        if (!table.isMaster) continue;
        // A missing file still gets an entry, because readFile returns a table holding the
        // problem; a null from find therefore means an undeclared table.
        source.m_tables.emplace(table.name, TsvTable::readFile(folder + "/" + fileNameOf(table.name)));
    }
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".tsv") continue;
        std::string stem = entry.path().stem().string();
        const auto* table = DatabaseSchema::findTable(stem);
        if (table == nullptr || !table->isMaster) source.m_strayFiles.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified, so sorting keeps the list the same between runs.
    std::sort(source.m_strayFiles.begin(), source.m_strayFiles.end());
    return source;
}

const TsvTable* MasterSource::find(const std::string& tableName) const {
    auto it = m_tables.find(tableName);
    return it == m_tables.end() ? nullptr : &it->second;
}

}  // namespace masterdata
