// The field's buttons answer after every popup, however it closed: by each of its own buttons, removed by the scene
// while its press still locks the others out, or replaced by another popup while a finger is down on one of its
// buttons. The buttons of a screen and its popups share one press state, owned by the screen; nothing a popup does
// can keep it. Real popups on the real field, tapped through the view as a player would.
#include "LaunchedGame.h"

#include "popup/PopupMoreSprout.h"
#include "popup/PopupNotiConfirm.h"
#include "popup/PopupSetting.h"
#include "popup/PopupVideo.h"
#include "scene/MainScene.h"
#include "ui/ButtonLock.h"
#include "ui/ButtonVex.h"

#include "engine/Ref.h"
#include "Manager/TutorialUtil.h"

#include "engine/Event.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using VDUtil::TutorialUtil;

struct Popup {
    const char* name;
    std::function<PopupVex*()> open;  // made, added to the field and shown
    std::vector<int> buttons;         // every button that closes it
};

class PopupButtonLockPlay : public playtest::LaunchedGame {
public:
    void SetUp() override {
        LaunchedGame::SetUp();
        field = running<MainScene>();
        ASSERT_NE(field, nullptr);
        if (engine::Node* opening = field->getChildByName(field->getTutorialPopupName())) opening->removeFromParent();
        gm->setTutorialStep(TutorialUtil::getTutorialStep("fever1"));
        gm->setAvailableVideoCount(3);
        seconds(1.0f);
    }

    template <class P, class... ShowArgs>
    PopupVex* add(P* popup, ShowArgs... args) {
        if (!popup) return nullptr;
        field->addChild(popup, 900);
        popup->show(args...);
        return popup;
    }
    std::vector<Popup> popups() {
        return {
            {"video offer",
             [this] { return add(PopupVideo::create()); },
             {PopupVideo::kButtonClose, PopupVideo::kButtonStart}},
            {"notification offer",
             [this] { return add(PopupNotiConfirm::create()); },
             {PopupNotiConfirm::kButtonClose, PopupNotiConfirm::kButtonOk}},
            {"settings", [this] { return add(PopupSetting::create()); }, {PopupSetting::kButtonClose}},
            {"more apps", [this] { return add(PopupMoreSprout::create()); }, {PopupMoreSprout::kButtonClose}},
        };
    }

    int videoOffers() const {
        int offers = 0;
        for (engine::Node* child : field->getChildren()) offers += dynamic_cast<PopupVideo*>(child) != nullptr;
        return offers;
    }
    // A field button a player taps next: the video button answers with its offer, which is closed again.
    bool fieldAnswers() {
        seconds(0.6f);  // the lock-out of the last press, as a player's next tap would come
        engine::ui::Widget* supply = field->getButton(MainScene::kButtonSupply);
        if (!supply) return false;
        supply->setTouchEnabled(true);
        supply->setVisible(true);
        const int before = videoOffers();
        tap(supply);
        seconds(0.2f);
        const bool answered = videoOffers() == before + 1;
        for (engine::Node* child : std::vector<engine::Node*>(field->getChildren()))
            if (dynamic_cast<PopupVideo*>(child)) child->removeFromParent();
        seconds(0.6f);
        return answered;
    }
    // A finger down on a widget, as a player's; lifted by liftFinger.
    void putFingerOn(engine::ui::Widget* widget) {
        const engine::Size size = widget->getContentSize();
        m_finger = widget->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
        touchView.handleTouchesInPoints(engine::EventTouch::kEventCode::kBegan, {{1, m_finger}});
        frames(1);
    }
    void liftFinger() {
        touchView.handleTouchesInPoints(engine::EventTouch::kEventCode::kEnded, {{1, m_finger}});
        frames(1);
    }

    MainScene* field = nullptr;
    engine::Vec2 m_finger;
};

}  // namespace

TEST_F(PopupButtonLockPlay, EveryPopupClosedByEachOfItsButtonsLeavesTheFieldAnswering) {
    ASSERT_TRUE(fieldAnswers()) << "before any popup";
    for (const Popup& popup : popups()) {
        for (int button : popup.buttons) {
            SCOPED_TRACE(std::string(popup.name) + ", button " + std::to_string(button));
            // Held by the test too: a popup that closes removes itself.
            engine::RefPtr<PopupVex> open(popup.open());
            ASSERT_NE(open.get(), nullptr);
            seconds(1.0f);
            ASSERT_TRUE(open->isCsbVisible() && open->getButton(button)->isTouchEnabled()) << "it opened";
            ASSERT_TRUE(tap(open->getButton(button)));
            seconds(1.0f);
            EXPECT_FALSE(open->isCsbVisible() && open->getParent()) << "it closed";
            EXPECT_TRUE(fieldAnswers());
            if (open->getParent()) open->removeFromParent();
        }
    }
}

TEST_F(PopupButtonLockPlay, APopupTheSceneRemovesOrReplacesLeavesTheFieldAnswering) {
    for (const Popup& popup : popups()) {
        SCOPED_TRACE(popup.name);
        // Removed by the scene in the frame its button was pressed, the lock-out of that press still running.
        engine::RefPtr<PopupVex> open(popup.open());
        ASSERT_NE(open.get(), nullptr);
        seconds(1.0f);
        ASSERT_TRUE(tap(open->getButton(popup.buttons.front())));
        if (open->getParent()) open->removeFromParent();
        EXPECT_TRUE(fieldAnswers()) << "removed during its lock-out";

        // Replaced by another while a finger is down on one of its buttons: the press goes with it.
        open = popup.open();
        ASSERT_NE(open.get(), nullptr);
        seconds(1.0f);
        putFingerOn(open->getButton(popup.buttons.back()));
        EXPECT_NE(ButtonLock::of(field).getPressedId(), 0u);
        open->removeFromParent();
        EXPECT_EQ(ButtonLock::of(field).getPressedId(), 0u) << "the press went with its popup";
        liftFinger();
        PopupVex* next = add(PopupSetting::create());
        ASSERT_NE(next, nullptr);
        seconds(1.0f);
        ASSERT_TRUE(tap(next->getButton(PopupSetting::kButtonClose)));
        seconds(1.0f);
        EXPECT_TRUE(fieldAnswers()) << "replaced by another";
    }
}

// The lock is the field's own: a lock-out on it ends with its timer, and the next screen starts with its own.
TEST_F(PopupButtonLockPlay, TheLockIsTheScreensAndEndsOnItsOwnTimer) {
    ButtonLock& lock = ButtonLock::of(field);
    EXPECT_EQ(&lock, &field->getButtonLock());
    EXPECT_EQ(&lock, &ButtonLock::current());
    PopupVex* open = add(PopupSetting::create());
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(&ButtonLock::of(open->getButton(PopupSetting::kButtonClose)), &lock) << "a popup's button: the screen's";
    seconds(1.0f);
    ASSERT_TRUE(tap(open->getButton(PopupSetting::kButtonClose)));
    EXPECT_TRUE(ButtonVex::isEnded());
    seconds(0.6f);
    EXPECT_FALSE(ButtonVex::isEnded());
}
