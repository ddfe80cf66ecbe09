// The concrete actions: instant ones (call, show, hide, remove-self), timed ones (delay, move, scale, rotate,
// fade, tint) and composites (sequence, spawn, repeat, repeat-forever), plus easing wrappers (ActionEase.h).
// See Action.h for timing and ownership. Every create() returns an autoreleased action, or nullptr (with a log
// line) when its parts are missing.
//
// "To" actions read the node's value when they start and end at the given one; "By" actions add to the value the
// node had when they started. RotateTo turns the short way round.
//
// Engine thread only.
#pragma once

#include "engine/Action.h"
#include "engine/Types.h"

#include <functional>
#include <vector>

namespace engine {

// ---- instant ----

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> callback);
    CallFunc* clone() const override;
    void update(float t) override;

private:
    explicit CallFunc(std::function<void()> callback) : m_callback(std::move(callback)) {}
    std::function<void()> m_callback;
};

class Show : public ActionInstant {
public:
    static Show* create();
    Show* clone() const override { return create(); }
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    Hide* clone() const override { return create(); }
    void update(float t) override;
};

// Removes the node from its parent (with cleanup, so its other actions and timers stop too).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create();
    RemoveSelf* clone() const override { return create(); }
    void update(float t) override;
};

// ---- timed ----

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float seconds);
    DelayTime* clone() const override { return create(m_duration); }
};

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float seconds, const Vec2& delta);
    MoveBy* clone() const override { return create(m_duration, m_delta); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 m_delta;
    Vec2 m_start;
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float seconds, const Vec2& position);
    MoveTo* clone() const override { return create(m_duration, m_end); }
    void startWithTarget(Node* target) override;

private:
    Vec2 m_end;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float seconds, float scale) { return create(seconds, scale, scale); }
    static ScaleTo* create(float seconds, float scaleX, float scaleY);
    ScaleTo* clone() const override { return create(m_duration, m_endX, m_endY); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float m_endX = 1.0f, m_endY = 1.0f;
    float m_startX = 1.0f, m_startY = 1.0f;
    float m_deltaX = 0.0f, m_deltaY = 0.0f;
};

// Multiplies the scale the node had at the start.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float seconds, float scale) { return create(seconds, scale, scale); }
    static ScaleBy* create(float seconds, float factorX, float factorY);
    ScaleBy* clone() const override { return create(m_duration, m_endX, m_endY); }
    void startWithTarget(Node* target) override;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float seconds, float degrees);
    RotateBy* clone() const override { return create(m_duration, m_delta); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float m_delta = 0.0f;
    float m_start = 0.0f;
};

class RotateTo : public RotateBy {
public:
    static RotateTo* create(float seconds, float degrees);
    RotateTo* clone() const override { return create(m_duration, m_end); }
    void startWithTarget(Node* target) override;

private:
    float m_end = 0.0f;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float seconds, uint8_t opacity);
    FadeTo* clone() const override { return create(m_duration, m_end); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t m_end = 255;
    uint8_t m_start = 255;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float seconds);
    FadeIn* clone() const override { return create(m_duration); }
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float seconds);
    FadeOut* clone() const override { return create(m_duration); }
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float seconds, const Color3B& color);
    TintTo* clone() const override { return create(m_duration, m_end); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3B m_end;
    Color3B m_start;
};

// ---- composites ----

// Runs its parts one after the other.
class Sequence : public ActionInterval {
public:
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... A>
    static Sequence* create(A*... actions) {
        return create(std::vector<FiniteTimeAction*>{actions...});
    }
    ~Sequence() override;
    Sequence* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    Sequence() = default;
    std::vector<FiniteTimeAction*> m_actions;  // retained
    std::vector<float> m_starts;
    std::size_t m_current = 0;
    bool m_currentStarted = false;
};

// Runs its parts side by side; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... A>
    static Spawn* create(A*... actions) {
        return create(std::vector<FiniteTimeAction*>{actions...});
    }
    ~Spawn() override;
    Spawn* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    Spawn() = default;
    std::vector<FiniteTimeAction*> m_actions;  // retained
    std::vector<bool> m_finished;
};

// Runs its part `times` times in a row.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;
    Repeat* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    Repeat() = default;
    FiniteTimeAction* m_inner = nullptr;  // retained
    unsigned m_times = 1;
    unsigned m_done = 0;
};

// Runs its part again and again until stopped; never done by itself.
class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;
    RepeatForever* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }

private:
    RepeatForever() = default;
    ActionInterval* m_inner = nullptr;  // retained
    double m_elapsed = 0.0;
    bool m_firstTick = true;
};

}  // namespace engine
