// SaveTransfer: the game moved from one data folder to another as a whole (the data transfer, 引き継ぎ).
//
// Leaving: buildArchive reads the saved game as it is on disk (the database opened first, so a save a kill
// interrupted is rolled back before the file is read) with the game's settings, as a SaveArchive.
//
// Arriving, prepare checks everything before anything of the folder is replaced: the archive parses, the database
// opens with the game's key, PRAGMA integrity_check says ok, its layout is one this game knows (a newer one is
// refused; an older one is migrated on the copy by the launch's own migration), and it holds a player's game:
//   1. the new game is staged in "transfer-new/" (database, settings) and checked there;
//   2. the files of the game now in the folder are copied to "transfer-backup/".
// The caller then tells the ranking service that the save is good (which uses the transfer up and answers the
// new identity), and commit makes the switch with that identity, whole or not there:
//   3. the ranking account the caller gives goes into the staging, and the journal "transfer.json" says
//      "switching" (written atomically: from here the new game is complete, its identity with it);
//   4. each game file is written over from the staged one (atomically) and the old database's journal removed;
//   5. the journal says "restored" and the staging goes.
// A kill before 3 leaves the old game and a staging the next start sweeps away; a kill after the account is staged
// leaves what the next start (recoverAtStart, before the database is opened) finishes, journal or not yet. The replaced game stays in
// "transfer-backup/" until a start on the new one has got through (confirmStart).
//
// Every write goes through engine::FileUtils (writeDataAtomically). Engine thread only (it opens the database).
#pragma once

#include "transfer/SaveArchive.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

class SaveTransfer {
public:
    static constexpr const char* kJournalFile = "transfer.json";
    static constexpr const char* kStagingDir = "transfer-new/";
    static constexpr const char* kBackupDir = "transfer-backup/";
    static constexpr const char* kDatabaseFile = "sprout.db";
    static constexpr const char* kAccountFile = "ranking_account.json";

    // What the player reads when a transfer cannot be used (the screens show them; the command line logs the
    // detail too).
    static constexpr const char* kDamagedMessage = "引き継ぎデータが壊れているため、引き継げませんでした。";
    static constexpr const char* kNewerMessage =
        "新しいバージョンのアプリで作られたデータです。\nアプリを最新版にしてから引き継いでください。";
    static constexpr const char* kNotAGameMessage = "引き継ぎデータにゲームの記録がありませんでした。";
    static constexpr const char* kWriteFailedMessage =
        "データを書き込めませんでした。\n空き容量を確かめて、もう一度お試しください。";
    static constexpr const char* kUnfinishedMessage =
        "引き継ぎを最後まで書き込めませんでした。\n次の起動で引き継ぎを終えます。";

    struct Outcome {
        bool ok = false;
        std::string message;  // for the player, in the game's words (empty when ok)
        std::string detail;   // for the log and the command line
    };

    // The saved game in `dataDir` (ends with '/') as an archive; nullopt with the reason in `why`.
    static std::optional<std::vector<uint8_t>> buildArchive(const std::string& dataDir, std::string* why);

    // Steps 1 and 2: the game in `archive` staged and checked, the folder's game backed up; nothing of the game in
    // the folder is replaced. Not ok: nothing is left of it (message says why).
    static Outcome prepare(const std::string& dataDir, const std::vector<uint8_t>& archive);
    // The switch to the game prepare staged, with `extraFiles` (name → content, the ranking account; kAccountFile
    // is the only name taken, written readable by the owner only) placed beside it. Not ok: the folder holds the
    // old game (message says why), or, when the switch itself failed after it began, the journal that the next
    // start finishes (kUnfinishedMessage).
    static Outcome commit(const std::string& dataDir, const std::map<std::string, std::string>& extraFiles);
    // What prepare staged, dropped (the switch is not to be made).
    static void discardPrepared(const std::string& dataDir);
    // prepare and commit at once.
    static Outcome restore(const std::string& dataDir, const std::vector<uint8_t>& archive,
                           const std::map<std::string, std::string>& extraFiles);

    // At a start, before the database is opened: finishes a switch that was under way, or sweeps away a staging
    // that never reached it. False (logged) when a switch could not be finished.
    static bool recoverAtStart(const std::string& dataDir);
    // A start on the restored game got through: the replaced game's backup goes.
    static void confirmStart(const std::string& dataDir);
    // Whether a replaced game is still kept in the folder.
    static bool hasBackup(const std::string& dataDir);

    // The files that make up one game in a data folder, and the files SQLite keeps beside the database.
    static const std::vector<std::string>& gameFiles();
};
