// The lottery: its fixed source order, each condition kind's hits and misses, device conditions through the host
// bridge (and the zero values when the host has no method), the review bonus and the weighted draw.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Manager/GameManager.h"
#include "RulesFixture.h"
#include "SproutSettings.h"
#include "engine/HostBridge.h"
#include "engine/Random.h"
#include "Manager/GameRules.h"
#include "rules/Sprout.h"

using namespace rulestest;
using Info = Sprout::SproutIdInformation;

namespace {

class LotteryTest : public RulesTest {
public:
    // Kind 1 (weight 10) is the only weighted kind, so (1, -1) means "no special source hit".
    const Info kWeighted{1, -1};

    MasterRecords::DateCondition& addDateCondition(int id, int sproutId) {
        addKind(sproutId, 0);
        MasterRecords::DateCondition row;
        row.id = id;
        row.sproutId = sproutId;
        row.start = "2024-05-01 00:00:00";
        row.end = "2024-05-31 23:59:59";
        row.probability = 100;
        gm->getDateConditionMap()[id] = row;
        return gm->getDateConditionMap()[id];
    }
    MasterRecords::TimeCondition& addTimeCondition(int sproutId, const char* start, const char* end) {
        addKind(sproutId, 0);
        MasterRecords::TimeCondition row;
        row.id = sproutId;
        row.sproutId = sproutId;
        row.start = start;
        row.end = end;
        row.probability = 100;
        gm->getTimeConditionMap()[sproutId] = row;
        return gm->getTimeConditionMap()[sproutId];
    }
    MasterRecords::ExistingSproutCondition& addExistingCondition(int sproutId, int target, int count) {
        addKind(sproutId, 0);
        MasterRecords::ExistingSproutCondition row;
        row.id = sproutId;
        row.sproutId = sproutId;
        row.targetSproutId = target;
        row.existingCount = count;
        row.probability = 100;
        gm->getExistingSproutConditionMap()[sproutId] = row;
        return gm->getExistingSproutConditionMap()[sproutId];
    }
    MasterRecords::DeviceCondition& addDeviceCondition(const std::string& kind, int sproutId, float p1 = 0,
                                                       float p2 = 0) {
        addKind(sproutId, 0);
        MasterRecords::DeviceCondition row;
        row.id = sproutId;
        row.deviceConditionId = kind;
        row.sproutId = sproutId;
        row.parameter1 = p1;
        row.parameter2 = p2;
        row.probability = 100;
        gm->getDeviceConditionMap()[kind] = row;
        return gm->getDeviceConditionMap()[kind];
    }
    void fillField(int sproutId, int holes, int growth = 2) {
        for (int hole = 1; hole <= holes; ++hole) {
            UserRecords::UserFieldStatus record;
            record.id = hole;
            record.sproutId = sproutId;
            record.growth = growth;
            gm->getUserFieldStatusMap().edit(hole) = record;
        }
    }
    void hostAnswers(const char* method, const char* signature, engine::HostValue value) {
        engine::HostBridge::getInstance().registerMethod(SPROUT_HOST_CLASS, method, signature,
                                                         [value](const engine::HostArgs&) { return value; });
    }

    void SetUp() override {
        RulesTest::SetUp();
        sprout = std::make_unique<Sprout>(GameRules::context());
        // Making the sprout drew its water need; the draws of each case start from the seed.
        engine::Random::seed(20240510);
    }

    std::unique_ptr<Sprout> sprout;
};

TEST_F(LotteryTest, SourcesAreTriedInTheirFixedOrder) {
    // Each source added on top of the later ones wins over them.
    EXPECT_EQ(sprout->drawLots(), kWeighted);
    gm->setReviewVersion("1.0.0.0");
    EXPECT_EQ(sprout->drawLots(), (Info{80, -1}));
    EXPECT_EQ(gm->getReviewVersion(), "2.1.0.0");
    gm->setReviewVersion("1.0.0.0");
    addDeviceCondition("maxVolume", 40);
    hostAnswers("isSoundVolumeMax", "()Z", true);
    EXPECT_EQ(sprout->drawLots(), (Info{40, -1}));
    fillField(1, 17);
    addExistingCondition(30, 1, 17);
    EXPECT_EQ(sprout->drawLots(), (Info{30, -1}));
    addTimeCondition(20, "0", "2359");
    EXPECT_EQ(sprout->drawLots(), (Info{20, -1}));
    addDateCondition(7, 10);
    EXPECT_EQ(sprout->drawLots(), (Info{10, 7}));
    // The review bonus was never reached by the special hits.
    EXPECT_EQ(gm->getReviewVersion(), "1.0.0.0");
}

TEST_F(LotteryTest, DateConditionChecks) {
    struct Case {
        const char* name;
        std::function<void(LotteryTest&, MasterRecords::DateCondition&)> change;
        bool hits;
    };
    const std::vector<Case> cases = {
        {"all checks pass", [](LotteryTest&, MasterRecords::DateCondition&) {}, true},
        {"no period at all", [](LotteryTest&, MasterRecords::DateCondition& r) { r.start = r.end = ""; }, true},
        {"start only", [](LotteryTest&, MasterRecords::DateCondition& r) { r.end = ""; }, false},
        {"end only", [](LotteryTest&, MasterRecords::DateCondition& r) { r.start = ""; }, false},
        {"period over", [](LotteryTest&, MasterRecords::DateCondition& r) { r.end = "2024-05-10 11:59:59"; }, false},
        // 12:00 in Tokyo is 03:00 UTC: a period in the master data's zone is read in that zone.
        {"period by zone",
         [](LotteryTest&, MasterRecords::DateCondition& r) {
             setZone("UTC0");
             r.start = "2024-05-10 11:00:00";
             r.end = "2024-05-10 12:30:00";
         },
         true},
        {"newer app needed",
         [](LotteryTest& t, MasterRecords::DateCondition& r) { t.gm->getBaseMap()[r.sproutId].androidVersion = "3.0"; },
         false},
        {"locked",
         [](LotteryTest& t, MasterRecords::DateCondition& r) {
             MasterRecords::UnlockCondition u;
             u.sproutId = r.sproutId;
             u.targetSproutId = 2;
             u.pickCount = 1;
             t.gm->getUnlockConditionMap()[r.sproutId] = u;
         },
         false},
        {"grade too low", [](LotteryTest&, MasterRecords::DateCondition& r) { r.overrideMinLaboratoryGrade = 2; },
         false},
        {"grade from the base",
         [](LotteryTest& t, MasterRecords::DateCondition& r) { t.gm->getBaseMap()[r.sproutId].minLaboratoryGrade = 3; },
         false},
        {"interval not over",
         [](LotteryTest& t, MasterRecords::DateCondition& r) {
             r.nextGrowIntervalTime = 60;
             t.addUserSprout(r.sproutId, 0, t.now - 59);
         },
         false},
        {"interval over",
         [](LotteryTest& t, MasterRecords::DateCondition& r) {
             r.nextGrowIntervalTime = 60;
             t.addUserSprout(r.sproutId, 0, t.now - 60);
         },
         true},
        {"probability 0", [](LotteryTest&, MasterRecords::DateCondition& r) { r.probability = 0; }, false},
        {"allowance used up",
         [](LotteryTest& t, MasterRecords::DateCondition& r) {
             r.maxPickCount = 2;
             t.gm->getUserDateConditionSproutMap().edit(r.id) = {r.id, 2};
         },
         false},
        {"clock not trusted", [](LotteryTest& t, MasterRecords::DateCondition&) { t.distrustClock(); }, false},
    };
    for (const auto& c : cases) {
        SetUp();
        auto& row = addDateCondition(3, 50);
        c.change(*this, row);
        EXPECT_EQ(sprout->drawLots(), (c.hits ? Info{50, 3} : kWeighted)) << c.name;
    }
}

// A draw keeps each dated row's period between draws; a period edited in place is read as it stands.
TEST_F(LotteryTest, ADatedRowEditedBetweenDrawsCountsAsItStands) {
    auto& row = addDateCondition(3, 50);
    EXPECT_EQ(sprout->drawLots(), (Info{50, 3}));
    row.end = "2024-05-10 11:59:59";
    EXPECT_EQ(sprout->drawLots(), kWeighted);
    row.end = "2024-05-31 23:59:59";
    EXPECT_EQ(sprout->drawLots(), (Info{50, 3}));
}

TEST_F(LotteryTest, DateConditionAllowanceCountsEveryDraw) {
    auto& row = addDateCondition(4, 50);
    row.maxPickCount = 3;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sprout->drawLots(), (Info{50, 4}));
    EXPECT_EQ(sprout->drawLots(), kWeighted);
    EXPECT_EQ(gm->getUserDateConditionSproutMap().get(4).displayCount, 3);
    EXPECT_TRUE(isMarked(gm->getUserDateConditionSproutMap(), 4));
    // Without a limit nothing is counted.
    addDateCondition(2, 60);
    EXPECT_EQ(sprout->drawLots(), (Info{60, 2}));
    EXPECT_EQ(gm->getUserDateConditionSproutMap().count(2), 0u);
}

TEST_F(LotteryTest, TimeOfDayConditions) {
    addTimeCondition(20, "1100", "1300");
    EXPECT_EQ(sprout->drawLots(), (Info{20, -1}));
    setClock(localTime(2024, 5, 10, 13, 1));
    EXPECT_EQ(sprout->drawLots(), kWeighted);
    setClock(now);
    distrustClock();
    EXPECT_EQ(sprout->drawLots(), kWeighted);
}

TEST_F(LotteryTest, ExistingSproutConditionsCountGrownTargets) {
    addExistingCondition(30, 2, 3);
    fillField(2, 3, 1);  // sprouted, not grown
    EXPECT_EQ(sprout->drawLots(), kWeighted);
    fillField(2, 2);
    EXPECT_EQ(sprout->drawLots(), kWeighted);
    fillField(2, 3);
    EXPECT_EQ(sprout->drawLots(), (Info{30, -1}));
}

TEST_F(LotteryTest, DeviceConditionsAskTheHost) {
    struct Case {
        const char* kind;
        float p1, p2;
        const char* method;
        const char* signature;
        engine::HostValue hit;
        engine::HostValue miss;
    };
    const std::vector<Case> cases = {
        {"deviceReversed", 0.5f, 0, "isDeviceReversed", "(F)Z", true, false},
        {"lowBattery", 20, 0, "getBatteryLevel", "()F", 0.2f, 0.21f},
        {"upperBattery", 90, 0, "getBatteryLevel", "()F", 0.9f, 0.89f},
        {"networkNotReachable", 0, 0, "isNetworkNotReachable", "()Z", true, false},
        {"lowBrightness", 0, 0.3f, "getBrightnessLevel", "()F", 0.3f, 0.31f},
        {"maxVolume", 0, 0, "isSoundVolumeMax", "()Z", true, false},
    };
    for (const auto& c : cases) {
        SetUp();
        addDeviceCondition(c.kind, 40, c.p1, c.p2);
        hostAnswers(c.method, c.signature, c.hit);
        EXPECT_EQ(sprout->drawLots(), (Info{40, -1})) << c.kind << " hit";
        hostAnswers(c.method, c.signature, c.miss);
        EXPECT_EQ(sprout->drawLots(), kWeighted) << c.kind << " miss";
    }
}

// No host is an ordinary device: no device kind grows. Neither does a battery or brightness kind on a host that
// has no such reading (a desktop answers -1) or answers nonsense.
TEST_F(LotteryTest, WithoutAHostOrAReadingTheDeviceIsOrdinary) {
    for (const char* kind : {"deviceReversed", "lowBattery", "upperBattery", "networkNotReachable", "lowBrightness",
                             "maxVolume", "deviceShaked", "unknownKind"}) {
        SetUp();
        addDeviceCondition(kind, 40, 20, 0.1f);
        EXPECT_EQ(sprout->drawLots(), kWeighted) << kind;
    }
    struct Case {
        const char* kind;
        const char* method;
        float answer;
    };
    for (const Case& c :
         {Case{"lowBattery", "getBatteryLevel", -1.0f}, Case{"upperBattery", "getBatteryLevel", 1.5f},
          Case{"lowBattery", "getBatteryLevel", std::nanf("")}, Case{"lowBrightness", "getBrightnessLevel", -1.0f}}) {
        SetUp();
        addDeviceCondition(c.kind, 40, c.kind == std::string("upperBattery") ? 100.0f : 20.0f, 0.2f);
        hostAnswers(c.method, "()F", c.answer);
        EXPECT_EQ(sprout->drawLots(), kWeighted) << c.kind << " at " << c.answer;
    }
}

TEST_F(LotteryTest, OnlyTheOfflineConditionIgnoresAnUntrustedClock) {
    distrustClock();
    addDeviceCondition("maxVolume", 40);
    hostAnswers("isSoundVolumeMax", "()Z", true);
    EXPECT_EQ(sprout->drawLots(), kWeighted);
    addDeviceCondition("networkNotReachable", 41);
    hostAnswers("isNetworkNotReachable", "()Z", true);
    EXPECT_EQ(sprout->drawLots(), (Info{41, -1}));
}

TEST_F(LotteryTest, ShakeIsConsumedByTheDrawItWins) {
    addDeviceCondition("deviceShaked", 40);
    SensorManager::getInstance()->setIsDeviceShaked(true);
    EXPECT_EQ(sprout->drawLots(), (Info{40, -1}));
    EXPECT_FALSE(SensorManager::getInstance()->getIsDeviceShaked());
    EXPECT_EQ(sprout->drawLots(), kWeighted);
}

TEST_F(LotteryTest, EveryDeviceRowRollsItsChance) {
    // A row that fails its host requirement still draws its random number, so the draws that follow differ from a
    // field without the row; that sequence is part of replaying a game.
    const auto weightedAfter = [this](bool withRow) {
        SetUp();
        setWeight(2, 10);
        if (withRow) addDeviceCondition("maxVolume", 40);
        engine::Random::seed(99);
        std::vector<int> kinds;
        for (int i = 0; i < 40; ++i) kinds.push_back(sprout->drawLots().sproutId);
        return kinds;
    };
    EXPECT_NE(weightedAfter(true), weightedAfter(false));
}

TEST_F(LotteryTest, ReviewBonusOncePerVersionWhenTheGradeAllows) {
    gm->setReviewVersion("0.0.0");
    gm->getBaseMap()[80].minLaboratoryGrade = 2;
    EXPECT_EQ(sprout->drawLots(), kWeighted);
    gm->setLaboratoryGrade(2);
    EXPECT_EQ(sprout->drawLots(), (Info{80, -1}));
    EXPECT_EQ(sprout->drawLots(), kWeighted);
    gm->setAppVersion("2.2.0.0");
    EXPECT_EQ(sprout->drawLots(), (Info{80, -1}));
}

TEST_F(LotteryTest, WeightedDrawMapsTheNumberOntoWeights) {
    setWeight(1, 90);
    setWeight(2, 10);
    std::set<int> seen;
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        engine::Random::seed(seed);
        const uint32_t h = engine::Random::next32() % 100u + 1u;
        engine::Random::seed(seed);
        const Info drawn = sprout->drawLots();
        EXPECT_EQ(drawn, (Info{h <= 90 ? 1 : 2, -1})) << "h = " << h;
        seen.insert(drawn.sproutId);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2}));
}

TEST_F(LotteryTest, WeightedDrawSkipsKindsThePlayerCannotGrow) {
    setWeight(1, 0);
    setWeight(2, 10);
    gm->getBaseMap()[2].minLaboratoryGrade = 2;
    EXPECT_EQ(sprout->drawLots(), (Info{-1, -1}));
    gm->setLaboratoryGrade(2);
    EXPECT_EQ(sprout->drawLots(), (Info{2, -1}));
    // A grade outside 1..14 weighs nothing.
    gm->setLaboratoryGrade(15);
    gm->getLaboratoryMap()[15] = {};
    EXPECT_EQ(sprout->drawLots(), (Info{-1, -1}));
}

}  // namespace
