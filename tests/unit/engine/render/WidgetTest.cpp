/*
 * These tests drive the widgets as a user would, sending touches through a headless view and
 * checking the events, the state and the drawn pixels that follow. `WidgetTest` puts the inherited
 * scene under the director, since touches need a running scene, and offers short helpers for
 * touches, frames and pictures. `ListViewTest` adds a list of equal rows whose scroll positions
 * can be worked out by hand. Time passes only when a test calls `frames`, in steps of a thirtieth
 * of a second, so inertia, bounce and animated scrolling can be checked without waiting.
 * `render()` is called separately wherever pixels matter.
 */
#include "RenderFixture.h"

#include "engine/View.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Slider.h"
#include "engine/TextureCache.h"

#include <string>
#include <vector>

using namespace engine;
using namespace engine::ui;
using Type = Widget::kTouchEventType;

namespace sprout_test {

// Widgets in a running scene, with touches fed through a headless view in scene points.
class WidgetTest : public RenderTest {
protected:
    void SetUp() override {
        // The base set-up has to come first because `scene`, used on the next line, belongs to the
        // base fixture.
        RenderTest::SetUp();
        Director::getInstance()->runWithScene(scene);
        Director::getInstance()->mainLoop(1.0f / 30);
    }
    // Sends a single touch point. A press, its moves and its release must share one id to count as
    // the same finger, which the default takes care of.
    void touch(EventTouch::kEventCode code, Vec2 p, int id = 1) { view.handleTouchesInPoints(code, {{id, p}}); }
    void down(Vec2 p) { touch(EventTouch::kEventCode::kBegan, p); }
    void move(Vec2 p) { touch(EventTouch::kEventCode::kMoved, p); }
    void up(Vec2 p) { touch(EventTouch::kEventCode::kEnded, p); }
    // Runs `n` steps of 1/30 second of engine time, so 60 frames stand for two seconds whatever
    // the real speed of the machine.
    void frames(int n) {
        for (int i = 0; i < n; ++i) Director::getInstance()->mainLoop(1.0f / 30);
    }
    // A picture file registered in the texture cache under `key`.
    static std::string picture(const std::string& key, const Color4B& c, int w = 20, int h = 20) {
        Image image(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) image.setPixel(x, y, c);
        TextureCache::getInstance()->addImage(std::move(image), key);
        return key;
    }
    // Appends each touch event of `w` to `events`. The listener keeps the bare pointer, so the
    // vector must live at least until the last touch the widget receives.
    static void record(Widget* w, std::vector<Type>* events) {
        w->addTouchEventListener([events](Ref*, Type t) { events->push_back(t); });
    }

    // The view measures 100x100 points, which is why the tests use coordinates below 100 for what
    // should be on screen.
    HeadlessView view{Size(100, 100)};
};

TEST_F(WidgetTest, ButtonReportsReleaseInsideAsEndedAndOutsideAsCanceled) {
    Button* b = Button::create();
    // Centred on (50, 50), the button covers 30..70 on both axes: (55, 52) is inside and (95, 95)
    // well outside.
    b->setContentSize(Size(40, 40));
    b->setPosition(50, 50);
    scene->addChild(b);
    std::vector<Type> events;
    int clicks = 0;
    record(b, &events);
    b->addClickEventListener([&](Ref*) { ++clicks; });

    down({50, 50});
    EXPECT_TRUE(b->isHighlighted());
    move({55, 52});
    up({55, 52});
    EXPECT_EQ(events, (std::vector<Type>{Type::kBegan, Type::kMoved, Type::kEnded}));
    EXPECT_EQ(clicks, 1);

    events.clear();
    down({50, 50});
    move({95, 95});  // off the button
    // The highlight must go as soon as the finger leaves, before the release decides between ended
    // and cancelled.
    EXPECT_FALSE(b->isHighlighted());
    up({95, 95});
    EXPECT_EQ(events, (std::vector<Type>{Type::kBegan, Type::kMoved, Type::kCanceled}));
    EXPECT_EQ(clicks, 1);

    // Sliding back on before release counts as inside again.
    events.clear();
    down({50, 50});
    move({95, 95});
    move({50, 50});
    up({50, 50});
    EXPECT_EQ(events.back(), Type::kEnded);

    events.clear();
    down({50, 50});
    // A touch cancelled by the system counts as cancelled even though the finger is still on the
    // button, so position alone does not decide the outcome.
    touch(EventTouch::kEventCode::kCancelled, {50, 50});
    EXPECT_EQ(events, (std::vector<Type>{Type::kBegan, Type::kCanceled}));
}

TEST_F(WidgetTest, EnabledBrightAndTouchEnabledAreSeparateStates) {
    // Each look has its own colour, so one pixel in the middle tells which of the three pictures
    // is shown.
    Button* b = Button::create(picture("w_normal", Color4B(255, 0, 0, 255)),
                               picture("w_pressed", Color4B(0, 255, 0, 255)),
                               picture("w_disabled", Color4B(0, 0, 255, 255)));
    b->setPosition(50, 50);
    scene->addChild(b);
    std::vector<Type> events;
    record(b, &events);
    // With no size set, the button takes that of its normal picture.
    EXPECT_EQ(b->getContentSize(), Size(20, 20));

    // Not bright: the disabled look, but it still takes touches.
    b->setBright(false);
    EXPECT_TRUE(b->isEnabled());
    EXPECT_TRUE(b->isTouchEnabled());
    render();
    EXPECT_TRUE(near(at(50, 50), Color4B(0, 0, 255, 255)));
    down({50, 50});
    up({50, 50});
    // Two events are the press and the release; there was no move between them.
    EXPECT_EQ(events.size(), 2u);

    // Not enabled: bright again, looks normal, takes no touches.
    events.clear();
    b->setBright(true);
    // Brightness is put back first so that the render shows disabling alone: the picture must stay
    // red and not turn to the disabled blue.
    b->setEnabled(false);
    render();
    EXPECT_TRUE(near(at(50, 50), Color4B(255, 0, 0, 255)));
    down({50, 50});
    up({50, 50});
    EXPECT_TRUE(events.empty());

    // Not touch enabled: enabled, but deaf.
    b->setEnabled(true);
    b->setTouchEnabled(false);
    EXPECT_TRUE(b->isEnabled());
    down({50, 50});
    up({50, 50});
    EXPECT_TRUE(events.empty());

    // Pressed look while held.
    b->setTouchEnabled(true);
    down({50, 50});
    render();
    EXPECT_TRUE(near(at(50, 50), Color4B(0, 255, 0, 255)));
    up({50, 50});
    render();
    EXPECT_TRUE(near(at(50, 50), Color4B(255, 0, 0, 255)));
}

TEST_F(WidgetTest, HiddenParentAndClippingParentKeepTouchesAway) {
    Layout* panel = Layout::create();
    panel->setContentSize(Size(30, 30));
    panel->setPosition(10, 10);
    panel->setClippingEnabled(true);
    scene->addChild(panel);
    Button* b = Button::create();
    b->setContentSize(Size(40, 40));
    // The position is relative to the panel, whose corner is at (10, 10), so the button is centred
    // on scene (40, 40) and covers 20..60. The panel covers 10..40, which leaves only 20..40
    // touchable.
    b->setPosition(30, 30);  // half outside the panel
    panel->addChild(b);
    std::vector<Type> events;
    record(b, &events);
    down({45, 45});  // on the button but clipped away by the panel
    up({45, 45});
    EXPECT_TRUE(events.empty());
    // This point lies in both rectangles. It shows that the button works at all, so the empty
    // results before and after it mean something.
    down({35, 35});
    up({35, 35});
    EXPECT_EQ(events.size(), 2u);
    events.clear();
    panel->setVisible(false);
    down({35, 35});
    up({35, 35});
    EXPECT_TRUE(events.empty());
}

TEST_F(WidgetTest, PanelClipsChildrenAndDrawsItsBackground) {
    Layout* panel = Layout::create();
    panel->setContentSize(Size(40, 40));
    panel->setPosition(10, 10);
    panel->setBackGroundColorType(Layout::kBackGroundColorType::kSolid);
    panel->setBackGroundColor(Color3B(0, 0, 255));
    panel->setClippingEnabled(true);
    scene->addChild(panel);
    ImageView* image = ImageView::create(picture("w_red", Color4B(255, 0, 0, 255), 60, 20));
    image->setPosition(40, 20);  // spans panel x 10..70, i.e. scene 20..80
    panel->addChild(image);
    render();
    // The point lies in the panel but left of the picture (x 20) and above it (y 40), so only the
    // background can colour it.
    EXPECT_TRUE(near(at(15, 45), Color4B(0, 0, 255, 255)));  // background
    EXPECT_TRUE(near(at(45, 30), Color4B(255, 0, 0, 255)));  // child inside
    EXPECT_TRUE(near(at(60, 30), Color4B(0, 0, 0, 255)));    // child cut at the panel's right edge (50)
    panel->setClippingEnabled(false);
    render();
    // The same pixel that was black while clipping was on now shows the child, so the cut came
    // from clipping and not from the picture's size.
    EXPECT_TRUE(near(at(60, 30), Color4B(255, 0, 0, 255)));
}

TEST_F(WidgetTest, CheckBoxTogglesOnReleaseInsideOnly) {
    CheckBox* box = CheckBox::create(picture("w_box", Color4B(80, 80, 80, 255)),
                                     picture("w_cross", Color4B(0, 255, 0, 255), 8, 8));
    box->setPosition(50, 50);
    scene->addChild(box);
    std::vector<CheckBox::kEventType> events;
    box->addEventListener([&](Ref*, CheckBox::kEventType t) { events.push_back(t); });
    down({50, 50});
    up({50, 50});
    EXPECT_TRUE(box->isSelected());
    render();
    EXPECT_TRUE(near(at(50, 50), Color4B(0, 255, 0, 255)));
    // The cross is 8 points wide and covers 46..54, while the box covers 40..60. This point is on
    // the box only, which must stay visible under the mark.
    EXPECT_TRUE(near(at(43, 43), Color4B(80, 80, 80, 255)));
    down({50, 50});
    // A release outside must neither toggle the box nor report anything, so the final list holds
    // two events for three presses.
    move({90, 90});
    up({90, 90});
    EXPECT_TRUE(box->isSelected());
    down({50, 50});
    up({50, 50});
    EXPECT_FALSE(box->isSelected());
    EXPECT_EQ(events,
              (std::vector<CheckBox::kEventType>{CheckBox::kEventType::kSelected, CheckBox::kEventType::kUnselected}));
}

TEST_F(WidgetTest, SliderFollowsTheFingerAndReportsChanges) {
    Slider* slider = Slider::create();
    slider->loadBarTexture(picture("w_bar", Color4B(50, 50, 50, 255), 80, 10));
    slider->loadProgressBarTexture(picture("w_progress", Color4B(255, 255, 0, 255), 80, 10));
    slider->setPosition(50, 50);  // bar spans x 10..90
    scene->addChild(slider);
    std::vector<int> percents;
    // The listener reads the value back from the sender, so this also checks that the new
    // percentage is already stored when the event goes out.
    slider->addEventListener([&](Ref* s, Slider::kEventType t) {
        if (t == Slider::kEventType::kOnPercentageChanged) percents.push_back(static_cast<Slider*>(s)->getPercent());
    });
    down({30, 50});
    move({70, 50});
    move({200, 50});  // past the end: clamped
    up({200, 50});
    // The percentage is the distance from the bar's left end over its 80 points: (30 - 10) / 80
    // gives 25 and (70 - 10) / 80 gives 75. The press itself already moves the slider, and the
    // release at an unchanged place adds no fourth report.
    EXPECT_EQ(percents, (std::vector<int>{25, 75, 100}));
    slider->setPercent(50);
    EXPECT_EQ(percents.size(), 3u);  // setPercent does not report
    render();
    // At 50 percent the progress picture ends at x 50, so the two samples lie five points to
    // either side of that edge.
    EXPECT_TRUE(near(at(45, 50), Color4B(255, 255, 0, 255)));
    EXPECT_TRUE(near(at(55, 50), Color4B(50, 50, 50, 255)));
}

TEST_F(WidgetTest, LoadingBarShowsItsPercentFromTheChosenSide) {
    // A quarter of the 80-point bar is 20 points: x 10..30 when filled from the left, x 70..90
    // from the right.
    LoadingBar* bar = LoadingBar::create(picture("w_gauge", Color4B(0, 255, 255, 255), 80, 10), 25);
    bar->setPosition(50, 50);
    scene->addChild(bar);
    render();
    EXPECT_TRUE(near(at(20, 50), Color4B(0, 255, 255, 255)));
    EXPECT_TRUE(near(at(40, 50), Color4B(0, 0, 0, 255)));
    bar->setDirection(LoadingBar::kDirection::kRight);
    bar->setPercent(150);  // clamped
    EXPECT_EQ(bar->getPercent(), 100.0f);
    bar->setPercent(25);
    render();
    EXPECT_TRUE(near(at(85, 50), Color4B(0, 255, 255, 255)));
    EXPECT_TRUE(near(at(20, 50), Color4B(0, 0, 0, 255)));
}

// Adds lists of known size to the widget fixture. With y pointing up, the inner container of the
// default list sits at 100 - 300 = -200 when scrolled to the top and at 0 at the bottom, and most
// expected values below follow from that.
class ListViewTest : public WidgetTest {
protected:
    // A 100x100 list with ten 30-point rows (300 points of items), no margin.
    ListView* makeList(int rows = 10) {
        ListView* list = ListView::create();
        list->setContentSize(Size(100, 100));
        for (int i = 0; i < rows; ++i) {
            Button* row = Button::create();
            row->setContentSize(Size(100, 30));
            row->setTag(i);
            list->pushBackCustomItem(row);
        }
        scene->addChild(list);
        return list;
    }
};

TEST_F(ListViewTest, StartsAtTheTopAndStacksItemsDownwards) {
    ListView* list = makeList();
    EXPECT_EQ(list->getInnerContainerSize(), Size(100, 300));
    EXPECT_EQ(list->getInnerContainerPosition().y, -200.0f);
    EXPECT_EQ(list->getItem(0)->getBoundingBox().getMaxY(), 300.0f);
    EXPECT_EQ(list->getItem(9)->getBoundingBox().getMinY(), 0.0f);
    list->setItemsMargin(10);
    // Ten rows have nine gaps: 300 + 9 * 10 = 390. The second row's top lies one row and one gap
    // below the container's top, at 390 - 40 = 350.
    EXPECT_EQ(list->getInnerContainerSize().height, 390.0f);
    EXPECT_EQ(list->getItem(1)->getBoundingBox().getMaxY(), 390.0f - 40.0f);
    list->jumpToBottom();
    EXPECT_EQ(list->getInnerContainerPosition().y, 0.0f);
    list->setInnerContainerPosition(Vec2(0, -123));
    EXPECT_EQ(list->getInnerContainerPosition().y, -123.0f);
    // The scroll range is 390 - 100 = 290 points, with 0 percent at -290. At -123 the list has
    // come 167 points down, about 57.6 percent.
    EXPECT_NEAR(list->getScrolledPercentVertical(), 100.0f * (290 - 123) / 290, 0.01f);
}

TEST_F(ListViewTest, DraggingAnItemScrollsAndCancelsTheItemsTap) {
    ListView* list = makeList();
    // Bounce and inertia are switched off so that the position depends on the finger alone and can
    // be compared with an exact value.
    list->setBounceEnabled(false);
    list->setInertiaScrollEnabled(false);
    auto* row = static_cast<Widget*>(list->getItem(0));
    std::vector<Type> events;
    record(row, &events);
    down({50, 85});  // the first row is at the top of the view
    // Seven points are not yet a drag, so the list stays put. The next move of 43 points passes
    // the threshold, and the list ends at -157.
    move({50, 92});
    move({50, 135});
    up({50, 135});
    // 3 + 43 points moved; the first 10 are the drag threshold's: the list follows from the moment it took over.
    EXPECT_NEAR(list->getInnerContainerPosition().y, -200.0f + 43.0f, 0.01f);
    // Once the list takes the finger over, the row must hear a cancel instead of a release, or
    // scrolling would also tap the row under the finger.
    EXPECT_EQ(events.back(), Type::kCanceled);
    EXPECT_FALSE(row->isHighlighted());

    // Without bounce the list stops at the ends.
    down({50, 50});
    // The list is at -157, so 250 points would carry it well past 0; it must stop there, and the
    // second move must not shift it further.
    move({50, 300});
    move({50, 600});
    up({50, 600});
    EXPECT_EQ(list->getInnerContainerPosition().y, 0.0f);

    // A tap without movement reaches the row as a release inside.
    events.clear();
    list->jumpToTop();
    down({50, 85});
    // One point of movement stays below the drag threshold, so an unsteady finger still counts as
    // a tap.
    up({50, 86});
    EXPECT_EQ(events.back(), Type::kEnded);
}

TEST_F(ListViewTest, FlickKeepsScrollingAndBounceReturnsToTheEnd) {
    ListView* list = makeList();
    down({50, 20});
    move({50, 31});
    move({50, 51});
    up({50, 51});
    const float released = list->getInnerContainerPosition().y;
    frames(3);
    const float later = list->getInnerContainerPosition().y;
    EXPECT_GT(later, released);  // inertia carries on upwards
    // Four seconds of engine time let the inertia run out before the resting position is taken.
    frames(120);
    const float rest = list->getInnerContainerPosition().y;
    frames(5);
    // The exact comparison is deliberate: a list still creeping by tiny amounts would fail it.
    EXPECT_EQ(list->getInnerContainerPosition().y, rest);  // and stops
    EXPECT_FALSE(list->isScrolling());

    // Dragged past the top with bounce on, it springs back to the end.
    list->jumpToTop();
    down({50, 50});
    move({50, 30});
    move({50, 10});
    // While the finger is down, bounce lets the list go beyond its end at -200; it returns only
    // after the release.
    EXPECT_LT(list->getInnerContainerPosition().y, -200.0f);
    up({50, 10});
    frames(60);
    EXPECT_NEAR(list->getInnerContainerPosition().y, -200.0f, 0.01f);
}

TEST_F(ListViewTest, ItemsAddedAndRemovedAtRunTimeRelayoutAndClip) {
    ListView* list = makeList(2);
    // Two rows need only 60 points, but the inner container never gets smaller than the view, so
    // its height is 100 and there is nothing to scroll.
    EXPECT_EQ(list->getInnerContainerSize().height, 100.0f);
    EXPECT_EQ(list->getInnerContainerPosition().y, 0.0f);
    ImageView* extra = ImageView::create(picture("w_item", Color4B(255, 0, 255, 255), 100, 60));
    list->insertCustomItem(extra, 0);
    EXPECT_EQ(list->getIndex(extra), 0);
    EXPECT_EQ(list->getInnerContainerSize().height, 120.0f);
    // The old first row has moved to index 1. The new picture takes the top 60 of 120 points, so
    // this row now begins at 60.
    EXPECT_EQ(list->getItem(1)->getBoundingBox().getMaxY(), 60.0f);
    list->jumpToTop();
    render();
    EXPECT_TRUE(near(at(50, 95), Color4B(255, 0, 255, 255)));
    // Lowered by 30 points and scrolled to the bottom, the picture reaches past the list's top edge (scene y 70),
    // where it is cut.
    list->setPosition(0, -30);
    list->jumpToBottom();
    render();
    EXPECT_TRUE(near(at(50, 50), Color4B(255, 0, 255, 255)));
    EXPECT_TRUE(near(at(50, 80), Color4B(0, 0, 0, 255)));
    list->removeItem(0);
    EXPECT_EQ(list->getItems().size(), 2u);
    EXPECT_EQ(list->getInnerContainerSize().height, 100.0f);
    EXPECT_EQ(extra->getParent(), nullptr);
    list->removeAllItems();
    EXPECT_TRUE(list->getItems().empty());
}

TEST_F(ListViewTest, ScrollToPercentAnimatesToTheTarget) {
    ListView* list = makeList();
    list->scrollToPercentVertical(50, 0.5f);
    // Five frames are about 0.17 of the 0.5 seconds, so the list must be on its way: past the
    // start at -200 but short of -100, which is half of the 200-point range.
    frames(5);
    const float mid = list->getInnerContainerPosition().y;
    EXPECT_GT(mid, -200.0f);
    EXPECT_LT(mid, -100.0f);
    // With these, 25 frames or about 0.83 seconds have passed, so the animation has ended and the
    // list must rest on its target.
    frames(20);
    EXPECT_NEAR(list->getInnerContainerPosition().y, -100.0f, 0.01f);
}

}  // namespace sprout_test
