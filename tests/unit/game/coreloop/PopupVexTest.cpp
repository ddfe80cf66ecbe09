// The popup base over a real layout (the tutorial's, which has "show", "loop" and "hide"): the opening hands over
// to the loop and turns the buttons back on, the closing hides the layout before the callback, and a hide
// callback that removes the popup from its parent ends the popup cleanly.
#include "CoreLoopFixture.h"

#include "popup/PopupVex.h"

#include "engine/Timeline.h"

using coreloop::CoreLoopTest;

namespace {

class TestPopup : public PopupVex {
public:
    static TestPopup* create(const std::string& file) { return finishCreate(new TestPopup(file)); }
    bool init() override {
        if (!initWithLayout(m_file)) return false;
        addBtnDefaultInfo(0, getCsb(), "//btn_ok");
        return true;
    }
    using PopupVex::playClosing;
    using PopupVex::playOpening;
    using PopupVex::runHideCB;
    bool okTouchable() const { return getButton(0)->isTouchEnabled(); }

private:
    explicit TestPopup(std::string file) : m_file(std::move(file)) {}
    std::string m_file;
};

class PopupVexTest : public CoreLoopTest {
public:
    void SetUp() override {
        CoreLoopTest::SetUp();
        popup = TestPopup::create("popup_tutorial.csb");
        ASSERT_NE(popup, nullptr);
        scene->addChild(popup);
    }
    TestPopup* popup = nullptr;
};

TEST_F(PopupVexTest, BuildsTheLayoutHiddenInTheMiddleAndRefusesAMissingOne) {
    EXPECT_FALSE(popup->isCsbVisible());
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    EXPECT_EQ(popup->getCsb()->getPosition().x, visible.width / 2);
    EXPECT_EQ(popup->getCsb()->getPosition().y, visible.height / 2);
    EXPECT_EQ(popup->getContentSize().width, popup->getCsb()->getContentSize().width);
    EXPECT_EQ(TestPopup::create("no_such_popup.csb"), nullptr);
}

TEST_F(PopupVexTest, OpeningHandsOverToTheLoopAndTurnsTheButtonsBackOn) {
    engine::RefPtr<engine::Timeline> timeline(popup->playOpening("show", "loop"));
    ASSERT_TRUE(timeline);
    EXPECT_TRUE(popup->isCsbVisible());
    EXPECT_EQ(timeline->getCurrentAnimationName(), "show");
    EXPECT_FALSE(popup->okTouchable());
    frames(9);
    EXPECT_FALSE(popup->okTouchable());  // "show" runs frames 0..12
    frames(6);
    EXPECT_EQ(timeline->getCurrentAnimationName(), "loop");
    EXPECT_TRUE(timeline->isLooping());
    EXPECT_TRUE(popup->okTouchable());

    // With its own step the popup decides when the buttons come back; the loop is already running then.
    std::string seen;
    engine::RefPtr<engine::Timeline> again(popup->playOpening(
        "show", "loop", [&](engine::Timeline* t) { seen = t ? t->getCurrentAnimationName() : "<null>"; }));
    EXPECT_FALSE(popup->okTouchable());
    seconds(1.0f);
    EXPECT_EQ(seen, "loop");
    EXPECT_FALSE(popup->okTouchable());
    EXPECT_EQ(again->getCurrentAnimationName(), "loop");

    // An animation the layout lacks still opens the popup with live buttons, so it can be closed.
    popup->playOpening("no_such_animation", "loop");
    EXPECT_TRUE(popup->isCsbVisible());
    EXPECT_TRUE(popup->okTouchable());
}

TEST_F(PopupVexTest, ClosingHidesTheLayoutThenRunsTheCallback) {
    popup->playOpening("show", "loop");
    seconds(1.0f);
    int closed = 0;
    bool visibleInCallback = true;
    popup->playClosing("hide", [&] {
        ++closed;
        visibleInCallback = popup->isCsbVisible();
    });
    frames(5);
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(popup->isCsbVisible());
    seconds(1.0f);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(visibleInCallback);
    EXPECT_FALSE(popup->isCsbVisible());

    // Closing also stops a pending opening: its loop and buttons never come.
    int opened = 0;
    popup->playOpening("show", "loop", [&](engine::Timeline*) { ++opened; });
    frames(3);
    popup->playClosing("no_such_animation", [&] { ++closed; });
    EXPECT_EQ(closed, 2);  // nothing to play: closed at once
    seconds(1.0f);
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(popup->isCsbVisible());
}

TEST_F(PopupVexTest, AHideCallbackMayRemoveThePopup) {
    int ran = 0;
    TestPopup* self = popup;
    popup->setHideCB([&ran, self] {
        ++ran;
        self->removeFromParent();
    });
    popup->playOpening("show", "loop");
    seconds(1.0f);
    popup->playClosing("hide", [self] { self->runHideCB(PopupVex::kHideCBUse::kKeep); });
    popup = nullptr;
    seconds(1.0f);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(PopupVexTest, AOnceCallbackIsClearedBeforeItRunsAKeptOneStays) {
    int ran = 0;
    popup->setHideCB([&] {
        ++ran;
        EXPECT_FALSE(popup->getHideCB());  // cleared first, so the callback may set the next one
    });
    popup->runHideCB(PopupVex::kHideCBUse::kOnce);
    popup->runHideCB(PopupVex::kHideCBUse::kOnce);
    EXPECT_EQ(ran, 1);

    popup->setHideCB([&] { ++ran; });
    popup->runHideCB(PopupVex::kHideCBUse::kKeep);
    popup->runHideCB(PopupVex::kHideCBUse::kKeep);
    EXPECT_EQ(ran, 3);
    EXPECT_TRUE(popup->getHideCB());
}

}  // namespace
