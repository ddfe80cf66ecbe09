/*
 * Turns SDL mouse and finger events into one stream of touches with began, moved, ended and
 * cancelled phases, positioned in drawable pixels. The left mouse button acts as a touch with a
 * fixed id, while fingers get ids from a counter. The decoder remembers what is down, so that
 * moves and releases without a matching press yield nothing and cancelAll can end what is still
 * open.
 */
#include "engine/SdlTouchDecoder.h"

#include <SDL.h>

namespace engine {

std::optional<SdlTouchDecoder::Decoded> SdlTouchDecoder::decode(const SDL_Event& event, float pixelsPerWindowUnit,
                                                                const Size& drawable) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL also reports fingers as mouse events under this id; taking them would count a
            // touch twice.
            if (event.button.button != SDL_BUTTON_LEFT || event.button.which == SDL_TOUCH_MOUSEID) return std::nullopt;
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            if (!down && !m_mouseDown) return std::nullopt;
            m_mouseDown = down;
            m_mouse.x = static_cast<float>(event.button.x) * pixelsPerWindowUnit;
            m_mouse.y = static_cast<float>(event.button.y) * pixelsPerWindowUnit;
            return Decoded{kMouseTouchId, down ? kPhase::kBegan : kPhase::kEnded, m_mouse.x, m_mouse.y};
        }
        case SDL_MOUSEMOTION:
            if (!m_mouseDown || event.motion.which == SDL_TOUCH_MOUSEID) return std::nullopt;
            m_mouse.x = static_cast<float>(event.motion.x) * pixelsPerWindowUnit;
            m_mouse.y = static_cast<float>(event.motion.y) * pixelsPerWindowUnit;
            return Decoded{kMouseTouchId, kPhase::kMoved, m_mouse.x, m_mouse.y};
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const int64_t finger = static_cast<int64_t>(event.tfinger.fingerId);
            // SDL gives finger positions as fractions of the window: 0.5 on a drawable 800 wide is
            // 400.
            const float x = event.tfinger.x * drawable.width;
            const float y = event.tfinger.y * drawable.height;
            if (event.type == SDL_FINGERDOWN) {
                // A new id for each press, since SDL may use a finger id again after release.
                const Down down{m_nextFingerTouchId++, x, y};
                m_fingers[finger] = down;
                return Decoded{down.id, kPhase::kBegan, x, y};
            }
            auto it = m_fingers.find(finger);
            if (it == m_fingers.end()) return std::nullopt;
            const int id = it->second.id;
            if (event.type == SDL_FINGERUP) {
                m_fingers.erase(it);
                return Decoded{id, kPhase::kEnded, x, y};
            }
            // Kept for cancelAll, which reports the last known position.
            it->second.x = x;
            it->second.y = y;
            return Decoded{id, kPhase::kMoved, x, y};
        }
        default: return std::nullopt;
    }
}

std::vector<SdlTouchDecoder::Decoded> SdlTouchDecoder::cancelAll() {
    std::vector<Decoded> cancelled;
    if (m_mouseDown) cancelled.push_back({kMouseTouchId, kPhase::kCancelled, m_mouse.x, m_mouse.y});
    for (const auto& [finger, down] : m_fingers) cancelled.push_back({down.id, kPhase::kCancelled, down.x, down.y});
    m_mouseDown = false;
    m_fingers.clear();
    return cancelled;
}

}  // namespace engine
