// The window's message box and text field: the host overlay behind a WindowView around an offscreen SDL view,
// fed synthetic SDL events the way a window would deliver them, drawn by the director's frames and read back.
#include "HostOverlay.h"
#include "TextFieldHost.h"
#include "WindowView.h"

#include "../OverlayWindowTest.h"

#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerKeyboard.h"
#include "engine/EventListenerTouch.h"
#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/SdlView.h"
#include "engine/Label.h"
#include "engine/TextInput.h"
#include "engine/ui/EditBox.h"
#include "engine/Touch.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using host::HostOverlay;
using host::TextFieldHost;
using host::WindowView;

class WindowOverlayTest : public sprout::test::OverlayWindowTest {};

TEST_F(WindowOverlayTest, MessageBoxTakesEveryTouchAndKeyUntilItsOkButton) {
    overlay->showMessage("通信状態の良い場所でアプリを再起動してください");
    overlay->showMessage("二つ目");
    EXPECT_EQ(overlay->getShownMessage(), "通信状態の良い場所でアプリを再起動してください");
    EXPECT_EQ(overlay->getWaitingMessageCount(), 1u);

    const auto ok = overlay->findNodeCentre(HostOverlay::kMessageOkName);
    ASSERT_TRUE(ok.has_value());
    const engine::Image shown = frame();
    // Over the game: the scene dimmed around a box in the game's look (a cream page in a green rim), the button
    // green.
    const engine::Color4B corner = at(shown, engine::Vec2(10.0f, 10.0f));
    EXPECT_LT(corner.r, 130);
    EXPECT_GT(corner.r, 40);
    const engine::Color4B button = at(shown, *ok + engine::Vec2(-100.0f, 0.0f));
    EXPECT_GT(button.g, button.r + 40);
    const engine::Color4B box = at(shown, *ok + engine::Vec2(-200.0f, 0.0f));
    EXPECT_EQ(box, engine::Color4B(255, 253, 245, 255));
    engine::Vec2 edge = *ok + engine::Vec2(-200.0f, 0.0f);
    while (edge.x > 0.0f && at(shown, edge) == box) edge.x -= 1.0f;
    const engine::Color4B rim = at(shown, edge - engine::Vec2(2.0f, 0.0f));
    EXPECT_GT(rim.g, rim.r + 40) << "no green rim around the box";
    EXPECT_GT(rim.g, rim.b + 60);

    // A touch beside the button, and one that leaves the button before it is released, close nothing.
    click(engine::Vec2(100.0f, 100.0f));
    mouse(SDL_MOUSEBUTTONDOWN, *ok);
    mouse(SDL_MOUSEMOTION, engine::Vec2(100.0f, 100.0f));
    mouse(SDL_MOUSEBUTTONUP, engine::Vec2(100.0f, 100.0f));
    key(SDLK_a);
    EXPECT_EQ(overlay->getShownMessage(), "通信状態の良い場所でアプリを再起動してください");
    EXPECT_TRUE(gameTouches.empty());
    EXPECT_EQ(gameKeys, 0);

    click(*ok);
    EXPECT_EQ(overlay->getShownMessage(), "二つ目");
    key(SDLK_RETURN);
    EXPECT_FALSE(overlay->isMessageShown());
    EXPECT_EQ(gameKeys, 0);

    // With the box gone the game has its input and its picture back.
    click(engine::Vec2(100.0f, 100.0f));
    key(SDLK_a);
    EXPECT_EQ(gameTouches, (std::vector<std::string>{"began", "ended"}));
    EXPECT_EQ(gameKeys, 1);
    EXPECT_EQ(at(frame(), engine::Vec2(10.0f, 10.0f)), kGround);
}

TEST_F(WindowOverlayTest, BoxAppearingCancelsTheGamesTouchUnderWay) {
    mouse(SDL_MOUSEBUTTONDOWN, engine::Vec2(300.0f, 300.0f));
    overlay->showMessage("message");
    mouse(SDL_MOUSEMOTION, engine::Vec2(320.0f, 300.0f));
    mouse(SDL_MOUSEBUTTONUP, engine::Vec2(320.0f, 300.0f));
    EXPECT_EQ(gameTouches, (std::vector<std::string>{"began", "cancelled"}));
    EXPECT_TRUE(overlay->isMessageShown());
}

TEST_F(WindowOverlayTest, TextFieldEditsUtf8AtItsRectangleOverTheGame) {
    TextFieldHost field;
    field.attachEditor(overlay->makeTextFieldEditor());
    const TextFieldHost::Frame frameInScreenPoints{20.0f, 80.0f, 200.0f, 150.0f};
    field.init(frameInScreenPoints, "タップしてテキストを入力...");
    EXPECT_FALSE(overlay->isTextFieldVisible());

    // Screen points are a 320-point-wide screen, origin top-left: here 2.34375 design points each.
    const engine::Rect r = HostOverlay::textFieldRect(frameInScreenPoints, engine::Size(750.0f, 1334.0f));
    EXPECT_FLOAT_EQ(r.origin.x, 46.875f);
    EXPECT_FLOAT_EQ(r.size.width, 468.75f);
    EXPECT_FLOAT_EQ(r.size.height, 351.5625f);
    EXPECT_FLOAT_EQ(r.getMaxY(), 1334.0f - 187.5f);

    field.setVisible(true);
    EXPECT_TRUE(overlay->isTextFieldEditing());
    field.setText("");
    text("もやし");
    text("🌱");
    EXPECT_EQ(field.getText(), "もやし🌱");
    key(SDLK_BACKSPACE);
    EXPECT_EQ(field.getText(), "もやし");
    const engine::Image shown = frame();
    EXPECT_EQ(at(shown, engine::Vec2(r.getMaxX() - 10.0f, r.getMidY())), engine::Color4B(255, 255, 255, 255));
    EXPECT_EQ(at(shown, engine::Vec2(r.getMaxX() + 20.0f, r.getMidY())), kGround);

    // Escape ends the typing (the game hears no key); a click on the field takes the keyboard again, a click beside
    // it is the game's and ends the typing too.
    key(SDLK_ESCAPE);
    EXPECT_FALSE(overlay->isTextFieldEditing());
    EXPECT_EQ(gameKeys, 0);
    text("x");
    EXPECT_EQ(field.getText(), "もやし");
    click(engine::Vec2(r.getMidX(), r.getMidY()));
    EXPECT_TRUE(overlay->isTextFieldEditing());
    EXPECT_TRUE(gameTouches.empty());
    click(engine::Vec2(r.getMidX(), r.getMinY() - 50.0f));
    EXPECT_EQ(gameTouches, (std::vector<std::string>{"began", "ended"}));
    EXPECT_FALSE(overlay->isTextFieldEditing());
    click(engine::Vec2(r.getMidX(), r.getMidY()));

    // The game closes the keyboard and hides the field; what was typed stays readable.
    field.deleteKeyboard();
    EXPECT_FALSE(overlay->isTextFieldEditing());
    field.setVisible(false);
    text("y");
    EXPECT_EQ(field.getText(), "もやし");
    EXPECT_EQ(at(frame(), engine::Vec2(r.getMaxX() - 10.0f, r.getMidY())), kGround);

    // A box over the field takes the typing too.
    field.setVisible(true);
    overlay->showMessage("message");
    text("z");
    EXPECT_EQ(field.getText(), "もやし");
}

// The composer's message as a player writes it in the window: it wraps inside the field instead of running out
// of it, Enter starts a line, the arrows move a caret that is drawn, Shift selects and typing replaces the
// selection, a click puts the caret and a drag selects, and the input method's composition shows at the caret.
TEST_F(WindowOverlayTest, TextFieldIsAMultilineFieldWithCaretSelectionAndInputMethod) {
    TextFieldHost field;
    field.attachEditor(overlay->makeTextFieldEditor());
    const TextFieldHost::Frame frameInScreenPoints{20.0f, 80.0f, 200.0f, 150.0f};
    field.init(frameInScreenPoints, "タップしてテキストを入力...");
    field.setText("もやしを育てています！いろいろなもやしを集めよう。 https://sprout.example.com/app #もやし畑");
    field.setVisible(true);
    const engine::Rect r = HostOverlay::textFieldRect(frameInScreenPoints, engine::Size(750.0f, 1334.0f));
    engine::ui::EditBox* box = overlay->getTextField();
    ASSERT_NE(box, nullptr);
    const engine::Label* label = box->getTextLabel();
    EXPECT_GE(label->getStringNumLines(), 3) << "the message wraps";
    EXPECT_LE(label->getContentSize().width, r.size.width);
    const engine::Vec2 labelOrigin = box->convertToWorldSpace(label->getPosition());
    const engine::Rect lastLetter = label->getCaretRect(label->getStringLength() - 1);
    EXPECT_GT(labelOrigin.y + lastLetter.getMinY(), r.getMinY()) << "the end of the message shows in the field";

    // The caret stands at the end of the text and is drawn in the text's colour.
    const engine::Rect caret = box->getCaretRect();
    const engine::Image shown = frame();
    const engine::Color4B ink = at(shown,
                                   box->convertToWorldSpace(engine::Vec2(caret.getMinX() + 1.0f, caret.getMidY())));
    EXPECT_LT(int(ink.r) + ink.g + ink.b, 3 * 140) << "no caret drawn";

    // Enter starts a line; the arrows move the caret; Shift+Left selects; typing replaces the selection.
    key(SDLK_RETURN);
    EXPECT_TRUE(overlay->isTextFieldEditing());
    text("よろしく");
    EXPECT_EQ(field.getText().substr(field.getText().size() - 16), "畑\nよろしく");
    key(SDLK_LEFT);
    key(SDLK_LEFT, KMOD_LSHIFT);
    key(SDLK_LEFT, KMOD_LSHIFT);
    EXPECT_EQ(box->getSelectedText(), "ろし");
    text("ろ〜");
    EXPECT_EQ(field.getText().substr(field.getText().size() - 16), "畑\nよろ〜く");
    key(SDLK_HOME, KMOD_LCTRL);
    EXPECT_EQ(box->getCaret(), 0);
    key(SDLK_DELETE);
    EXPECT_EQ(field.getText().substr(0, 6), "やし");

    // The input method's composition shows at the caret, underlined, and lands there when committed.
    composing("も");
    EXPECT_EQ(field.getText().substr(0, 6), "やし");
    EXPECT_EQ(label->getString().substr(0, 9), "もやし");
    text("も");
    EXPECT_EQ(field.getText().substr(0, 9), "もやし");
    EXPECT_EQ(box->getCaret(), 1);

    // Ctrl+A selects everything; a click puts the caret at the letter, a drag selects what it passes.
    key(SDLK_a, KMOD_LCTRL);
    EXPECT_EQ(box->getSelectedText(), field.getText());
    const auto letter = [&](int index) {
        const engine::Rect c = label->getCaretRect(index);
        return box->convertToWorldSpace(label->getPosition() + engine::Vec2(c.getMinX() + 1.0f, c.getMidY()));
    };
    click(letter(3));
    EXPECT_EQ(box->getCaret(), 3);
    EXPECT_FALSE(box->hasSelection());
    mouse(SDL_MOUSEBUTTONDOWN, letter(0));
    mouse(SDL_MOUSEMOTION, letter(3));
    mouse(SDL_MOUSEBUTTONUP, letter(3));
    EXPECT_EQ(box->getSelectedText(), "もやし");
    EXPECT_TRUE(gameTouches.empty());
    EXPECT_EQ(gameKeys, 0);
}

TEST_F(WindowOverlayTest, MinimiseAndRestoreAreBackgroundAndForegroundOnce) {
    int hidden = 0, shown = 0, focusLost = 0;
    view->setCallbacks(WindowView::Callbacks{[&] { ++hidden; }, [&] { ++shown; }, [&] { ++focusLost; }});
    mouse(SDL_MOUSEBUTTONDOWN, engine::Vec2(300.0f, 300.0f));
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_EQ(hidden, 0);     // behind another window the game plays on
    EXPECT_EQ(focusLost, 1);  // and saves what changed
    mouse(SDL_MOUSEBUTTONDOWN, engine::Vec2(300.0f, 300.0f));
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    windowEvent(SDL_WINDOWEVENT_HIDDEN);
    EXPECT_EQ(hidden, 1);
    EXPECT_TRUE(view->isHidden());
    EXPECT_EQ(gameTouches, (std::vector<std::string>{"began", "cancelled", "began", "cancelled"}));
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    windowEvent(SDL_WINDOWEVENT_SHOWN);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(view->isHidden());
}

}  // namespace

namespace {

// Fingers go through the SDL view's one decoder, like the mouse: the overlay and the game see the same touches.
class WindowFingerTest : public sprout::test::OverlayWindowTest {
protected:
    void finger(Uint32 type, SDL_FingerID id, const engine::Vec2& p) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = type;
        e.tfinger.fingerId = id;
        // Fractions of the whole picture (one pixel per point here), measured from the top.
        e.tfinger.x = (static_cast<float>(px(p.x)) + 0.5f) / static_cast<float>(kWidth);
        e.tfinger.y = (static_cast<float>(py(p.y)) + 0.5f) / static_cast<float>(kHeight);
        view->handleSdlEvent(e);
    }
    void tap(SDL_FingerID id, const engine::Vec2& p) {
        finger(SDL_FINGERDOWN, id, p);
        finger(SDL_FINGERUP, id, p);
    }
};

TEST_F(WindowFingerTest, FingersTapTheBoxAndReachTheGameNumberedAfterTheMouse) {
    std::vector<std::string> began;
    auto* ids = engine::EventListenerTouchAllAtOnce::create();
    ids->onTouchesBegan = [&](const std::vector<engine::Touch*>& touches, engine::Event*) {
        for (engine::Touch* touch : touches) began.push_back(std::to_string(touch->getId()));
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(ids, 2);

    overlay->showMessage("message");
    const auto ok = overlay->findNodeCentre(HostOverlay::kMessageOkName);
    ASSERT_TRUE(ok.has_value());
    tap(0x7fffffff00000001, engine::Vec2(100.0f, 100.0f));  // beside the button: the box keeps it
    EXPECT_TRUE(overlay->isMessageShown());
    tap(0x7fffffff00000001, *ok);
    EXPECT_FALSE(overlay->isMessageShown());
    EXPECT_TRUE(gameTouches.empty());

    // With the box gone: the mouse is touch 0, every finger the next number (the box's two taps were 1 and 2).
    mouse(SDL_MOUSEBUTTONDOWN, engine::Vec2(300.0f, 300.0f));
    finger(SDL_FINGERDOWN, 5, engine::Vec2(400.0f, 400.0f));
    finger(SDL_FINGERMOTION, 5, engine::Vec2(400.0f, 500.0f));
    finger(SDL_FINGERUP, 5, engine::Vec2(400.0f, 500.0f));
    mouse(SDL_MOUSEBUTTONUP, engine::Vec2(300.0f, 300.0f));
    EXPECT_EQ(began, (std::vector<std::string>{"0", "3"}));
    EXPECT_EQ(gameTouches, (std::vector<std::string>{"began", "began", "moved", "ended", "ended"}));
    EXPECT_EQ(view->getSdlView().getActiveTouchCount(), 0u);
}

TEST_F(WindowFingerTest, LosingTheFocusCancelsAFingerOnTheBoxButton) {
    overlay->showMessage("message");
    const auto ok = overlay->findNodeCentre(HostOverlay::kMessageOkName);
    ASSERT_TRUE(ok.has_value());
    finger(SDL_FINGERDOWN, 9, *ok);
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    // The release that may follow belongs to no touch any more: the button was never let go over.
    finger(SDL_FINGERUP, 9, *ok);
    EXPECT_TRUE(overlay->isMessageShown());
    tap(9, *ok);
    EXPECT_FALSE(overlay->isMessageShown());
    EXPECT_TRUE(gameTouches.empty());
}

}  // namespace
