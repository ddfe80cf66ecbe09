// GameKeys: the names the game looks up in master data by text and assumes present: parameter keys, word keys,
// tutorial keys, medal rule keys and device-condition kinds. The master-data rules (master/MasterRules.h) check every
// catalogue against these lists, in the linter and at the import;
// when game code starts reading a new key, add it here so a catalogue without it fails the build.
// Pure data; any thread.
#pragma once

#include <array>
#include <string_view>

namespace GameKeys {

inline constexpr std::array<std::string_view, 47> kParameterKeys = {
    "ads",
    "decreaseMoistIntervalAfterSpray",
    "delayLaboGradeUpPopup",
    "delaySeGradeup",
    "delaySeNewGet",
    "delaySeRankup",
    "delaySprayZeroInterstitial",
    "delayStartFever",
    "delayTutorialPopupClose",
    "feverTime",
    "fieldSaveInterval",
    "germinationWater",
    "humidityLevelUpThreshold",
    "infeedDisplayInterval",
    "infeedInitInterval",
    "infeedSwitchInterval",
    "infeedTextAnimBaseWidth",
    "infeedTextAnimDelay",
    "infeedTextAnimInterval",
    "interstitialAdInterval",
    "mainSceneSaveDataTime",
    "maxBgmVolume",
    "maxDailyPlayVideoAdCount",
    "maxFarmCount",
    "maxGrowthWater",
    "maxSeVolume",
    "maxSprayCount",
    "minGrowthWater",
    "minInterstitialAdLaboratoryGrade",
    "minPushDialogLaboratoryGrade",
    "randomFeverInterval",
    "randomFeverProbability",
    "rankingInterval",
    "recoveryBalloonInterval",
    "reviewBonusBeanSproutId",
    "shareBalloonInterval",
    "skinnyBeanSproutId",
    "sprayBalloonCount",
    "sprayInterstititialAdInterval",
    "sprayRecoveryInterval",
    "sproutPullValue",
    "startTutorialFeverCount",
    "timezone",
    "trophyWaitTime1",
    "trophyWaitTime2",
    "videoRecoveryCount",
    "waterIntake",
};

inline constexpr std::array<std::string_view, 22> kWordKeys = {
    "dayText",
    "hashTag",
    "hourText",
    "iosStoreUrl",
    "lessThanOneMinute",
    "minuteText",
    "monthText",
    "notiConfirmDescText",
    "popupRankingNameTitle",
    "popupShareDailyFeverText",
    "popupShareFeverText",
    "popupShareTitle",
    "rankingEventEnd",
    "rankingPrefix",
    "rankingUnit",
    "relatedApp1Url",
    "relatedApp2Url",
    "relatedApp3Url",
    "relatedApp4Url",
    "relatedApp5Url",
    "twitterShareMsg",
    "videoFailed",
};

// Link targets of the more-apps page: an empty value is allowed (the button then does nothing).
inline constexpr std::array<std::string_view, 5> kOptionalWordValues = {
    "relatedApp1Url", "relatedApp2Url", "relatedApp3Url", "relatedApp4Url", "relatedApp5Url",
};

inline constexpr std::array<std::string_view, 14> kTutorialKeys = {
    "start1", "start2", "pick1",  "pick2",           "spray1",          "spray2",        "spray3",
    "spray4", "fever1", "medal1", "researchSprout1", "researchSprout2", "researchLabo1", "researchLabo2",
};

inline constexpr std::array<std::string_view, 29> kMedalRuleKeys = {
    "hundredPunch",
    "multiFinger",
    "totalSproutPickCount",
    "firstTimeConditionSprout",
    "someTimeConditionSprout",
    "allTimeConditionSprout",
    "firstDeviceConditionSprout",
    "someDeviceConditionSprout",
    "allDeviceConditionSprout",
    "firstUltraSpecialSprout",
    "allUltraSpecialSprout",
    "continuousHarvest",
    "pickCountOnTheDay",
    "speedyPick",
    "pickFromSameHole",
    "holdSprout",
    "existingDifferentTypeSprout",
    "existingSameTypeSprout",
    "existingSpecifiedTypeSprout",
    "totalSprayPushCount",
    "beat337",
    "oneSecondPush",
    "researchSproutCount",
    "researchSproutMaxRank",
    "researchLaboGrade",
    "totalFeverCount",
    "firstShare",
    "manyRetake",
    "finishTutorial",
};

inline constexpr std::array<std::string_view, 7> kDeviceConditionKinds = {
    "deviceReversed", "deviceShaked", "lowBattery", "upperBattery", "networkNotReachable", "lowBrightness", "maxVolume",
};
// The shake recogniser reads its thresholds from this row every frame, so it must exist.
inline constexpr std::string_view kRequiredDeviceCondition = "deviceShaked";

template <std::size_t N>
constexpr bool contains(const std::array<std::string_view, N>& keys, std::string_view key) {
    for (auto k : keys)
        if (k == key) return true;
    return false;
}

}  // namespace GameKeys
