// The video offer over its real layout: the two counts (the day's allowance by the same rule as the game state's,
// the larger type for two digits), and each button closing, calling back once and leaving its parent.
#include "CoreLoopFixture.h"

#include "popup/PopupVideo.h"

#include "engine/Label.h"

using coreloop::CoreLoopTest;

namespace {

using Touch = engine::ui::Widget::kTouchEventType;

// Returns null when the node is missing or is not a label, so a caller that goes on to read it
// should check first.
engine::Label* label(PopupVideo* popup, const std::string& name) {
    return dynamic_cast<engine::Label*>(popup->getCsb()->getChildByName("//" + name));
}

// SetUp opens no popup, because the counts have to be in the game state before show() reads them;
// each test sets its values and then calls open().
class PopupVideoTest : public CoreLoopTest {
public:
    void SetUp() override {
        CoreLoopTest::SetUp();
        // The allowance used when no dated condition applies. The period test expects 8, so a
        // result of 5 there would mean the conditions were ignored.
        gm->getParameterMap()["maxDailyPlayVideoAdCount"] = 5.0f;
    }
    PopupVideo* open() {
        PopupVideo* popup = PopupVideo::create();
        // ASSERT_NE cannot be used in a function that returns a value, so a failed create is
        // recorded here and null is returned for the caller to assert on.
        EXPECT_NE(popup, nullptr);
        if (popup) {
            scene->addChild(popup);
            popup->show();
        }
        return popup;
    }
};

TEST_F(PopupVideoTest, CountsShowTheVideosLeftAgainstTheDaysAllowanceInTheirSizes) {
    struct Case {
        int left;
        float maxParameter;
        bool currentLarge, maxLarge;
    };
    // The type changes between 9 and 10: 9 of 9 keeps both labels small, 10 of 12 enlarges both.
    // With 0 of 10 only the maximum is large, which shows that each label picks its size from its
    // own number.
    for (const Case& c :
         {Case{3, 5, false, false}, Case{9, 9, false, false}, Case{10, 12, true, true}, Case{0, 10, false, true}}) {
        SCOPED_TRACE(c.left);
        gm->setAvailableVideoCount(c.left);
        gm->getParameterMap()["maxDailyPlayVideoAdCount"] = c.maxParameter;
        PopupVideo* popup = open();
        ASSERT_NE(popup, nullptr);
        engine::Label* current = label(popup, "text_current");
        engine::Label* max = label(popup, "text_max");
        ASSERT_TRUE(current && max);
        EXPECT_EQ(current->getString(), std::to_string(c.left));
        EXPECT_EQ(max->getString(), std::to_string(static_cast<int>(c.maxParameter)));
        // Comparing the equality with the flag also checks the small cases: false demands that the
        // size is not the large one.
        EXPECT_EQ(current->getFontSize() == PopupVideo::kLargeCurrentFontSize, c.currentLarge);
        EXPECT_EQ(max->getFontSize() == PopupVideo::kLargeMaxFontSize, c.maxLarge);
        popup->removeFromParent();
    }
}

TEST_F(PopupVideoTest, APeriodThatHoldsNowSetsTheAllowanceAndTheLowerIdWins) {
    const long now = rulestest::localTime(2024, 5, 10, 12);
    rulestest::setClock(now);
    auto& conditions = gm->getVideoCountConditionMap();
    // Fields are id, count, start and end. Periods 7 and 9 both contain the fixed clock, and the
    // lower id wins, giving 8 rather than 3. Id 2 is lower still, but its period has not begun, so
    // its 30 must not be used.
    conditions[7] = {7, 8, "2024-05-01 00:00:00", "2024-05-31 23:59:59"};
    conditions[9] = {9, 3, "2024-05-09 00:00:00", "2024-05-11 00:00:00"};
    conditions[2] = {2, 30, "2024-06-01 00:00:00", "2024-06-30 23:59:59"};
    PopupVideo* popup = open();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(label(popup, "text_max")->getString(), "8");
    EXPECT_EQ(gm->getDailyVideoAllowance(), 8);
}

TEST_F(PopupVideoTest, EachButtonClosesCallsItsOwnCallbackOnceAndRemovesThePopup) {
    // A new popup is opened for each button, since closing removes the popup from the scene.
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "close");
        gm->setAvailableVideoCount(2);
        PopupVideo* popup = open();
        ASSERT_NE(popup, nullptr);
        int started = 0, closed = 0;
        popup->setPushStartCB([&] { ++started; });
        popup->setPushCloseCB([&] { ++closed; });
        EXPECT_FALSE(popup->getButton(PopupVideo::kButtonStart)->isTouchEnabled()) << "no touch while it opens";
        seconds(0.6f);
        EXPECT_TRUE(popup->getButton(PopupVideo::kButtonStart)->isTouchEnabled());
        EXPECT_TRUE(popup->getButton(PopupVideo::kButtonClose)->isTouchEnabled());

        if (ok) {
            // A press without a release must leave the popup open.
            popup->pushStart(nullptr, Touch::kBegan);
            EXPECT_TRUE(popup->isCsbVisible()) << "only a release counts";
            popup->pushStart(nullptr, Touch::kEnded);
            // The second release arrives before any frame has run, while the popup is still
            // closing. It must be ignored, or the count below would be 2 instead of 1.
            popup->pushStart(nullptr, Touch::kEnded);
        } else {
            popup->pushClose(nullptr, Touch::kEnded);
            popup->pushClose(nullptr, Touch::kEnded);
        }
        EXPECT_EQ(started + closed, 0) << "callbacks wait for the hide animation";
        seconds(0.6f);
        EXPECT_EQ(started, ok ? 1 : 0);
        EXPECT_EQ(closed, ok ? 0 : 1);
        bool stillThere = false;
        // Only the pointer's value is compared, never what it points to, because the popup may
        // already be destroyed after leaving its parent.
        for (auto* child : scene->getChildren()) stillThere = stillThere || child == popup;
        EXPECT_FALSE(stillThere);
        frames(2);
    }
}

}  // namespace
