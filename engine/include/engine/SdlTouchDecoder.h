// SdlTouchDecoder: the one place where SDL's pointer events become touches, with one numbering of them. The left
// mouse button is touch 0 (its moves count only while it is down); each finger of a touch screen takes the next
// number from 1 when it goes down and keeps it until it goes up (SDL's own finger ids are large and are reused);
// the mouse events SDL makes up for a touch screen are ignored, since the fingers themselves arrive. Moves and
// releases of a finger or button it never saw go down are ignored too.
//
// Positions come out in the drawable's pixels, origin top-left, as View::TouchPoint wants them: mouse positions
// arrive in window coordinates (scaled by the drawable's pixels per window unit, above 1 on a HiDPI screen), finger
// positions as fractions of the whole drawable (bottom strip and side bars included).
//
// SdlView owns one and sends what it decodes to its touch filter (the host's overlay) and then to the game, so the
// overlay and the game see the same touch ids. Engine thread only.
#pragma once

#include "engine/Event.h"
#include "engine/Types.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

union SDL_Event;

namespace engine {

class SdlTouchDecoder {
public:
    using kPhase = EventTouch::kEventCode;
    struct Decoded {
        int id = 0;
        kPhase phase = kPhase::kBegan;
        float x = 0.0f;  // drawable pixels, origin top-left
        float y = 0.0f;
    };
    static constexpr int kMouseTouchId = 0;
    static constexpr int kFirstFingerTouchId = 1;

    // The touch in `event`, or nothing when it is no touch (another kind of event, another button, a move with the
    // button up, a finger or button never seen down). `pixelsPerWindowUnit` scales mouse positions, `drawable` is
    // the drawable's size in pixels, which finger fractions are of.
    std::optional<Decoded> decode(const SDL_Event& event, float pixelsPerWindowUnit, const Size& drawable);
    // Forgets every touch still down and returns each as cancelled at its last position (the window lost the focus).
    std::vector<Decoded> cancelAll();
    // Touches down now (the mouse button counts as one).
    std::size_t getDownCount() const { return m_fingers.size() + (m_mouseDown ? 1u : 0u); }

private:
    struct Down {
        int id = 0;
        float x = 0.0f;
        float y = 0.0f;
    };
    bool m_mouseDown = false;
    Down m_mouse{kMouseTouchId};
    std::map<int64_t, Down> m_fingers;  // by SDL's finger id
    int m_nextFingerTouchId = kFirstFingerTouchId;
};

}  // namespace engine
