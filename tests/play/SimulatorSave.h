// The save the simulator's tests start the real game and the simulator from: a game of the build's catalogue,
// made by the simulator's own start, described below. Header only (the play tests that include it link the game
// and the simulator). Engine thread: the test's own.
#pragma once

#include "Catalogue.h"

#include "Manager/GameManager.h"
#include "Manager/SceneFlags.h"
#include "database/sqliteDAO.h"
#include "util/MasterValues.h"
#include "Manager/SproutUtil.h"

#include "SproutSettings.h"
#include "TempDir.h"

#include "engine/Clock.h"

#include <gtest/gtest.h>

#include <string>

namespace simtest {

// A game of the build's catalogue past the tutorial in which every kind and every group has been found (a pull
// opens no new-sprout card), the review bonus already given, the last random fever long enough ago for the next one
// to come with any pull, the field soaked. It was saved outside the field, so no time away is caught up on opening.
inline std::string makeEverythingFoundSave(const sprout::test::TempDir& dir, double clock) {
    engine::WallClock::setFixed(clock);
    simulate::Catalogue catalogue;
    std::string error;
    if (!catalogue.prepare(SPROUT_BUILD_MASTER_DIR, dir.file("catalogue"), error) ||
        !catalogue.startGame(dir.file("made"), error)) {
        ADD_FAILURE() << error;
        return "";
    }
    GameManager* gm = GameManager::getInstance();
    for (const auto& [sproutId, base] : gm->getBaseMap()) {
        UserRecords::UserSprout& record = gm->getUserSproutMap().edit(sproutId);
        record.id = record.sproutId = sproutId;
        record.count = 1;
        record.rank = VDUtil::SproutUtil::getSproutRank(sproutId);
        record.firstPickDate = static_cast<long>(clock) - 86400;
        record.lastIntervalTime = static_cast<long>(clock) - 86400;
        record.lastDateConditionId = -1;
    }
    for (const auto& [id, condition] : gm->getDateConditionMap()) {
        if (condition.newSproutPopupGroupId <= 0) continue;
        auto& group = gm->getUserDateConditionSproutGroupMap().edit(condition.newSproutPopupGroupId);
        group.count = 1;
    }
    gm->setReviewVersion(gm->getAppVersion());
    gm->setLastRandomFeverHappenedAt(static_cast<long>(clock) -
                                     VDUtil::MasterValues::parameterInt("randomFeverInterval"));
    gm->setMoistLevel(5);
    gm->setMoistPercent(100.0f);
    SceneFlags::getInstance()->setCurrentSceneType(0);
    gm->setLastUpdateTime(-1);
    EXPECT_TRUE(gm->saveData());
    sqliteDAO::setDatabasePath("");
    engine::WallClock::useSystem();
    return dir.file("made/sprout.db");
}

}  // namespace simtest
