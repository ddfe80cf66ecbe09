// The laboratory's rules: when a kind can be researched, when a grade can be bought, and the two purchases — each
// charged once, saved at once, refused without charging when the player cannot pay or master data lacks the step,
// and never wrapping the unsigned 64-bit yen.
#include "RulesFixture.h"

#include "TempDir.h"
#include "database/DatabaseSetup.h"
#include "database/TableDAO.h"
#include "database/sqliteDAO.h"
#include "engine/Log.h"
#include "Manager/LaboUtil.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using VDUtil::LaboUtil;

namespace {

// Runs the laboratory's checks and purchases against a real database in a temporary directory.
// SetUp() gives sprout 1 a price list and the laboratory two priced grades, and routes the log
// into lines, so a test can look at the return value, the state in gm, the rows read back through
// the DAOs and the messages logged. The offered checks and the purchases are asked side by side,
// since both must agree on the same limits.
class LaboUtilTest : public rulestest::RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        // Faults are reported once and then remembered beyond a single test; without this reset, a
        // fault met by an earlier test would log nothing here and the counts of 1 would fail.
        LaboUtil::resetReportedFaults();
        // The path must be set before the tables are created, so that they land in this test's own
        // directory.
        sqliteDAO::setDatabasePath(dir.file("sprout.db"));
        ASSERT_EQ(DatabaseSetup::createAllTables(), 0);
        sink = engine::Log::addSink(&LaboUtilTest::collect, this);
        engine::Log::setStderrEnabled(false);
        addTutorialStep(12, "medal1");
        // Rank 2 costs 2000 yen and 20 harvests, rank 3 costs 3000 and 30, up to rank 5 with 5000
        // and 50. There is no row for rank 6.
        for (int rank = 2; rank <= 5; ++rank) setCondition(1, rank, 1000 * rank, 10 * rank);
        gm->getLaboratoryMap()[2].cost = 3000;
        gm->getLaboratoryMap()[3].cost = 15;
    }
    void TearDown() override {
        // The sink holds a pointer to this fixture, so it has to go before the fixture is
        // destroyed, or a later log line would write into freed memory.
        engine::Log::removeSink(sink);
        engine::Log::setStderrEnabled(true);
        sqliteDAO::setDatabasePath("");
        RulesTest::TearDown();
    }
    void setCondition(int sproutId, int rank, int64_t price, int pickCount) {
        gm->getRankUpConditionMap()[sproutId][rank] = MasterRecords::RankUpCondition{price, pickCount};
    }
    // Counts the lines that contain the text, adding 1 for each match; a line that holds it twice
    // still counts once.
    int logged(const std::string& text) const {
        int n = 0;
        for (const auto& line : lines) n += line.find(text) != std::string::npos;
        return n;
    }
    // A static function because the sink takes a plain callback; the fixture comes back through
    // the context pointer. The message is copied, as the view need not outlive the call.
    static void collect(engine::LogLevel, std::string_view message, void* context) {
        static_cast<LaboUtilTest*>(context)->lines.emplace_back(message);
    }

    sprout::test::TempDir dir;
    std::vector<std::string> lines;
    int sink = 0;
};

TEST_F(LaboUtilTest, ResearchChecksFollowRankHarvestsAndYen) {
    using kState = VDUtil::ResearchOffer::kState;
    struct Case {
        const char* what;
        int fixRank, maximumRank, rank, count;
        uint64_t yen;
        bool pickCount, price;
        kState offer;
    } cases[] = {
        {"enough of both", 0, 5, 1, 20, 2000, true, true, kState::kOpen},
        {"one harvest short", 0, 5, 1, 19, 2000, false, true, kState::kNeedsHarvests},
        {"one yen short", 0, 5, 1, 20, 1999, true, false, kState::kCannotPay},
        {"fixed rank, many harvests", 3, 5, 1, 500, 99999, false, true, kState::kFixedRank},
        {"at the kind's maximum 3, rank 4 conditions exist", 0, 3, 3, 500, 99999, false, true, kState::kMaxRank},
        // A catalogue update lowered the maximum below the rank the player reached: still at the maximum.
        {"above the kind's maximum 2", 0, 2, 3, 500, 99999, false, true, kState::kMaxRank},
        {"at rank 5", 0, 5, 5, 5000, 99999, false, false, kState::kMaxRank},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MasterRecords::Base& base = gm->getBaseMap()[1];
        base.fixRank = c.fixRank;
        base.maximumRank = c.maximumRank;
        addUserSprout(1, c.count).rank = c.rank;
        gm->setYen(c.yen);
        EXPECT_EQ(LaboUtil::canSatisfyRankUpConditionPickCount(1), c.pickCount);
        EXPECT_EQ(LaboUtil::canSatisfyRankUpConditionPrice(1), c.price);
        // The offer the cells, the popup, the badge and the purchase read says the same.
        const VDUtil::ResearchOffer offer = LaboUtil::researchOffer(1);
        EXPECT_EQ(offer.state, c.offer);
        EXPECT_EQ(offer.enoughHarvests(), c.pickCount);
        EXPECT_EQ(offer.enoughYen, c.price);
        const uint64_t yen = gm->getYen();
        EXPECT_EQ(LaboUtil::researchSprout(1) == LaboUtil::kPurchase::kDone, c.offer == kState::kOpen);
        gm->setYen(yen);
    }
    gm->getUserSproutMap().clear();
    EXPECT_FALSE(LaboUtil::canSatisfyRankUpConditionPickCount(1));
    EXPECT_FALSE(LaboUtil::canSatisfyRankUpConditionPrice(1));
}

TEST_F(LaboUtilTest, AGradeIsOfferedAfterTheMedalStepBelowTheTopWithTheCostInHand) {
    gm->setYen(1000000);
    gm->setTutorialStep(11);
    EXPECT_FALSE(LaboUtil::canUpgradeLabo()) << "before \"medal1\" whatever the yen";
    EXPECT_EQ(LaboUtil::gradeOffer().state, VDUtil::GradeOffer::kState::kLocked);
    EXPECT_EQ(LaboUtil::upgradeLabo(), LaboUtil::kPurchase::kNotOffered);
    EXPECT_EQ(gm->getLaboratoryGrade(), 1);
    gm->setTutorialStep(12);
    EXPECT_TRUE(LaboUtil::canUpgradeLabo());
    gm->setYen(2999);
    EXPECT_FALSE(LaboUtil::canUpgradeLabo());
    gm->setYen(3000);
    EXPECT_TRUE(LaboUtil::canUpgradeLabo());
    gm->setLaboratoryGrade(3);
    EXPECT_FALSE(LaboUtil::canUpgradeLabo()) << "the top grade";
    EXPECT_EQ(LaboUtil::upgradeLabo(), LaboUtil::kPurchase::kNotOffered);
    EXPECT_EQ(gm->getYen(), 3000u);
}

TEST_F(LaboUtilTest, AMissingStepIsAMasterDataFaultThatChargesNothing) {
    addUserSprout(1, 100);
    gm->setYen(50000);
    gm->getRankUpConditionMap()[1].erase(2);
    EXPECT_FALSE(LaboUtil::canSatisfyRankUpConditionPickCount(1));
    EXPECT_FALSE(LaboUtil::canSatisfyRankUpConditionPrice(1));
    EXPECT_EQ(LaboUtil::researchSprout(1), LaboUtil::kPurchase::kMasterDataError);
    EXPECT_EQ(gm->getUserSproutMap().get(1).rank, 1);
    // Logged once, naming the sprout and the rank, however often it is asked.
    EXPECT_EQ(logged("sprout 1 has no rank-up condition for rank 2"), 1);

    gm->setTutorialStep(12);
    gm->getLaboratoryMap().erase(2);
    gm->getLaboratoryMap()[4].cost = 1;  // three records, grade 2 missing
    EXPECT_FALSE(LaboUtil::canUpgradeLabo());
    EXPECT_EQ(LaboUtil::upgradeLabo(), LaboUtil::kPurchase::kMasterDataError);
    EXPECT_EQ(gm->getLaboratoryGrade(), 1);
    EXPECT_EQ(gm->getYen(), 50000u);
    EXPECT_EQ(logged("laboratory grade 2 has no record"), 1);
}

TEST_F(LaboUtilTest, AResearchIsChargedOnceAndSavedAtOnce) {
    addUserSprout(1, 20);
    gm->setYen(2500);
    uint64_t charged = 0;
    EXPECT_EQ(LaboUtil::researchSprout(1, &charged), LaboUtil::kPurchase::kDone);
    EXPECT_EQ(charged, 2000u);
    EXPECT_EQ(gm->getYen(), 500u);
    EXPECT_EQ(gm->getUserSproutMap().get(1).rank, 2);
    // A second press: rank 3 needs 30 harvests and 3000 yen; nothing moves.
    EXPECT_EQ(LaboUtil::researchSprout(1), LaboUtil::kPurchase::kNotOffered);
    gm->getUserSproutMap().edit(1).count = 30;
    EXPECT_EQ(LaboUtil::researchSprout(1), LaboUtil::kPurchase::kCannotPay);
    EXPECT_EQ(gm->getYen(), 500u);
    EXPECT_EQ(gm->getUserSproutMap().get(1).rank, 2);

    const auto sprouts = TableDAO<DatabaseSchema::kUserSprout>::getInstance()->getAllData();
    ASSERT_EQ(sprouts.size(), 1u);
    EXPECT_EQ(sprouts[0].at("rank"), "2");
    const auto status = TableDAO<DatabaseSchema::kUserStatus>::getInstance()->getAllData();
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0].at("yen"), "500");
}

TEST_F(LaboUtilTest, AGradeIsChargedOnceRefillsTheSpraysAndIsSaved) {
    gm->setTutorialStep(12);
    gm->setYen(3010);
    gm->setSprayCount(3);
    EXPECT_EQ(LaboUtil::upgradeLabo(), LaboUtil::kPurchase::kDone);
    EXPECT_EQ(gm->getLaboratoryGrade(), 2);
    EXPECT_EQ(gm->getYen(), 10u);
    EXPECT_EQ(gm->getSprayCount(), 20);
    EXPECT_EQ(LaboUtil::upgradeLabo(), LaboUtil::kPurchase::kCannotPay);
    EXPECT_EQ(gm->getLaboratoryGrade(), 2);
    const auto status = TableDAO<DatabaseSchema::kUserStatus>::getInstance()->getAllData();
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0].at("laboratoryGrade"), "2");
    EXPECT_EQ(status[0].at("yen"), "10");
    EXPECT_EQ(status[0].at("sprayCount"), "20");
}

TEST_F(LaboUtilTest, YenNearTheTopOfTheRangeNeverWrap) {
    constexpr int64_t kHuge = std::numeric_limits<int64_t>::max();  // 2^63 - 1
    addUserSprout(1, 20);
    setCondition(1, 2, kHuge, 10);
    gm->setYen(static_cast<uint64_t>(kHuge) - 1);
    EXPECT_FALSE(LaboUtil::canSatisfyRankUpConditionPrice(1));
    EXPECT_EQ(LaboUtil::researchSprout(1), LaboUtil::kPurchase::kCannotPay);
    EXPECT_EQ(gm->getYen(), static_cast<uint64_t>(kHuge) - 1);

    gm->setYen(std::numeric_limits<uint64_t>::max());
    EXPECT_TRUE(LaboUtil::canSatisfyRankUpConditionPrice(1));
    EXPECT_EQ(LaboUtil::researchSprout(1), LaboUtil::kPurchase::kDone);
    EXPECT_EQ(gm->getYen(), std::numeric_limits<uint64_t>::max() - static_cast<uint64_t>(kHuge));
    EXPECT_EQ(TableDAO<DatabaseSchema::kUserStatus>::getInstance()->getAllData()[0].at("yen"),
              std::to_string(gm->getYen()));
}

}  // namespace
