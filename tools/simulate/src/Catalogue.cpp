#include "Catalogue.h"

#include "Manager/GameManager.h"
#include "Manager/MedalManager.h"
#include "Manager/RankingManager.h"
#include "Manager/SceneFlags.h"
#include "database/DatabaseSchema.h"
#include "database/DatabaseSetup.h"
#include "database/sqliteDAO.h"
#include "master/LoadingScene.h"
#include "master/ParseCenter.h"

#include "Publisher.h"
#include "SproutSettings.h"

#include "engine/FileUtils.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace simulate {
namespace fs = std::filesystem;

namespace {

bool readBytes(const fs::path& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

bool Catalogue::prepare(const std::string& folder, const std::string& workDir, std::string& error) {
    std::error_code ec;
    fs::create_directories(workDir, ec);
    const fs::path source = fs::absolute(folder, ec);
    m_name = source.filename().empty() ? source.parent_path().filename().string() : source.filename().string();
    fs::path published = source;
    if (!fs::exists(source / LoadingScene::kVersionPath)) {
        if (!fs::exists(source / "parameter.tsv")) {
            error = folder + " is neither a master-data source folder (parameter.tsv, …) nor a published folder (" +
                    LoadingScene::kVersionPath + ")";
            return false;
        }
        // The work folder's copy is the simulation's own: published afresh, not over what an earlier run left.
        published = fs::path(workDir) / "published";
        fs::remove_all(published, ec);
        std::ostringstream log;
        masterdata::Publisher::Options options;
        options.scrambleKey = SPROUT_SCRAMBLE_KEY;
        if (!masterdata::Publisher::publish(source.string(), published.string(), options, log)) {
            error = "the catalogue " + folder + " does not publish:\n" + log.str();
            return false;
        }
    }
    m_database = (fs::path(workDir) / "catalogue.db").string();
    fs::remove(m_database, ec);
    engine::FileUtils::getInstance()->setWritablePath(workDir);
    sqliteDAO::setDatabasePath(m_database);
    DatabaseSetup::createAllTables();
    const std::pair<const char*, int> documents[] = {
        {LoadingScene::kVersionPath, DatabaseSchema::kMasterVersion},
        {LoadingScene::kGamePath, DatabaseSchema::kMasterGame},
        {LoadingScene::kSproutPath, DatabaseSchema::kMasterSprout},
        {LoadingScene::kSproutEventPath, DatabaseSchema::kMasterSproutEvent},
    };
    for (const auto& [path, type] : documents) {
        std::vector<uint8_t> bytes;
        if (!readBytes(published / path, bytes) || !ParseCenter::importDocument(bytes, type)) {
            error = "the document " + (published / path).string() + " does not import";
            sqliteDAO::setDatabasePath("");
            return false;
        }
    }
    m_tables.clear();
    for (const DatabaseSchema::TableDeclaration& table : DatabaseSchema::kTables) {
        if (!table.isMaster || table.columns.empty()) continue;
        auto& rows = m_tables[table.name];
        const std::string key = std::string(table.columns.front().name);
        for (auto& row : sqliteDAO::getInstance(table.table)->getAllData()) rows[row[key]] = std::move(row);
    }
    sqliteDAO::setDatabasePath("");
    return true;
}

namespace {

// Row keys in the order a reader expects: ids by their number, other keys by their text.
struct KeyOrder {
    bool operator()(const std::string& x, const std::string& y) const {
        const bool xNumber = !x.empty() && x.find_first_not_of("0123456789") == std::string::npos;
        const bool yNumber = !y.empty() && y.find_first_not_of("0123456789") == std::string::npos;
        if (xNumber && yNumber && x.size() != y.size()) return x.size() < y.size();
        if (xNumber != yNumber) return xNumber;
        return x < y;
    }
};

}  // namespace

std::vector<std::string> Catalogue::changedRows(const Tables& a, const Tables& b) {
    std::vector<std::string> changes;
    std::map<std::string, int> tables;
    for (const auto& [name, rows] : a) tables[name] |= 1;
    for (const auto& [name, rows] : b) tables[name] |= 2;
    static const std::map<std::string, std::map<std::string, std::string>> kNoRows;
    for (const auto& [table, in] : tables) {
        const auto& rowsA = (in & 1) ? a.at(table) : kNoRows;
        const auto& rowsB = (in & 2) ? b.at(table) : kNoRows;
        std::map<std::string, int, KeyOrder> keys;
        for (const auto& [key, row] : rowsA) keys[key] |= 1;
        for (const auto& [key, row] : rowsB) keys[key] |= 2;
        for (const auto& [key, where] : keys) {
            const std::string at = table + " " + key + ": ";
            if (where == 1) {
                changes.push_back(at + "gone");
                continue;
            }
            if (where == 2) {
                changes.push_back(at + "new");
                continue;
            }
            const auto& rowA = rowsA.at(key);
            const auto& rowB = rowsB.at(key);
            std::string line;
            for (const auto& [column, value] : rowA) {
                const auto other = rowB.find(column);
                const std::string valueB = other == rowB.end() ? std::string() : other->second;
                if (valueB != value) line += (line.empty() ? "" : ", ") + column + " " + value + " → " + valueB;
            }
            if (!line.empty()) changes.push_back(at + line);
        }
    }
    return changes;
}

namespace {

// The game state of a run in `runDir` from a copy of `database`: singletons fresh, as a new process.
bool loadGame(const std::string& database, const std::string& runDir, std::string& error) {
    std::error_code ec;
    // copy_file() without an overwrite option fails on an existing target, so the folder is
    // emptied first. `database` must therefore lie outside `runDir`.
    fs::remove_all(runDir, ec);
    fs::create_directories(runDir, ec);
    const std::string copy = (fs::path(runDir) / "sprout.db").string();
    if (!fs::copy_file(database, copy, ec)) {
        error = "cannot copy " + database + " into " + runDir;
        return false;
    }
    engine::FileUtils::getInstance()->setWritablePath(runDir);
    sqliteDAO::setDatabasePath(copy);
    // The reset comes before the getInstance() below, so no GameManager pointer from the previous
    // run is used after it.
    GameManager::resetForTesting();
    MedalManager::getInstance()->reset();
    MedalManager::getInstance()->getAcquiredMedalQueue().clear();
    RankingManager::getInstance()->reset();
    GameManager* gm = GameManager::getInstance();
    gm->initialize();
    gm->loadMasterData();
    // Checked before user data is built from the master tables; a non-null result names the table
    // without rows.
    if (const char* missing = gm->getMissingMasterTable()) {
        error = std::string("the catalogue has no ") + missing + " rows; the game cannot run on it";
        return false;
    }
    gm->initUserDataWithMasterData();
    SceneFlags::getInstance()->setCurrentSceneType(SceneFlags::kSceneMain);
    gm->setHasFinishedInitialization(true);
    return true;
}

}  // namespace

bool Catalogue::continueGame(const std::string& saveDatabase, const std::string& runDir, std::string& error) {
    return loadGame(saveDatabase, runDir, error);
}

bool Catalogue::startGame(const std::string& runDir, std::string& error) const {
    if (!loadGame(m_database, runDir, error)) return false;
    GameManager* gm = GameManager::getInstance();
    int lastStep = 0;
    // The highest step id counts as the finished tutorial, whatever the map's order: ids 1, 5 and
    // 3 give 5, an empty map gives 0.
    for (const auto& [key, step] : gm->getTutorialMap()) lastStep = std::max(lastStep, step.id);
    gm->setTutorialStep(lastStep);
    return true;
}

}  // namespace simulate
