#include "transfer/SaveTransfer.h"

#include "Manager/SoundManager.h"
#include "database/DatabaseConnection.h"
#include "database/DatabaseSchema.h"
#include "database/DatabaseSetup.h"
#include "database/sqliteDAO.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <filesystem>

using engine::Log;

namespace {

constexpr const char* kStateSwitching = "switching";
constexpr const char* kStateRestored = "restored";
// What SQLite keeps beside the database: a journal left by a killed save belongs to the old file and would be
// played into the new one.
const char* const kDatabaseSideFiles[] = {"sprout.db-journal", "sprout.db-wal", "sprout.db-shm"};

engine::FileUtils* files() { return engine::FileUtils::getInstance(); }

bool exists(const std::string& path) { return files()->isFileExist(path); }

std::optional<std::vector<uint8_t>> readFile(const std::string& path) {
    if (!exists(path)) return std::nullopt;
    return files()->getDataFromFile(path);
}

engine::FileUtils::kAccess accessFor(const std::string& name) {
    return name == SaveTransfer::kAccountFile ? engine::FileUtils::kAccess::kOwnerOnly
                                              : engine::FileUtils::kAccess::kShared;
}

bool copyFile(const std::string& from, const std::string& to, const std::string& name) {
    const auto data = readFile(from);
    return data && files()->writeDataAtomically(to, *data, engine::FileUtils::kFlush::kToDisk, accessFor(name));
}

// Removes every file in `dir` and then the folder; true when it is gone.
bool removeFolder(const std::string& dir) {
    std::error_code ec;
    if (!std::filesystem::exists(dir, ec)) return true;
    bool ok = true;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        ok = files()->removeFile(entry.path().string()) && ok;
    std::filesystem::remove(dir, ec);
    return ok && !std::filesystem::exists(dir, ec);
}

std::string journalState(const std::string& dataDir) {
    const std::string path = dataDir + SaveTransfer::kJournalFile;
    if (!exists(path)) return {};
    const auto text = files()->getStringFromFile(path);
    const auto doc = nlohmann::json::parse(text.value_or(""), nullptr, false);
    if (doc.is_object() && doc.contains("state") && doc["state"].is_string()) return doc["state"].get<std::string>();
    return "unreadable";
}

// No switch is under way: none began, or the last one is done (its backup kept until a start gets through).
bool noSwitchUnderWay(const std::string& dataDir) {
    const std::string state = journalState(dataDir);
    return state.empty() || state == kStateRestored;
}

bool writeJournal(const std::string& dataDir, const char* state) {
    return files()->writeFileAtomically(dataDir + SaveTransfer::kJournalFile,
                                        nlohmann::json{{"state", state}}.dump() + "\n");
}

// Step 4: every game file written over from the staged one, or removed when the new game has none. Running it
// again gives the same folder, so a start finishes what a kill interrupted.
bool applyStaged(const std::string& dataDir) {
    const std::string staging = dataDir + SaveTransfer::kStagingDir;
    for (const char* side : kDatabaseSideFiles)
        if (!files()->removeFile(dataDir + side)) return false;
    for (const std::string& name : SaveTransfer::gameFiles()) {
        const std::string staged = staging + name;
        const bool ok = exists(staged) ? copyFile(staged, dataDir + name, name) : files()->removeFile(dataDir + name);
        if (!ok) return false;
    }
    return true;
}

// The staged copy as the game can use it, or why not. Migrates the copy to this game's layout.
SaveTransfer::Outcome checkStagedDatabase(const std::string& path) {
    auto refuse = [](const char* message, std::string detail) {
        return SaveTransfer::Outcome{false, message, std::move(detail)};
    };
    int layout = 0;
    {
        DatabaseConnection connection;
        if (connection.open(path) != SQLITE_OK)
            return refuse(SaveTransfer::kDamagedMessage, "the database cannot be opened");
        auto single = [&connection](const char* sql, std::string* text) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(connection.get(), sql, -1, &statement, nullptr) != SQLITE_OK) return false;
            bool any = false;
            text->clear();
            while (sqlite3_step(statement) == SQLITE_ROW) {
                const unsigned char* value = sqlite3_column_text(statement, 0);
                *text += value ? reinterpret_cast<const char*>(value) : "";
                any = true;
            }
            return sqlite3_finalize(statement) == SQLITE_OK && any;
        };
        std::string result;
        if (!single("PRAGMA integrity_check", &result))
            return refuse(SaveTransfer::kDamagedMessage, "the database does not open with the game's key");
        if (result != "ok") return refuse(SaveTransfer::kDamagedMessage, "the integrity check says: " + result);
        if (!single("PRAGMA user_version", &result))
            return refuse(SaveTransfer::kDamagedMessage, "the database's layout cannot be read");
        layout = std::atoi(result.c_str());
        if (layout > DatabaseSchema::kSchemaVersion)
            return refuse(SaveTransfer::kNewerMessage, "the save's layout " + std::to_string(layout) +
                                                           " is newer than this game's " +
                                                           std::to_string(DatabaseSchema::kSchemaVersion));
        for (const char* table : {"userStatus", "userFieldStatus", "userSprout", "userMedal"}) {
            const std::string sql = std::string("SELECT count(*) FROM ") + table;
            if (!single(sql.c_str(), &result))
                return refuse(SaveTransfer::kNotAGameMessage, std::string("the save has no table ") + table);
            if (std::string(table) == "userStatus" && result == "0")
                return refuse(SaveTransfer::kNotAGameMessage, "the save holds no player's status");
        }
    }
    // An older layout: the launch's own migration, on the copy.
    const std::string previous = sqliteDAO::getDatabasePathOverride();
    sqliteDAO::setDatabasePath(path);
    const int failures = DatabaseSetup::createAllTables();
    sqliteDAO::setDatabasePath(previous);
    if (failures > 0)
        return refuse(SaveTransfer::kWriteFailedMessage,
                      "the save could not be brought to this game's layout (" + std::to_string(failures) + " tables)");
    if (layout < DatabaseSchema::kSchemaVersion)
        Log::info("transfer: the save of layout %d was migrated to layout %d", layout, DatabaseSchema::kSchemaVersion);
    return {true, "", ""};
}

// Step 1: the new game in the staging folder, checked.
SaveTransfer::Outcome stage(const std::string& dataDir, const SaveArchive& archive) {
    const std::string staging = dataDir + SaveTransfer::kStagingDir;
    const SaveTransfer::Outcome cannotWrite{false, SaveTransfer::kWriteFailedMessage,
                                            "the new game cannot be written in " + staging};
    if (!removeFolder(staging) || !files()->createDirectory(staging)) return cannotWrite;
    if (!files()->writeDataAtomically(staging + SaveTransfer::kDatabaseFile, archive.database)) return cannotWrite;
    SaveTransfer::Outcome checked = checkStagedDatabase(staging + SaveTransfer::kDatabaseFile);
    if (!checked.ok) return checked;

    // The settings: this machine's (the window's placement) with the game's sound switch.
    for (const char* name : {"UserDefault.json", "UserDefault.json.bak"})
        if (exists(dataDir + name) && !copyFile(dataDir + name, staging + name, name)) return cannotWrite;
    {
        engine::UserDefault settings(staging);
        const bool ok = archive.soundSwitch
                            ? settings.setBoolForKey(SoundManager::kSoundSwitchKey, *archive.soundSwitch)
                            : settings.deleteValueForKey(SoundManager::kSoundSwitchKey);
        if (!ok || !settings.flush()) return cannotWrite;
    }
    return {true, "", ""};
}

// Step 2: the game now in the folder, as it is, in the backup folder.
bool backUp(const std::string& dataDir) {
    const std::string backup = dataDir + SaveTransfer::kBackupDir;
    if (!removeFolder(backup) || !files()->createDirectory(backup)) return false;
    std::vector<std::string> names = SaveTransfer::gameFiles();
    names.insert(names.end(), std::begin(kDatabaseSideFiles), std::end(kDatabaseSideFiles));
    for (const std::string& name : names)
        if (exists(dataDir + name) && !copyFile(dataDir + name, backup + name, name)) return false;
    return true;
}

// What a kill in the middle of an atomic write of the journal or of a game file left beside it.
void sweepTemporaryFiles(const std::string& dataDir) {
    std::vector<std::string> prefixes = SaveTransfer::gameFiles();
    prefixes.push_back(SaveTransfer::kJournalFile);
    for (auto& prefix : prefixes) prefix += engine::FileUtils::kTempSuffix;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir, ec)) {
        const std::string name = entry.path().filename().string();
        for (const auto& prefix : prefixes)
            if (name.rfind(prefix, 0) == 0) files()->removeFile(entry.path().string());
    }
}

}  // namespace

const std::vector<std::string>& SaveTransfer::gameFiles() {
    static const std::vector<std::string> kFiles = {kDatabaseFile, "UserDefault.json", "UserDefault.json.bak",
                                                    kAccountFile};
    return kFiles;
}

std::optional<std::vector<uint8_t>> SaveTransfer::buildArchive(const std::string& dataDir, std::string* why) {
    auto fail = [why](std::string text) -> std::optional<std::vector<uint8_t>> {
        if (why) *why = std::move(text);
        return std::nullopt;
    };
    const std::string path = dataDir + kDatabaseFile;
    if (!exists(path)) return fail("there is no saved game in " + dataDir);
    {
        // Opening the file rolls back a save a kill interrupted, so what is read is the last whole save.
        DatabaseConnection connection;
        sqlite3_stmt* statement = nullptr;
        bool hasPlayer = false;
        if (connection.open(path) == SQLITE_OK &&
            sqlite3_prepare_v2(connection.get(), "SELECT count(*) FROM userStatus", -1, &statement, nullptr) ==
                SQLITE_OK) {
            hasPlayer = sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int64(statement, 0) > 0;
        }
        sqlite3_finalize(statement);
        if (!hasPlayer) return fail("the saved game in " + dataDir + " cannot be read or holds no player");
    }
    SaveArchive archive;
    const auto database = readFile(path);
    if (!database) return fail("the saved game cannot be read");
    archive.database = *database;
    {
        engine::UserDefault settings(dataDir);
        if (settings.hasKey(SoundManager::kSoundSwitchKey))
            archive.soundSwitch = settings.getBoolForKey(SoundManager::kSoundSwitchKey, true);
    }
    std::vector<uint8_t> bytes = archive.encode();
    if (bytes.size() > SaveArchive::kMaxBytes)
        return fail("the saved game is " + std::to_string(bytes.size()) + " bytes, more than a transfer carries (" +
                    std::to_string(SaveArchive::kMaxBytes) + ")");
    return bytes;
}

SaveTransfer::Outcome SaveTransfer::restore(const std::string& dataDir, const std::vector<uint8_t>& bytes,
                                            const std::map<std::string, std::string>& extraFiles) {
    const Outcome prepared = prepare(dataDir, bytes);
    return prepared.ok ? commit(dataDir, extraFiles) : prepared;
}

SaveTransfer::Outcome SaveTransfer::prepare(const std::string& dataDir, const std::vector<uint8_t>& bytes) {
    std::string why;
    const auto archive = SaveArchive::decode(bytes, &why);
    if (!archive) return {false, kDamagedMessage, "the save archive is unusable: " + why};
    if (!recoverAtStart(dataDir)) return {false, kUnfinishedMessage, "an earlier transfer is still unfinished"};

    Outcome staged = stage(dataDir, *archive);
    // The backup is made here too, so that what is left once the service has been told is the few small writes
    // of the switch itself.
    if (!staged.ok || !backUp(dataDir)) {
        discardPrepared(dataDir);
        if (staged.ok) staged = {false, kWriteFailedMessage, "the game in " + dataDir + " cannot be backed up"};
        Log::warning("transfer: nothing was replaced: %s", staged.detail.c_str());
        return staged;
    }
    return {true, "", ""};
}

SaveTransfer::Outcome SaveTransfer::commit(const std::string& dataDir,
                                           const std::map<std::string, std::string>& extraFiles) {
    const std::string staging = dataDir + kStagingDir;
    if (!noSwitchUnderWay(dataDir) || !exists(staging + kDatabaseFile) || !hasBackup(dataDir))
        return {false, kWriteFailedMessage, "no checked game waits in " + staging};
    for (const auto& [name, content] : extraFiles) {
        if (name != kAccountFile) continue;
        if (!files()->writeDataAtomically(staging + name, reinterpret_cast<const uint8_t*>(content.data()),
                                          content.size(), engine::FileUtils::kFlush::kToDisk,
                                          engine::FileUtils::kAccess::kOwnerOnly)) {
            discardPrepared(dataDir);
            return {false, kWriteFailedMessage, "the new game cannot be written in " + staging};
        }
    }
    if (!writeJournal(dataDir, kStateSwitching)) {
        discardPrepared(dataDir);
        return {false, kWriteFailedMessage, "the transfer's journal cannot be written"};
    }
    // From here the new game is complete on disk: a failure leaves the journal for the next start to finish.
    if (!recoverAtStart(dataDir)) return {false, kUnfinishedMessage, "the new game could not be put in place yet"};
    Log::info("transfer: the game in %s was replaced; the replaced one is kept in %s until the next start",
              dataDir.c_str(), kBackupDir);
    return {true, "", ""};
}

void SaveTransfer::discardPrepared(const std::string& dataDir) {
    if (!noSwitchUnderWay(dataDir)) return;  // a switch under way is the next start's to finish
    removeFolder(dataDir + kStagingDir);
    removeFolder(dataDir + kBackupDir);
}

bool SaveTransfer::recoverAtStart(const std::string& dataDir) {
    sweepTemporaryFiles(dataDir);
    std::string state = journalState(dataDir);
    const std::string staging = dataDir + kStagingDir;
    if ((state.empty() || state == kStateRestored) && exists(staging + kDatabaseFile) &&
        exists(staging + kAccountFile)) {
        // The account is staged only once the service has used the transfer up and answered the new identity,
        // beside a checked game: a kill before the journal followed still ends on the new game, identity and all.
        if (!writeJournal(dataDir, kStateSwitching)) return false;
        state = kStateSwitching;
    }
    if (state.empty()) {
        // No switch began: a staging or a backup is what a kill left of a transfer that never replaced anything.
        removeFolder(dataDir + kStagingDir);
        removeFolder(dataDir + kBackupDir);
        return true;
    }
    if (state == kStateSwitching) {
        if (exists(dataDir + kStagingDir + kDatabaseFile)) {
            if (!applyStaged(dataDir)) {
                Log::error("transfer: the new game could not be put in place; the next start tries again");
                return false;
            }
            Log::info("transfer: the new game is in place");
        }
        if (!writeJournal(dataDir, kStateRestored)) return false;
    } else if (state != kStateRestored) {
        Log::error("transfer: %s%s is unreadable; the folder is left as it is", dataDir.c_str(), kJournalFile);
        return false;
    }
    removeFolder(dataDir + kStagingDir);
    return true;
}

void SaveTransfer::confirmStart(const std::string& dataDir) {
    if (journalState(dataDir) != kStateRestored) return;
    if (removeFolder(dataDir + kBackupDir) && files()->removeFile(dataDir + kJournalFile))
        Log::info("transfer: the restored game started; the replaced game's backup is removed");
}

bool SaveTransfer::hasBackup(const std::string& dataDir) {
    std::error_code ec;
    return std::filesystem::exists(dataDir + kBackupDir, ec);
}
