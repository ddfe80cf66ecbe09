// The field's rules run on the context they are handed and nothing else: a field over tables, a clock, a random
// source and a sink of the test's own grows, draws, pulls and earns there, leaves the game's own state alone, and a
// pull tells the sink once what it returns.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Manager/GameManager.h"
#include "RulesFixture.h"
#include "rules/Field.h"
#include "rules/RulesContext.h"

using namespace rulestest;

namespace {

// A world of the test's own: every table the rules read, a fixed clock, a scripted random stream, sensors that read
// nothing, and a sink that writes down what it is told.
class OwnWorld : public Rules::Environment, public Rules::Sink {
public:
    MasterRecords::ParameterMap parameters;
    MasterRecords::BaseMap bases;
    MasterRecords::DateConditionMap dateConditions;
    MasterRecords::DeviceConditionMap deviceConditions;
    MasterRecords::ExistingSproutConditionMap existingSproutConditions;
    MasterRecords::FeverConditionMap feverConditions;
    MasterRecords::HumidityMap humidities;
    MasterRecords::LaboratoryMap laboratories;
    MasterRecords::PriceMap prices;
    MasterRecords::RelativeFrequencyMap relativeFrequencies;
    MasterRecords::SkinnySproutMap skinnySprouts;
    MasterRecords::TimeConditionMap timeConditions;
    MasterRecords::TutorialMap tutorials;
    MasterRecords::UnlockConditionMap unlockConditions;
    UserRecords::UserStatus status;
    Table<UserRecords::UserFieldStatus> fields;
    Table<UserRecords::UserSprout> sprouts;
    Table<UserRecords::UserDateConditionSprout> dateConditionSprouts;
    Table<UserRecords::UserDateConditionSproutGroup> dateConditionSproutGroups;
    Rules::FeverFlags fever;
    uint64_t revision = 1;
    Rules::MasterTables master{
        parameters,      bases,          dateConditions, deviceConditions, existingSproutConditions,
        feverConditions, humidities,     laboratories,   prices,           relativeFrequencies,
        skinnySprouts,   timeConditions, tutorials,      unlockConditions, revision};
    Rules::UserTables user{status, fields, sprouts, dateConditionSprouts, dateConditionSproutGroups};

    Rules::Context context() { return Rules::Context{master, user, fever, *this, *this}; }

    long clock = 1'800'000'000;
    uint32_t next = 7;
    std::string version = "2.0.0.0";
    long now() override { return clock; }
    bool clockTrusted() override { return true; }
    uint32_t random() override { return next = next * 1'103'515'245u + 12'345u; }
    bool chance(int percent) override { return static_cast<int>(random() % 100u) < percent; }
    const std::string& appVersion() override { return version; }
    bool deviceReversed(float) override { return false; }
    std::optional<float> batteryLevel() override { return std::nullopt; }
    bool networkNotReachable() override { return false; }
    std::optional<float> brightnessLevel() override { return std::nullopt; }
    bool soundVolumeMax() override { return false; }
    void watchShake(float, float, float, float) override {}
    bool shaken() override { return false; }
    void takeShake() override {}

    std::vector<std::pair<Rules::MedalCheck, float>> medals;
    std::vector<Rules::Pull> pulls;
    std::vector<std::string> kept;
    void medalEvent(Rules::MedalCheck check, float value1, float) override { medals.emplace_back(check, value1); }
    void medalClock(float) override {}
    void pulled(const Rules::Pull& pull) override { pulls.push_back(pull); }
    void keepSoon(const char* what) override { kept.emplace_back(what); }
    void videoDayCheck() override {}
};

class FieldContextTest : public RulesTest {
public:
    // Three holes at the wettest level, one kind (7) to draw, every lesson done, no fever.
    void SetUp() override {
        RulesTest::SetUp();
        auto& p = world.parameters;
        p["maxFarmCount"] = 3;
        p["minGrowthWater"] = 10;
        p["maxGrowthWater"] = 10;
        p["germinationWater"] = 5;
        p["randomFeverProbability"] = 0;
        p["sprayRecoveryInterval"] = 60000;
        p["maxSprayCount"] = 5;
        p["reviewBonusBeanSproutId"] = 99;
        world.humidities[5] = {5, "soaked", 600000, 60.0f};
        MasterRecords::Base kind;
        kind.id = kind.sproutId = 7;
        kind.minimumRank = 2;
        kind.androidVersion = "1.0.0.0";
        world.bases[7] = kind;
        MasterRecords::RelativeFrequency weight;
        weight.id = weight.sproutId = 7;
        weight.grade1 = 1;
        world.relativeFrequencies[7] = weight;
        world.prices[7] = {{1, 100}, {2, 250}};
        world.status.moistLevel = 5;
        world.status.moistPercent = 100.0f;
        world.status.laboratoryGrade = 1;
        world.status.tutorialStep = 1000;
        world.status.reviewVersion = world.version;
        world.status.lastUpdateTime = -1;
    }

    OwnWorld world;
};

TEST_F(FieldContextTest, AFieldOnItsOwnContextGrowsDrawsAndEarnsThereAndTellsTheSinkEachPullOnce) {
    const uint64_t gameYen = gm->getYen();
    const auto gameSprouts = gm->getUserSproutMap().size();
    Field field(world.context());
    ASSERT_EQ(field.getHoleCount(), 3);
    // Each hole's new record is marked for the save in the world's own table.
    EXPECT_EQ(world.fields.changed(), (std::set<int>{1, 2, 3}));

    field.update(11.0f);  // 60 a minute: 11 water, past the need of 10
    ASSERT_TRUE(field.getSprout(0).isTouchable());
    EXPECT_EQ(field.getSprout(0).getSproutId(), 7);
    EXPECT_TRUE(world.sprouts.changed().count(7));

    // A hole nobody holds pulls nothing and tells nothing.
    EXPECT_FALSE(field.pull(0).pulled);
    EXPECT_TRUE(world.pulls.empty());

    ASSERT_TRUE(field.touchHole(0));
    const Field::PullResult first = field.pull(0);
    ASSERT_TRUE(first.pulled);
    ASSERT_EQ(world.pulls.size(), 1u);
    const Rules::Pull& told = world.pulls.front();
    EXPECT_EQ(told.holeIndex, 0);
    EXPECT_EQ(told.sproutId, first.sproutId);
    EXPECT_EQ(told.price, first.price);
    EXPECT_EQ(told.rankingSproutId, 7);
    EXPECT_EQ(told.pullsInThisTouch, 1);
    EXPECT_EQ(first.sproutId, 7);
    EXPECT_EQ(first.price, 250u);  // the kind's minimum rank, 2
    EXPECT_TRUE(first.newKind);
    EXPECT_TRUE(first.announced);
    EXPECT_FALSE(first.feverTriggered);
    EXPECT_EQ(world.status.yen, 250u);
    EXPECT_EQ(world.status.totalYen, 250u);
    EXPECT_EQ(world.sprouts.get(7).count, 1);
    EXPECT_EQ(world.kept, (std::vector<std::string>{"a first find"}));
    EXPECT_EQ(field.getSprout(0).getGrowth(), Sprout::kGrowthSeed);

    // The second of the kind, another finger of the same touch: no longer new, counted as the touch's second.
    ASSERT_TRUE(field.touchHole(1));
    const Field::PullResult second = field.pull(1);
    EXPECT_FALSE(second.newKind);
    EXPECT_FALSE(second.announced);
    EXPECT_EQ(second.pullsInThisTouch, 2);
    ASSERT_EQ(world.pulls.size(), 2u);
    EXPECT_EQ(world.status.yen, 500u);

    // The game's own state was never touched.
    EXPECT_EQ(gm->getYen(), gameYen);
    EXPECT_EQ(gm->getUserSproutMap().size(), gameSprouts);
    EXPECT_TRUE(gm->getUserFieldStatusMap().empty());
}

}  // namespace
