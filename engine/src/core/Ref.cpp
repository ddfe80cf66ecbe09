#include "engine/Ref.h"

#include "engine/Assert.h"
#include "engine/Log.h"

#include <algorithm>
#include <cstdlib>

namespace engine {

Ref::~Ref() = default;

void Ref::release() {
    if (m_referenceCount == 0) {
        // A double release is a bug that would corrupt memory later; stop here where it can be found.
        Log::error("Ref::release on an object whose count is already zero");
        std::abort();
    }
    if (--m_referenceCount == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance().addObject(this);
    return this;
}

AutoreleasePool& AutoreleasePool::getInstance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::addObject(Ref* object) {
    SPROUT_ASSERT_ENGINE_THREAD();
    m_objects.push_back(object);
}

void AutoreleasePool::clear() {
    SPROUT_ASSERT_ENGINE_THREAD();
    if (m_clearing) return;
    m_clearing = true;
    // Objects released here may autorelease others in their destructors; those wait for the next clear.
    std::vector<Ref*> objects;
    objects.swap(m_objects);
    for (Ref* object : objects) object->release();
    m_clearing = false;
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

}  // namespace engine
