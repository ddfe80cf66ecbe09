// MasterRecords: one record type per master table of "sprout.db", each with its table's columns (kXxxColumns: name,
// SQL definition, the member), and the ordered maps GameManager keeps them in.
//
// The column arrays are the one declaration of the master tables: the schema (database/DatabaseSchema.h) creates
// the tables from them, the master-data tools (publisher, linter) write and check documents by them, and
// GameManager::loadMasterData reads every row through them into the maps, keyed as each map's comment says. Master
// records are what the published master data says; the game never changes them.
//
// Plain data: any thread may use the types, but the maps GameManager holds are engine-thread state.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

#include "database/TableColumn.h"

namespace MasterRecords {

// The column declarations below read as a table: name, SQL definition, (first value,) member.
using DatabaseSchema::Column;
using DatabaseSchema::column;
using DatabaseSchema::kFormat;
using DatabaseSchema::kINT;
using DatabaseSchema::kPK;
using DatabaseSchema::kPK0;
using DatabaseSchema::kREAL;
using DatabaseSchema::kTEXT;

// The members game, sprout and sproutEvent correspond to entries 1 to 3 of DatabaseSchema's
// kDocumentNames, the documents whose versions this record carries. A plain int is wide enough
// because kLargestVersion caps a version at 2147483647, the largest value of a 32-bit int.
struct Version {
    // The initialisers here and in the records below matter: readRecord starts from a
    // default-constructed record, and a column it skips because of a wrong record type leaves its
    // member untouched. Without "= 0" such a number would be indeterminate.
    int id = 0;
    int game = 0;
    int sprout = 0;
    int sproutEvent = 0;
    // SQLite has no boolean column type, so flags like this one are declared with kINT in the
    // column array although the member is a bool.
    bool everyTimeUpdate = false;
};
// Array order is table order: saveColumnList gives "id,game,sprout,sproutEvent,everyTimeUpdate"
// for this table and recordValues returns the values in the same order, so the two always line up.
// Reading goes by name instead, since readRecord looks each column up in the row. kTables keeps
// only a span over this array, which works because an inline constexpr variable has static
// storage. A new column needs a member above and a line here; a row that lacks it reads as empty
// text.
inline constexpr Column kVersionColumns[] = {
    column<&Version::id>("id", kPK0),
    column<&Version::game>("game", kINT),
    column<&Version::sprout>("sprout", kINT),
    column<&Version::sproutEvent>("sproutEvent", kINT),
    column<&Version::everyTimeUpdate>("everyTimeUpdate", kINT),
};
struct Announce {
    int id = 0;
    int iosVersionFrom = 0;
    std::string iosVersionTo;
    std::string androidVersionFrom;
    std::string androidVersionTo;
    int gradeFrom = 0;
    int gradeTo = 0;
    int displayLimit = 0;
    int displayInterval = 0;
    std::string dateFrom;
    std::string dateTo;
    std::string title;
    std::string text;
    std::string optionalBtnText;
    std::string optionalBtnUrl;
    // Reading does not filter on this value: readRecord fills the record the same way whatever the
    // flag says, so code that wants to leave flagged rows out has to test it.
    int delFlg = 0;
};
inline constexpr Column kAnnounceColumns[] = {
    column<&Announce::id>("id", kPK0),
    column<&Announce::iosVersionFrom>("iosVersionFrom", kINT),
    column<&Announce::iosVersionTo>("iosVersionTo", kTEXT),
    column<&Announce::androidVersionFrom>("androidVersionFrom", kTEXT),
    column<&Announce::androidVersionTo>("androidVersionTo", kTEXT),
    column<&Announce::gradeFrom>("gradeFrom", kINT),
    column<&Announce::gradeTo>("gradeTo", kINT),
    column<&Announce::displayLimit>("displayLimit", kINT),
    column<&Announce::displayInterval>("displayInterval", kINT),
    column<&Announce::dateFrom>("dateFrom", kTEXT),
    column<&Announce::dateTo>("dateTo", kTEXT),
    column<&Announce::title>("title", kTEXT),
    column<&Announce::text>("text", kTEXT),
    column<&Announce::optionalBtnText>("optionalBtnText", kTEXT),
    column<&Announce::optionalBtnUrl>("optionalBtnUrl", kTEXT),
    column<&Announce::delFlg>("delFlg", kINT),
};
struct Humidity {
    int id = 0;
    std::string name;
    // An int of milliseconds reaches 2147483647, a little under 25 days. The unit differs from
    // that of water, which is per minute, so combining them needs a division by 60000: a runTime
    // of 90000 is 1.5 minutes, and at a water of 2 a sprout takes 3 in that time.
    int runTime = 0;  // milliseconds a full level lasts
    float water = 0;  // water a sprout takes per minute at this level
};
inline constexpr Column kHumidityColumns[] = {
    column<&Humidity::id>("id", kPK0),
    column<&Humidity::name>("name", kTEXT),
    column<&Humidity::runTime>("runTime", kINT),
    column<&Humidity::water>("water", kREAL),
};
struct InstalledApplication {
    int id = 0;
    // KEY is an SQL keyword, as is END further down, but SQLite accepts both as bare column names.
    // Words such as "order" or "group" are not accepted that way, and isPlainIdentifier would not
    // catch them because it looks only at the characters.
    std::string key;
    std::string ios;
    std::string iosVersionCodeFrom;
    std::string android;
    std::string androidVersionCodeFrom;
};
inline constexpr Column kInstalledApplicationColumns[] = {
    column<&InstalledApplication::id>("id", kPK0),
    column<&InstalledApplication::key>("key", kTEXT),
    column<&InstalledApplication::ios>("ios", kTEXT),
    column<&InstalledApplication::iosVersionCodeFrom>("iosVersionCodeFrom", kTEXT),
    column<&InstalledApplication::android>("android", kTEXT),
    column<&InstalledApplication::androidVersionCodeFrom>("androidVersionCodeFrom", kTEXT),
};
struct Laboratory {
    int id = 0;
    std::string name;
    std::string description;
    // Amounts of money are 64-bit while ids and counts are int: a cost of 3000000000 would not fit
    // a 32-bit int. The column definition can stay kINT because an SQLite INTEGER holds up to 64
    // bits.
    int64_t cost = 0;
    int secret = 0;
    int allConsumption = 0;
    int64_t baseSellingPrice = 0;
};
inline constexpr Column kLaboratoryColumns[] = {
    column<&Laboratory::id>("id", kPK0),
    column<&Laboratory::name>("name", kTEXT),
    column<&Laboratory::description>("description", kTEXT),
    column<&Laboratory::cost>("cost", kINT),
    column<&Laboratory::secret>("secret", kINT),
    column<&Laboratory::allConsumption>("allConsumption", kINT),
    column<&Laboratory::baseSellingPrice>("baseSellingPrice", kINT),
};
// The three texts are separate columns rather than rows, so a record always has all three members,
// and one that was left blank is an empty string.
struct LocalNotification {
    int id = 0;
    std::string pushTime;
    int waitHour = 0;
    std::string text1;
    std::string text2;
    std::string text3;
};
inline constexpr Column kLocalNotificationColumns[] = {
    column<&LocalNotification::id>("id", kPK0),
    column<&LocalNotification::pushTime>("pushTime", kTEXT),
    column<&LocalNotification::waitHour>("waitHour", kINT),
    column<&LocalNotification::text1>("text1", kTEXT),
    column<&LocalNotification::text2>("text2", kTEXT),
    column<&LocalNotification::text3>("text3", kTEXT),
};
struct Medal {
    int id = 0;
    // MedalMap is keyed by this number and not by the row's id. A std::map holds one entry per
    // key, so two rows with the same medalId cannot both be kept.
    int medalId = 0;
    std::string name;
    std::string description;
    std::string type;
    float parameter1 = 0;
    float parameter2 = 0;
    float parameter3 = 0;
    float parameter4 = 0;
    int displayOrder = 0;
    std::string memo;
};
inline constexpr Column kMedalColumns[] = {
    column<&Medal::id>("id", kPK0),
    column<&Medal::medalId>("medalId", kINT),
    column<&Medal::name>("name", kTEXT),
    column<&Medal::description>("description", kTEXT),
    column<&Medal::type>("type", kTEXT),
    column<&Medal::parameter1>("parameter1", kREAL),
    column<&Medal::parameter2>("parameter2", kREAL),
    column<&Medal::parameter3>("parameter3", kREAL),
    column<&Medal::parameter4>("parameter4", kREAL),
    column<&Medal::displayOrder>("displayOrder", kINT),
    column<&Medal::memo>("memo", kTEXT),
};
struct Parameter {
    int id = 0;
    std::string key;
    // A float represents whole numbers exactly only up to 16777216; a published value of 16777217
    // would come out as 16777216. Larger exact amounts belong in an integer column. ParameterMap
    // keeps just this value under a text key, so the row's id is not available from the map.
    float value = 0;
};
inline constexpr Column kParameterColumns[] = {
    column<&Parameter::id>("id", kPK0),
    column<&Parameter::key>("key", kTEXT),
    column<&Parameter::value>("value", kREAL),
};
struct PictorialBook {
    int id = 0;
    int pickTypeCount = 0;
    std::string title;
};
inline constexpr Column kPictorialBookColumns[] = {
    column<&PictorialBook::id>("id", kPK0),
    column<&PictorialBook::pickTypeCount>("pickTypeCount", kINT),
    column<&PictorialBook::title>("title", kTEXT),
};
struct SkinnySprout {
    int id = 0;
    // The width of long depends on the platform. Where it has 32 bits the limit is 2147483647
    // seconds, about 68 years.
    long elapsedTime = 0;  // seconds
    int probability = 0;   // percent
};
inline constexpr Column kSkinnySproutColumns[] = {
    column<&SkinnySprout::id>("id", kPK0),
    column<&SkinnySprout::elapsedTime>("elapsedTime", kINT),
    column<&SkinnySprout::probability>("probability", kINT),
};
// TutorialMap keeps the whole record under a text key, so walking the map follows the byte order
// of the keys and not the ids: "10" comes before "2". Code that needs the steps in table order has
// to sort by id.
struct Tutorial {
    int id = 0;
    std::string key;
    std::string value;
    float delayShowPopup = 0;  // seconds
    bool nextPage = false;
};
inline constexpr Column kTutorialColumns[] = {
    column<&Tutorial::id>("id", kPK0),
    column<&Tutorial::key>("key", kTEXT),
    column<&Tutorial::value>("value", kTEXT),
    column<&Tutorial::delayShowPopup>("delayShowPopup", kREAL),
    column<&Tutorial::nextPage>("nextPage", kINT),
};
struct Word {
    int id = 0;
    std::string key;
    std::string value;
};
// The id is declared with kPK here, while the other master tables use kPK0. Since the DAO creates
// the table from this definition, copying the line between tables changes the SQL that is run.
// WordMap keeps only text to text, so the id does not survive loading into it.
inline constexpr Column kWordColumns[] = {
    column<&Word::id>("id", kPK),
    column<&Word::key>("key", kTEXT),
    column<&Word::value>("value", kTEXT),
};
struct Base {
    int id = 0;
    // This is the number by which other records refer to a sprout, and the key of BaseMap. The id
    // above only identifies the row, and the two need not be equal.
    int sproutId = 0;
    std::string name;
    std::string description;
    int minLaboratoryGrade = 0;
    std::string sound;
    std::string animation;
    std::string unlockHint;
    std::string unpickHint;
    int fixRank = 0;
    int minimumRank = 0;
    int maximumRank = 0;
    bool rareBeanSprout = false;
    std::string secretText;
    std::string url;
    std::string linkButtonText;
    int displayOrder = 0;
    int notIncludeCompRate = 0;
    float ratioSellingPrice = 0;
    std::string iOSVersion;
    std::string androidVersion;
};
inline constexpr Column kBaseColumns[] = {
    column<&Base::id>("id", kPK0),
    column<&Base::sproutId>("sproutId", kINT),
    column<&Base::name>("name", kTEXT),
    column<&Base::description>("description", kTEXT),
    column<&Base::minLaboratoryGrade>("minLaboratoryGrade", kINT),
    column<&Base::sound>("sound", kTEXT),
    column<&Base::animation>("animation", kTEXT),
    column<&Base::unlockHint>("unlockHint", kTEXT),
    column<&Base::unpickHint>("unpickHint", kTEXT),
    column<&Base::fixRank>("fixRank", kINT),
    column<&Base::minimumRank>("minimumRank", kINT),
    column<&Base::maximumRank>("maximumRank", kINT),
    column<&Base::rareBeanSprout>("rareBeanSprout", kINT),
    column<&Base::secretText>("secretText", kTEXT),
    column<&Base::url>("url", kTEXT),
    column<&Base::linkButtonText>("linkButtonText", kTEXT),
    column<&Base::displayOrder>("displayOrder", kINT),
    column<&Base::notIncludeCompRate>("notIncludeCompRate", kINT),
    column<&Base::ratioSellingPrice>("ratioSellingPrice", kREAL),
    column<&Base::iOSVersion>("iOSVersion", kTEXT),
    column<&Base::androidVersion>("androidVersion", kTEXT),
};
// DeviceConditionMap is keyed by the text deviceConditionId, unlike the neighbouring condition
// maps, which use sproutId. Several conditions can therefore name the same sprout, and finding
// those of one sprout means walking the map.
struct DeviceCondition {
    int id = 0;
    std::string deviceConditionId;
    int sproutId = 0;
    float parameter1 = 0;
    float parameter2 = 0;
    float parameter3 = 0;
    int probability = 0;
    int nextGrowIntervalTime = 0;
};
inline constexpr Column kDeviceConditionColumns[] = {
    column<&DeviceCondition::id>("id", kPK0),
    column<&DeviceCondition::deviceConditionId>("deviceConditionId", kTEXT),
    column<&DeviceCondition::sproutId>("sproutId", kINT),
    column<&DeviceCondition::parameter1>("parameter1", kREAL),
    column<&DeviceCondition::parameter2>("parameter2", kREAL),
    column<&DeviceCondition::parameter3>("parameter3", kREAL),
    column<&DeviceCondition::probability>("probability", kINT),
    column<&DeviceCondition::nextGrowIntervalTime>("nextGrowIntervalTime", kINT),
};
// Two sprouts appear in a record: sproutId is the map key and targetSproutId is the other one.
// With one entry per key, ExistingSproutConditionMap holds at most one target for each sproutId.
struct ExistingSproutCondition {
    int id = 0;
    int sproutId = 0;
    int targetSproutId = 0;
    int existingCount = 0;
    int probability = 0;
    int nextGrowIntervalTime = 0;
};
inline constexpr Column kExistingSproutConditionColumns[] = {
    column<&ExistingSproutCondition::id>("id", kPK0),
    column<&ExistingSproutCondition::sproutId>("sproutId", kINT),
    column<&ExistingSproutCondition::targetSproutId>("targetSproutId", kINT),
    column<&ExistingSproutCondition::existingCount>("existingCount", kINT),
    column<&ExistingSproutCondition::probability>("probability", kINT),
    column<&ExistingSproutCondition::nextGrowIntervalTime>("nextGrowIntervalTime", kINT),
};
// The row is wide, one column per rank, while PriceMap is nested: a row with sproutId 7, rank1 100
// and rank2 250 corresponds to 100 under [7][1] and 250 under [7][2]. A sixth rank would need a
// member and a column here and a matching step where the map is filled.
struct Price {
    int id = 0;
    int sproutId = 0;
    int64_t rank1 = 0;
    int64_t rank2 = 0;
    int64_t rank3 = 0;
    int64_t rank4 = 0;
    int64_t rank5 = 0;
};
inline constexpr Column kPriceColumns[] = {
    column<&Price::id>("id", kPK0),       column<&Price::sproutId>("sproutId", kINT),
    column<&Price::rank1>("rank1", kINT), column<&Price::rank2>("rank2", kINT),
    column<&Price::rank3>("rank3", kINT), column<&Price::rank4>("rank4", kINT),
    column<&Price::rank5>("rank5", kINT),
};
// A row of the rankUpCondition table; the game keeps it as RankUpCondition by rank (RankUpConditionMap).
struct RankUpConditionRow {
    int id = 0;
    int sproutId = 0;
    // The price and count pairs start at rank 2, so there is nothing to look up for rank 1. Each
    // pair corresponds to one RankUpCondition in the map.
    int64_t rank2Price = 0;
    int rank2PickCount = 0;
    int64_t rank3Price = 0;
    int rank3PickCount = 0;
    int64_t rank4Price = 0;
    int rank4PickCount = 0;
    int64_t rank5Price = 0;
    int rank5PickCount = 0;
};
// These columns belong to RankUpConditionRow, not RankUpCondition: readRecord with the latter type
// would log an error for each column and return an empty record. The compiler does not compare the
// quoted name with the member, so a line that pairs "rank2Price" with rank3Price would still build
// and load the wrong numbers.
inline constexpr Column kRankUpConditionColumns[] = {
    column<&RankUpConditionRow::id>("id", kPK0),
    column<&RankUpConditionRow::sproutId>("sproutId", kINT),
    column<&RankUpConditionRow::rank2Price>("rank2Price", kINT),
    column<&RankUpConditionRow::rank2PickCount>("rank2PickCount", kINT),
    column<&RankUpConditionRow::rank3Price>("rank3Price", kINT),
    column<&RankUpConditionRow::rank3PickCount>("rank3PickCount", kINT),
    column<&RankUpConditionRow::rank4Price>("rank4Price", kINT),
    column<&RankUpConditionRow::rank4PickCount>("rank4PickCount", kINT),
    column<&RankUpConditionRow::rank5Price>("rank5Price", kINT),
    column<&RankUpConditionRow::rank5PickCount>("rank5PickCount", kINT),
};
// What it takes to raise a kind to one rank.
struct RankUpCondition {
    // Zero is a meaningful value here: operator[] on the map inserts a missing rank with price 0
    // and count 0, which looks like a rank that costs nothing. Using find keeps a missing rank
    // distinct from a free one.
    int64_t price = 0;
    int pickCount = 0;
};
// The grades are separate members instead of an array because each column is bound through a
// pointer to member, and C++ has no pointer to member for a single array element. getGrade gives
// back the indexed access.
struct RelativeFrequency {
    int id = 0;
    int sproutId = 0;
    int grade1 = 0;
    int grade2 = 0;
    int grade3 = 0;
    int grade4 = 0;
    int grade5 = 0;
    int grade6 = 0;
    int grade7 = 0;
    int grade8 = 0;
    int grade9 = 0;
    int grade10 = 0;
    int grade11 = 0;
    int grade12 = 0;
    int grade13 = 0;
    int grade14 = 0;
    // The weight at laboratory grade 1 to 14; 0 outside that range.
    int getGrade(int grade) const {
        // The members are copied into a local array on each call, in grade order, because position
        // is what links a grade to its weight. A fifteenth grade needs a member, an entry here,
        // the new limit in the test below and a column.
        const int grades[] = {grade1, grade2, grade3,  grade4,  grade5,  grade6,  grade7,
                              grade8, grade9, grade10, grade11, grade12, grade13, grade14};
        // The range test comes before the subtraction is used as an index: grade 1 reads
        // grades[0], grade 14 reads grades[13], and 0 or 15 returns 0 without touching the array.
        // The caller cannot tell that 0 from a weight stored as 0.
        return grade >= 1 && grade <= 14 ? grades[grade - 1] : 0;
    }
};
inline constexpr Column kRelativeFrequencyColumns[] = {
    column<&RelativeFrequency::id>("id", kPK0),           column<&RelativeFrequency::sproutId>("sproutId", kINT),
    column<&RelativeFrequency::grade1>("grade1", kINT),   column<&RelativeFrequency::grade2>("grade2", kINT),
    column<&RelativeFrequency::grade3>("grade3", kINT),   column<&RelativeFrequency::grade4>("grade4", kINT),
    column<&RelativeFrequency::grade5>("grade5", kINT),   column<&RelativeFrequency::grade6>("grade6", kINT),
    column<&RelativeFrequency::grade7>("grade7", kINT),   column<&RelativeFrequency::grade8>("grade8", kINT),
    column<&RelativeFrequency::grade9>("grade9", kINT),   column<&RelativeFrequency::grade10>("grade10", kINT),
    column<&RelativeFrequency::grade11>("grade11", kINT), column<&RelativeFrequency::grade12>("grade12", kINT),
    column<&RelativeFrequency::grade13>("grade13", kINT), column<&RelativeFrequency::grade14>("grade14", kINT),
};
struct TimeCondition {
    int id = 0;
    int sproutId = 0;
    // Both ends of the period are kept as the published text; nothing is parsed or checked when
    // the record is read, so a blank or malformed time shows up only in the code that interprets
    // it.
    std::string start;
    std::string end;
    int probability = 0;
    int nextGrowIntervalTime = 0;
};
inline constexpr Column kTimeConditionColumns[] = {
    column<&TimeCondition::id>("id", kPK0),
    column<&TimeCondition::sproutId>("sproutId", kINT),
    column<&TimeCondition::start>("start", kTEXT),
    column<&TimeCondition::end>("end", kTEXT),
    column<&TimeCondition::probability>("probability", kINT),
    column<&TimeCondition::nextGrowIntervalTime>("nextGrowIntervalTime", kINT),
};
// UnlockConditionMap has one entry per sproutId, so a sprout can wait on a single targetSproutId
// with a single pickCount. Requiring two targets would take a different map type, not just another
// row.
struct UnlockCondition {
    int id = 0;
    int sproutId = 0;
    int targetSproutId = 0;
    int pickCount = 0;
};
inline constexpr Column kUnlockConditionColumns[] = {
    column<&UnlockCondition::id>("id", kPK0),
    column<&UnlockCondition::sproutId>("sproutId", kINT),
    column<&UnlockCondition::targetSproutId>("targetSproutId", kINT),
    column<&UnlockCondition::pickCount>("pickCount", kINT),
};
// There is no sproutId here or in FeverCondition, so neither record is tied to a particular
// sprout. Both tables travel in the sproutEvent document.
struct VideoCountCondition {
    int id = 0;
    int count = 0;
    std::string start;
    std::string end;
};
inline constexpr Column kVideoCountConditionColumns[] = {
    column<&VideoCountCondition::id>("id", kPK0),
    column<&VideoCountCondition::count>("count", kINT),
    column<&VideoCountCondition::start>("start", kTEXT),
    column<&VideoCountCondition::end>("end", kTEXT),
};
struct FeverCondition {
    int id = 0;
    int probability = 0;
    int feverInterval = 0;
    std::string start;
    std::string end;
};
inline constexpr Column kFeverConditionColumns[] = {
    column<&FeverCondition::id>("id", kPK0),
    column<&FeverCondition::probability>("probability", kINT),
    column<&FeverCondition::feverInterval>("feverInterval", kINT),
    column<&FeverCondition::start>("start", kTEXT),
    column<&FeverCondition::end>("end", kTEXT),
};
struct DateCondition {
    int id = 0;
    int sproutId = 0;
    // The four override members have counterparts of the same type in Base: description,
    // minLaboratoryGrade, url and linkButtonText. Reading this record leaves the Base record as it
    // is, so code showing the sprout must consult both.
    std::string overrideDescription;
    int overrideMinLaboratoryGrade = 0;
    std::string overrideUrl;
    std::string overrideLinkButtonText;
    std::string start;
    std::string end;
    // This is text, while InstalledApplicationMap is keyed by int, so it cannot serve directly as
    // a key into that map.
    std::string installedApplication;
    int probability = 0;
    int nextGrowIntervalTime = 0;
    int newSproutPopupGroupId = 0;
    int maxPickCount = 0;
};
inline constexpr Column kDateConditionColumns[] = {
    column<&DateCondition::id>("id", kPK0),
    column<&DateCondition::sproutId>("sproutId", kINT),
    column<&DateCondition::overrideDescription>("overrideDescription", kTEXT),
    column<&DateCondition::overrideMinLaboratoryGrade>("overrideMinLaboratoryGrade", kINT),
    column<&DateCondition::overrideUrl>("overrideUrl", kTEXT),
    column<&DateCondition::overrideLinkButtonText>("overrideLinkButtonText", kTEXT),
    column<&DateCondition::start>("start", kTEXT),
    column<&DateCondition::end>("end", kTEXT),
    column<&DateCondition::installedApplication>("installedApplication", kTEXT),
    column<&DateCondition::probability>("probability", kINT),
    column<&DateCondition::nextGrowIntervalTime>("nextGrowIntervalTime", kINT),
    column<&DateCondition::newSproutPopupGroupId>("newSproutPopupGroupId", kINT),
    column<&DateCondition::maxPickCount>("maxPickCount", kINT),
};
struct Ranking {
    int id = 0;
    std::string lobiId;
    int sproutId = 0;
    std::string rankingName;
    std::string popupRankingClassHeader;
    std::string start;
    std::string end;
    std::string afterRankingStart;
    std::string afterRankingEnd;
    // Despite the "get" prefix, these four and getRankingListLimit are plain stored numbers, not
    // methods. The prefix is part of the column names too, so renaming a column affects the table
    // and the published document, whereas renaming only the member does not.
    int getTrophyRanking1 = 0;
    int getTrophyRanking2 = 0;
    int getTrophyRanking3 = 0;
    int getTrophyRanking4 = 0;
    int getRankingListLimit = 0;
    int rankingFileId = 0;
    std::string iOSVersion;
    std::string androidVersion;
};
// Spelling is case-sensitive when a row is read: the Row map would not find "iosVersion" for the
// column "iOSVersion" and the member would be read from empty text, although SQLite itself ignores
// case in column names. Announce spells its columns with "ios", so names should not be copied from
// one table to the other without checking.
inline constexpr Column kRankingColumns[] = {
    column<&Ranking::id>("id", kPK0),
    column<&Ranking::lobiId>("lobiId", kTEXT),
    column<&Ranking::sproutId>("sproutId", kINT),
    column<&Ranking::rankingName>("rankingName", kTEXT),
    column<&Ranking::popupRankingClassHeader>("popupRankingClassHeader", kTEXT),
    column<&Ranking::start>("start", kTEXT),
    column<&Ranking::end>("end", kTEXT),
    column<&Ranking::afterRankingStart>("afterRankingStart", kTEXT),
    column<&Ranking::afterRankingEnd>("afterRankingEnd", kTEXT),
    column<&Ranking::getTrophyRanking1>("getTrophyRanking1", kINT),
    column<&Ranking::getTrophyRanking2>("getTrophyRanking2", kINT),
    column<&Ranking::getTrophyRanking3>("getTrophyRanking3", kINT),
    column<&Ranking::getTrophyRanking4>("getTrophyRanking4", kINT),
    column<&Ranking::getRankingListLimit>("getRankingListLimit", kINT),
    column<&Ranking::rankingFileId>("rankingFileId", kINT),
    column<&Ranking::iOSVersion>("iOSVersion", kTEXT),
    column<&Ranking::androidVersion>("androidVersion", kTEXT),
};

using AnnounceMap = std::map<int, Announce>;
using HumidityMap = std::map<int, Humidity>;
using InstalledApplicationMap = std::map<int, InstalledApplication>;
using LaboratoryMap = std::map<int, Laboratory>;
using LocalNotificationMap = std::map<int, LocalNotification>;
using MedalMap = std::map<int, Medal>;                        // by medalId
using ParameterMap = std::unordered_map<std::string, float>;  // by key; read by name on every frame
using PictorialBookMap = std::map<int, PictorialBook>;
using SkinnySproutMap = std::map<int, SkinnySprout>;
using TutorialMap = std::map<std::string, Tutorial>;
using WordMap = std::map<std::string, std::string>;
using BaseMap = std::map<int, Base>;                                        // by sproutId
using DeviceConditionMap = std::map<std::string, DeviceCondition>;          // by deviceConditionId
using ExistingSproutConditionMap = std::map<int, ExistingSproutCondition>;  // by sproutId
using PriceMap = std::map<int, std::map<int, int64_t>>;                     // sproutId → rank 1..5 → price
using RankUpConditionMap = std::map<int, std::map<int, RankUpCondition>>;   // sproutId → rank 2..5
using RelativeFrequencyMap = std::map<int, RelativeFrequency>;              // by sproutId
using TimeConditionMap = std::map<int, TimeCondition>;                      // by sproutId
using UnlockConditionMap = std::map<int, UnlockCondition>;                  // by sproutId
using VideoCountConditionMap = std::map<int, VideoCountCondition>;
using FeverConditionMap = std::map<int, FeverCondition>;
using DateConditionMap = std::map<int, DateCondition>;
using RankingMap = std::map<int, Ranking>;

// The one lookup of a tuning parameter and of a word: the value of the key, or 0 (an empty text) and a warning line
// when the table (or the key) is missing, a master-data fault.
float parameterOf(const ParameterMap* parameters, const std::string& key);
std::string wordOf(const WordMap* words, const std::string& key);

}  // namespace MasterRecords
