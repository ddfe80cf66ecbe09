// The once-a-day share bonus: used now, back at the next local midnight, never twice on one day even when the
// device clock is set back, and what a completed share earns from each origin.
#include "RulesFixture.h"

#include "Manager/SceneFlags.h"
#include "popup/PopupShare.h"
#include "util/ShareUtil.h"
#include "Manager/TutorialUtil.h"

using rulestest::localTime;
using rulestest::setClock;
using VDUtil::ShareUtil;

namespace {

// Exercises the daily share bonus and what PopupShare::grantShare earns with it. Setup makes the
// bonus available and places the player past the tutorial. Using the bonus stores the next local
// midnight as its recover time, and it becomes available again once the clock gets there. A
// granted fever shows as a reservation in SceneFlags, which a test clears before checking the next
// share.
class ShareBonusTest : public rulestest::RulesTest {
public:
    void SetUp() override {
        RulesTest::SetUp();
        gm->setIsDailyShare(true);
        gm->setDailyShareRecoverTime(-1);
        // Shares count from the laboratory's tutorial on; every step is done here.
        gm->getTutorialMap()["researchLabo2"] = {20, "researchLabo2", "", 0, false};
        // Beyond the id 20 of the step above, so the tutorial counts as done.
        gm->setTutorialStep(1000);
        gm->getWordMap()["popupShareFeverText"] = "シェアするとフィーバーが発生！";
        gm->getWordMap()["popupShareDailyFeverText"] = "1日1回、シェアするとフィーバーが発生！";
    }
};

TEST_F(ShareBonusTest, UsedAtTheLastMinuteOfADayItIsBackAtMidnightAndNotBefore) {
    setClock(localTime(2024, 5, 10, 23, 59, 0));
    ASSERT_TRUE(ShareUtil::getDailyShare(gm->getStatus(), VDUtil::TimeUtil::getNow()));
    ShareUtil::setDailyShare(gm->getStatus(), false, VDUtil::TimeUtil::getNow());
    EXPECT_EQ(gm->getDailyShareRecoverTime(), localTime(2024, 5, 11, 0, 0, 0));
    setClock(localTime(2024, 5, 10, 23, 59, 59));
    EXPECT_FALSE(ShareUtil::getDailyShare(gm->getStatus(), VDUtil::TimeUtil::getNow()));
    setClock(localTime(2024, 5, 11, 0, 0, 0));
    EXPECT_TRUE(ShareUtil::getDailyShare(gm->getStatus(), VDUtil::TimeUtil::getNow()));
    EXPECT_TRUE(gm->getIsDailyShare()) << "the state a save writes follows";
}

TEST_F(ShareBonusTest, MonthAndYearEndsAndTheZoneDecideTheMidnight) {
    struct Case {
        const char* zone;
        long used;
        long back;
    };
    rulestest::setZone("UTC0");
    // Expected instants are computed while their own zone is set, since localTime depends on it.
    // Tokyo's new year comes nine hours before the one in UTC.
    const long newYearUtc = localTime(2025, 1, 1);
    const long usedUtc = localTime(2024, 12, 31, 8);
    rulestest::setZone("JST-9");
    const long newYearJst = localTime(2025, 1, 1);
    const long usedJst = localTime(2024, 12, 31, 8);
    for (const Case& c : {Case{"UTC0", usedUtc, newYearUtc}, Case{"JST-9", usedJst, newYearJst}}) {
        SCOPED_TRACE(c.zone);
        // The midnight is that of the device's zone, so the zone must be set before the call. In
        // both cases 08:00 on 31 December leads to an instant 16 hours later.
        rulestest::setZone(c.zone);
        EXPECT_EQ(ShareUtil::nextLocalMidnight(c.used), c.back);
    }
    rulestest::setZone("JST-9");
}

TEST_F(ShareBonusTest, AClockSetBackGrantsNothingTwiceOnOneDay) {
    setClock(localTime(2024, 5, 10, 12));
    // Uses the bonus and sets its return to 11 May 00:00.
    PopupShare::grantShare(PopupShare::kShareModeMain);
    EXPECT_TRUE(SceneFlags::getInstance()->getFeverReserved());
    SceneFlags::getInstance()->setFeverReserved(false);

    // The player winds the clock back a day and shares again: the bonus waits for the midnight after its use.
    setClock(localTime(2024, 5, 9, 12));
    PopupShare::grantShare(PopupShare::kShareModeMain);
    EXPECT_FALSE(SceneFlags::getInstance()->getFeverReserved());
    // The refused share on the 9th must not have moved the return to 10 May 00:00; if it had, this
    // share would earn a second fever on the 10th.
    setClock(localTime(2024, 5, 10, 23));
    PopupShare::grantShare(PopupShare::kShareModeMain);
    EXPECT_FALSE(SceneFlags::getInstance()->getFeverReserved());
    setClock(localTime(2024, 5, 11, 0, 0, 1));
    PopupShare::grantShare(PopupShare::kShareModeMain);
    EXPECT_TRUE(SceneFlags::getInstance()->getFeverReserved());
    EXPECT_EQ(gm->getShareCount(), 4) << "every completed share counts";
}

TEST_F(ShareBonusTest, WhatEachOriginEarns) {
    struct Case {
        PopupShare::kShareMode mode;
        bool tutorialDone;
        bool fever;
        int counted;
    };
    // Sharing from the book or the trophy record is counted but earns no fever. Before the
    // tutorial is done a share earns nothing and is not counted either.
    const Case cases[] = {
        {PopupShare::kShareModeMain, true, true, 1},        {PopupShare::kShareModeNewSprout, true, true, 1},
        {PopupShare::kShareModeBook, true, false, 1},       {PopupShare::kShareModeTrophyRecord, true, false, 1},
        {PopupShare::kShareModeTrophyMain, true, true, 1},  {PopupShare::kShareModeMain, false, false, 0},
        {PopupShare::kShareModeNewSprout, false, false, 0}, {PopupShare::kShareModeTrophyMain, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.tutorialDone ? " after" : " before") + " the tutorial");
        // An earlier case may have used the bonus, so each starts with it restored, no fever
        // reserved and a count of zero.
        gm->setIsDailyShare(true);
        SceneFlags::getInstance()->setFeverReserved(false);
        gm->setShareCount(0);
        gm->setTutorialStep(c.tutorialDone ? 1000 : 0);
        // Asked before the grant, while the bonus is still unused. The popup has a text exactly in
        // the cases that earn a fever.
        EXPECT_EQ(PopupShare::shareText(c.mode).empty(), !c.fever);
        PopupShare::grantShare(c.mode);
        EXPECT_EQ(SceneFlags::getInstance()->getFeverReserved(), c.fever);
        EXPECT_EQ(gm->getShareCount(), c.counted);
    }
}

}  // namespace
