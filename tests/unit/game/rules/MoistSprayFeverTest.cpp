// Moisture up and down, the spray stock and its recoveries, and fevers: the chance on a pull, the tutorial fever,
// the reserved fever, and a fever's life on the field.
#include <gtest/gtest.h>

#include <vector>

#include "Manager/SceneFlags.h"
#include "RulesFixture.h"
#include "Manager/MedalManager.h"
#include "rules/Fever.h"
#include "Manager/GameRules.h"
#include "rules/Field.h"
#include "rules/Moist.h"
#include "rules/Spray.h"

using namespace rulestest;

namespace {

constexpr float kFrame = 1.0f / 30.0f;

class MoistSprayFeverTest : public RulesTest {
protected:
    // Past the lesson of the first fever, with every pull winning the fever roll and no random fever for a long time.
    void letEveryPullRollAFever() {
        addTutorialStep(1, "fever1");
        gm->setTutorialStep(1);
        gm->getParameterMap()["randomFeverProbability"] = 100;
        gm->setLastRandomFeverHappenedAt(0);
    }
};

TEST_F(MoistSprayFeverTest, SpraysFillLevels) {
    Moist moist(GameRules::context());
    gm->setMoistLevel(3);
    gm->setMoistPercent(60);
    EXPECT_FALSE(moist.increaseMoist());
    EXPECT_FLOAT_EQ(moist.getPercent(), 85);
    EXPECT_TRUE(moist.increaseMoist());
    EXPECT_EQ(moist.getLevel(), 4);
    EXPECT_FLOAT_EQ(moist.getPercent(), 10);
    gm->setMoistLevel(5);
    gm->setMoistPercent(90);
    EXPECT_FALSE(moist.increaseMoist());
    EXPECT_EQ(moist.getLevel(), 5);
    EXPECT_FLOAT_EQ(moist.getPercent(), 100);
    gm->setMoistLevel(1);
    EXPECT_TRUE(moist.increaseMoist());
    EXPECT_EQ(moist.getLevel(), 2);
    EXPECT_FLOAT_EQ(moist.getPercent(), 25);
}

TEST_F(MoistSprayFeverTest, MoistureRunsDownAcrossLevels) {
    Moist moist(GameRules::context());
    struct Case {
        int level;
        float percent;
        float seconds;
        bool changed;
        int endLevel;
        float endPercent;
    };
    const std::vector<Case> cases = {
        {2, 50, 400, true, 1, 100}, {2, 50, 200, false, 2, 100.0f / 6.0f},
        {4, 50, 300, true, 3, 100}, {4, 50, 1500, true, 1, 100},
        {5, 100, 0, false, 5, 100}, {1, 100, 5000, false, 1, 100},
    };
    for (const auto& c : cases) {
        gm->setMoistLevel(c.level);
        gm->setMoistPercent(c.percent);
        EXPECT_EQ(moist.decreaseMoist(c.seconds), c.changed) << c.level << "/" << c.seconds;
        EXPECT_EQ(moist.getLevel(), c.endLevel) << c.level << "/" << c.seconds;
        EXPECT_NEAR(moist.getPercent(), c.endPercent, 0.01) << c.level << "/" << c.seconds;
    }
    // After an absence; never when the clock stands before the last save.
    gm->setMoistLevel(3);
    gm->setMoistPercent(100);
    gm->setLastUpdateTime(now - 600);
    moist.applyBackgroundDecrease();
    EXPECT_EQ(moist.getLevel(), 2);
    gm->setLastUpdateTime(now + 600);
    moist.applyBackgroundDecrease();
    EXPECT_EQ(moist.getLevel(), 2);
}

TEST_F(MoistSprayFeverTest, SprayStock) {
    Spray spray(GameRules::context());
    gm->setSprayCount(1);
    EXPECT_TRUE(spray.decreaseCount());
    EXPECT_TRUE(spray.getButtonPushed());
    EXPECT_EQ(gm->getTotalSprayCount(), 1);
    spray.setButtonPushed(false);
    EXPECT_FALSE(spray.decreaseCount());
    EXPECT_FALSE(spray.getButtonPushed());
    EXPECT_EQ(gm->getTotalSprayCount(), 1);
    EXPECT_EQ(spray.getTimeRemainingToFullRecovery(), 20);
    gm->setSprayCount(19);
    EXPECT_TRUE(spray.increaseCount());
    EXPECT_FALSE(spray.increaseCount());
    gm->setSprayCount(200);  // a first game starts above the ceiling
    EXPECT_EQ(spray.getTimeRemainingToFullRecovery(), -180);
    EXPECT_FALSE(spray.increaseCount());
    spray.recoverSprayCountByVideo();
    EXPECT_EQ(spray.getCount(), 20);
    gm->setSprayCount(3);
    spray.recoverSprayCountByVideo();
    EXPECT_EQ(spray.getCount(), 8);
    spray.resetSprayCount();
    EXPECT_EQ(spray.getCount(), 20);
}

// The field's reward for a watched video, which the footer and the balance simulator both grant.
TEST_F(MoistSprayFeverTest, AWatchedVideoSpendsOneOfTheDayAndRefillsSprays) {
    Field field(GameRules::context());
    gm->setAvailableVideoCount(2);
    gm->setSprayCount(3);
    EXPECT_EQ(field.grantVideoReward(), 1);
    EXPECT_EQ(gm->getAvailableVideoCount(), 1);
    EXPECT_EQ(gm->getSprayCount(), 8);
    EXPECT_EQ(field.grantVideoReward(), 0);
    EXPECT_EQ(gm->getSprayCount(), 13);
    // A reward that comes in after the day's last video still refills, and the count stays at none.
    EXPECT_EQ(field.grantVideoReward(), 0);
    EXPECT_EQ(gm->getAvailableVideoCount(), 0);
    EXPECT_EQ(gm->getSprayCount(), 18);
}

TEST_F(MoistSprayFeverTest, RecoveryAfterAnAbsence) {
    Spray spray(GameRules::context());
    const std::vector<std::pair<double, int>> cases = {{0.9, 0}, {1.9, 0}, {2.5, 1}, {10.0, 9}, {100.0, 15}};
    for (const auto& [intervals, recovered] : cases) {
        gm->setSprayCount(5);
        gm->setLastUpdateTime(now - static_cast<long>(intervals * 60));
        spray.applyBackgroundRecovery();
        EXPECT_EQ(spray.getCount(), 5 + recovered) << intervals << " intervals";
    }
    gm->setSprayCount(5);
    gm->setLastUpdateTime(-1);
    spray.applyBackgroundRecovery();
    EXPECT_EQ(spray.getCount(), 5);
}

TEST_F(MoistSprayFeverTest, RandomFeverNeedsChanceClockTutorialAndInterval) {
    addTutorialStep(1, "fever1");
    gm->setTutorialStep(1);
    gm->getParameterMap()["randomFeverProbability"] = 100;
    gm->setLastRandomFeverHappenedAt(now - 600);
    {
        Fever fever(GameRules::context());
        EXPECT_TRUE(fever.canStartFever());
        gm->setLastRandomFeverHappenedAt(now - 599);
        EXPECT_FALSE(fever.canStartFever());
        gm->setLastRandomFeverHappenedAt(now - 600);
        SceneFlags::getInstance()->setFeverRequested(true);
        EXPECT_FALSE(fever.canStartFever());
        SceneFlags::getInstance()->setFeverRequested(false);
        distrustClock();
        EXPECT_FALSE(fever.canStartFever());
    }
    gm->getUserVerifiedTime().lastVerifiedTime = 0;
    gm->getParameterMap()["randomFeverProbability"] = 0;
    Fever never(GameRules::context());
    EXPECT_FALSE(never.canStartFever());
}

TEST_F(MoistSprayFeverTest, FeverConditionOverridesTheParametersWhileInPeriod) {
    MasterRecords::FeverCondition condition{3, 100, 0, "2024-05-01 00:00:00", "2024-05-31 00:00:00"};
    gm->getFeverConditionMap()[3] = condition;
    Fever fever(GameRules::context());
    EXPECT_EQ(fever.getProbability(), 100);
    EXPECT_EQ(fever.getInterval(), 0);
    gm->getFeverConditionMap()[3].end = "2024-05-09 00:00:00";
    Fever later(GameRules::context());
    EXPECT_EQ(later.getProbability(), 0);
    EXPECT_EQ(later.getInterval(), 600);
}

TEST_F(MoistSprayFeverTest, TutorialFeverBeforeTheStepIsDone) {
    addTutorialStep(1, "fever1");
    gm->setTutorialStep(0);
    gm->getParameterMap()["randomFeverProbability"] = 100;
    Fever fever(GameRules::context());
    addUserSprout(1, 4);
    EXPECT_FALSE(fever.canStartFever());  // a random fever waits for the step; 4 pulls are not enough
    addUserSprout(1, 5);
    EXPECT_TRUE(fever.canStartFever());
    gm->setTutorialStep(-5);  // neither finished nor due
    EXPECT_FALSE(fever.canStartFever());
}

TEST_F(MoistSprayFeverTest, FeverLifeOnTheField) {
    gm->getParameterMap()["randomFeverProbability"] = 100;
    gm->setLastRandomFeverHappenedAt(0);
    gm->getParameterMap()["waterIntake"] = 1200;
    Field field(GameRules::context());
    field.flushDelayed();
    ASSERT_EQ(field.getSprout(0).getGrowth(), 0);
    // Mature hole 1, pull it: the chance wins and the request follows "delayStartFever" later.
    field.getSprout(0).setGrowth(2);
    ASSERT_TRUE(field.touchHole(0));
    const auto result = field.pull(0);
    EXPECT_TRUE(result.feverTriggered);
    EXPECT_FALSE(SceneFlags::getInstance()->getFeverRequested());
    const int moistLevel = gm->getMoistLevel();
    field.update(0.5f);
    EXPECT_FALSE(SceneFlags::getInstance()->getFeverRequested());
    field.update(0.6f);
    EXPECT_EQ(gm->getFeverCount(), 1);
    EXPECT_EQ(field.getFever().getState(), Fever::kFeverRunning);
    EXPECT_FALSE(SceneFlags::getInstance()->getFeverRequested());
    // Fever water is 1200 per minute: every seed matures within the 10 s, skipping growth 1, and moisture stays.
    for (int i = 0; i < 250; ++i) field.update(1.0f / 30.0f);
    EXPECT_EQ(field.getFever().getState(), Fever::kFeverRunning);
    for (int h = 0; h < field.getHoleCount(); ++h) EXPECT_EQ(field.getSprout(h).getGrowth(), 2) << h;
    EXPECT_EQ(gm->getMoistLevel(), moistLevel);
    setClock(now + 12);
    for (int frames = 0; frames < 100 && field.getFever().getState() == Fever::kFeverRunning; ++frames) {
        field.update(1.0f / 30.0f);
    }
    EXPECT_EQ(field.getFever().getState(), Fever::kFeverEnding);
    EXPECT_EQ(gm->getLastRandomFeverHappenedAt(), now + 12);
    // The closing lasts as long as the scene's closing animation, 29 frames, and nothing grows meanwhile; the
    // fever medal is checked as it ends.
    MasterRecords::Medal medal;
    medal.id = medal.medalId = 30;
    medal.type = "totalFeverCount";
    medal.parameter1 = 1;
    gm->getMedalMap()[30] = medal;
    ASSERT_TRUE(field.touchHole(1));
    field.pull(1);
    const float seedWater = field.getSprout(1).getWater();
    for (int frame = 1; frame < 29; ++frame) {
        field.update(1.0f / 30.0f);
        ASSERT_EQ(field.getFever().getState(), Fever::kFeverEnding) << "frame " << frame;
    }
    EXPECT_EQ(field.getSprout(1).getWater(), seedWater);
    EXPECT_FALSE(MedalManager::getInstance()->hasAcquiredMedal(30));
    field.update(1.0f / 30.0f);
    EXPECT_EQ(field.getFever().getState(), Fever::kFeverNone);
    EXPECT_TRUE(MedalManager::getInstance()->hasAcquiredMedal(30));
    field.update(1.0f / 30.0f);
    EXPECT_GT(field.getSprout(1).getWater(), seedWater) << "growth goes on once the fever has closed";
}

// A finger pulls one ripe hole after another faster than "delayStartFever": the first pull that wins the chance
// asks for the fever, and the pulls behind it, while that request waits, must not ask again. One fever runs, it
// is counted once, and when it has closed the next random one still waits for "randomFeverInterval".
TEST_F(MoistSprayFeverTest, PullsWhileAFeverRequestWaitsDoNotAskForAnother) {
    letEveryPullRollAFever();
    Field field(GameRules::context());
    field.flushDelayed();
    for (int h = 0; h < field.getHoleCount(); ++h) field.getSprout(h).setGrowth(2);
    int triggered = 0;
    for (int h = 0; h < 4; ++h) {
        ASSERT_TRUE(field.touchHole(h));
        triggered += field.pull(h).feverTriggered;
        field.update(0.2f);  // 0.2 s from one pull to the next, within the 1 s delay
    }
    EXPECT_EQ(triggered, 1) << "only the first pull's chance starts a fever";
    int fevers = 0;
    int previous = Fever::kFeverNone;
    for (int frame = 0; frame < 30 * 40; ++frame) {
        field.update(kFrame);
        setClock(now + (frame + 1) / 30);
        const int state = field.getFever().getState();
        fevers += previous == Fever::kFeverNone && state == Fever::kFeverRunning;
        previous = state;
    }
    EXPECT_EQ(fevers, 1);
    EXPECT_EQ(gm->getFeverCount(), 1);
    EXPECT_FALSE(SceneFlags::getInstance()->getFeverRequested());
    // Pulls after the fever, inside the interval, roll no fever.
    ASSERT_TRUE(field.touchHole(5));
    EXPECT_FALSE(field.pull(5).feverTriggered);
}

// A fever that starts by another way (a share reward) while a pull's request waits: the request comes due during
// that fever and asks for nothing, so no second fever follows the first at once.
TEST_F(MoistSprayFeverTest, ARequestDueDuringAFeverIsTheFeverThatRuns) {
    letEveryPullRollAFever();
    Field field(GameRules::context());
    field.flushDelayed();
    field.getSprout(0).setGrowth(2);
    ASSERT_TRUE(field.touchHole(0));
    ASSERT_TRUE(field.pull(0).feverTriggered);
    Fever::reserveFever(GameRules::context());
    ASSERT_TRUE(Fever::releaseReservedFever(GameRules::context()));
    field.update(kFrame);
    ASSERT_EQ(field.getFever().getState(), Fever::kFeverRunning);
    field.update(1.0f);  // the pull's request comes due
    EXPECT_FALSE(SceneFlags::getInstance()->getFeverRequested());
    EXPECT_EQ(gm->getFeverCount(), 0) << "the share's fever is not counted as a pull's";
}

// A field that goes while a pull's request waits (another scene, or a kill and the save's held fever after a
// restart) leaves the request held; the next field asks for it at once, and it is counted once.
TEST_F(MoistSprayFeverTest, ARequestHeldWhenTheFieldWentIsAskedForByTheNextField) {
    letEveryPullRollAFever();
    {
        Field field(GameRules::context());
        field.flushDelayed();
        field.getSprout(0).setGrowth(2);
        ASSERT_TRUE(field.touchHole(0));
        ASSERT_TRUE(field.pull(0).feverTriggered);
        field.update(0.2f);
    }
    ASSERT_TRUE(SceneFlags::getInstance()->getFeverHeld());
    ASSERT_EQ(gm->getFeverCount(), 0);
    Field next(GameRules::context());
    EXPECT_FALSE(SceneFlags::getInstance()->getFeverHeld());
    EXPECT_TRUE(SceneFlags::getInstance()->getFeverRequested());
    EXPECT_EQ(gm->getFeverCount(), 1);
    next.update(kFrame);
    EXPECT_EQ(next.getFever().getState(), Fever::kFeverRunning);
    next.update(1.0f);
    EXPECT_EQ(gm->getFeverCount(), 1) << "counted once";
}

TEST_F(MoistSprayFeverTest, ReservedFeverWaitsForThePopupAndTheTutorial) {
    Field field(GameRules::context());
    Fever::reserveFever(GameRules::context());
    field.update(0.1f);
    EXPECT_EQ(field.getFever().getState(), Fever::kFeverNone);
    EXPECT_TRUE(Fever::releaseReservedFever(GameRules::context()));
    EXPECT_FALSE(Fever::releaseReservedFever(GameRules::context()));
    field.setTutorialPopupShown(true);
    field.update(0.1f);
    EXPECT_EQ(field.getFever().getState(), Fever::kFeverNone);
    field.setTutorialPopupShown(false);
    field.update(0.1f);
    EXPECT_EQ(field.getFever().getState(), Fever::kFeverRunning);
    EXPECT_FLOAT_EQ(field.getFever().getRemaining(), 10.0f - 0.1f);
}

TEST_F(MoistSprayFeverTest, FieldRunsMoistureDownOnlyAfterThePostSprayPause) {
    addTutorialStep(1, "spray4");
    gm->setTutorialStep(1);
    Field field(GameRules::context());
    ASSERT_TRUE(field.fireSpray());
    const float percent = gm->getMoistPercent();
    for (int i = 0; i < 90; ++i) field.update(1.0f / 30.0f);  // exactly 3 s: not yet above the pause
    EXPECT_NEAR(gm->getMoistPercent(), percent, 0.2f);
    for (int i = 0; i < 120; ++i) field.update(1.0f / 30.0f);
    EXPECT_LT(gm->getMoistPercent(), percent - 0.2f);
    // Until the spray tutorial's last step the field stays as moist as it is.
    gm->setTutorialStep(0);
    const float held = gm->getMoistPercent();
    for (int i = 0; i < 300; ++i) field.update(1.0f / 30.0f);
    EXPECT_FLOAT_EQ(gm->getMoistPercent(), held);
}

TEST_F(MoistSprayFeverTest, FieldSprayRaisesMoistureWhateverTheStock) {
    struct Case {
        int stock;
        bool fromStock;
        int stockAfter;
        int totalAfter;
    };
    const std::vector<Case> cases = {{1, true, 0, 1}, {0, false, 0, 0}};
    for (const auto& c : cases) {
        SetUp();
        addTutorialStep(1, "medal1");
        gm->setTutorialStep(1);
        MasterRecords::Medal medal;
        medal.id = medal.medalId = 7;
        medal.type = "beat337";
        medal.parameter1 = 0.1f;
        medal.parameter2 = 10.0f;
        gm->getMedalMap()[7] = medal;
        gm->setSprayCount(c.stock);
        gm->setMoistLevel(3);
        gm->setMoistPercent(60);
        Field field(GameRules::context());
        field.update(0.5f);
        EXPECT_EQ(field.fireSpray(), c.fromStock) << c.stock;
        EXPECT_EQ(gm->getSprayCount(), c.stockAfter) << c.stock;
        EXPECT_EQ(gm->getTotalSprayCount(), c.totalAfter) << c.stock;
        EXPECT_EQ(field.getSpray().getButtonPushed(), c.fromStock) << c.stock;
        EXPECT_FLOAT_EQ(gm->getMoistPercent(), 85) << c.stock;
        EXPECT_FLOAT_EQ(field.getPostSprayClock(), 0) << c.stock;
        // The spray-fired medal check ran: the press interval reached the rhythm buffer.
        EXPECT_EQ(SceneFlags::getInstance()->getBeatIntervals().size(), 1u) << c.stock;
    }
}

TEST_F(MoistSprayFeverTest, FieldRecoversASprayPerInterval) {
    gm->setSprayCount(0);
    Field field(GameRules::context());
    for (int i = 0; i < 30 * 61; ++i) field.update(1.0f / 30.0f);
    EXPECT_EQ(gm->getSprayCount(), 1);
    EXPECT_FALSE(field.fireSpray() && field.fireSpray());
    EXPECT_EQ(gm->getSprayCount(), 0);
}

}  // namespace
