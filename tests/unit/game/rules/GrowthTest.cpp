// Growth of a hole, the absence catch-up (background water or a skinny sprout) and what a pull records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Manager/GameManager.h"
#include "RulesFixture.h"
#include "Manager/GameRules.h"
#include "rules/Sprout.h"

using namespace rulestest;

namespace {

class GrowthTest : public RulesTest {};

// An observer that counts what the sprout told it.
class CountingObserver : public Sprout::Observer {
public:
    int germinations = 0;
    int maturings = 0;

    void observe(const Sprout&) override {}
    void onGerminated() override { ++germinations; }
    void onMatured() override { ++maturings; }
    void onGrownSkinny() override {}
};

TEST_F(GrowthTest, MaxWaterIsDrawnBetweenTheBounds) {
    gm->getParameterMap()["minGrowthWater"] = 90;
    gm->getParameterMap()["maxGrowthWater"] = 92.9f;
    Sprout sprout(GameRules::context());
    std::vector<int> seen(3, 0);
    for (int i = 0; i < 300; ++i) {
        const int w = sprout.generateMaxWater();
        ASSERT_GE(w, 90);
        ASSERT_LE(w, 92);
        ++seen[static_cast<size_t>(w - 90)];
    }
    for (int count : seen) EXPECT_GT(count, 0);
}

TEST_F(GrowthTest, SeedSproutsThenMaturesIntoTheDrawnKind) {
    Sprout sprout(GameRules::context());
    CountingObserver told;
    sprout.setObserver(&told);
    ASSERT_EQ(sprout.getMaxWater(), 100.0f);
    // Level 3 drinks 30 per minute: 2 minutes bring 60, not yet within 30 of 100.
    EXPECT_FALSE(sprout.growSprout(3, 120, false));
    EXPECT_EQ(sprout.getGrowth(), 0);
    EXPECT_FALSE(sprout.growSprout(3, 40, false));  // 80 > 100 - 30
    EXPECT_EQ(sprout.getGrowth(), 1);
    EXPECT_EQ(told.germinations, 1);
    EXPECT_TRUE(sprout.growSprout(3, 41, false));  // 100.5: mature and touchable at once
    EXPECT_EQ(sprout.getGrowth(), 2);
    EXPECT_TRUE(sprout.isTouchable());
    EXPECT_EQ(sprout.getWater(), 100.0f);
    EXPECT_EQ(sprout.getSproutId(), 1);
    EXPECT_EQ(told.maturings, 1);
    const auto& record = gm->getUserSproutMap().get(1);
    EXPECT_EQ(record.count, 0);
    EXPECT_EQ(record.rank, 1);
    EXPECT_EQ(record.lastIntervalTime, now);
    EXPECT_EQ(record.lastDateConditionId, -1);
    EXPECT_TRUE(isMarked(gm->getUserSproutMap(), 1));
    EXPECT_FALSE(sprout.growSprout(3, 1000, false));
}

TEST_F(GrowthTest, DryFieldGivesNoWaterAndFeverSkipsGermination) {
    Sprout dry(GameRules::context());
    dry.growSprout(1, 10000, false);
    EXPECT_EQ(dry.getWater(), 0.0f);
    Sprout fever(GameRules::context());
    EXPECT_FALSE(fever.growSprout(1, 9, true));  // 600 per minute: 90, past germination, but no growth 1
    EXPECT_EQ(fever.getGrowth(), 0);
    EXPECT_TRUE(fever.growSprout(1, 2, true));
    EXPECT_EQ(fever.getGrowth(), 2);
}

TEST_F(GrowthTest, NothingToDrawLeavesTheOldKindMature) {
    setWeight(1, 0);
    Sprout sprout(GameRules::context());
    sprout.setSproutId(3);
    EXPECT_FALSE(sprout.growSprout(5, 1000, false));
    EXPECT_EQ(sprout.getGrowth(), 2);
    EXPECT_EQ(sprout.getSproutId(), 3);
    // Still harvestable: a miss must not leave the hole stuck where no finger can grab it.
    EXPECT_TRUE(sprout.isTouchable());
    EXPECT_TRUE(gm->getUserSproutMap().empty());
}

TEST_F(GrowthTest, AbsenceCatchUp) {
    // Moisture level 3 at 50 %: dry 300 s (level 3) + 600 s (level 2) after leaving, unless levels last longer.
    MasterRecords::SkinnySprout skinnyShort{1, 3600, 0};
    MasterRecords::SkinnySprout skinnyLong{2, 86400, 100};
    struct Case {
        const char* name;
        long away;
        int runTimeMs;
        bool skinny;
        float water;  // expected water after the catch-up, for a seed that started at 0
    };
    const std::vector<Case> cases = {
        {"0 s", 0, 600000, false, 0.0f},
        // One hour: level 3 is credited a whole level (600 s at 30/min) and level 2 too (600 s at 20/min).
        {"1 h, dries", 3600, 600000, false, 500.0f},
        {"3 days, dry field", 3 * 86400, 600000, true, 0.0f},
        // Levels of two days each: the field is still moist after three days, so no skinny sprout.
        {"3 days, moist field", 3 * 86400, 2 * 86400 * 1000, false, 100.0f},
    };
    for (const auto& c : cases) {
        SetUp();
        gm->getParameterMap()["maxGrowthWater"] = 1000;
        gm->getParameterMap()["minGrowthWater"] = 1000;
        gm->getSkinnySproutMap()[1] = skinnyShort;
        gm->getSkinnySproutMap()[2] = skinnyLong;
        for (auto& [level, h] : gm->getHumidityMap()) h.runTime = c.runTimeMs;
        gm->setMoistPercent(50);
        gm->setLastUpdateTime(now - c.away);
        if (std::string(c.name) == "3 days, moist field") {
            gm->getParameterMap()["maxGrowthWater"] = 100;
            gm->getParameterMap()["minGrowthWater"] = 100;
        }
        Sprout sprout(GameRules::context());
        sprout.applyAbsence();
        sprout.flushDelayedCalls();
        if (c.skinny) {
            EXPECT_EQ(sprout.getSproutId(), 90) << c.name;
            EXPECT_EQ(sprout.getGrowth(), 2) << c.name;
            EXPECT_TRUE(gm->getUserSproutMap().count(90)) << c.name;
        } else {
            EXPECT_EQ(sprout.getSproutId(), 1) << c.name;
            EXPECT_FLOAT_EQ(sprout.getWater(), c.water) << c.name;
        }
    }
}

TEST_F(GrowthTest, SkinnyChanceOfTheLongestQualifyingRowOnly) {
    gm->getSkinnySproutMap()[1] = {1, 0, 100};
    gm->getSkinnySproutMap()[2] = {2, 3600, 0};
    gm->setMoistLevel(1);
    gm->setLastUpdateTime(now - 3600);
    Sprout sprout(GameRules::context());
    EXPECT_FALSE(sprout.hasGrownIntoSkinnySprout());  // row 2 qualifies and rolls 0 %; row 1 is not tried
    gm->setLastUpdateTime(now - 3599);
    EXPECT_TRUE(sprout.hasGrownIntoSkinnySprout());
    gm->setLastUpdateTime(-1);
    EXPECT_FALSE(sprout.hasGrownIntoSkinnySprout());
    gm->setLastUpdateTime(now + 10);  // clock went back
    EXPECT_FALSE(sprout.hasGrownIntoSkinnySprout());
}

TEST_F(GrowthTest, CatchUpCallsAreStaggeredWithinTwoSeconds) {
    gm->setMoistLevel(5);
    gm->setLastUpdateTime(now - 86400);
    Sprout sprout(GameRules::context());
    sprout.applyBackgroundWater();
    EXPECT_TRUE(sprout.hasDelayedCalls());
    sprout.advanceDelayedCalls(2.0f);
    EXPECT_FALSE(sprout.hasDelayedCalls());
    EXPECT_EQ(sprout.getGrowth(), 2);
}

TEST_F(GrowthTest, PullCountsTheKindAndItsGroup) {
    MasterRecords::DateCondition condition;
    condition.id = 5;
    condition.sproutId = 3;
    condition.newSproutPopupGroupId = 9;
    gm->getDateConditionMap()[5] = condition;
    Sprout sprout(GameRules::context());
    sprout.setSproutId(3);
    sprout.setDateConditionId(5);
    sprout.setGrowth(2);
    sprout.setWater(100);
    sprout.pull();
    EXPECT_EQ(sprout.getGrowth(), 0);
    EXPECT_EQ(sprout.getWater(), 0.0f);
    EXPECT_EQ(sprout.getSproutId(), 3);
    const auto& record = gm->getUserSproutMap().get(3);
    EXPECT_EQ(record.count, 1);
    EXPECT_EQ(record.firstPickDate, now);
    EXPECT_EQ(gm->getUserDateConditionSproutGroupMap().get(9).count, 1);
    EXPECT_TRUE(isMarked(gm->getUserDateConditionSproutGroupMap(), 9));
    setClock(now + 100);
    sprout.setGrowth(2);
    sprout.pull();
    EXPECT_EQ(gm->getUserSproutMap().get(3).count, 2);
    EXPECT_EQ(gm->getUserSproutMap().get(3).firstPickDate, now);
    EXPECT_EQ(gm->getUserDateConditionSproutGroupMap().get(9).count, 2);
}

}  // namespace
