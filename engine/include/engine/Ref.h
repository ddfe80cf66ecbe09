// Intrusive reference counting, the autorelease pool and RefPtr.
//
// An object starts with a count of 1, owned by whoever called `new`. `create()` functions hand the object
// to the autorelease pool, which releases it once at the end of the current frame: an object nobody retained
// by then is deleted. Containers (a node's children, the action manager, the scheduler) retain what they hold.
// RefPtr is the owner's smart pointer for C++ code that keeps a Ref beyond a frame.
//
// Engine thread only: counts are not atomic, and the pool belongs to the frame loop.
#pragma once

#include <concepts>
#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain() { ++m_referenceCount; }
    // Deletes the object when the count reaches zero.
    void release();
    // Adds the object to the current autorelease pool and returns it.
    Ref* autorelease();
    unsigned getReferenceCount() const { return m_referenceCount; }

protected:
    Ref() = default;
    virtual ~Ref();

private:
    unsigned m_referenceCount = 1;
};

// The pool is drained by the director at the end of every frame; tests may drain it themselves.
class AutoreleasePool {
public:
    static AutoreleasePool& getInstance();
    void addObject(Ref* object);
    // Releases every object added since the last clear, once per time it was added.
    void clear();
    bool contains(const Ref* object) const;
    std::size_t size() const { return m_objects.size(); }

private:
    std::vector<Ref*> m_objects;
    bool m_clearing = false;
};

template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* p) : m_ptr(p) {
        if (m_ptr) m_ptr->retain();
    }
    RefPtr(const RefPtr& o) : m_ptr(o.m_ptr) {
        if (m_ptr) m_ptr->retain();
    }
    RefPtr(RefPtr&& o) noexcept : m_ptr(std::exchange(o.m_ptr, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& o) : m_ptr(o.get()) {
        if (m_ptr) m_ptr->retain();
    }
    ~RefPtr() {
        if (m_ptr) m_ptr->release();
    }

    RefPtr& operator=(const RefPtr& o) {
        reset(o.m_ptr);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) {
            if (m_ptr) m_ptr->release();
            m_ptr = std::exchange(o.m_ptr, nullptr);
        }
        return *this;
    }
    RefPtr& operator=(T* p) {
        reset(p);
        return *this;
    }

    void reset(T* p = nullptr) {
        if (p) p->retain();
        if (m_ptr) m_ptr->release();
        m_ptr = p;
    }
    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    bool operator==(const RefPtr& o) const { return m_ptr == o.m_ptr; }
    bool operator==(const T* p) const { return m_ptr == p; }

private:
    T* m_ptr = nullptr;
};

// The body of every create() function: `return engine::finishCreate(new Sprite());`. Runs the object's init() when
// it has one (a node's; it must be public, as Node's is): when init() fails the object is freed and null returned.
// Then the object goes to the autorelease pool, so the caller owns nothing. Null in gives null out.
template <class T>
T* finishCreate(T* object) {
    if (!object) return nullptr;
    if constexpr (requires(T & t) {
                      { t.init() } -> std::convertible_to<bool>;
                  }) {
        if (!object->init()) {
            object->release();
            return nullptr;
        }
    }
    object->autorelease();
    return object;
}

// Takes over the count of a freshly `new`ed object without retaining it again.
template <class T>
RefPtr<T> adoptRef(T* p) {
    RefPtr<T> r(p);
    if (p) p->release();
    return r;
}

}  // namespace engine
