// The declarations of every table of "sprout.db": names, kinds (kTable), column lists as the DAOs write them, the
// SQL definition of each column, master or user, and the master-data document that carries a master table.
//
// This header is the single source of truth for the schema. The DAOs declare their columns from it, and the
// master-data tools (publisher, linter) include it to write and check documents, so it depends on nothing but the
// standard library and has no .cpp. Pure data and pure functions: any thread.
//
// Column lists are comma-separated texts split by `splitColumnList` (every comma splits, empty parts stay, each
// part is trimmed); a table takes as many names as it declares definitions. The trailing comma of userFieldStatus's
// list is kept on purpose: it yields an empty seventh name that the table does not take.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace DatabaseSchema {

// The table kinds, also the keys of the generic access objects (sqliteDAO::getInstance). 24 is not used.
enum kTable : int {
    kVersion = 0,
    kAnnounce = 1,
    kHumidity = 2,
    kInstalledApplication = 3,
    kLaboratory = 4,
    kLocalNotification = 5,
    kMedal = 6,
    kParameter = 7,
    kPictorialBook = 8,
    kSkinnySprout = 9,
    kTutorial = 10,
    kWord = 11,
    kBase = 12,
    kDeviceCondition = 13,
    kExistingSproutCondition = 14,
    kPrice = 15,
    kRankUpCondition = 16,
    kRelativeFrequency = 17,
    kTimeCondition = 18,
    kUnlockCondition = 19,
    kVideoCountCondition = 20,
    kFeverCondition = 21,
    kDateCondition = 22,
    kRanking = 23,
    kUnused = 24,
    kUserMedal = 25,
    kUserRanking = 26,
    kUserStatus = 27,
    kUserFieldStatus = 28,
    kUserSprout = 29,
    kUserDateConditionSprout = 30,
    kUserDateConditionSproutGroup = 31,
    kUserVerifiedTime = 32,
};

// The four master-data documents (ParseCenter::kMasterType uses the same values).
enum kMasterType : int {
    kMasterVersion = 0,
    kMasterGame = 1,
    kMasterSprout = 2,
    kMasterSproutEvent = 3,
};
inline constexpr int kNoDocument = -1;

// Column definitions the DAOs declare.
inline constexpr const char* kPK0 = "INTEGER PRIMARY KEY NOT NULL DEFAULT 0";
inline constexpr const char* kPK1 = "INTEGER PRIMARY KEY NOT NULL DEFAULT 1";
inline constexpr const char* kPK = "INTEGER PRIMARY KEY NOT NULL";
inline constexpr const char* kINT = "INTEGER NOT NULL DEFAULT 0";
inline constexpr const char* kINT100 = "INTEGER NOT NULL DEFAULT 100";
inline constexpr const char* kREAL = "REAL NOT NULL DEFAULT 0";
inline constexpr const char* kTEXT = "TEXT NOT NULL DEFAULT 0";

// The only column definitions a master-data document may carry (an import rejects anything else).
inline constexpr const char* kDocPrimaryKey = "INTEGER PRIMARY KEY NOT NULL";
inline constexpr const char* kDocInteger = "INTEGER NOT NULL";
inline constexpr const char* kDocText = "TEXT NOT NULL";
inline constexpr const char* kDocReal = "REAL NOT NULL";
inline constexpr std::array<std::string_view, 4> kDocumentDefinitions = {kDocPrimaryKey, kDocInteger, kDocText,
                                                                         kDocReal};

struct TableDeclaration {
    kTable table;
    const char* name;
    const char* daoClass;
    bool isMaster;
    int masterType;          // kMasterType of the document carrying the table, kNoDocument for user tables
    const char* columnList;  // as the DAO writes it
    std::span<const char* const> definitions;  // one per column, in order
};

namespace detail {
inline constexpr const char* kVersionDefs[] = {kPK0, kINT, kINT, kINT, kINT};
inline constexpr const char* kAnnounceDefs[] = {kPK0, kINT,  kTEXT, kTEXT, kTEXT, kINT,  kINT,  kINT,
                                                kINT, kTEXT, kTEXT, kTEXT, kTEXT, kTEXT, kTEXT, kINT};
inline constexpr const char* kHumidityDefs[] = {kPK0, kTEXT, kINT, kREAL};
inline constexpr const char* kInstalledApplicationDefs[] = {kPK0, kTEXT, kTEXT, kTEXT, kTEXT, kTEXT};
inline constexpr const char* kLaboratoryDefs[] = {kPK0, kTEXT, kTEXT, kINT, kINT, kINT, kINT};
inline constexpr const char* kLocalNotificationDefs[] = {kPK0, kTEXT, kINT, kTEXT, kTEXT, kTEXT};
inline constexpr const char* kMedalDefs[] = {kPK0, kINT, kTEXT, kTEXT, kTEXT, kREAL, kREAL, kREAL, kREAL, kINT, kTEXT};
inline constexpr const char* kParameterDefs[] = {kPK0, kTEXT, kREAL};
inline constexpr const char* kPictorialBookDefs[] = {kPK0, kINT, kTEXT};
inline constexpr const char* kSkinnySproutDefs[] = {kPK0, kINT, kINT};
inline constexpr const char* kTutorialDefs[] = {kPK0, kTEXT, kTEXT, kREAL, kINT};
inline constexpr const char* kWordDefs[] = {kPK, kTEXT, kTEXT};
inline constexpr const char* kBaseDefs[] = {kPK0, kINT, kTEXT, kTEXT, kINT,  kTEXT, kTEXT, kTEXT, kTEXT, kINT, kINT,
                                            kINT, kINT, kTEXT, kTEXT, kTEXT, kINT,  kINT,  kREAL, kTEXT, kTEXT};
inline constexpr const char* kDeviceConditionDefs[] = {kPK0, kTEXT, kINT, kREAL, kREAL, kREAL, kINT, kINT};
inline constexpr const char* kExistingSproutConditionDefs[] = {kPK0, kINT, kINT, kINT, kINT, kINT};
inline constexpr const char* kPriceDefs[] = {kPK0, kINT, kINT, kINT, kINT, kINT, kINT};
inline constexpr const char* kRankUpConditionDefs[] = {kPK0, kINT, kINT, kINT, kINT, kINT, kINT, kINT, kINT, kINT};
inline constexpr const char* kRelativeFrequencyDefs[] = {kPK0, kINT, kINT, kINT, kINT, kINT, kINT, kINT,
                                                         kINT, kINT, kINT, kINT, kINT, kINT, kINT, kINT};
inline constexpr const char* kTimeConditionDefs[] = {kPK0, kINT, kTEXT, kTEXT, kINT, kINT};
inline constexpr const char* kUnlockConditionDefs[] = {kPK0, kINT, kINT, kINT};
inline constexpr const char* kVideoCountConditionDefs[] = {kPK0, kINT, kTEXT, kTEXT};
inline constexpr const char* kFeverConditionDefs[] = {kPK0, kINT, kINT, kTEXT, kTEXT};
inline constexpr const char* kDateConditionDefs[] = {kPK0,  kINT,  kTEXT, kINT, kTEXT, kTEXT, kTEXT,
                                                     kTEXT, kTEXT, kINT,  kINT, kINT,  kINT};
inline constexpr const char* kRankingDefs[] = {kPK0, kTEXT, kINT, kTEXT, kTEXT, kTEXT, kTEXT, kTEXT, kTEXT,
                                               kINT, kINT,  kINT, kINT,  kINT,  kINT,  kTEXT, kTEXT};
inline constexpr const char* kUserMedalDefs[] = {kPK0, kINT, kINT, kINT};
inline constexpr const char* kUserRankingDefs[] = {kPK0, kINT, kINT, kINT, kINT, kINT, kINT};
inline constexpr const char* kUserStatusDefs[] = {
    kPK0, kINT, kREAL, kINT,  kINT, kTEXT, kTEXT, kINT, kINT, kINT, kINT, kINT, kINT,    kINT,    kINT, kINT,
    kINT, kINT, kINT,  kTEXT, kINT, kINT,  kINT,  kINT, kINT, kINT, kINT, kINT, kINT100, kINT100, kINT};
inline constexpr const char* kUserFieldStatusDefs[] = {kPK1, kINT, kINT, kREAL, kREAL, kINT};
inline constexpr const char* kUserSproutDefs[] = {kPK1, kINT, kINT, kINT, kINT, kINT, kINT};
inline constexpr const char* kUserDateConditionSproutDefs[] = {kPK0, kINT};
inline constexpr const char* kUserDateConditionSproutGroupDefs[] = {kPK0, kINT};
inline constexpr const char* kUserVerifiedTimeDefs[] = {kPK0, kINT, kINT};
}  // namespace detail

// Every table, in kTable order (24 is skipped), which is also the order in which launch creates them.
inline constexpr TableDeclaration kTables[] = {
    {kVersion, "version", "VersionDAO", true, kMasterVersion, "id, game, sprout, sproutEvent, everyTimeUpdate",
     detail::kVersionDefs},
    {kAnnounce, "announce", "AnnounceDAO", true, kMasterGame,
     "id, iosVersionFrom, iosVersionTo, androidVersionFrom, androidVersionTo, gradeFrom, gradeTo, displayLimit, "
     "displayInterval, dateFrom, dateTo, title, text, optionalBtnText, optionalBtnUrl, delFlg",
     detail::kAnnounceDefs},
    {kHumidity, "humidity", "HumidityDAO", true, kMasterGame, "id, name, runTime, water", detail::kHumidityDefs},
    {kInstalledApplication, "installedApplication", "InstalledApplicationDAO", true, kMasterGame,
     "id, key, ios, iosVersionCodeFrom, android, androidVersionCodeFrom", detail::kInstalledApplicationDefs},
    {kLaboratory, "laboratory", "LaboratoryDAO", true, kMasterGame,
     "id, name, description, cost, secret, allConsumption, baseSellingPrice", detail::kLaboratoryDefs},
    {kLocalNotification, "localNotification", "LocalNotificationDAO", true, kMasterGame,
     "id, pushTime, waitHour, text1, text2, text3", detail::kLocalNotificationDefs},
    {kMedal, "medal", "MedalDAO", true, kMasterGame,
     "id, medalId, name, description, type, parameter1, parameter2, parameter3, parameter4, displayOrder, memo",
     detail::kMedalDefs},
    {kParameter, "parameter", "ParameterDAO", true, kMasterGame, "id, key, value", detail::kParameterDefs},
    {kPictorialBook, "pictorialBook", "PictorialBookDAO", true, kMasterGame, "id, pickTypeCount, title",
     detail::kPictorialBookDefs},
    {kSkinnySprout, "skinnySprout", "SkinnySproutDAO", true, kMasterGame, "id, elapsedTime, probability",
     detail::kSkinnySproutDefs},
    {kTutorial, "tutorial", "TutorialDAO", true, kMasterGame, "id, key, value, delayShowPopup, nextPage",
     detail::kTutorialDefs},
    {kWord, "word", "WordDAO", true, kMasterGame, "id, key, value", detail::kWordDefs},
    {kBase, "base", "BaseDAO", true, kMasterSprout,
     "id, sproutId, name, description, minLaboratoryGrade, sound, animation, unlockHint, unpickHint, fixRank, "
     "minimumRank, maximumRank, rareBeanSprout, secretText, url, linkButtonText, displayOrder, notIncludeCompRate, "
     "ratioSellingPrice, iOSVersion, androidVersion",
     detail::kBaseDefs},
    {kDeviceCondition, "deviceCondition", "DeviceConditionDAO", true, kMasterSprout,
     "id, deviceConditionId, sproutId, parameter1, parameter2, parameter3, probability, nextGrowIntervalTime",
     detail::kDeviceConditionDefs},
    {kExistingSproutCondition, "existingSproutCondition", "ExistingSproutConditionDAO", true, kMasterSprout,
     "id, sproutId, targetSproutId, existingCount, probability, nextGrowIntervalTime",
     detail::kExistingSproutConditionDefs},
    {kPrice, "price", "PriceDAO", true, kMasterSprout, "id, sproutId, rank1, rank2, rank3, rank4, rank5",
     detail::kPriceDefs},
    {kRankUpCondition, "rankUpCondition", "RankUpConditionDAO", true, kMasterSprout,
     "id, sproutId, rank2Price, rank2PickCount, rank3Price, rank3PickCount, rank4Price, rank4PickCount, rank5Price, "
     "rank5PickCount",
     detail::kRankUpConditionDefs},
    {kRelativeFrequency, "relativeFrequency", "RelativeFrequencyDAO", true, kMasterSprout,
     "id, sproutId, grade1, grade2, grade3, grade4, grade5, grade6, grade7, grade8, grade9, grade10, grade11, "
     "grade12, grade13, grade14",
     detail::kRelativeFrequencyDefs},
    {kTimeCondition, "timeCondition", "TimeConditionDAO", true, kMasterSprout,
     "id, sproutId, start, end, probability, nextGrowIntervalTime", detail::kTimeConditionDefs},
    {kUnlockCondition, "unlockCondition", "UnlockConditionDAO", true, kMasterSprout,
     "id, sproutId, targetSproutId, pickCount", detail::kUnlockConditionDefs},
    {kVideoCountCondition, "videoCountCondition", "VideoCountConditionDAO", true, kMasterSproutEvent,
     "id, count, start, end", detail::kVideoCountConditionDefs},
    {kFeverCondition, "feverCondition", "FeverConditionDAO", true, kMasterSproutEvent,
     "id, probability, feverInterval, start, end", detail::kFeverConditionDefs},
    {kDateCondition, "dateCondition", "DateConditionDAO", true, kMasterSproutEvent,
     "id, sproutId, overrideDescription, overrideMinLaboratoryGrade, overrideUrl, overrideLinkButtonText, start, end, "
     "installedApplication, probability, nextGrowIntervalTime, newSproutPopupGroupId, maxPickCount",
     detail::kDateConditionDefs},
    {kRanking, "ranking", "RankingDAO", true, kMasterSproutEvent,
     "id, lobiId, sproutId, rankingName, popupRankingClassHeader, start, end, afterRankingStart, afterRankingEnd, "
     "getTrophyRanking1, getTrophyRanking2, getTrophyRanking3, getTrophyRanking4, getRankingListLimit, "
     "rankingFileId, iOSVersion, androidVersion",
     detail::kRankingDefs},
    {kUserMedal, "userMedal", "UserMedalDAO", false, kNoDocument, "id, hasAcquired, isNew, acquiredTime",
     detail::kUserMedalDefs},
    {kUserRanking, "userRanking", "UserRankingDAO", false, kNoDocument,
     "id, rankingId, hasSeen, hasAwarded, rankingOrder, rankingGrade, rankingPickCount", detail::kUserRankingDefs},
    {kUserStatus, "userStatus", "UserStatusDAO", false, kNoDocument,
     "id, moistLevel, moistPercent, sprayCount, lastUpdateTime, yen, totalYen, verifiedTimeResult, totalSprayCount, "
     "feverCount, lastRandomFeverHappenedAt, lastBookSproutId, lastMedalId, laboratoryGrade, isDailyShare, "
     "dailyShareRecoverTime, shareCount, availableVideoCount, settingNotification, reviewVersion, versionGame, "
     "versionSprout, versionSproutEvent, gameStartTime, lastPlayedAt, lastSproutPickTime, continuousHarvestDates, "
     "pickCountOnTheDay, bgmVolume, seVolume, tutorialStep",
     detail::kUserStatusDefs},
    {kUserFieldStatus, "userFieldStatus", "UserFieldStatusDAO", false, kNoDocument,
     "id, sproutId, dateConditionId, water, maxWater, growth,", detail::kUserFieldStatusDefs},
    {kUserSprout, "userSprout", "UserSproutDAO", false, kNoDocument,
     "id, sproutId, count, rank, lastIntervalTime, firstPickDate, lastDateConditionId", detail::kUserSproutDefs},
    {kUserDateConditionSprout, "userDateConditionSprout", "UserDateConditionSproutDAO", false, kNoDocument,
     "id, displayCount", detail::kUserDateConditionSproutDefs},
    {kUserDateConditionSproutGroup, "userDateConditionSproutGroup", "UserDateConditionSproutGroupDAO", false,
     kNoDocument, "id, count", detail::kUserDateConditionSproutGroupDefs},
    {kUserVerifiedTime, "userVerifiedTime", "UserVerifiedTimeDAO", false, kNoDocument,
     "id, lastVerifiedTime, timeDifference", detail::kUserVerifiedTimeDefs},
};

inline constexpr std::size_t kTableCount = std::size(kTables);  // 32: 24 master, 8 user

// Document names by kMasterType ("version", "game", "sprout", "sproutEvent").
inline constexpr std::array<const char*, 4> kDocumentNames = {"version", "game", "sprout", "sproutEvent"};

inline const TableDeclaration* findTable(kTable table) {
    for (const auto& t : kTables)
        if (t.table == table) return &t;
    return nullptr;
}

inline const TableDeclaration* findTable(std::string_view name) {
    for (const auto& t : kTables)
        if (name == t.name) return &t;
    return nullptr;
}

// Splits a column list at every comma (empty parts stay) and trims white space at both ends of each part.
inline std::vector<std::string> splitColumnList(std::string_view list) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t comma = list.find(',', start);
        std::string_view part = list.substr(start,
                                            comma == std::string_view::npos ? std::string_view::npos : comma - start);
        while (!part.empty() && isSpace(part.front())) part.remove_prefix(1);
        while (!part.empty() && isSpace(part.back())) part.remove_suffix(1);
        parts.emplace_back(part);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return parts;
}

// The table's column names, as many as it declares definitions.
inline std::vector<std::string> columnNames(const TableDeclaration& table) {
    std::vector<std::string> names = splitColumnList(table.columnList);
    names.resize(table.definitions.size());
    return names;
}

inline std::vector<std::string> columnDefinitions(const TableDeclaration& table) {
    return {table.definitions.begin(), table.definitions.end()};
}

// The names joined by "," without spaces: the column list a save passes for the table.
inline std::string saveColumnList(const TableDeclaration& table) {
    std::string out;
    for (const auto& name : columnNames(table)) {
        if (!out.empty()) out += ',';
        out += name;
    }
    return out;
}

// The definition a published document carries for a column the game declares with `daoDefinition`.
inline const char* documentDefinition(std::string_view daoDefinition) {
    if (daoDefinition.starts_with("INTEGER PRIMARY KEY")) return kDocPrimaryKey;
    if (daoDefinition.starts_with("INTEGER")) return kDocInteger;
    if (daoDefinition.starts_with("REAL")) return kDocReal;
    return kDocText;
}

inline bool isDocumentDefinition(std::string_view definition) {
    for (auto d : kDocumentDefinitions)
        if (d == definition) return true;
    return false;
}

// A name that may appear in SQL text unquoted: a letter or '_' followed by letters, digits or '_'.
inline bool isPlainIdentifier(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!alpha(name.front())) return false;
    for (char c : name)
        if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

// The master tables the game cannot run without, and why. A document that leaves one of them without rows is
// rejected whole (the tables already in the database stay), and the publisher refuses to write one.
struct RequiredTable {
    kTable table;
    const char* reason;
};
inline constexpr RequiredTable kRequiredTables[] = {
    {kVersion, "it carries the versions of the other documents"},
    {kParameter, "every rule of the game reads its numbers from it"},
    {kWord, "the texts of the buttons and popups come from it"},
    {kTutorial, "a first start walks through its steps"},
    {kLaboratory, "the laboratory grades and their costs come from it"},
    {kHumidity, "watering needs the run time of each moisture level"},
    {kBase, "it is the catalogue of the sprouts the field grows"},
    {kPrice, "a harvested sprout sells at its prices"},
    {kRelativeFrequency, "the lottery draws what grows from it"},
};

// Why the game cannot run without the table, or nullptr when it can.
inline const char* requiredTableReason(std::string_view name) {
    for (const auto& r : kRequiredTables)
        for (const auto& t : kTables)
            if (t.table == r.table && name == t.name) return r.reason;
    return nullptr;
}

// The largest version number a version document may carry: versions are 32-bit integers everywhere they are kept.
inline constexpr long long kLargestVersion = 2147483647LL;

// The tables a document carries, in the order of kTables.
inline std::vector<const TableDeclaration*> tablesOfDocument(int masterType) {
    std::vector<const TableDeclaration*> out;
    for (const auto& t : kTables)
        if (t.isMaster && t.masterType == masterType) out.push_back(&t);
    return out;
}

}  // namespace DatabaseSchema
