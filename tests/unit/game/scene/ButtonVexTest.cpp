// ButtonVex and ButtonVexAdapter: the shared lock-out after a completed press, cancelled touches, single-touch
// buttons and keys that were never registered. Real buttons in a running scene, touched through their own handlers.
#include "SceneFixture.h"

#include "ui/ButtonVexAdapter.h"

#include "engine/Touch.h"
#include "engine/ui/Button.h"

#include <vector>

using scenetest::SceneTest;
using Type = engine::ui::Widget::kTouchEventType;

namespace {
// Two real buttons sit in a running scene, and a panel maps integer keys to them and to their
// callbacks. The tests send touches either through the widget's touch handlers or straight to
// pushBtn, and the callbacks append their key to a list of ended or cancelled presses. Those
// lists, with the effect history, show which presses got through. The lock-out and the id of the
// pressed widget are static state of ButtonVex, so one button's press affects the other.
class Panel : public ButtonVexAdapter<int> {};

class ButtonVexTest : public SceneTest {
public:
    void SetUp() override {
        SceneTest::SetUp();
        scene = runEmptyScene();
        root = engine::Node::create();
        root->setName("popup");
        scene->addChild(root);
        // The extra level makes the buttons grandchildren of root, so the "//" paths below must
        // search the tree in depth.
        auto* holder = engine::Node::create();
        root->addChild(holder);
        for (int i = 0; i < 2; ++i) {
            auto* button = engine::ui::Button::create("popup/btn_close.png");
            button->setName(i == 0 ? "btn_a" : "btn_b");
            button->setPosition(100.0f + 200.0f * i, 100.0f);
            holder->addChild(button);
        }
        // Keys must be added before callbacks are registered, because a callback for an unknown
        // key is dropped.
        panel.addBtnDefaultInfo(0, root, "//btn_a");
        panel.addBtnDefaultInfo(1, root, "//btn_b");
        for (int key : {0, 1}) {
            panel.registerBtnFuncEnded(key, [this, key](engine::Ref*, Type) { ended.push_back(key); });
            panel.registerBtnFuncCanceld(key, [this, key](engine::Ref*, Type) { canceled.push_back(key); });
        }
        frames(1);
    }
    // Presses the widget at its centre, in world coordinates, then releases or cancels. A failed
    // ASSERT leaves only this helper, not the calling test.
    void tap(int key, bool cancel = false) {
        engine::ui::Widget* widget = panel.getButton(key);
        ASSERT_NE(widget, nullptr);
        engine::Touch* touch = engine::Touch::create(
            key + 1, widget->convertToWorldSpace(
                         engine::Vec2(widget->getContentSize().width / 2, widget->getContentSize().height / 2)));
        ASSERT_TRUE(widget->onTouchBegan(touch));
        if (cancel) widget->onTouchCancelled(touch);
        else widget->onTouchEnded(touch);
    }
    int pushSounds() const {
        int n = 0;
        for (const auto& file : audio->getEffectHistory()) n += file == "sound/se/se_button.mp3";
        return n;
    }

    engine::Scene* scene = nullptr;
    engine::Node* root = nullptr;
    Panel panel;
    std::vector<int> ended, canceled;
};
}  // namespace

TEST_F(ButtonVexTest, ASecondReleaseWithinTheLockOutIsIgnored) {
    tap(0);
    tap(1);
    tap(0);
    // The first release locks out both buttons, not just its own.
    EXPECT_EQ(ended, std::vector<int>{0});
    EXPECT_EQ(pushSounds(), 1);
    seconds(0.4f);
    tap(1);
    EXPECT_EQ(ended, std::vector<int>{0});
    // 0.4 s was still locked and 0.6 s is free. The ignored tap in between did not restart the
    // wait, or this one would be refused too.
    seconds(0.2f);
    tap(1);
    EXPECT_EQ(ended, (std::vector<int>{0, 1}));
    EXPECT_EQ(pushSounds(), 2);
}

TEST_F(ButtonVexTest, ACancelledTouchRunsItsCallbackWithoutSoundOrLockOut) {
    tap(0, true);
    EXPECT_EQ(canceled, std::vector<int>{0});
    EXPECT_EQ(pushSounds(), 0);
    // With no lock-out set, the next tap can complete at once, without waiting.
    EXPECT_FALSE(ButtonVex::isEnded());
    tap(1);
    EXPECT_EQ(ended, std::vector<int>{1});
}

TEST_F(ButtonVexTest, SingleTouchButtonsIgnoreOtherWidgetsWhileOneIsPressed) {
    for (int key : {0, 1})
        panel.getButtonVex(key)->setBaseProc(root, key == 0 ? "//btn_a" : "//btn_b", "", "", "", true, true);
    engine::ui::Widget* a = panel.getButton(0);
    engine::ui::Widget* b = panel.getButton(1);
    panel.getButtonVex(0)->pushBtn(a, Type::kBegan);
    panel.getButtonVex(1)->pushBtn(b, Type::kBegan);
    // The first press owns the id; b's later press does not take it over. So b's release is
    // ignored and starts no lock-out, and a's release still fires.
    EXPECT_EQ(ButtonVex::getPushID(), a->getWidgetId());
    panel.getButtonVex(1)->pushBtn(b, Type::kEnded);
    EXPECT_TRUE(ended.empty());
    panel.getButtonVex(0)->pushBtn(a, Type::kEnded);
    EXPECT_EQ(ended, std::vector<int>{0});
}

TEST_F(ButtonVexTest, UnknownKeysAndMissingNodesNeverFire) {
    panel.registerBtnFuncEnded(7, [this](engine::Ref*, Type) { ended.push_back(7); });
    EXPECT_FALSE(panel.hasButton(7));
    EXPECT_EQ(panel.getButton(7), nullptr);
    EXPECT_EQ(panel.getButtonVex(7), nullptr);
    panel.addBtnDefaultInfo(2, root, "//btn_missing");
    // An added key whose node is not found still has an entry, but its widget is null. Callers
    // must therefore check getButton, as hasButton alone does not promise a widget.
    EXPECT_TRUE(panel.hasButton(2));
    EXPECT_EQ(panel.getButton(2), nullptr);
    panel.registerBtnFuncEnded(2, [this](engine::Ref*, Type) { ended.push_back(2); });
    EXPECT_TRUE(ended.empty());
}

TEST_F(ButtonVexTest, LockDimsAndUnlockRestores) {
    ButtonVex* button = panel.getButtonVex(0);
    button->lock(true);
    // Locking clears three separate widget flags, and unlocking has to set each of them again; one
    // left behind would keep the button dim or dead.
    EXPECT_FALSE(button->getButton()->isEnabled());
    EXPECT_FALSE(button->getButton()->isBright());
    EXPECT_FALSE(button->getButton()->isTouchEnabled());
    button->unlock();
    EXPECT_TRUE(button->getButton()->isEnabled());
    EXPECT_TRUE(button->getButton()->isBright());
    EXPECT_TRUE(button->getButton()->isTouchEnabled());
}

// A popup that removes itself from its own button's callback (the video offer) takes its layout with it; the
// lock-out it started must still end, or every other button of the screen stays dead.
TEST_F(ButtonVexTest, TheLockOutEndsWhenThePressedButtonsLayoutIsRemoved) {
    auto* other = engine::Node::create();
    scene->addChild(other);
    auto* button = engine::ui::Button::create("popup/btn_close.png");
    button->setName("btn_field");
    button->setPosition(300.0f, 400.0f);
    other->addChild(button);
    Panel field;
    field.addBtnDefaultInfo(5, other, "//btn_field");
    field.registerBtnFuncEnded(5, [this](engine::Ref*, Type) { ended.push_back(5); });
    panel.registerBtnFuncEnded(0, [this](engine::Ref*, Type) {
        ended.push_back(0);
        root->retain();
        root->autorelease();
        root->removeFromParent();
    });
    tap(0);
    frames(1);
    EXPECT_TRUE(ButtonVex::isEnded());
    seconds(0.6f);
    EXPECT_FALSE(ButtonVex::isEnded());
    engine::ui::Widget* widget = field.getButton(5);
    engine::Touch* touch = engine::Touch::create(
        9, widget->convertToWorldSpace(
               engine::Vec2(widget->getContentSize().width / 2, widget->getContentSize().height / 2)));
    ASSERT_TRUE(widget->onTouchBegan(touch));
    widget->onTouchEnded(touch);
    EXPECT_EQ(ended, (std::vector<int>{0, 5}));
}
