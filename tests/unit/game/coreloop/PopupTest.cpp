// The new-sprout card and the tutorial popup over their real layouts: what each mode fills in, when the buttons
// take touches, what closing hands back to the field, and the tutorial's page arithmetic.
#include "CoreLoopFixture.h"

#include "Manager/SceneFlags.h"
#include "popup/PopupSprout.h"
#include "popup/PopupTutorial.h"
#include "scene/SceneVex.h"
#include "Manager/TutorialUtil.h"

#include "engine/Label.h"
#include "engine/ParticleSystem.h"

using coreloop::CoreLoopTest;
using coreloop::text;

namespace {

using Touch = engine::ui::Widget::kTouchEventType;

// Each test starts with the card already in the scene but not yet shown, and with kind 1 filled
// in; the test calls show() itself because it picks the mode.
class PopupSproutTest : public CoreLoopTest {
public:
    void SetUp() override {
        CoreLoopTest::SetUp();
        popup = PopupSprout::create();
        ASSERT_NE(popup, nullptr);
        scene->addChild(popup);
        auto& one = gm->getBaseMap()[1];
        one.displayOrder = 7;
        one.description = "ふつうのもやし";
    }
    bool closeTouchable() { return popup->getButton(PopupSprout::kButtonClose)->isTouchEnabled(); }
    PopupSprout* popup = nullptr;
};

TEST_F(PopupSproutTest, NewModeFillsTheCardAndHandsTheFieldBackItsTurn) {
    // Starting from false means the true read after the close must come from closing, not from a
    // default.
    popup->setCanShow(false);
    int hidden = 0;
    popup->setHideCB([&] { ++hidden; });
    popup->show(1, PopupSprout::kModeNew, 0);
    EXPECT_TRUE(popup->isCsbVisible());
    EXPECT_EQ(text(popup->getCsb(), "text_number"), "007");
    EXPECT_EQ(text(popup->getCsb(), "text_name"), "kind1");
    EXPECT_EQ(text(popup->getCsb(), "text_description"), "ふつうのもやし");
    EXPECT_FALSE(popup->getCsb()->getChildByName("//btn_link")->isVisible());
    EXPECT_TRUE(popup->getCsb()->getChildByName("//btn_share")->isVisible());
    // Read straight after show() with no frame run, so the opening is still under way; after 0.3 +
    // 0.5 seconds the button has to answer.
    EXPECT_FALSE(closeTouchable());
    seconds(0.3f);
    EXPECT_EQ(audio->getEffectHistory().back().find("se_newget") != std::string::npos, true);
    seconds(0.5f);
    EXPECT_TRUE(closeTouchable());
    // The cast gives null both for a missing node and for one of another type, so the assert below
    // covers both.
    auto* confetti = dynamic_cast<engine::ParticleSystem*>(popup->getCsb()->getChildByName("//particle_confetti"));
    ASSERT_NE(confetti, nullptr);
    EXPECT_TRUE(confetti->isVisible());

    // The handler is called directly with a release, without a real touch. The second that follows
    // lets the hide animation finish, since the callback count and the visibility are read only
    // after it.
    popup->pushClose(nullptr, Touch::kEnded);
    seconds(1.0f);
    EXPECT_FALSE(popup->isCsbVisible());
    EXPECT_TRUE(popup->getCanShow());
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(confetti->isVisible());
}

TEST_F(PopupSproutTest, KindsOutsideTheBookShowNoNumberAndLinksShowTheirText) {
    auto& two = gm->getBaseMap()[2];
    two.notIncludeCompRate = 1;
    two.url = "https://example.invalid/cafe";
    two.linkButtonText = "お店を見る";
    two.secretText = "ひみつのことば";
    popup->show(2, PopupSprout::kModeBook, 0);
    EXPECT_EQ(text(popup->getCsb(), "text_number"), "???");
    EXPECT_TRUE(popup->getCsb()->getChildByName("//btn_link")->isVisible());
    EXPECT_EQ(text(popup->getCsb(), "text"), "お店を見る");
    EXPECT_TRUE(popup->getCsb()->getChildByName("//text_special")->isVisible());
    EXPECT_EQ(text(popup->getCsb(), "text_special"), "ひみつのことば");
}

TEST_F(PopupSproutTest, AShareEarnedFeverTakesOverWhenTheCardCloses) {
    popup->show(1, PopupSprout::kModeNew, 0);
    seconds(1.0f);
    // Set while the card is open, so it is the close that has to turn the reservation into a
    // request: reserved goes back to false and requested becomes true.
    SceneFlags::getInstance()->setFeverReserved(true);
    popup->hide(PopupSprout::kModeNew);
    seconds(1.0f);
    EXPECT_FALSE(SceneFlags::getInstance()->getFeverReserved());
    EXPECT_TRUE(SceneFlags::getInstance()->getFeverRequested());
    // Unlike the plain close in the first test, the field does not get its turn back here, because
    // the fever comes next.
    EXPECT_FALSE(popup->getCanShow());
}

class TutorialScene : public SceneVex {
public:
    // autorelease() gives up the reference that new created, so the scene lives on only because
    // SetUp hands it to the director.
    static TutorialScene* create() {
        auto* s = new TutorialScene();
        s->init();
        s->autorelease();
        return s;
    }
    void onMoveScene(int) override {}
};

// Seven steps exist, and step6 is chained to step7 through nextPage. The tests run in a
// TutorialScene that replaces the base fixture's scene, because the popup is opened through the
// scene's own methods.
class PopupTutorialTest : public CoreLoopTest {
public:
    void SetUp() override {
        CoreLoopTest::SetUp();
        for (int id = 1; id <= 7; ++id) addTutorialStep(id, "step" + std::to_string(id));
        gm->getTutorialMap()["step6"].nextPage = true;
        gm->getTutorialMap()["step6"].value = "一枚目";
        gm->getTutorialMap()["step7"].value = "二枚目";
        tutorialScene = TutorialScene::create();
        engine::Director::getInstance()->replaceScene(tutorialScene);
        frames(2);
    }
    // Looks the popup up by name on each call, so it returns null once the popup has left the
    // scene; the chained test uses that to prove the close.
    PopupTutorial* shown() {
        return dynamic_cast<PopupTutorial*>(tutorialScene->getChildByName(tutorialScene->getTutorialPopupName()));
    }
    TutorialScene* tutorialScene = nullptr;
};

TEST_F(PopupTutorialTest, ChainedPagesCountOnePerPageAndCloseOnce) {
    // With step 5 stored, step6 is the next one that may start. Each closed page then moves the
    // stored step by one: 6 after the first page, 7 after the second.
    gm->setTutorialStep(5);
    ASSERT_TRUE(VDUtil::TutorialUtil::canStartTutorial("step6"));
    int closed = 0;
    tutorialScene->showTutorialPopup("step6", [&] { ++closed; });
    // Asked for while step6 is already open. Its callback adds 100, so the final count of 1 shows
    // that only the first request's callback ran; both together would give 101.
    tutorialScene->showTutorialPopup("step7", [&] { closed += 100; });
    frames(2);
    PopupTutorial* popup = shown();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(text(popup->getCsb(), "text_tutorial"), "一枚目");
    auto* ok = popup->getButton(PopupTutorial::kButtonOk);
    EXPECT_FALSE(ok->isTouchEnabled());
    seconds(1.0f);
    EXPECT_TRUE(ok->isTouchEnabled());

    // step6 has a next page, so this release turns the page instead of closing. The key and the
    // stored step change at once, before any frame runs, while the new text is read only after the
    // page animation.
    popup->pushClose(nullptr, Touch::kEnded);
    EXPECT_EQ(popup->getCurrentKey(), "step7");
    EXPECT_EQ(gm->getTutorialStep(), 6);
    EXPECT_FALSE(ok->isTouchEnabled());  // the page animation runs
    seconds(1.0f);
    EXPECT_EQ(text(popup->getCsb(), "text_tutorial"), "二枚目");

    // step7 has no next page, so this release closes the popup. The old pointer is not used
    // afterwards; shown() searches again.
    popup->pushClose(nullptr, Touch::kEnded);
    seconds(1.0f);
    EXPECT_EQ(shown(), nullptr);
    EXPECT_EQ(gm->getTutorialStep(), 7);
    EXPECT_EQ(closed, 1);
}

TEST_F(PopupTutorialTest, ArrowsAreNamedAndLoopTheirAnimation) {
    engine::Node* arrow = VDUtil::TutorialUtil::createTutorialArrow(engine::Vec2(10, 20), "slide");
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->getName(), "nameTutorialArrow");
    EXPECT_EQ(arrow->getPosition().y, 20);
    // The arrow has no parent yet, so its single action must have been started by
    // createTutorialArrow itself.
    EXPECT_EQ(arrow->getNumberOfRunningActions(), 1u);
}

}  // namespace
