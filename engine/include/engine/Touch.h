// Touch: one finger (or the mouse) from press to release. Locations are scene points (origin bottom-left, y up),
// already converted from window pixels by the view.
//
// The view creates a Touch when a finger goes down and keeps it until it goes up; listeners that keep one longer
// retain it. Engine thread only.
#pragma once

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Touch : public Ref {
public:
    static Touch* create(int id, const Vec2& location);

    int getId() const { return m_id; }
    Vec2 getLocation() const { return m_location; }
    Vec2 getPreviousLocation() const { return m_previousLocation; }
    Vec2 getStartLocation() const { return m_startLocation; }
    // Movement since the previous location.
    Vec2 getDelta() const { return m_location - m_previousLocation; }

    // The view moves the touch; the previous location becomes the old current one.
    void setLocation(const Vec2& location);

private:
    Touch(int id, const Vec2& location);

    int m_id;
    Vec2 m_location;
    Vec2 m_previousLocation;
    Vec2 m_startLocation;
};

}  // namespace engine
