// Every medal of the catalogue can be earned: for each rule key of the medal master data, the play that earns it,
// done on the running field in process — pulls through the field's rules, touches on a hole, sprays, the hold
// timer's event, a field full of grown sprouts, research ranks seen when the field opens again, the laboratory's
// grade-up greeting and the last tutorial page, camera presses and the share popup's close — and then the medal
// is earned. A rule key without a play here fails the test, so a new kind of medal cannot go unplayable unseen.
#include "LaunchedGame.h"

#include "Manager/MedalManager.h"
#include "popup/PopupLaboGrade.h"
#include "popup/PopupShare.h"
#include "scene/RecordScene.h"
#include "Manager/TutorialUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace {

using playtest::LaunchedGame;
using VDUtil::TutorialUtil;

struct MedalCatalogue : LaunchedGame {
    MainScene* field = nullptr;
    MedalManager* medals = nullptr;

    void SetUp() override {
        LaunchedGame::SetUp();
        medals = MedalManager::getInstance();
        field = running<MainScene>();
        ASSERT_NE(field, nullptr);
        if (engine::Node* opening = field->getChildByName(field->getTutorialPopupName())) opening->removeFromParent();
        // A player who has come as far as the laboratory's last lesson: medals count from "medal1" on.
        gm->setTutorialStep(TutorialUtil::getTutorialStep("researchLabo2") - 1);
    }

    // A pull of a grown `sproutId` from `hole` through the field's rules; the finger stays down. The hole has
    // grown again (and its last pull's animation is over) by the time the finger comes back.
    void pull(int hole, int sproutId) {
        Sprout* sprout = &field->getField()->getSprout(hole);
        sprout->setSproutId(sproutId);
        sprout->setDateConditionId(0);
        sprout->setGrowth(2);
        sprout->setState(0);
        ASSERT_TRUE(field->getField()->touchHole(hole)) << "hole " << hole;
        ASSERT_TRUE(field->getField()->pull(hole).pulled) << "hole " << hole;
    }
    void lift() { field->getField()->releaseTouches(); }
    void pullOnce(int hole, int sproutId) {
        pull(hole, sproutId);
        lift();
    }
    // Every hole's record holds a grown sprout of `ids[i % ids.size()]`; then a sprout reaches full growth.
    void fillFieldAndGrow(const std::vector<int>& ids) {
        int i = 0;
        auto& holes = gm->getUserFieldStatusMap();
        for (const auto& [hole, saved] : holes) {
            auto& record = holes.edit(hole);
            record.sproutId = ids[static_cast<size_t>(i++) % ids.size()];
            record.growth = 2;
        }
        medals->updateMedalResult(MedalManager::kCheckGrown, 0, 0, 0);
    }
    // The player's record of a kind, as the first pull of it makes it.
    UserRecords::UserSprout& userSprout(int sproutId) {
        auto& record = gm->getUserSproutMap().edit(sproutId);
        record.id = sproutId;
        record.sproutId = sproutId;
        return record;
    }
    void everyKindOf(const std::vector<int>& sproutIds) {
        for (int id : sproutIds) userSprout(id).count = std::max(1, userSprout(id).count);
        pullOnce(0, 1);
    }
};

}  // namespace

TEST_F(MedalCatalogue, EveryRuleKeyHasAPlayThatEarnsIt) {
    using Play = std::function<void(const MasterRecords::Medal&)>;
    auto n = [](float parameter) { return static_cast<int>(parameter); };
    std::vector<int> timeKinds, deviceKinds, ultraKinds;
    for (const auto& [id, row] : gm->getTimeConditionMap()) timeKinds.push_back(row.sproutId);
    for (const auto& [id, row] : gm->getDeviceConditionMap()) deviceKinds.push_back(row.sproutId);
    for (const auto& [id, row] : gm->getExistingSproutConditionMap()) ultraKinds.push_back(row.sproutId);

    const std::map<std::string, Play> plays = {
        // The laboratory's greeting of a new grade, then its last lesson's page closed.
        {"researchLaboGrade",
         [&](const auto& m) {
             gm->setLaboratoryGrade(n(m.parameter1));
             field->getLaboLink()->showLaboGradeUpPopup();
             seconds(2.0f);
         }},
        {"finishTutorial",
         [&](const auto&) {
             for (auto* popup : field->getChildren())
                 if (auto* grade = dynamic_cast<PopupLaboGrade*>(popup); grade && grade->isCsbVisible()) grade->hide();
             seconds(2.0f);
             ASSERT_TRUE(field->isTutorialPopupShown()) << "the last lesson follows the greeting";
             seconds(1.0f);
             ASSERT_TRUE(tap("btn_ok"));
             seconds(1.0f);
             EXPECT_TRUE(TutorialUtil::isFinishedTutorial("researchLabo2"));
         }},
        {"totalFeverCount",
         [&](const auto& m) {
             gm->setFeverCount(n(m.parameter1));
             medals->updateMedalResult(MedalManager::kCheckFever, 0, 0, 0);  // a fever has ended
         }},
        {"totalSproutPickCount",
         [&](const auto& m) {
             userSprout(1).count = n(m.parameter1) - 1;
             pullOnce(0, 1);
         }},
        {"multiFinger",
         [&](const auto& m) {
             for (int hole = 0; hole < n(m.parameter1); ++hole) pull(hole, 1);
             lift();
         }},
        {"hundredPunch",
         [&](const auto& m) {
             Sprout* sprout = &field->getField()->getSprout(3);
             sprout->setSproutId(1);
             sprout->setGrowth(2);
             sprout->setState(0);
             for (int i = 0; i < n(m.parameter1); ++i) {
                 field->getField()->touchHole(3);
                 lift();
             }
         }},
        {"holdSprout", [&](const auto&) { medals->updateMedalResult(MedalManager::kCheckHold, 0, 0, 0); }},
        {"pickFromSameHole",
         [&](const auto& m) {
             for (int i = 0; i < n(m.parameter1); ++i) pullOnce(5, 1);
         }},
        {"speedyPick",
         [&](const auto& m) {
             for (int i = 0; i < n(m.parameter2); ++i) pullOnce(i % 17, 1);  // all within the same second
         }},
        {"continuousHarvest",
         [&](const auto& m) {
             gm->setContinuousHarvestDates(n(m.parameter1));
             medals->updateMedalResult(MedalManager::kCheckPick, 1, 0, 0);  // the day's pull after the streak
         }},
        {"pickCountOnTheDay",
         [&](const auto& m) {
             gm->setPickCountOnTheDay(n(m.parameter1));
             medals->updateMedalResult(MedalManager::kCheckPick, 1, 0, 0);
         }},
        {"firstTimeConditionSprout", [&](const auto&) { everyKindOf(timeKinds); }},
        {"someTimeConditionSprout", [&](const auto&) { everyKindOf(timeKinds); }},
        {"allTimeConditionSprout", [&](const auto&) { everyKindOf(timeKinds); }},
        {"firstDeviceConditionSprout", [&](const auto&) { everyKindOf(deviceKinds); }},
        {"someDeviceConditionSprout", [&](const auto&) { everyKindOf(deviceKinds); }},
        {"allDeviceConditionSprout", [&](const auto&) { everyKindOf(deviceKinds); }},
        {"firstUltraSpecialSprout", [&](const auto&) { everyKindOf(ultraKinds); }},
        {"allUltraSpecialSprout", [&](const auto&) { everyKindOf(ultraKinds); }},
        {"existingDifferentTypeSprout",
         [&](const auto&) {
             std::vector<int> ids;
             for (int id = 3; id < 3 + 17; ++id) ids.push_back(id);
             fillFieldAndGrow(ids);
         }},
        {"existingSameTypeSprout", [&](const auto&) { fillFieldAndGrow({5}); }},
        {"existingSpecifiedTypeSprout",
         [&](const auto& m) {
             std::vector<int> ids(static_cast<size_t>(std::max(1, n(m.parameter2))), n(m.parameter1));
             if (n(m.parameter3) != 0) ids.insert(ids.end(), static_cast<size_t>(n(m.parameter4)), n(m.parameter3));
             ids.resize(17, 1);
             fillFieldAndGrow(ids);
         }},
        {"totalSprayPushCount",
         [&](const auto& m) {
             gm->setTotalSprayCount(n(m.parameter1));
             medals->updateMedalResult(MedalManager::kCheckSprayFired, 0.5f, 0, 0);
         }},
        {"beat337",
         [&](const auto&) {
             // A long pause starts an attempt; then three, three, seven: T T 2T T T 2T T T T T T, and the last push.
             for (float d : {2.0f, 2.0f, 0.4f, 0.4f, 0.8f, 0.4f, 0.4f, 0.8f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f})
                 medals->updateMedalResult(MedalManager::kCheckSprayFired, d, 0, 0);
         }},
        {"oneSecondPush",
         [&](const auto& m) {
             for (int i = 0; i < n(m.parameter1); ++i)
                 medals->updateMedalResult(MedalManager::kCheckSprayPushed, 0.1f, 0, 0);
         }},
        // Research ranks, seen when the field opens again (back from the laboratory or the record book).
        {"researchSproutCount",
         [&](const auto& m) {
             int done = 0;
             for (auto& [id, base] : gm->getBaseMap()) {
                 if (base.fixRank > 0 || done >= n(m.parameter1)) continue;
                 auto& record = userSprout(id);
                 record.rank = base.maximumRank;
                 done += base.maximumRank - base.minimumRank;
             }
             field->moveScene(SceneVex::kSceneRecord);
             ASSERT_NE(waitFor<RecordScene>(), nullptr);
             running<RecordScene>()->moveScene(SceneVex::kSceneMain);
             field = waitFor<MainScene>();
             ASSERT_NE(field, nullptr);
         }},
        {"researchSproutMaxRank",
         [&](const auto& m) {
             int done = 0;
             for (auto& [id, base] : gm->getBaseMap()) {
                 if (base.fixRank > 0 || done >= n(m.parameter1)) continue;
                 userSprout(id).rank = base.maximumRank;
                 ++done;
             }
             field->moveScene(SceneVex::kSceneRecord);
             ASSERT_NE(waitFor<RecordScene>(), nullptr);
             running<RecordScene>()->moveScene(SceneVex::kSceneMain);
             field = waitFor<MainScene>();
             ASSERT_NE(field, nullptr);
         }},
        // The camera button and the share popup it opens.
        {"firstShare",
         [&](const auto&) {
             gm->setShareCount(1);
             field->getFooterController()->pushCamera();
             seconds(1.0f);
             field->getSharePopup()->hide();
             seconds(1.0f);
         }},
        {"manyRetake",
         [&](const auto& m) {
             // The first close after a long while starts the camera window again; then the presses count.
             for (int i = 0; i <= n(m.parameter1); ++i) {
                 field->getFooterController()->pushCamera();
                 seconds(0.4f);
                 field->getSharePopup()->hide();
                 seconds(0.4f);
             }
         }},
    };

    // Medals in catalogue order; the greeting goes first, while the last lesson is still due.
    std::vector<const MasterRecords::Medal*> order;
    for (const auto& [id, medal] : gm->getMedalMap())
        if (medal.type == "researchLaboGrade") order.push_back(&medal);
    for (const auto& [id, medal] : gm->getMedalMap())
        if (medal.type != "researchLaboGrade") order.push_back(&medal);
    ASSERT_EQ(order.size(), 45u);
    // The camera window's clock runs at the field's pace, once per frame.
    const float before = medals->getRetakeTimer();
    seconds(1.0f);
    EXPECT_NEAR(medals->getRetakeTimer() - before, 1.0f, 0.01f);
    std::set<std::string> keys;
    for (const MasterRecords::Medal* medal : order) {
        SCOPED_TRACE(std::to_string(medal->medalId) + " " + medal->type + " " + medal->name);
        keys.insert(medal->type);
        const auto play = plays.find(medal->type);
        ASSERT_NE(play, plays.end()) << "no play earns this rule key";
        if (!medals->hasAcquiredMedal(medal->medalId)) play->second(*medal);
        frames(1);
        EXPECT_TRUE(medals->hasAcquiredMedal(medal->medalId));
    }
    EXPECT_EQ(keys.size(), 29u) << "every rule key of the catalogue was played";
}
