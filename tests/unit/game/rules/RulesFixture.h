// The rules tests' common ground: a fresh game state with a small catalogue of real master records built in code,
// a fixed clock in a fixed time zone, a fixed seed, and no host methods registered. Each test adds what it needs.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "Manager/GameManager.h"
#include "Manager/MedalManager.h"
#include "Manager/RankingManager.h"
#include "Manager/SensorManager.h"
#include "TempDir.h"
#include "engine/Clock.h"
#include "engine/FileUtils.h"
#include "engine/HostBridge.h"
#include "engine/Random.h"
#include "native/LobiNativeBridge.h"
#include "util/GameUtil.h"
#include "util/TimeCheckSource.h"
#include "util/TimeUtil.h"

namespace rulestest {

// Seconds since the epoch of a local time in the current TZ.
inline long localTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    std::tm fields{};
    // std::tm counts years from 1900 and months from 0, so May 2024 is stored as 124 and 4.
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // A negative value lets mktime work out for itself whether summer time applies.
    fields.tm_isdst = -1;
    // mktime reads the fields in the zone in force now, so call setZone first. The same arguments
    // give a value nine hours smaller under JST-9 than under UTC0.
    return static_cast<long>(std::mktime(&fields));
}

inline void setZone(const char* tz) {
    setenv("TZ", tz, 1);
    // Makes the C library take up the new TZ value.
    tzset();
}

// The time stands still until the next setClock, or until TearDown returns to the system clock.
inline void setClock(long t) { engine::WallClock::setFixed(static_cast<double>(t)); }

class RulesTest : public ::testing::Test {
public:
    void SetUp() override {
        // POSIX offsets count westward, so JST-9 is nine hours ahead of UTC. It has to precede the
        // localTime call below.
        setZone("JST-9");
        // Stored settings (the clock check keeps a little there) go to this case's own folder.
        engine::FileUtils::getInstance()->setWritablePath(settingsDir.path());
        engine::HostBridge::getInstance().unregisterAll();
        // The reset comes before getInstance, so gm is taken from the fresh state, and before the
        // build methods, which fill it.
        GameManager::resetForTesting();
        gm = GameManager::getInstance();
        MedalManager::getInstance()->reset();
        RankingManager::getInstance()->reset();
        SensorManager::getInstance()->reset();
        // A test may end with a request unanswered. Its callback can hold references to that
        // test's locals, so it must not survive into the next case.
        NativeExt::LobiNativeBridge::clearPending();
        VDUtil::TimeUtil::setTimeServerUrl("");
        // In seconds: the clock tests accept a server 20 s away and refuse one 7200 s away.
        VDUtil::TimeUtil::setTimeTolerance(300);
        VDUtil::TimeCheckSource::setFetcher({});
        VDUtil::GameUtil::setCheatPopupHandler({});
        // The same seed makes random draws repeat from run to run.
        engine::Random::seed(20240510);
        now = localTime(2024, 5, 10, 12, 0, 0);
        setClock(now);
        gm->setAppVersion("2.1.0.0");
        buildMasterData();
        buildStatus();
    }

    void TearDown() override {
        // Handlers can capture the test object or its locals, so they go before either is
        // destroyed.
        engine::HostBridge::getInstance().unregisterAll();
        engine::WallClock::useSystem();
    }

    void buildMasterData() {
        auto& p = gm->getParameterMap();
        p["minGrowthWater"] = 100;
        p["maxGrowthWater"] = 100;
        p["germinationWater"] = 30;
        p["waterIntake"] = 600;
        // These two ids must match the kinds added at the end of this method.
        p["skinnyBeanSproutId"] = 90;
        p["reviewBonusBeanSproutId"] = 80;
        p["humidityLevelUpThreshold"] = 4;
        p["decreaseMoistIntervalAfterSpray"] = 3;
        p["maxSprayCount"] = 20;
        p["sprayRecoveryInterval"] = 60000;
        p["videoRecoveryCount"] = 5;
        p["feverTime"] = 10000;
        p["randomFeverProbability"] = 0;
        p["randomFeverInterval"] = 600;
        p["delayStartFever"] = 1;
        p["startTutorialFeverCount"] = 5;
        p["maxFarmCount"] = 17;
        // In seconds; the ranking tests count on a pull 60 s before an event's end being sent at
        // once.
        p["rankingInterval"] = 60;
        p["timezone"] = 900;
        p["maxDailyPlayVideoAdCount"] = 3;

        // Tests compare whole strings made from these words, such as "10日", so changing one
        // changes the expected texts.
        auto& w = gm->getWordMap();
        w["monthText"] = "月";
        w["dayText"] = "日";
        w["hourText"] = "時間";
        w["minuteText"] = "分";
        w["lessThanOneMinute"] = "1分未満";
        w["rankingUnit"] = "位";

        // Levels 2..5 last 600 s each when full; level 1 is dry.
        for (int level = 1; level <= 5; ++level) {
            MasterRecords::Humidity h;
            h.id = level;
            h.name = "level" + std::to_string(level);
            h.runTime = 600000;
            // Level 2 gets 20 and level 5 gets 50.
            h.water = level == 1 ? 0.0f : 10.0f * static_cast<float>(level);
            gm->getHumidityMap()[level] = h;
        }
        for (int grade = 1; grade <= 3; ++grade) {
            MasterRecords::Laboratory lab;
            lab.id = grade;
            lab.name = "lab" + std::to_string(grade);
            lab.baseSellingPrice = 1000 * grade;
            gm->getLaboratoryMap()[grade] = lab;
        }
        // Kind 1 is the only one with a weight; the others stay at zero until a test calls
        // setWeight.
        addKind(1, 10);
        addKind(2, 0);
        addKind(3, 0);
        addKind(80, 0);  // review bonus
        addKind(90, 0);  // skinny
    }

    void buildStatus() {
        gm->setMoistLevel(3);
        gm->setMoistPercent(100);
        gm->setSprayCount(10);
        gm->setLastUpdateTime(-1);
        gm->setLaboratoryGrade(1);
        gm->setReviewVersion("2.1.0.0");
        gm->setTutorialStep(0);
    }

    // A kind with weight `weight` at every grade, price 10 * id at rank 1.
    MasterRecords::Base& addKind(int sproutId, int weight) {
        MasterRecords::Base base;
        base.id = sproutId;
        base.sproutId = sproutId;
        base.name = "kind" + std::to_string(sproutId);
        base.minLaboratoryGrade = 1;
        base.minimumRank = 1;
        base.maximumRank = 5;
        base.androidVersion = "1.0.0.0";
        gm->getBaseMap()[sproutId] = base;
        setWeight(sproutId, weight);
        // Kind 2 at rank 3 costs 10 * 2 * 3 = 60.
        for (int rank = 1; rank <= 5; ++rank) gm->getPriceMap()[sproutId][rank] = 10 * sproutId * rank;
        // Refers to the stored copy, so a test can adjust the kind after adding it.
        return gm->getBaseMap()[sproutId];
    }

    // Replaces the whole row, giving all three laboratory grades the same weight.
    void setWeight(int sproutId, int weight) {
        MasterRecords::RelativeFrequency row;
        row.id = sproutId;
        row.sproutId = sproutId;
        row.grade1 = row.grade2 = row.grade3 = weight;
        gm->getRelativeFrequencyMap()[sproutId] = row;
    }

    UserRecords::UserSprout& addUserSprout(int sproutId, int count, long lastIntervalTime = 0) {
        UserRecords::UserSprout record;
        record.id = sproutId;
        record.sproutId = sproutId;
        record.count = count;
        record.rank = 1;
        record.lastIntervalTime = lastIntervalTime;
        record.lastDateConditionId = -1;
        return gm->getUserSproutMap().edit(sproutId) = record;
    }

    void addTutorialStep(int id, const std::string& key) {
        MasterRecords::Tutorial step;
        step.id = id;
        step.key = key;
        // Steps are keyed by their text, not by their id.
        gm->getTutorialMap()[key] = step;
    }

    // Makes the device clock untrusted: it stands before the last verified time.
    void distrustClock() { gm->getUserVerifiedTime().lastVerifiedTime = now + 3600; }

    // Whether the row is marked for the next save.
    template <class Record>
    static bool isMarked(const Table<Record>& table, int id) {
        return table.changed().count(id) != 0;
    }

    // GoogleTest creates a new fixture object for each test, which gives each its own folder.
    sprout::test::TempDir settingsDir;
    GameManager* gm = nullptr;
    // The starting instant, 10 May 2024 12:00 in Tokyo. It does not follow setClock, so a test can
    // return to it.
    long now = 0;
};

}  // namespace rulestest
