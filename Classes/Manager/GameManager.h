// GameManager: the one in-memory game state, a never-destroyed singleton.
//
// Owns: one ordered map per master table (filled by loadMasterData from the database, never emptied, so a record
// removed by an import stays until the process restarts), the player's status as plain members named after the
// userStatus columns, one map per user table, the save flags, the layout-file cache (raw bytes by file name) and
// the transient flags scenes share.
//
// Records have one field per table column, in column order (the columns are declared once in
// database/DatabaseSchema.h). User records change in memory; whoever changes one (other than the status members)
// calls enableUserDataSaveFlag, and saveData is the only writer of user rows: it writes every flagged row, the
// status row and the time-verification row in one transaction, so a save is whole or not there at all.
//
// Engine thread only (database work included); no locks.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace engine {
class Node;
}

class GameManager : public engine::Ref {
public:
    // ---- Master records ----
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
        int getGrade(int grade) const;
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

    // ---- User records ----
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
        int timeDifference = 0;
    };

    // Kinds of user rows that enableUserDataSaveFlag marks for the next save.
    enum kUserDataType {
        kUserMedal = 0,
        kUserRanking = 1,
        kUserFieldStatus = 2,
        kUserSprout = 3,
        kUserDateConditionSprout = 4,
        kUserDateConditionSproutGroup = 5,
    };

    static constexpr int kFieldHoleCount = 17;
    static constexpr int kMainSceneType = 5;

    // ---- Containers ----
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

    using UserMedalMap = std::map<int, UserMedal>;
    using UserRankingMap = std::map<int, UserRanking>;
    using UserFieldStatusMap = std::map<int, UserFieldStatus>;
    using UserSproutMap = std::map<int, UserSprout>;  // by sproutId
    using UserDateConditionSproutMap = std::map<int, UserDateConditionSprout>;
    using UserDateConditionSproutGroupMap = std::map<int, UserDateConditionSproutGroup>;
    using SaveFlagMap = std::map<kUserDataType, std::map<int, bool>>;

    static GameManager* getInstance();

    // ---- Lifecycle ----
    virtual ~GameManager();
    virtual bool getHasFinishedInitialization() const { return m_hasFinishedInitialization; }
    virtual void setHasFinishedInitialization(bool value) { m_hasFinishedInitialization = value; }
    virtual std::string getAppVersion() const { return m_appVersion; }
    virtual void setAppVersion(std::string version) { m_appVersion = std::move(version); }

    // Loads all user state from the database (first-game values where there are none). Writes nothing.
    void initialize();
    // True when the userStatus table has no row.
    static bool isFirstGame();
    // Reads every master table except version into the maps (assigning by key; nothing is removed).
    void loadMasterData();
    // Reads the first row of the version table into the server version record; false when it has none or when a
    // version in it is not a whole number from 0 to 2^31-1.
    bool readServerVersion();
    // The first master table the game cannot run without that loadMasterData found empty; nullptr when none is.
    const char* getMissingMasterTable() const;
    // For a start that found its master data unusable: the local document versions go back to 0, in memory and in
    // the save when there is one, so that the next start downloads every document again.
    void forgetMasterVersions();
    // After master data is loaded: restores the daily video allowance of a first start.
    void initUserDataWithMasterData();
    // The day's video allowance: the count of the first video-count condition (ascending id) whose period holds
    // now, else "maxDailyPlayVideoAdCount". Changes nothing.
    int getDailyVideoAllowance() const;
    void recoverVideoCount();
    void recoverVideoCountIfPossible();

    void enableUserDataSaveFlag(kUserDataType type, int id);
    void addUserMedal(int medalId);
    void addUserRanking(int rankingId);
    // Writes every flagged row, the status row and the time-verification row in one transaction. On failure
    // nothing of this save reaches the file, the flags of the rows are set again, and false is returned. A flag
    // whose record is not in memory has nothing to write: it is logged and cleared, and the save goes on.
    // A failed save tells the player once (kSaveFailedMessage; not again until a save has gone through) and is
    // tried again kSaveRetrySeconds later, and after that until one succeeds.
    bool saveData();
    static constexpr const char* kSaveFailedMessage =
        "データを保存できませんでした。端末の空き容量を確かめてください。保存はこのあと自動でやり直します。";
    static constexpr float kSaveRetrySeconds = 30.0f;
    static constexpr const char* kSaveRetryKey = "GameManager::saveRetry";
    bool isSaveFailureReported() const { return m_saveFailureReported; }

    // Layout cache: raw bytes of layout files by file name.
    void setCachedCsbData(const std::string& fileName);
    // The cached bytes (caching the file first if needed); empty when the file does not exist.
    const std::vector<uint8_t>& getCachedCsbData(const std::string& fileName);
    bool hasCachedCsbData(const std::string& fileName) const { return m_cachedCsbData.count(fileName) != 0; }
    // A new node tree built from the cached bytes (caching the file first), its sprite sheets registered first;
    // nullptr when the file is missing or not a layout. Each call builds an independent tree.
    engine::Node* getNodeFromCachedCsbData(const std::string& fileName);

    // Lookups of the tuning tables; a missing key logs a warning and gives 0 / "".
    float getParameter(const std::string& key) const;
    std::string getWord(const std::string& key) const;

    // ---- Master containers ----
    AnnounceMap& getAnnounceMap() { return m_announceMap; }
    HumidityMap& getHumidityMap() { return m_humidityMap; }
    InstalledApplicationMap& getInstalledApplicationMap() { return m_installedApplicationMap; }
    LaboratoryMap& getLaboratoryMap() { return m_laboratoryMap; }
    LocalNotificationMap& getLocalNotificationMap() { return m_localNotificationMap; }
    MedalMap& getMedalMap() { return m_medalMap; }
    ParameterMap& getParameterMap() { return m_parameterMap; }
    PictorialBookMap& getPictorialBookMap() { return m_pictorialBookMap; }
    SkinnySproutMap& getSkinnySproutMap() { return m_skinnySproutMap; }
    TutorialMap& getTutorialMap() { return m_tutorialMap; }
    WordMap& getWordMap() { return m_wordMap; }
    BaseMap& getBaseMap() { return m_baseMap; }
    DeviceConditionMap& getDeviceConditionMap() { return m_deviceConditionMap; }
    ExistingSproutConditionMap& getExistingSproutConditionMap() { return m_existingSproutConditionMap; }
    PriceMap& getPriceMap() { return m_priceMap; }
    RankUpConditionMap& getRankUpConditionMap() { return m_rankUpConditionMap; }
    RelativeFrequencyMap& getRelativeFrequencyMap() { return m_relativeFrequencyMap; }
    TimeConditionMap& getTimeConditionMap() { return m_timeConditionMap; }
    UnlockConditionMap& getUnlockConditionMap() { return m_unlockConditionMap; }
    VideoCountConditionMap& getVideoCountConditionMap() { return m_videoCountConditionMap; }
    FeverConditionMap& getFeverConditionMap() { return m_feverConditionMap; }
    DateConditionMap& getDateConditionMap() { return m_dateConditionMap; }
    RankingMap& getRankingMap() { return m_rankingMap; }
    // The server's version record, set by the loading scene after the version document is imported.
    const Version& getServerVersion() const { return m_serverVersion; }
    void setServerVersion(const Version& version) { m_serverVersion = version; }

    // ---- User containers ----
    UserMedalMap& getUserMedalMap() { return m_userMedalMap; }
    UserRankingMap& getUserRankingMap() { return m_userRankingMap; }
    UserFieldStatusMap& getUserFieldStatusMap() { return m_userFieldStatusMap; }
    UserSproutMap& getUserSproutMap() { return m_userSproutMap; }
    UserDateConditionSproutMap& getUserDateConditionSproutMap() { return m_userDateConditionSproutMap; }
    UserDateConditionSproutGroupMap& getUserDateConditionSproutGroupMap() { return m_userDateConditionSproutGroupMap; }
    UserVerifiedTime& getUserVerifiedTime() { return m_userVerifiedTime; }
    const SaveFlagMap& getSaveFlags() const { return m_saveFlags; }

    // ---- User status (the userStatus row) ----
    int getMoistLevel() const { return m_moistLevel; }
    void setMoistLevel(int v) { m_moistLevel = v; }
    float getMoistPercent() const { return m_moistPercent; }
    void setMoistPercent(float v) { m_moistPercent = v; }
    int getSprayCount() const { return m_sprayCount; }
    void setSprayCount(int v) { m_sprayCount = v; }
    long getLastUpdateTime() const { return m_lastUpdateTime; }
    void setLastUpdateTime(long v) { m_lastUpdateTime = v; }
    uint64_t getYen() const { return m_yen; }
    void setYen(uint64_t v) { m_yen = v; }
    uint64_t getTotalYen() const { return m_totalYen; }
    void setTotalYen(uint64_t v) { m_totalYen = v; }
    bool getVerifiedTimeResult() const { return m_verifiedTimeResult; }
    void setVerifiedTimeResult(bool v) { m_verifiedTimeResult = v; }
    int getTotalSprayCount() const { return m_totalSprayCount; }
    void setTotalSprayCount(int v) { m_totalSprayCount = v; }
    int getFeverCount() const { return m_feverCount; }
    void setFeverCount(int v) { m_feverCount = v; }
    long getLastRandomFeverHappenedAt() const { return m_lastRandomFeverHappenedAt; }
    void setLastRandomFeverHappenedAt(long v) { m_lastRandomFeverHappenedAt = v; }
    int getLastBookSproutId() const { return m_lastBookSproutId; }
    void setLastBookSproutId(int v) { m_lastBookSproutId = v; }
    int getLastMedalId() const { return m_lastMedalId; }
    void setLastMedalId(int v) { m_lastMedalId = v; }
    int getLaboratoryGrade() const { return m_laboratoryGrade; }
    void setLaboratoryGrade(int v) { m_laboratoryGrade = v; }
    bool getIsDailyShare() const { return m_isDailyShare; }
    void setIsDailyShare(bool v) { m_isDailyShare = v; }
    long getDailyShareRecoverTime() const { return m_dailyShareRecoverTime; }
    void setDailyShareRecoverTime(long v) { m_dailyShareRecoverTime = v; }
    int getShareCount() const { return m_shareCount; }
    void setShareCount(int v) { m_shareCount = v; }
    int getAvailableVideoCount() const { return m_availableVideoCount; }
    void setAvailableVideoCount(int v) { m_availableVideoCount = v; }
    bool getSettingNotification() const { return m_settingNotification; }
    void setSettingNotification(bool v) { m_settingNotification = v; }
    const std::string& getReviewVersion() const { return m_reviewVersion; }
    void setReviewVersion(const std::string& v) { m_reviewVersion = v; }
    int getVersionGame() const { return m_versionGame; }
    void setVersionGame(int v) { m_versionGame = v; }
    int getVersionSprout() const { return m_versionSprout; }
    void setVersionSprout(int v) { m_versionSprout = v; }
    int getVersionSproutEvent() const { return m_versionSproutEvent; }
    void setVersionSproutEvent(int v) { m_versionSproutEvent = v; }
    long getGameStartTime() const { return m_gameStartTime; }
    void setGameStartTime(long v) { m_gameStartTime = v; }
    long getLastPlayedAt() const { return m_lastPlayedAt; }
    void setLastPlayedAt(long v) { m_lastPlayedAt = v; }
    long getLastSproutPickTime() const { return m_lastSproutPickTime; }
    void setLastSproutPickTime(long v) { m_lastSproutPickTime = v; }
    int getContinuousHarvestDates() const { return m_continuousHarvestDates; }
    void setContinuousHarvestDates(int v) { m_continuousHarvestDates = v; }
    int getPickCountOnTheDay() const { return m_pickCountOnTheDay; }
    void setPickCountOnTheDay(int v) { m_pickCountOnTheDay = v; }
    int getBgmVolume() const { return m_bgmVolume; }
    void setBgmVolume(int v) { m_bgmVolume = v; }
    int getSeVolume() const { return m_seVolume; }
    void setSeVolume(int v) { m_seVolume = v; }
    int getTutorialStep() const { return m_tutorialStep; }
    void setTutorialStep(int v) { m_tutorialStep = v; }

    // ---- Transient state shared between scenes (not stored) ----
    int getCurrentSceneType() const { return m_currentSceneType; }
    void setCurrentSceneType(int v) { m_currentSceneType = v; }
    bool getFeverReserved() const { return m_feverReserved; }
    void setFeverReserved(bool v) { m_feverReserved = v; }
    bool getFeverRequested() const { return m_feverRequested; }
    void setFeverRequested(bool v) { m_feverRequested = v; }
    bool getLaboGradeUpPending() const { return m_laboGradeUpPending; }
    void setLaboGradeUpPending(bool v) { m_laboGradeUpPending = v; }
    bool getIsVideoLoadFinished() const { return m_isVideoLoadFinished; }
    void setIsVideoLoadFinished(bool v) { m_isVideoLoadFinished = v; }
    bool getIsVideoError() const { return m_isVideoError; }
    void setIsVideoError(bool v) { m_isVideoError = v; }
    bool getIsVideoPlaying() const { return m_isVideoPlaying; }
    void setIsVideoPlaying(bool v) { m_isVideoPlaying = v; }
    bool getIsVideoRewarded() const { return m_isVideoRewarded; }
    void setIsVideoRewarded(bool v) { m_isVideoRewarded = v; }
    bool getIsVideoNotRewarded() const { return m_isVideoNotRewarded; }
    void setIsVideoNotRewarded(bool v) { m_isVideoNotRewarded = v; }
    long getLastInterstitialTime() const { return m_lastInterstitialTime; }
    void setLastInterstitialTime(long v) { m_lastInterstitialTime = v; }
    long getLastSprayInterstitialTime() const { return m_lastSprayInterstitialTime; }
    void setLastSprayInterstitialTime(long v) { m_lastSprayInterstitialTime = v; }
    // The device-clock check: whether it has finished, and whether the clock agreed with the server.
    bool getIsTimeVerified() const { return m_isTimeVerified; }
    void setIsTimeVerified(bool v) { m_isTimeVerified = v; }
    bool getIsTimeConsistent() const { return m_isTimeConsistent; }
    void setIsTimeConsistent(bool v) { m_isTimeConsistent = v; }
    std::vector<float>& getRecentPushIntervals() { return m_recentPushIntervals; }
    std::vector<float>& getBeatIntervals() { return m_beatIntervals; }
    bool getBeatMatching() const { return m_beatMatching; }
    void setBeatMatching(bool v) { m_beatMatching = v; }

    // Drops the instance, so the next getInstance starts as a fresh process would (tests; invalidates pointers).
    static void resetForTesting();

private:
    // Reporting a failed save once and scheduling the retry; clearing both after one that went through.
    void afterSave(bool saved);
    GameManager();
    GameManager(const GameManager&) = delete;
    GameManager& operator=(const GameManager&) = delete;

    void setFirstGameStatus();
    void loadUserStatus(const std::map<std::string, std::string>& row);

    static GameManager* m_mySingleton;

    AnnounceMap m_announceMap;
    HumidityMap m_humidityMap;
    InstalledApplicationMap m_installedApplicationMap;
    LaboratoryMap m_laboratoryMap;
    LocalNotificationMap m_localNotificationMap;
    MedalMap m_medalMap;
    ParameterMap m_parameterMap;
    PictorialBookMap m_pictorialBookMap;
    SkinnySproutMap m_skinnySproutMap;
    TutorialMap m_tutorialMap;
    WordMap m_wordMap;
    BaseMap m_baseMap;
    DeviceConditionMap m_deviceConditionMap;
    ExistingSproutConditionMap m_existingSproutConditionMap;
    PriceMap m_priceMap;
    RankUpConditionMap m_rankUpConditionMap;
    RelativeFrequencyMap m_relativeFrequencyMap;
    TimeConditionMap m_timeConditionMap;
    UnlockConditionMap m_unlockConditionMap;
    VideoCountConditionMap m_videoCountConditionMap;
    FeverConditionMap m_feverConditionMap;
    DateConditionMap m_dateConditionMap;
    RankingMap m_rankingMap;
    Version m_serverVersion;

    UserMedalMap m_userMedalMap;
    UserRankingMap m_userRankingMap;
    UserFieldStatusMap m_userFieldStatusMap;
    UserSproutMap m_userSproutMap;
    UserDateConditionSproutMap m_userDateConditionSproutMap;
    UserDateConditionSproutGroupMap m_userDateConditionSproutGroupMap;
    UserVerifiedTime m_userVerifiedTime;
    SaveFlagMap m_saveFlags;

    int m_moistLevel = 0;
    float m_moistPercent = 0;
    int m_sprayCount = 0;
    long m_lastUpdateTime = 0;
    uint64_t m_yen = 0;
    uint64_t m_totalYen = 0;
    bool m_verifiedTimeResult = false;
    int m_totalSprayCount = 0;
    int m_feverCount = 0;
    long m_lastRandomFeverHappenedAt = 0;
    int m_lastBookSproutId = 0;
    int m_lastMedalId = 0;
    int m_laboratoryGrade = 0;
    bool m_isDailyShare = false;
    long m_dailyShareRecoverTime = 0;
    int m_shareCount = 0;
    int m_availableVideoCount = 0;
    bool m_settingNotification = false;
    std::string m_reviewVersion;
    int m_versionGame = 0;
    int m_versionSprout = 0;
    int m_versionSproutEvent = 0;
    long m_gameStartTime = 0;
    long m_lastPlayedAt = 0;
    long m_lastSproutPickTime = 0;
    int m_continuousHarvestDates = 0;
    int m_pickCountOnTheDay = 0;
    int m_bgmVolume = 100;
    int m_seVolume = 100;
    int m_tutorialStep = 0;

    std::map<std::string, std::vector<uint8_t>> m_cachedCsbData;
    int m_currentSceneType = 0;
    bool m_feverReserved = false;
    bool m_feverRequested = false;
    bool m_laboGradeUpPending = false;
    bool m_isVideoLoadFinished = false;
    bool m_isVideoError = false;
    bool m_isVideoPlaying = false;
    bool m_isVideoRewarded = false;
    bool m_isVideoNotRewarded = false;
    long m_lastInterstitialTime = 0;
    long m_lastSprayInterstitialTime = 0;
    bool m_isTimeVerified = false;
    bool m_isTimeConsistent = false;
    std::vector<float> m_recentPushIntervals;
    std::vector<float> m_beatIntervals;
    bool m_beatMatching = false;
    std::string m_appVersion;
    bool m_saveFailureReported = false;
    bool m_hasFinishedInitialization = false;
};
