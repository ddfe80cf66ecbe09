// GameManager: the one in-memory game state, a never-destroyed singleton.
//
// Owns: one ordered map per master table (filled by loadMasterData from the database, never emptied, so a record
// removed by an import stays until the process restarts), the player's status (the userStatus row, read and written
// through the get/set pairs below) and one Table per user table (database/Table.h: it knows which rows changed).
// The record types and their columns are in database/MasterRecords.h and database/UserRecords.h; the transient
// flags scenes share are SceneFlags (Manager/SceneFlags.h) and the layout files LayoutCache (Manager/LayoutCache.h),
// which initialize and resetForTesting start afresh with this state.
//
// Every read and write of a row goes through its table's column declaration (a first game starts from its first
// values). User rows change in memory, through their table's edit(id) (database/Table.h), which makes a missing row
// from the first values and marks it; saveData is the only writer of user rows: it writes every marked row, the
// status row and the time-verification row in one transaction, so a save is whole or not there at all.
//
// Engine thread only (database work included); no locks.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "database/MasterRecords.h"
#include "database/Table.h"
#include "database/UserRecords.h"
#include "rules/RulesContext.h"
#include "engine/Ref.h"

class GameManager : public engine::Ref {
public:
    static constexpr int kFieldHoleCount = Rules::kFieldHoleCount;

    static GameManager* getInstance();

    // ---- Lifecycle ----
    virtual ~GameManager();
    virtual bool getHasFinishedInitialization() const { return m_hasFinishedInitialization; }
    virtual void setHasFinishedInitialization(bool value) { m_hasFinishedInitialization = value; }
    virtual std::string getAppVersion() const { return m_appVersion; }
    const std::string& appVersion() const { return m_appVersion; }
    virtual void setAppVersion(std::string version) { m_appVersion = std::move(version); }

    // Loads all user state from the database (first-game values where there are none). Writes nothing.
    void initialize();
    // True when the userStatus table has no row.
    static bool isFirstGame();
    // Reads every master table except version into the maps (assigning by key; nothing is removed).
    void loadMasterData();
    // Changes whenever the master maps may have been filled anew (each loadMasterData, each new GameManager), never
    // repeating a value: what is worked out once from them (the lottery's table) is kept while it stays.
    uint64_t getMasterRevision() const { return m_masterRevision; }
    const uint64_t& getMasterRevisionRef() const { return m_masterRevision; }
    // Reads the first row of the version table into the server version record; false when it has none or when a
    // version in it is not a whole number from 0 to 2^31-1.
    bool readServerVersion();
    // The first master table the game cannot run without that loadMasterData found empty; nullptr when none is.
    const char* getMissingMasterTable() const;
    // For a start that found its master data unusable: the local document versions go back to 0, in memory and in
    // the save when there is one, so that the next start downloads every document again.
    void forgetMasterVersions();
    // After master data is loaded: restores the daily video allowance of a first start, then repairs the save.
    void initUserDataWithMasterData();
    // Brings every user value the rules read back within its range (GameManagerRepair.cpp lists them), with a log
    // line for each one moved; the changed rows are marked for the next save.
    void repairUserData();
    // The day's video allowance: the count of the first video-count condition (ascending id) whose period holds
    // now, else "maxDailyPlayVideoAdCount". Changes nothing.
    int getDailyVideoAllowance() const;
    void recoverVideoCount();
    void recoverVideoCountIfPossible();

    // A medal earned now (a new row from the first values: acquired, new, now), saved by the end of the frame; one
    // already there stays as it is.
    void addUserMedal(int medalId);
    // Writes every marked row of the user tables, the status row and the time-verification row in one transaction,
    // each table through one statement prepared for it. On failure nothing of this save reaches the file, the rows
    // stay marked for the next try, and false is returned.
    // A failed save tells the player once (kSaveFailedMessage; not again until a save has gone through) and is
    // tried again kSaveRetrySeconds later, and after that until one succeeds.
    bool saveData();
    static constexpr const char* kSaveFailedMessage =
        "データを保存できませんでした。端末の空き容量を確かめてください。保存はこのあと自動でやり直します。";
    static constexpr float kSaveRetrySeconds = 30.0f;
    static constexpr const char* kSaveRetryKey = "GameManager::saveRetry";
    bool isSaveFailureReported() const { return m_saveFailureReported; }
    // Something a player would hate to lose was just given or done (`what`, for the log): a purchase, a grant, a
    // first find of a kind, a medal, a trophy, a tutorial step. It is saved by the end of this frame, in one save
    // with everything else the frame changed however many come in it (a save in the middle of a pull would keep
    // half of the pull). With the frame loop stopped (the game in the background) it is saved at once.
    void saveSoon(const char* what);
    static constexpr const char* kSaveSoonKey = "GameManager::saveSoon";
    // The periodic save of the field: saveData when anything differs from what the last save wrote (a marked row
    // whose values changed, the status row apart from its two timestamps, the time-verification row); nothing at
    // all is written when nothing did. True when the file holds everything (written now, or nothing to write).
    bool saveChanges();

    // Lookups of the tuning tables; a missing key logs a warning and gives 0 / "".
    float getParameter(const std::string& key) const;
    std::string getWord(const std::string& key) const;

    // ---- Master containers ----
    MasterRecords::AnnounceMap& getAnnounceMap() { return m_announceMap; }
    MasterRecords::HumidityMap& getHumidityMap() { return m_humidityMap; }
    MasterRecords::InstalledApplicationMap& getInstalledApplicationMap() { return m_installedApplicationMap; }
    MasterRecords::LaboratoryMap& getLaboratoryMap() { return m_laboratoryMap; }
    MasterRecords::LocalNotificationMap& getLocalNotificationMap() { return m_localNotificationMap; }
    MasterRecords::MedalMap& getMedalMap() { return m_medalMap; }
    MasterRecords::ParameterMap& getParameterMap() { return m_parameterMap; }
    MasterRecords::PictorialBookMap& getPictorialBookMap() { return m_pictorialBookMap; }
    MasterRecords::SkinnySproutMap& getSkinnySproutMap() { return m_skinnySproutMap; }
    MasterRecords::TutorialMap& getTutorialMap() { return m_tutorialMap; }
    MasterRecords::WordMap& getWordMap() { return m_wordMap; }
    MasterRecords::BaseMap& getBaseMap() { return m_baseMap; }
    MasterRecords::DeviceConditionMap& getDeviceConditionMap() { return m_deviceConditionMap; }
    MasterRecords::ExistingSproutConditionMap& getExistingSproutConditionMap() { return m_existingSproutConditionMap; }
    MasterRecords::PriceMap& getPriceMap() { return m_priceMap; }
    MasterRecords::RankUpConditionMap& getRankUpConditionMap() { return m_rankUpConditionMap; }
    MasterRecords::RelativeFrequencyMap& getRelativeFrequencyMap() { return m_relativeFrequencyMap; }
    MasterRecords::TimeConditionMap& getTimeConditionMap() { return m_timeConditionMap; }
    MasterRecords::UnlockConditionMap& getUnlockConditionMap() { return m_unlockConditionMap; }
    MasterRecords::VideoCountConditionMap& getVideoCountConditionMap() { return m_videoCountConditionMap; }
    MasterRecords::FeverConditionMap& getFeverConditionMap() { return m_feverConditionMap; }
    MasterRecords::DateConditionMap& getDateConditionMap() { return m_dateConditionMap; }
    MasterRecords::RankingMap& getRankingMap() { return m_rankingMap; }
    // The server's version record, set by the loading scene after the version document is imported.
    const MasterRecords::Version& getServerVersion() const { return m_serverVersion; }
    void setServerVersion(const MasterRecords::Version& version) { m_serverVersion = version; }

    // ---- User containers ----
    // ---- User tables (a row changes through edit(id), which marks it for the save) ----
    Table<UserRecords::UserMedal>& getUserMedalMap() { return m_userMedalMap; }
    Table<UserRecords::UserRanking>& getUserRankingMap() { return m_userRankingMap; }
    Table<UserRecords::UserFieldStatus>& getUserFieldStatusMap() { return m_userFieldStatusMap; }
    Table<UserRecords::UserSprout>& getUserSproutMap() { return m_userSproutMap; }  // by sproutId
    Table<UserRecords::UserDateConditionSprout>& getUserDateConditionSproutMap() {
        return m_userDateConditionSproutMap;
    }
    Table<UserRecords::UserDateConditionSproutGroup>& getUserDateConditionSproutGroupMap() {
        return m_userDateConditionSproutGroupMap;
    }
    // The one row of the time check, written with every save.
    UserRecords::UserVerifiedTime& getUserVerifiedTime() { return m_userVerifiedTime; }

    // ---- User status (the userStatus row) ----
    // The row itself, as the rules are handed it.
    UserRecords::UserStatus& getStatus() { return m_status; }
    int getMoistLevel() const { return m_status.moistLevel; }
    void setMoistLevel(int v) { m_status.moistLevel = v; }
    float getMoistPercent() const { return m_status.moistPercent; }
    void setMoistPercent(float v) { m_status.moistPercent = v; }
    int getSprayCount() const { return m_status.sprayCount; }
    void setSprayCount(int v) { m_status.sprayCount = v; }
    long getLastUpdateTime() const { return m_status.lastUpdateTime; }
    void setLastUpdateTime(long v) { m_status.lastUpdateTime = v; }
    uint64_t getYen() const { return m_status.yen; }
    void setYen(uint64_t v) { m_status.yen = v; }
    uint64_t getTotalYen() const { return m_status.totalYen; }
    void setTotalYen(uint64_t v) { m_status.totalYen = v; }
    bool getVerifiedTimeResult() const { return m_status.verifiedTimeResult; }
    void setVerifiedTimeResult(bool v) { m_status.verifiedTimeResult = v; }
    int getTotalSprayCount() const { return m_status.totalSprayCount; }
    void setTotalSprayCount(int v) { m_status.totalSprayCount = v; }
    int getFeverCount() const { return m_status.feverCount; }
    void setFeverCount(int v) { m_status.feverCount = v; }
    long getLastRandomFeverHappenedAt() const { return m_status.lastRandomFeverHappenedAt; }
    void setLastRandomFeverHappenedAt(long v) { m_status.lastRandomFeverHappenedAt = v; }
    int getLastBookSproutId() const { return m_status.lastBookSproutId; }
    void setLastBookSproutId(int v) { m_status.lastBookSproutId = v; }
    int getLastMedalId() const { return m_status.lastMedalId; }
    void setLastMedalId(int v) { m_status.lastMedalId = v; }
    int getLaboratoryGrade() const { return m_status.laboratoryGrade; }
    void setLaboratoryGrade(int v) { m_status.laboratoryGrade = v; }
    bool getIsDailyShare() const { return m_status.isDailyShare; }
    void setIsDailyShare(bool v) { m_status.isDailyShare = v; }
    long getDailyShareRecoverTime() const { return m_status.dailyShareRecoverTime; }
    void setDailyShareRecoverTime(long v) { m_status.dailyShareRecoverTime = v; }
    int getShareCount() const { return m_status.shareCount; }
    void setShareCount(int v) { m_status.shareCount = v; }
    int getAvailableVideoCount() const { return m_status.availableVideoCount; }
    void setAvailableVideoCount(int v) { m_status.availableVideoCount = v; }
    bool getSettingNotification() const { return m_status.settingNotification; }
    void setSettingNotification(bool v) { m_status.settingNotification = v; }
    const std::string& getReviewVersion() const { return m_status.reviewVersion; }
    void setReviewVersion(const std::string& v) { m_status.reviewVersion = v; }
    int getVersionGame() const { return m_status.versionGame; }
    void setVersionGame(int v) { m_status.versionGame = v; }
    int getVersionSprout() const { return m_status.versionSprout; }
    void setVersionSprout(int v) { m_status.versionSprout = v; }
    int getVersionSproutEvent() const { return m_status.versionSproutEvent; }
    void setVersionSproutEvent(int v) { m_status.versionSproutEvent = v; }
    long getGameStartTime() const { return m_status.gameStartTime; }
    void setGameStartTime(long v) { m_status.gameStartTime = v; }
    long getLastPlayedAt() const { return m_status.lastPlayedAt; }
    void setLastPlayedAt(long v) { m_status.lastPlayedAt = v; }
    long getLastSproutPickTime() const { return m_status.lastSproutPickTime; }
    void setLastSproutPickTime(long v) { m_status.lastSproutPickTime = v; }
    int getContinuousHarvestDates() const { return m_status.continuousHarvestDates; }
    void setContinuousHarvestDates(int v) { m_status.continuousHarvestDates = v; }
    int getPickCountOnTheDay() const { return m_status.pickCountOnTheDay; }
    void setPickCountOnTheDay(int v) { m_status.pickCountOnTheDay = v; }
    int getBgmVolume() const { return m_status.bgmVolume; }
    void setBgmVolume(int v) { m_status.bgmVolume = v; }
    int getSeVolume() const { return m_status.seVolume; }
    void setSeVolume(int v) { m_status.seVolume = v; }
    int getTutorialStep() const { return m_status.tutorialStep; }
    // A step of the lessons done is saved by the end of the frame (saveSoon).
    void setTutorialStep(int v) {
        if (v == m_status.tutorialStep) return;
        m_status.tutorialStep = v;
        saveSoon("a tutorial step");
    }

    // A fever given and not begun when the game last saved (saveData keeps it from the scene flags).
    int getPendingFever() const { return m_status.pendingFever; }

    // Drops the instance, so the next getInstance starts as a fresh process would (tests; invalidates pointers).
    static void resetForTesting();

private:
    // Reporting a failed save once and scheduling the retry; clearing both after one that went through.
    void afterSave(bool saved);
    // Calls `f` with each user table in the order the save writes them, the status row between the rankings and
    // the holes (`status` is called there).
    template <class F, class Status>
    void forEachUserTable(F&& f, Status&& status) {
        f(m_userMedalMap);
        f(m_userRankingMap);
        status();
        f(m_userFieldStatusMap);
        f(m_userSproutMap);
        f(m_userDateConditionSproutMap);
        f(m_userDateConditionSproutGroupMap);
    }
    // Whether the status row differs from the last one written, leaving out lastPlayedAt and lastUpdateTime (each
    // save stamps them anew).
    bool statusDiffersFromWritten() const;
    // The pendingFever the save holds for the fever flags now (UserRecords::kPendingFever).
    static int owedFever();
    GameManager();
    GameManager(const GameManager&) = delete;
    GameManager& operator=(const GameManager&) = delete;

    static GameManager* m_mySingleton;

    MasterRecords::AnnounceMap m_announceMap;
    MasterRecords::HumidityMap m_humidityMap;
    MasterRecords::InstalledApplicationMap m_installedApplicationMap;
    MasterRecords::LaboratoryMap m_laboratoryMap;
    MasterRecords::LocalNotificationMap m_localNotificationMap;
    MasterRecords::MedalMap m_medalMap;
    MasterRecords::ParameterMap m_parameterMap;
    MasterRecords::PictorialBookMap m_pictorialBookMap;
    MasterRecords::SkinnySproutMap m_skinnySproutMap;
    MasterRecords::TutorialMap m_tutorialMap;
    MasterRecords::WordMap m_wordMap;
    MasterRecords::BaseMap m_baseMap;
    MasterRecords::DeviceConditionMap m_deviceConditionMap;
    MasterRecords::ExistingSproutConditionMap m_existingSproutConditionMap;
    MasterRecords::PriceMap m_priceMap;
    MasterRecords::RankUpConditionMap m_rankUpConditionMap;
    MasterRecords::RelativeFrequencyMap m_relativeFrequencyMap;
    MasterRecords::TimeConditionMap m_timeConditionMap;
    MasterRecords::UnlockConditionMap m_unlockConditionMap;
    MasterRecords::VideoCountConditionMap m_videoCountConditionMap;
    MasterRecords::FeverConditionMap m_feverConditionMap;
    MasterRecords::DateConditionMap m_dateConditionMap;
    MasterRecords::RankingMap m_rankingMap;
    MasterRecords::Version m_serverVersion;

    Table<UserRecords::UserMedal> m_userMedalMap;
    Table<UserRecords::UserRanking> m_userRankingMap;
    Table<UserRecords::UserFieldStatus> m_userFieldStatusMap;
    Table<UserRecords::UserSprout> m_userSproutMap;
    Table<UserRecords::UserDateConditionSprout> m_userDateConditionSproutMap;
    Table<UserRecords::UserDateConditionSproutGroup> m_userDateConditionSproutGroupMap;
    UserRecords::UserVerifiedTime m_userVerifiedTime;
    // What the last save that went through wrote, row by row: the periodic save writes only what differs.
    std::map<std::pair<DatabaseSchema::kTable, int>, std::vector<DatabaseSchema::Value>> m_writtenRows;
    std::vector<DatabaseSchema::Value> m_writtenStatus;
    std::vector<DatabaseSchema::Value> m_writtenVerifiedTime;

    UserRecords::UserStatus m_status;  // read by initialize, written by saveData with the marked rows

    std::string m_appVersion;
    bool m_saveFailureReported = false;
    bool m_hasFinishedInitialization = false;
    static uint64_t s_revisions;  // the sequence of the master revisions
    uint64_t m_masterRevision = ++s_revisions;
};
