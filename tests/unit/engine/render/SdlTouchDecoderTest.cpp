// The one decoder of SDL's pointer events: the mouse as touch 0, fingers numbered from 1, synthetic and stray
// events dropped, and what a lost focus cancels.
#include "engine/SdlTouchDecoder.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace sprout_test {
namespace {

using engine::SdlTouchDecoder;
using kPhase = SdlTouchDecoder::kPhase;

constexpr float kRatio = 2.0f;                   // a HiDPI window: two drawable pixels per window unit
const engine::Size kDrawable(1500.0f, 2668.0f);  // finger fractions are of this

SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.state = SDL_BUTTON_LMASK;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// "began 0 (20,40)" for a decoded touch, "-" for none.
std::string describe(const std::optional<SdlTouchDecoder::Decoded>& touch) {
    if (!touch) return "-";
    const char* phase = touch->phase == kPhase::kBegan   ? "began"
                        : touch->phase == kPhase::kMoved ? "moved"
                        : touch->phase == kPhase::kEnded ? "ended"
                                                         : "cancelled";
    return std::string(phase) + " " + std::to_string(touch->id) + " (" + std::to_string(int(touch->x)) + "," +
           std::to_string(int(touch->y)) + ")";
}

std::vector<std::string> decodeAll(SdlTouchDecoder& decoder, const std::vector<SDL_Event>& events) {
    std::vector<std::string> out;
    for (const SDL_Event& e : events) out.push_back(describe(decoder.decode(e, kRatio, kDrawable)));
    return out;
}

TEST(SdlTouchDecoderTest, TheLeftMouseButtonIsTouchZeroWhileItIsDown) {
    SdlTouchDecoder decoder;
    const std::vector<std::string> got = decodeAll(
        decoder, {
                     mouseMotion(5, 5),                                           // button up: no touch
                     mouseButton(SDL_MOUSEBUTTONUP, 5, 5),                        // never went down
                     mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20),                    // window units, doubled
                     mouseMotion(15, 25),                                         //
                     mouseButton(SDL_MOUSEBUTTONDOWN, 15, 25, SDL_BUTTON_RIGHT),  // other buttons are no touch
                     mouseMotion(16, 26, SDL_TOUCH_MOUSEID),                      // made up for a touch screen
                     mouseButton(SDL_MOUSEBUTTONUP, 17, 27, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
                     mouseButton(SDL_MOUSEBUTTONUP, 18, 28),  //
                     mouseMotion(19, 29),                     // up again: no touch
                 });
    EXPECT_EQ(got, (std::vector<std::string>{"-", "-", "began 0 (20,40)", "moved 0 (30,50)", "-", "-", "-",
                                             "ended 0 (36,56)", "-"}));
    EXPECT_EQ(decoder.getDownCount(), 0u);
}

TEST(SdlTouchDecoderTest, EachFingerKeepsTheNextNumberFromOneUntilItGoesUp) {
    SdlTouchDecoder decoder;
    const SDL_FingerID a = 0x7fffffff12345678;  // SDL's ids are large and their own
    const SDL_FingerID b = 3;
    const std::vector<std::string> got = decodeAll(
        decoder, {
                     finger(SDL_FINGERDOWN, a, 0.5f, 0.25f), finger(SDL_FINGERDOWN, b, 0.1f, 0.1f),
                     finger(SDL_FINGERMOTION, b, 0.2f, 0.5f), finger(SDL_FINGERUP, a, 0.5f, 0.5f),
                     finger(SDL_FINGERMOTION, a, 0.6f, 0.6f),  // gone
                     finger(SDL_FINGERUP, 99, 0.0f, 0.0f),     // never seen
                     finger(SDL_FINGERDOWN, a, 1.0f, 1.0f),    // a new number
                 });
    EXPECT_EQ(got, (std::vector<std::string>{"began 1 (750,667)", "began 2 (150,266)", "moved 2 (300,1334)",
                                             "ended 1 (750,1334)", "-", "-", "began 3 (1500,2668)"}));
    EXPECT_EQ(decoder.getDownCount(), 2u);
}

TEST(SdlTouchDecoderTest, CancellingForgetsEveryTouchDownAtItsLastPosition) {
    SdlTouchDecoder decoder;
    decoder.decode(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10), kRatio, kDrawable);
    decoder.decode(mouseMotion(30, 40), kRatio, kDrawable);
    decoder.decode(finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f), kRatio, kDrawable);
    std::vector<std::string> cancelled;
    for (const auto& touch : decoder.cancelAll()) cancelled.push_back(describe(touch));
    EXPECT_EQ(cancelled, (std::vector<std::string>{"cancelled 0 (60,80)", "cancelled 1 (750,1334)"}));
    EXPECT_TRUE(decoder.cancelAll().empty());
    // Their releases after the focus came back are no touches; new ones begin as usual.
    EXPECT_EQ(decodeAll(decoder, {mouseButton(SDL_MOUSEBUTTONUP, 30, 40), finger(SDL_FINGERUP, 7, 0.5f, 0.5f),
                                  finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f)}),
              (std::vector<std::string>{"-", "-", "began 2 (750,1334)"}));
}

}  // namespace
}  // namespace sprout_test
