// UserRecords: one record type per user table of "sprout.db" (the player's save), and the ordered maps GameManager
// keeps them in.
//
// A record has one field per table column, in column order (the columns are declared once in
// database/DatabaseSchema.h). GameManager::initialize reads them, the game changes them in memory, and
// GameManager::saveData writes the rows whoever changed them flagged. Plain data: any thread may use the types, but
// the maps GameManager holds are engine-thread state.
#pragma once

#include <cstdint>
#include <map>

namespace UserRecords {

struct UserMedal {
    int id = 0;
    bool hasAcquired = false;
    bool isNew = false;
    long acquiredTime = 0;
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
struct UserFieldStatus {
    int id = 0;  // hole number 1 to 17
    int sproutId = 0;
    int dateConditionId = 0;
    float water = 0;
    float maxWater = 0;
    int growth = 0;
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
struct UserDateConditionSprout {
    int id = 0;
    int displayCount = 0;
};
struct UserDateConditionSproutGroup {
    int id = 0;
    int count = 0;
};
// Bookkeeping of the device-clock check; read at launch and written back with every save.
struct UserVerifiedTime {
    int id = 0;
    int64_t lastVerifiedTime = 0;  // seconds since the epoch, 64-bit like every other time of the save
    int64_t timeDifference = 0;    // device minus server, seconds; a clock can be off by more than 68 years
};

using UserMedalMap = std::map<int, UserMedal>;
using UserRankingMap = std::map<int, UserRanking>;
using UserFieldStatusMap = std::map<int, UserFieldStatus>;
using UserSproutMap = std::map<int, UserSprout>;  // by sproutId
using UserDateConditionSproutMap = std::map<int, UserDateConditionSprout>;
using UserDateConditionSproutGroupMap = std::map<int, UserDateConditionSproutGroup>;

}  // namespace UserRecords
