/*
 * Holds a touch's start, previous and current locations; setLocation() moves the current one to
 * previous, so their difference is the latest step.
 */
#include "engine/Touch.h"

namespace engine {

Touch* Touch::create(int id, const Vec2& location) { return engine::finishCreate(new Touch(id, location)); }

Touch::Touch(int id, const Vec2& location)
    : m_id(id), m_location(location), m_previousLocation(location), m_startLocation(location) {}

void Touch::setLocation(const Vec2& location) {
    m_previousLocation = m_location;
    m_location = location;
}

}  // namespace engine
