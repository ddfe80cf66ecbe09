// Catalogue: the master data a simulation plays with, loaded the way the game loads it. A folder of sources
// (data/master) is published first with the master-data tool; a published folder (prd/*.zip) is taken as it is.
// Its four documents are imported into a fresh database by the game's own import, and the game state is loaded
// from there, so every rule sees exactly the tables a player's game would. Engine thread (the caller's).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace simulate {

class Catalogue {
public:
    // Prepares `workDir` (created) with the catalogue's database. False, with the reason in `error`, when the
    // folder is neither sources nor a published folder, does not publish, or does not import.
    bool prepare(const std::string& folder, const std::string& workDir, std::string& error);
    // Starts a new game on the catalogue: a copy of the prepared database, user state as on a first start, the
    // master tables loaded, the tutorial finished (a simulated player is past the interactive lessons).
    // `runDir` is the game's data folder for this run. False when the game cannot start on the data.
    bool startGame(const std::string& runDir, std::string& error) const;
    // Goes on with a game saved in `saveDatabase` (a sprout.db of this catalogue) in `runDir`, as the game does when
    // it starts on a save: the user state loaded, the master tables loaded.
    static bool continueGame(const std::string& saveDatabase, const std::string& runDir, std::string& error);

    const std::string& getName() const { return m_name; }

    // Every master table's rows as imported, by table name and then by the row's first column (its id or key),
    // each row as column name → text.
    using Tables = std::map<std::string, std::map<std::string, std::map<std::string, std::string>>>;
    const Tables& getTables() const { return m_tables; }
    // What changed from `a` to `b`, one line per row: "table id: column a → b", "table id: new", "table id: gone".
    static std::vector<std::string> changedRows(const Tables& a, const Tables& b);

private:
    std::string m_name;
    std::string m_database;  // the imported database every run copies
    Tables m_tables;
};

}  // namespace simulate
