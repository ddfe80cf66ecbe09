// MasterSource: the master-data sources of one folder (data/master/), one TsvTable per master table the game
// declares (database/DatabaseSchema.h), plus the names of files there that belong to no table.
// Read once, then only read. Any thread.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "TsvTable.h"
#include "database/DatabaseSchema.h"

namespace masterdata {

class MasterSource {
public:
    // Reads every "<table>.tsv" of the folder for the master tables of the game's schema.
    static MasterSource readFolder(const std::string& folder);

    const std::string& getFolder() const { return m_folder; }
    // The table's source, or null when the game declares no such master table.
    const TsvTable* find(const std::string& tableName) const;
    const std::map<std::string, TsvTable>& getTables() const { return m_tables; }
    // "*.tsv" files of the folder that name no master table.
    const std::vector<std::string>& getStrayFiles() const { return m_strayFiles; }

    static std::string fileNameOf(const std::string& tableName) { return tableName + ".tsv"; }

private:
    std::string m_folder;
    std::map<std::string, TsvTable> m_tables;
    std::vector<std::string> m_strayFiles;
};

}  // namespace masterdata
