// MasterRecords: one record type per master table of "sprout.db", and the ordered maps GameManager keeps them in.
//
// A record has one field per table column, in column order (the columns are declared once in
// database/DatabaseSchema.h); GameManager::loadMasterData fills the maps, keyed as each map's comment says. Master
// records are what the published master data says and the game never changes them. Plain data: any thread may use
// the types, but the maps GameManager holds are engine-thread state.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace MasterRecords {

struct Version {
    int id = 0;
    int game = 0;
    int sprout = 0;
    int sproutEvent = 0;
    bool everyTimeUpdate = false;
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
    int delFlg = 0;
};
struct Humidity {
    int id = 0;
    std::string name;
    int runTime = 0;  // milliseconds a full level lasts
    float water = 0;  // water a sprout takes per minute at this level
};
struct InstalledApplication {
    int id = 0;
    std::string key;
    std::string ios;
    std::string iosVersionCodeFrom;
    std::string android;
    std::string androidVersionCodeFrom;
};
struct Laboratory {
    int id = 0;
    std::string name;
    std::string description;
    int64_t cost = 0;
    int secret = 0;
    int allConsumption = 0;
    int64_t baseSellingPrice = 0;
};
struct LocalNotification {
    int id = 0;
    std::string pushTime;
    int waitHour = 0;
    std::string text1;
    std::string text2;
    std::string text3;
};
struct Medal {
    int id = 0;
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
struct PictorialBook {
    int id = 0;
    int pickTypeCount = 0;
    std::string title;
};
struct SkinnySprout {
    int id = 0;
    long elapsedTime = 0;  // seconds
    int probability = 0;   // percent
};
struct Tutorial {
    int id = 0;
    std::string key;
    std::string value;
    float delayShowPopup = 0;  // seconds
    bool nextPage = false;
};
struct Base {
    int id = 0;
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
struct ExistingSproutCondition {
    int id = 0;
    int sproutId = 0;
    int targetSproutId = 0;
    int existingCount = 0;
    int probability = 0;
    int nextGrowIntervalTime = 0;
};
struct RankUpCondition {
    int64_t price = 0;
    int pickCount = 0;
};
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
        const int grades[] = {grade1, grade2, grade3,  grade4,  grade5,  grade6,  grade7,
                              grade8, grade9, grade10, grade11, grade12, grade13, grade14};
        return grade >= 1 && grade <= 14 ? grades[grade - 1] : 0;
    }
};
struct TimeCondition {
    int id = 0;
    int sproutId = 0;
    std::string start;
    std::string end;
    int probability = 0;
    int nextGrowIntervalTime = 0;
};
struct UnlockCondition {
    int id = 0;
    int sproutId = 0;
    int targetSproutId = 0;
    int pickCount = 0;
};
struct VideoCountCondition {
    int id = 0;
    int count = 0;
    std::string start;
    std::string end;
};
struct FeverCondition {
    int id = 0;
    int probability = 0;
    int feverInterval = 0;
    std::string start;
    std::string end;
};
struct DateCondition {
    int id = 0;
    int sproutId = 0;
    std::string overrideDescription;
    int overrideMinLaboratoryGrade = 0;
    std::string overrideUrl;
    std::string overrideLinkButtonText;
    std::string start;
    std::string end;
    std::string installedApplication;
    int probability = 0;
    int nextGrowIntervalTime = 0;
    int newSproutPopupGroupId = 0;
    int maxPickCount = 0;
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
    int getTrophyRanking1 = 0;
    int getTrophyRanking2 = 0;
    int getTrophyRanking3 = 0;
    int getTrophyRanking4 = 0;
    int getRankingListLimit = 0;
    int rankingFileId = 0;
    std::string iOSVersion;
    std::string androidVersion;
};

using AnnounceMap = std::map<int, Announce>;
using HumidityMap = std::map<int, Humidity>;
using InstalledApplicationMap = std::map<int, InstalledApplication>;
using LaboratoryMap = std::map<int, Laboratory>;
using LocalNotificationMap = std::map<int, LocalNotification>;
using MedalMap = std::map<int, Medal>;  // by medalId
using ParameterMap = std::map<std::string, float>;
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

}  // namespace MasterRecords
