// Medal rules at their thresholds, the tutorial gate, the queue, and the rules that keep state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Manager/GameManager.h"
#include "Manager/MedalManager.h"
#include "Manager/SceneFlags.h"
#include "RulesFixture.h"
#include "Manager/GameRules.h"
#include "rules/Field.h"

using namespace rulestest;
using Check = MedalManager::kMedalCheckType;

namespace {

class MedalTest : public RulesTest {
public:
    void SetUp() override {
        RulesTest::SetUp();
        medals = MedalManager::getInstance();
    }
    void addMedal(int medalId, const std::string& type, float p1 = 0, float p2 = 0, float p3 = 0, float p4 = 0) {
        MasterRecords::Medal medal;
        medal.id = medalId;
        medal.medalId = medalId;
        medal.type = type;
        medal.parameter1 = p1;
        medal.parameter2 = p2;
        medal.parameter3 = p3;
        medal.parameter4 = p4;
        gm->getMedalMap()[medalId] = medal;
    }
    bool earns(Check type, float v1 = 0, float v2 = 0) {
        const size_t before = medals->getAcquiredMedalQueue().size();
        medals->updateMedalResult(type, v1, v2, 0);
        return medals->getAcquiredMedalQueue().size() > before;
    }
    void fillField(std::vector<int> kinds) {
        gm->getUserFieldStatusMap().clear();
        for (size_t i = 0; i < kinds.size(); ++i) {
            UserRecords::UserFieldStatus hole;
            hole.id = static_cast<int>(i) + 1;
            hole.sproutId = kinds[i];
            hole.growth = 2;
            gm->getUserFieldStatusMap().edit(hole.id) = hole;
        }
    }
    MedalManager* medals = nullptr;
};

TEST_F(MedalTest, CountRulesAtTheirThresholds) {
    struct Case {
        const char* type;
        Check check;
        std::function<void(MedalTest&, int)> setValue;  // sets the counted value
    };
    const std::vector<Case> cases = {
        {"totalSproutPickCount", Check::kCheckPick, [](MedalTest& t, int v) { t.addUserSprout(1, v); }},
        {"continuousHarvest", Check::kCheckPick, [](MedalTest& t, int v) { t.gm->setContinuousHarvestDates(v); }},
        {"pickCountOnTheDay", Check::kCheckPick, [](MedalTest& t, int v) { t.gm->setPickCountOnTheDay(v); }},
        {"totalSprayPushCount", Check::kCheckSprayFired, [](MedalTest& t, int v) { t.gm->setTotalSprayCount(v); }},
        {"researchLaboGrade", Check::kCheckLaboGrade, [](MedalTest& t, int v) { t.gm->setLaboratoryGrade(v); }},
        {"totalFeverCount", Check::kCheckFever, [](MedalTest& t, int v) { t.gm->setFeverCount(v); }},
    };
    for (const auto& c : cases) {
        SetUp();
        addMedal(1, c.type, 10.9f, 0, 0.01f, 5);  // parameters are truncated: 10
        c.setValue(*this, 9);
        EXPECT_FALSE(earns(c.check, 0, 0)) << c.type;
        c.setValue(*this, 10);
        EXPECT_TRUE(earns(c.check, 0, 0)) << c.type;
        EXPECT_TRUE(medals->hasAcquiredMedal(1));
        EXPECT_TRUE(isMarked(gm->getUserMedalMap(), 1));
        EXPECT_EQ(gm->getUserMedalMap().get(1).acquiredTime, now);
        EXPECT_FALSE(earns(c.check, 0, 0)) << c.type << " is earned once";
    }
}

// The medals an event looks at are worked out once, and again when the medal table gains a row.
TEST_F(MedalTest, AMedalAddedAfterAnEventIsCheckedByTheNext) {
    addMedal(1, "totalSproutPickCount", 5);
    addUserSprout(1, 3);
    EXPECT_FALSE(earns(Check::kCheckPick));
    addMedal(2, "totalSproutPickCount", 2);
    EXPECT_TRUE(earns(Check::kCheckPick));
    EXPECT_TRUE(medals->hasAcquiredMedal(2));
    EXPECT_FALSE(medals->hasAcquiredMedal(1));
    gm->getMedalMap()[1].parameter1 = 3;  // a row changed in place is read as it stands
    EXPECT_TRUE(earns(Check::kCheckPick));
}

TEST_F(MedalTest, OnlyFeverMedalsBeforeTheMedalTutorial) {
    addTutorialStep(4, "medal1");
    gm->setTutorialStep(3);
    addMedal(1, "totalFeverCount", 1);
    addMedal(2, "multiFinger", 1);
    addMedal(3, "oneSecondPush", 1);
    gm->setFeverCount(1);
    // The value 5 is well above the 1 that multiFinger asks for, so only the tutorial gate can be
    // the cause of the refusal.
    EXPECT_FALSE(earns(Check::kCheckPick, 5, 0));
    EXPECT_FALSE(earns(Check::kCheckSprayPushed, 0.1f));
    // Before the gate opens, spray events must not even be recorded; otherwise pushes made during
    // the tutorial would count towards a rhythm or a one-second burst later.
    medals->updateMedalResult(Check::kCheckSprayFired, 0.5f, 0, 0);
    EXPECT_TRUE(SceneFlags::getInstance()->getRecentPushIntervals().empty());
    EXPECT_TRUE(SceneFlags::getInstance()->getBeatIntervals().empty());
    EXPECT_TRUE(earns(Check::kCheckFever));
    // Reaching the step's own number is enough: 3 is before it, 4 is past the gate.
    gm->setTutorialStep(4);
    EXPECT_TRUE(earns(Check::kCheckPick, 1, 0));
}

TEST_F(MedalTest, MedalsOfOneEventQueueInIdOrderAndTheNewestShowsFirst) {
    addMedal(7, "holdSprout", 1.5f);
    addMedal(3, "holdSprout", 2.5f);
    addMedal(5, "finishTutorial");
    EXPECT_FLOAT_EQ(medals->getIntervalToHolde(), 2.5f);
    // The hold event carries no duration here, and both hold medals are earned together although
    // their parameters are 1.5 and 2.5.
    EXPECT_TRUE(earns(Check::kCheckHold));
    // The medals were added as 7, 3, 5 but are queued by id. Medal 5 lies between them and is
    // passed over, since it answers to another event.
    EXPECT_EQ(medals->getAcquiredMedalQueue(), (std::deque<int>{3, 7}));
    // The newest is taken from the back, which leaves 3 in the queue for the check further down.
    EXPECT_EQ(medals->popNewestMedal(), 7);
    // Medal 7 has left the queue but stays acquired, so showing a medal does not make it available
    // again.
    EXPECT_FALSE(earns(Check::kCheckHold));
    EXPECT_FALSE(earns(Check::kCheckTouchHole, 1));
    EXPECT_TRUE(earns(Check::kCheckTutorialEnd));
    EXPECT_EQ(medals->getAcquiredMedalQueue(), (std::deque<int>{3, 5}));
    // A type value outside the table evaluates nothing.
    medals->updateMedalResult(static_cast<Check>(11), 0, 0, 0);
    EXPECT_EQ(medals->getAcquiredMedalQueue().size(), 2u);
}

TEST_F(MedalTest, ConditionFamilies) {
    // Only kinds 20 and 21 have a time condition, so having pulled both satisfies the medal that
    // asks for two as well as the one that asks for all.
    gm->getTimeConditionMap()[20] = {1, 20, "0", "2359", 100, 0};
    gm->getTimeConditionMap()[21] = {2, 21, "0", "2359", 100, 0};
    addMedal(1, "firstTimeConditionSprout");
    addMedal(2, "someTimeConditionSprout", 2);
    addMedal(3, "allTimeConditionSprout");
    addMedal(4, "allUltraSpecialSprout");  // no existing-sprout rows: true at once
    EXPECT_TRUE(earns(Check::kCheckPick));
    EXPECT_EQ(medals->getAcquiredMedalQueue(), (std::deque<int>{4}));
    addUserSprout(20, 0);
    EXPECT_FALSE(earns(Check::kCheckPick));  // a record without a pull does not count
    addUserSprout(20, 1);
    EXPECT_TRUE(earns(Check::kCheckPick));
    EXPECT_TRUE(medals->hasAcquiredMedal(1));
    EXPECT_FALSE(medals->hasAcquiredMedal(2));
    addUserSprout(21, 3);
    EXPECT_TRUE(earns(Check::kCheckPick));
    EXPECT_TRUE(medals->hasAcquiredMedal(2));
    EXPECT_TRUE(medals->hasAcquiredMedal(3));
}

TEST_F(MedalTest, FieldRules) {
    addMedal(1, "existingSameTypeSprout");
    addMedal(2, "existingDifferentTypeSprout");
    addMedal(3, "existingSpecifiedTypeSprout", 5, 2, 0, 9);
    fillField(std::vector<int>(17, 1));
    EXPECT_FALSE(earns(Check::kCheckGrown));  // kind 1 never counts as "all the same"
    fillField(std::vector<int>(17, 2));
    EXPECT_FALSE(earns(Check::kCheckGrown));
    fillField({5, 5, 4});
    EXPECT_TRUE(earns(Check::kCheckGrown));
    EXPECT_EQ(medals->getAcquiredMedalQueue(), (std::deque<int>{3}));  // parameter3 0: only kind 5 is checked
    fillField({6, 6, 6});
    EXPECT_TRUE(earns(Check::kCheckGrown));
    fillField({7, 8, 9});
    gm->getUserFieldStatusMap().edit(2).growth = 1;
    EXPECT_FALSE(earns(Check::kCheckGrown));
    gm->getUserFieldStatusMap().edit(2).growth = 2;
    EXPECT_TRUE(earns(Check::kCheckGrown));
}

TEST_F(MedalTest, FieldMedalsSeeTheHoleThatMaturesLast) {
    struct Case {
        const char* type;
        float p1, p2;
        int kind;  // what the lottery draws and what stands in every other hole
    };
    const std::vector<Case> cases = {{"existingSpecifiedTypeSprout", 1, 17, 1}, {"existingSameTypeSprout", 0, 0, 3}};
    for (const auto& c : cases) {
        SetUp();
        if (c.kind != 1) {
            setWeight(1, 0);
            setWeight(c.kind, 10);
        }
        addMedal(1, c.type, c.p1, c.p2);
        Field field(GameRules::context());
        for (int hole = 1; hole < field.getHoleCount(); ++hole) {
            field.getSprout(hole).setSproutId(c.kind);
            field.getSprout(hole).setGrowth(2);
        }
        field.getSprout(0).setWater(field.getSprout(0).getMaxWater() - 0.1f);
        field.update(1.0f);  // holes 17..2 are written as grown, then hole 1 matures
        ASSERT_EQ(field.getSprout(0).getGrowth(), 2) << c.type;
        ASSERT_EQ(field.getSprout(0).getSproutId(), c.kind) << c.type;
        EXPECT_TRUE(medals->hasAcquiredMedal(1)) << c.type;
    }
}

TEST_F(MedalTest, SpecifiedKindsBothNeeded) {
    addMedal(1, "existingSpecifiedTypeSprout", 5, 1, 6, 2);
    fillField({5, 6});
    // One hole of kind 5 is enough, but kind 6 needs two and has one.
    EXPECT_FALSE(earns(Check::kCheckGrown));
    fillField({5, 6, 6});
    EXPECT_TRUE(earns(Check::kCheckGrown));
    addMedal(2, "existingSpecifiedTypeSprout", 7, 0);
    EXPECT_FALSE(earns(Check::kCheckGrown));  // a kind with no grown hole fails even for a count of 0
}

TEST_F(MedalTest, StatefulTouchAndPickRules) {
    // Counts touches of one hole in a row. The touch on 5 breaks the run, so hole 3 starts again
    // at 1 and reaches 3 on the last call; without that restart it would have been earned one call
    // earlier.
    addMedal(1, "hundredPunch", 3);
    EXPECT_FALSE(earns(Check::kCheckTouchHole, 3));
    EXPECT_FALSE(earns(Check::kCheckTouchHole, 5));
    EXPECT_FALSE(earns(Check::kCheckTouchHole, 3));
    EXPECT_FALSE(earns(Check::kCheckTouchHole, 3));
    EXPECT_TRUE(earns(Check::kCheckTouchHole, 3));

    addMedal(2, "pickFromSameHole", 2);
    addMedal(3, "speedyPick", 10, 3);
    EXPECT_FALSE(earns(Check::kCheckPick, 1, 4));
    EXPECT_TRUE(earns(Check::kCheckPick, 1, 4));
    EXPECT_EQ(medals->getAcquiredMedalQueue().back(), 2);
    // Exactly 10 seconds after the first pull still lies inside the window. The pull comes from
    // another hole, which does not matter to speedyPick.
    setClock(now + 10);
    EXPECT_TRUE(earns(Check::kCheckPick, 1, 0));  // third pull within 10 s of the window's first
    EXPECT_EQ(medals->getAcquiredMedalQueue().back(), 3);
}

// Two medals of one streak rule (a small and a large one): each touch or pull moves the streak on once, not once
// per medal, so each medal comes at its own length.
TEST_F(MedalTest, AStreakSharedByTwoMedalsCountsEachEventOnce) {
    addMedal(1, "hundredPunch", 3);
    addMedal(2, "hundredPunch", 5);
    addMedal(3, "pickFromSameHole", 2);
    addMedal(4, "pickFromSameHole", 4);
    std::vector<int> touchesToEarn, pullsToEarn;
    for (int n = 1; n <= 5; ++n) {
        if (earns(Check::kCheckTouchHole, 7)) touchesToEarn.push_back(n);
        if (earns(Check::kCheckPick, 1, 7)) pullsToEarn.push_back(n);
    }
    EXPECT_EQ(touchesToEarn, (std::vector<int>{3, 5}));
    EXPECT_EQ(pullsToEarn, (std::vector<int>{2, 4}));
}

TEST_F(MedalTest, SpeedyPickWindowRestartsAfterItsLength) {
    addMedal(1, "speedyPick", 10, 3);
    EXPECT_FALSE(earns(Check::kCheckPick));
    setClock(now + 5);
    EXPECT_FALSE(earns(Check::kCheckPick));
    setClock(now + 11);
    EXPECT_FALSE(earns(Check::kCheckPick));  // the window closed: this pull opens a new one
    // Two pulls in the same second count separately: with the one at 11 they make three in the new
    // window.
    setClock(now + 12);
    EXPECT_FALSE(earns(Check::kCheckPick));
    EXPECT_TRUE(earns(Check::kCheckPick));
}

// Pulls across 2038 and 2^32 s apart: the window is reckoned in whole 64-bit seconds.
TEST_F(MedalTest, SpeedyPickWindowHoldsBeyond32BitTimes) {
    addMedal(1, "speedyPick", 10, 3);
    const long beforeTheEdge = 2147483640L;  // 2038-01-19, seven seconds before 32 bits run out
    setClock(beforeTheEdge);
    EXPECT_FALSE(earns(Check::kCheckPick));
    setClock(beforeTheEdge + 5);
    EXPECT_FALSE(earns(Check::kCheckPick));
    // The clock is now past 2147483647. Nine seconds have gone by since the first pull, but a
    // 32-bit time would have turned negative here.
    setClock(beforeTheEdge + 9);
    EXPECT_TRUE(earns(Check::kCheckPick));

    // Medal 1 is already earned, so a second one with the same rule is needed to watch the next
    // window.
    addMedal(2, "speedyPick", 10, 3);
    const long later = beforeTheEdge + 100;
    setClock(later);
    EXPECT_FALSE(earns(Check::kCheckPick));
    setClock(later + 4294967296L + 1);  // 136 years on: a new window, not the same second seen through 32 bits
    EXPECT_FALSE(earns(Check::kCheckPick));
    // This is the third pull for medal 2. Had the gap been cut to 32 bits, the three would seem to
    // lie within 2 seconds and earn it; in 64 bits it is only the second pull of the new window.
    setClock(later + 4294967296L + 2);
    EXPECT_FALSE(earns(Check::kCheckPick));
}

TEST_F(MedalTest, OneSecondPushCountsTheNewestIntervals) {
    // Three pushes span two intervals. The third push gives 0.5 + 0.6 = 1.1 s, too slow; the
    // fourth gives 0.4 + 0.5 = 0.9 s and earns the medal. The 5 s before the first push drops out
    // of the sum.
    addMedal(1, "oneSecondPush", 3);
    // Caps the interval buffer: nine pushes are made in all, and four intervals remain.
    gm->getParameterMap()["maxSprayCount"] = 4;
    EXPECT_FALSE(earns(Check::kCheckSprayPushed, 5.0f));
    EXPECT_FALSE(earns(Check::kCheckSprayPushed, 0.6f));
    EXPECT_FALSE(earns(Check::kCheckSprayPushed, 0.5f));  // 0.5 + 0.6 > 1
    EXPECT_TRUE(earns(Check::kCheckSprayPushed, 0.4f));
    for (int i = 0; i < 5; ++i) medals->updateMedalResult(Check::kCheckSprayPushed, 0.1f, 0, 0);
    EXPECT_EQ(SceneFlags::getInstance()->getRecentPushIntervals().size(), 4u);

    SetUp();
    // A single push spans no interval at all, so the long pause before it does not count against
    // it.
    addMedal(1, "oneSecondPush", 1);
    EXPECT_TRUE(earns(Check::kCheckSprayPushed, 30.0f));
}

TEST_F(MedalTest, ManyRetakeWindow) {
    // Asks for 3 retakes within 10 seconds. Retakes are only counted as they happen; the medal
    // itself is judged at the next share.
    addMedal(1, "manyRetake", 3, 10);
    medals->addRetakeCount();
    medals->addRetakeCount();
    EXPECT_FALSE(earns(Check::kCheckShare));
    // A timer of exactly 10 already closes this window, unlike speedyPick, where the tenth second
    // still counts.
    medals->addRetakeTimer(10.0f);
    medals->addRetakeCount();
    EXPECT_FALSE(earns(Check::kCheckShare));  // the window restarts with a count of 1
    EXPECT_EQ(medals->getRetakeCount(), 1);
    medals->addRetakeCount();
    medals->addRetakeCount();
    EXPECT_TRUE(earns(Check::kCheckShare));
}

TEST_F(MedalTest, ResearchRules) {
    addKind(4, 0).fixRank = 3;
    addMedal(1, "researchSproutCount", 5);
    addMedal(2, "researchSproutMaxRank", 1);
    addUserSprout(1, 1).rank = 4;  // 3 rank-ups
    addUserSprout(4, 1).rank = 5;  // fixed rank: not research
    EXPECT_FALSE(earns(Check::kCheckResearch));
    addUserSprout(2, 1).rank = 3;  // 2 more
    EXPECT_TRUE(earns(Check::kCheckResearch));
    EXPECT_EQ(medals->getAcquiredMedalQueue(), (std::deque<int>{1}));
    gm->getUserSproutMap().edit(2).rank = 5;
    EXPECT_TRUE(earns(Check::kCheckResearch));
}

TEST_F(MedalTest, ShareRule) {
    addMedal(1, "firstShare");
    // The share event alone is not enough; the share count must have been raised before the medals
    // are checked.
    EXPECT_FALSE(earns(Check::kCheckShare));
    gm->setShareCount(1);
    EXPECT_TRUE(earns(Check::kCheckShare));
}

// The spray button clapped in the 3-3-7 rhythm: intervals T T 2T T T 2T T T T T T, then one more push.
TEST_F(MedalTest, Beat337) {
    const std::vector<float> rhythm = {0.5f, 0.5f, 1.0f, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    const auto clap = [this](const std::vector<float>& intervals) {
        bool earned = false;
        // earns has to stand on the left of the "or": on the right it would be skipped once a
        // medal was earned, and the remaining pushes would never be reported.
        for (float d : intervals) earned = earns(Check::kCheckSprayFired, d) || earned;
        return earned;
    };
    addMedal(1, "beat337", 0.2f, 3.0f, 0.2f);
    std::vector<float> attempt = {5.0f};  // the pause before the first push is never compared
    attempt.insert(attempt.end(), rhythm.begin(), rhythm.end());
    EXPECT_FALSE(clap(attempt));
    // One leading pause plus the eleven intervals of the rhythm. The pattern is complete only with
    // the next push, which also empties the buffer.
    EXPECT_EQ(SceneFlags::getInstance()->getBeatIntervals().size(), 12u);
    EXPECT_TRUE(clap({0.5f}));
    EXPECT_TRUE(SceneFlags::getInstance()->getBeatIntervals().empty());

    // A wrong ratio empties the attempt; a too fast push restarts it from that push.
    SetUp();
    addMedal(1, "beat337", 0.2f, 3.0f, 0.2f);
    EXPECT_FALSE(clap({5.0f, 0.5f, 0.5f, 0.5f}));  // the third interval should have been a rest
    EXPECT_TRUE(SceneFlags::getInstance()->getBeatIntervals().empty());
    // The first 0.5 opens a new attempt and is not compared. The 0.1 lies below the 0.2 of
    // parameter1, so it stays as the only entry and becomes the uncompared start of the next
    // attempt.
    EXPECT_FALSE(clap({0.5f, 0.5f, 0.1f}));
    EXPECT_EQ(SceneFlags::getInstance()->getBeatIntervals(), (std::vector<float>{0.1f}));
    EXPECT_FALSE(clap({4.0f}));  // a long pause with an attempt running restarts it too
    EXPECT_EQ(SceneFlags::getInstance()->getBeatIntervals(), (std::vector<float>{4.0f}));
}

}  // namespace
