// The game saves while it plays, in this process, headless, on the field: what changed reaches the file within a
// minute of play, and what a player would hate to lose (a first find, a medal, a tutorial step, a share's or a
// video's reward, a fever, a trophy) by the end of the frame it is given in. The file is read as a kill would leave
// it: whatever the save put there, nothing of what is still in memory.
#include "Manager/GameManager.h"
#include "Manager/GameRules.h"
#include "Manager/RankingManager.h"
#include "Manager/SceneFlags.h"
#include "database/TableDAO.h"
#include "popup/PopupShare.h"
#include "rules/Fever.h"
#include "rules/Field.h"
#include "scene/MainScene.h"
#include "Manager/SproutUtil.h"

#include "LaunchedGame.h"

#include "engine/Clock.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>
#include <string>

namespace {

struct SaveWhilePlaying : playtest::LaunchedGame {
    uint64_t seed() const override { return 5; }
    bool withDesktopHost() const override { return true; }

    static std::string saved(const char* column) {
        auto rows = TableDAO<DatabaseSchema::kUserStatus>::getInstance()->getAllData();
        return rows.empty() ? std::string("<no save>") : rows.front()[column];
    }
    // Pulls the first mature sprout through the field's rules; the kind pulled.
    int pullOne() {
        Field* field = scene->getField();
        for (int hole = 0; hole < field->getHoleCount(); ++hole) {
            if (!field->touchHole(hole)) continue;
            return field->pull(hole).sproutId;
        }
        ADD_FAILURE() << "no mature sprout on the field";
        return -1;
    }
};

TEST_F(SaveWhilePlaying, APullReachesTheFileWithinAMinuteOfPlayAndAFirstFindAtOnce) {
    ASSERT_FLOAT_EQ(MainScene::getSaveInterval(), 60.0f);
    const int kind = pullOne();
    const uint64_t price = VDUtil::SproutUtil::getPrice(kind);
    frames(1);
    EXPECT_EQ(saved("yen"), std::to_string(price)) << "the first of a kind is kept by the end of its frame";

    pullOne();
    frames(2);
    EXPECT_EQ(saved("yen"), std::to_string(price)) << "a second pull waits for the periodic save";
    seconds(61.0f);
    EXPECT_EQ(saved("yen"), std::to_string(gm->getYen()));
    EXPECT_EQ(saved("yen"), std::to_string(2 * price));

    // The window losing the focus saves at once what changed.
    gm->setYen(gm->getYen() + 7);
    app.saveProgress();
    EXPECT_EQ(saved("yen"), std::to_string(2 * price + 7));
    EXPECT_EQ(saved("lastUpdateTime"), saved("lastPlayedAt")) << "the catch-up after a kill counts from this save";
}

TEST_F(SaveWhilePlaying, EveryGrantIsInTheFileByTheEndOfItsFrame) {
    // Past the tutorial, so shares earn their bonus; the step itself is a grant.
    gm->setTutorialStep(1000);
    frames(1);
    ASSERT_EQ(saved("tutorialStep"), "1000");

    struct Grant {
        const char* what;
        std::function<void()> give;
        std::function<void()> check;
    };
    const Grant grants[] = {
        {"the daily share's fever", [] { PopupShare::grantShare(PopupShare::kShareModeMain); },
         [] {
             EXPECT_EQ(saved("isDailyShare"), "0");
             EXPECT_EQ(saved("pendingFever"), "1");
             EXPECT_EQ(saved("shareCount"), "1");
         }},
        {"a new kind's share fever", [] { PopupShare::grantShare(PopupShare::kShareModeNewSprout); },
         [] {
             EXPECT_EQ(saved("pendingFever"), "1");
             EXPECT_EQ(saved("shareCount"), "2");
         }},
        {"a video's sprays",
         [this] {
             gm->setSprayCount(0);
             scene->getField()->grantVideoReward();
         },
         [this] {
             EXPECT_EQ(saved("sprayCount"), std::to_string(gm->getSprayCount()));
             EXPECT_NE(saved("sprayCount"), "0");
             EXPECT_EQ(saved("availableVideoCount"), std::to_string(gm->getAvailableVideoCount()));
         }},
        {"a medal", [this] { gm->addUserMedal(7); },
         [] {
             bool found = false;
             for (auto& row : TableDAO<DatabaseSchema::kUserMedal>::getInstance()->getAllData())
                 found = found || row["id"] == "7";
             EXPECT_TRUE(found);
         }},
        {"a trophy", [] { RankingManager::getInstance()->awardPrize(3, 2); },
         [] {
             auto rows = TableDAO<DatabaseSchema::kUserRanking>::getInstance()->getAllData();
             ASSERT_EQ(rows.size(), 1u);
             EXPECT_EQ(rows[0]["hasAwarded"], "1");
             EXPECT_EQ(rows[0]["rankingOrder"], "2");
         }},
        {"a pull's fever",
         [] {
             SceneFlags::getInstance()->setFeverRequested(false);
             SceneFlags::getInstance()->setFeverReserved(false);
             Fever::requestFever(GameRules::context());
         },
         [this] {
             EXPECT_EQ(saved("feverCount"), std::to_string(gm->getFeverCount()));
             EXPECT_NE(saved("feverCount"), "0");
         }},
    };
    for (const Grant& grant : grants) {
        SCOPED_TRACE(grant.what);
        // No tutorial popup holds a fever back; the field would begin one in the frame below.
        scene->getField()->setTutorialPopupShown(true);
        grant.give();
        frames(1);
        grant.check();
    }
}

// A fever begun is saved as given: the owed fever a kill would have kept is gone from the file once it runs.
TEST_F(SaveWhilePlaying, AFeverThatBeginsIsNoLongerOwedInTheFile) {
    gm->setTutorialStep(1000);
    if (engine::Node* lesson = scene->getChildByName(scene->getTutorialPopupName())) lesson->removeFromParent();
    PopupShare::grantShare(PopupShare::kShareModeMain);
    frames(1);
    ASSERT_EQ(saved("pendingFever"), "1");
    ASSERT_TRUE(Fever::releaseReservedFever(GameRules::context()));
    for (int i = 0; i < 90 && scene->getField()->getFever().getState() == Fever::kFeverNone; ++i) frames(1);
    ASSERT_EQ(scene->getField()->getFever().getState(), Fever::kFeverRunning);
    frames(1);
    EXPECT_EQ(saved("pendingFever"), "0");
    EXPECT_EQ(saved("isDailyShare"), "0");
}

// What the catch-up after a restart reads (the holes, the moisture, the sprays, the time of the save) is the same
// after a periodic save as after going to the background at that instant: a game killed after one catches up
// from its time exactly as from a background.
TEST_F(SaveWhilePlaying, APeriodicSaveKeepsWhatTheCatchUpReadsAsABackgroundDoes) {
    pullOne();
    seconds(7.0f);
    auto catchUpRows = [] {
        std::vector<std::map<std::string, std::string>> rows;
        auto status = TableDAO<DatabaseSchema::kUserStatus>::getInstance()->getAllData().front();
        rows.push_back({{"moistLevel", status["moistLevel"]},
                        {"moistPercent", status["moistPercent"]},
                        {"sprayCount", status["sprayCount"]},
                        {"lastUpdateTime", status["lastUpdateTime"]}});
        for (auto& hole : TableDAO<DatabaseSchema::kUserFieldStatus>::getInstance()->getAllData()) rows.push_back(hole);
        return rows;
    };
    ASSERT_TRUE(gm->saveChanges());
    const auto periodic = catchUpRows();
    app.enterBackground();
    const auto background = catchUpRows();
    app.enterForeground();
    EXPECT_EQ(periodic, background);
    EXPECT_EQ(periodic.front().at("lastUpdateTime"), std::to_string(engine::WallClock::nowSeconds()));
}

}  // namespace
