// UserRecords: one record type per user table of "sprout.db" (the player's save), each with its table's columns
// (kUserXxxColumns: name, SQL definition, the value a new row starts with, the member). GameManager keeps each
// table's rows in a Table<Record> (database/Table.h), whose edit(id) makes a new row from these first values (kKey:
// the id it is made under, kNow: the clock).
//
// The column arrays are the one declaration of the user tables: the schema (database/DatabaseSchema.h) creates and
// migrates the tables from them, GameManager::initialize reads every row through them, every new row starts from
// their first values, and GameManager::saveData writes through them. A new column is one line here (at the end of
// its table: a launch adds missing trailing columns to an old save) and one member. Columns keep the save's file
// format (database/TableColumn.h); the first values are what a new player starts with.
//
// Plain data: any thread may use the types, but the tables GameManager holds are engine-thread state.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "database/TableColumn.h"

namespace UserRecords {

// The column declarations below read as a table: name, SQL definition, (first value,) member.
using DatabaseSchema::accessorColumn;
using DatabaseSchema::Column;
using DatabaseSchema::column;
using DatabaseSchema::kFormat;
using DatabaseSchema::kINT;
using DatabaseSchema::kINT100;
using DatabaseSchema::kKey;
using DatabaseSchema::kNow;
using DatabaseSchema::kPK0;
using DatabaseSchema::kPK1;
using DatabaseSchema::kREAL;
using DatabaseSchema::kTEXT;

struct UserMedal {
    int id = 0;
    bool hasAcquired = false;
    bool isNew = false;
    long acquiredTime = 0;
};
inline constexpr Column kUserMedalColumns[] = {
    column<&UserMedal::id>("id", kPK0, kKey),
    column<&UserMedal::hasAcquired>("hasAcquired", kINT, "1"),
    column<&UserMedal::isNew>("isNew", kINT, "1"),
    column<&UserMedal::acquiredTime>("acquiredTime", kINT, kNow),
};
// The pick count is held XOR kRankingPickCountMask; use the accessors, never the raw member.
struct UserRanking {
    static constexpr uint32_t kRankingPickCountMask = 0x5A3C96E1u;
    uint32_t rankingPickCount = kRankingPickCountMask;  // masked; plain 0
    int id = 0;
    int rankingId = 0;
    bool hasSeen = false;
    bool hasAwarded = false;
    int rankingOrder = 0;
    int rankingGrade = 0;
    int getRankingPickCount() const { return static_cast<int>(rankingPickCount ^ kRankingPickCountMask); }
    void setRankingPickCount(int plain) { rankingPickCount = static_cast<uint32_t>(plain) ^ kRankingPickCountMask; }
};
inline constexpr Column kUserRankingColumns[] = {
    column<&UserRanking::id>("id", kPK0, kKey),
    column<&UserRanking::rankingId>("rankingId", kINT, kKey),
    column<&UserRanking::hasSeen>("hasSeen", kINT, "0"),
    column<&UserRanking::hasAwarded>("hasAwarded", kINT, "0"),
    column<&UserRanking::rankingOrder>("rankingOrder", kINT, "-1"),
    column<&UserRanking::rankingGrade>("rankingGrade", kINT, "-1"),
    accessorColumn<&UserRanking::getRankingPickCount, &UserRanking::setRankingPickCount>("rankingPickCount", kINT, "0"),
};
// The player's status: the one row of the userStatus table.
// What UserStatus::pendingFever holds. A save before the held request was kept holds 0 or 1.
enum kPendingFever { kPendingFeverNone = 0, kPendingFeverOwed = 1, kPendingFeverHeld = 2 };
struct UserStatus {
    int id = 0;  // always 0
    int moistLevel = 0;
    float moistPercent = 0;
    int sprayCount = 0;
    long lastUpdateTime = 0;
    uint64_t yen = 0;
    uint64_t totalYen = 0;
    bool verifiedTimeResult = false;
    int totalSprayCount = 0;
    int feverCount = 0;
    long lastRandomFeverHappenedAt = 0;
    int lastBookSproutId = 0;
    int lastMedalId = 0;
    int laboratoryGrade = 0;
    bool isDailyShare = false;
    long dailyShareRecoverTime = 0;
    int shareCount = 0;
    int availableVideoCount = 0;
    bool settingNotification = false;
    std::string reviewVersion;
    int versionGame = 0;
    int versionSprout = 0;
    int versionSproutEvent = 0;
    long gameStartTime = 0;
    long lastPlayedAt = 0;
    long lastSproutPickTime = 0;
    int continuousHarvestDates = 0;
    int pickCountOnTheDay = 0;
    int bgmVolume = 100;
    int seVolume = 100;
    int tutorialStep = 0;
    // A fever given that has not begun yet: kPendingFeverOwed for one reserved or requested (a share's, a pull's
    // that came due), kPendingFeverHeld for a pull's request still waiting for its delay (not counted yet).
    int pendingFever = 0;
};
inline constexpr Column kUserStatusColumns[] = {
    column<&UserStatus::id, kFormat::kRowZero>("id", kPK0, "0"),
    column<&UserStatus::moistLevel>("moistLevel", kINT, "3"),
    column<&UserStatus::moistPercent, kFormat::kWholeNumber>("moistPercent", kREAL, "100"),
    column<&UserStatus::sprayCount>("sprayCount", kINT, "200"),
    column<&UserStatus::lastUpdateTime, kFormat::kTime>("lastUpdateTime", kINT, "-1"),
    column<&UserStatus::yen>("yen", kTEXT, "0"),
    column<&UserStatus::totalYen>("totalYen", kTEXT, "0"),
    column<&UserStatus::verifiedTimeResult>("verifiedTimeResult", kINT, "0"),
    column<&UserStatus::totalSprayCount>("totalSprayCount", kINT, "0"),
    column<&UserStatus::feverCount>("feverCount", kINT, "0"),
    column<&UserStatus::lastRandomFeverHappenedAt, kFormat::kTime>("lastRandomFeverHappenedAt", kINT, "0"),
    column<&UserStatus::lastBookSproutId>("lastBookSproutId", kINT, "1"),
    column<&UserStatus::lastMedalId>("lastMedalId", kINT, "1"),
    column<&UserStatus::laboratoryGrade>("laboratoryGrade", kINT, "1"),
    column<&UserStatus::isDailyShare, kFormat::kNonZero>("isDailyShare", kINT, "1"),
    column<&UserStatus::dailyShareRecoverTime, kFormat::kTime>("dailyShareRecoverTime", kINT, "-1"),
    column<&UserStatus::shareCount>("shareCount", kINT, "0"),
    column<&UserStatus::availableVideoCount>("availableVideoCount", kINT, "-1"),
    column<&UserStatus::settingNotification>("settingNotification", kINT, "1"),
    column<&UserStatus::reviewVersion>("reviewVersion", kTEXT, "0.0.0"),
    column<&UserStatus::versionGame>("versionGame", kINT, "0"),
    column<&UserStatus::versionSprout>("versionSprout", kINT, "0"),
    column<&UserStatus::versionSproutEvent>("versionSproutEvent", kINT, "0"),
    column<&UserStatus::gameStartTime, kFormat::kTime>("gameStartTime", kINT, kNow),
    column<&UserStatus::lastPlayedAt, kFormat::kTime>("lastPlayedAt", kINT, kNow),
    column<&UserStatus::lastSproutPickTime, kFormat::kTime>("lastSproutPickTime", kINT, "0"),
    column<&UserStatus::continuousHarvestDates>("continuousHarvestDates", kINT, "0"),
    column<&UserStatus::pickCountOnTheDay>("pickCountOnTheDay", kINT, "0"),
    column<&UserStatus::bgmVolume, kFormat::kStrict>("bgmVolume", kINT100, "100"),
    column<&UserStatus::seVolume, kFormat::kStrict>("seVolume", kINT100, "100"),
    column<&UserStatus::tutorialStep, kFormat::kStrict>("tutorialStep", kINT, "0"),
    column<&UserStatus::pendingFever>("pendingFever", kINT, "0"),
};
struct UserFieldStatus {
    int id = 0;  // hole number 1 to 17
    int sproutId = 0;
    int dateConditionId = 0;
    float water = 0;
    float maxWater = 0;
    int growth = 0;
};
inline constexpr Column kUserFieldStatusColumns[] = {
    column<&UserFieldStatus::id>("id", kPK1, kKey),
    column<&UserFieldStatus::sproutId>("sproutId", kINT, "1"),
    column<&UserFieldStatus::dateConditionId>("dateConditionId", kINT, "-1"),
    column<&UserFieldStatus::water>("water", kREAL, "100"),
    column<&UserFieldStatus::maxWater>("maxWater", kREAL, "100"),
    column<&UserFieldStatus::growth>("growth", kINT, "2"),
};
struct UserSprout {
    int id = 0;  // equal to sproutId
    int sproutId = 0;
    int count = 0;  // times pulled
    int rank = 0;
    long lastIntervalTime = 0;
    long firstPickDate = 0;  // 0 before the first pull
    int lastDateConditionId = 0;
};
inline constexpr Column kUserSproutColumns[] = {
    column<&UserSprout::id>("id", kPK1, kKey),
    column<&UserSprout::sproutId>("sproutId", kINT, kKey),
    column<&UserSprout::count>("count", kINT, "0"),
    column<&UserSprout::rank>("rank", kINT, "0"),
    column<&UserSprout::lastIntervalTime>("lastIntervalTime", kINT, kNow),
    column<&UserSprout::firstPickDate>("firstPickDate", kINT, "0"),
    column<&UserSprout::lastDateConditionId>("lastDateConditionId", kINT, "-1"),
};
struct UserDateConditionSprout {
    int id = 0;
    int displayCount = 0;
};
inline constexpr Column kUserDateConditionSproutColumns[] = {
    column<&UserDateConditionSprout::id>("id", kPK0, kKey),
    column<&UserDateConditionSprout::displayCount>("displayCount", kINT, "0"),
};
struct UserDateConditionSproutGroup {
    int id = 0;
    int count = 0;
};
inline constexpr Column kUserDateConditionSproutGroupColumns[] = {
    column<&UserDateConditionSproutGroup::id>("id", kPK0, kKey),
    column<&UserDateConditionSproutGroup::count>("count", kINT, "0"),
};
// Bookkeeping of the device-clock check; read at launch and written back with every save.
struct UserVerifiedTime {
    int id = 0;
    int64_t lastVerifiedTime = 0;  // seconds since the epoch, 64-bit like every other time of the save
    int64_t timeDifference = 0;    // device minus server, seconds; a clock can be off by more than 68 years
};
inline constexpr Column kUserVerifiedTimeColumns[] = {
    column<&UserVerifiedTime::id, kFormat::kRowZero>("id", kPK0, "0"),
    column<&UserVerifiedTime::lastVerifiedTime, kFormat::kTime>("lastVerifiedTime", kINT, "0"),
    column<&UserVerifiedTime::timeDifference, kFormat::kTimeDifference>("timeDifference", kINT, "0"),
};

}  // namespace UserRecords
