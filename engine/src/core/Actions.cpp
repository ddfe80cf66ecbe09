/*
 * Implements the concrete actions: instant ones, timed changes of a node property, and the
 * composites Sequence, Spawn, Repeat and RepeatForever. Timed changes read the node's value in
 * startWithTarget() and compute every update() from it, so the start must come first. Composites
 * retain their parts, release them in the destructor, and drive them through startWithTarget(),
 * update() and stop(), not step(). A callback in a part may stop the whole composite, which clears
 * m_target, so composites test it before they go on to further work.
 */
#include "engine/Actions.h"

#include "engine/Log.h"
#include "engine/Node.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Float deltas summed over many frames fall a hair short of round durations; this much counts as there.
constexpr double kTimeEpsilon = 1e-6;

float lerp(float a, float b, float t) { return a + (b - a) * t; }

// An easing curve can push t outside 0 to 1. From 0 to 200 at t = 1.5 the result is 300, which the
// clamp holds at 255; a bare cast to a byte would wrap it to 44.
uint8_t lerpByte(uint8_t a, uint8_t b, float t) {
    return static_cast<uint8_t>(std::clamp(std::lround(lerp(a, b, t)), 0L, 255L));
}

// Runs before the composite is allocated or a part retained, so a refusal leaves nothing to undo.
bool partsPresent(const std::vector<FiniteTimeAction*>& actions, const char* what) {
    if (actions.empty()) {
        Log::error("%s::create: no actions", what);
        return false;
    }
    for (auto* action : actions) {
        if (!action) {
            Log::error("%s::create: a null action among the parts", what);
            return false;
        }
    }
    return true;
}
}  // namespace

// ---- instant ----

CallFunc* CallFunc::create(std::function<void()> callback) { return finishCreate(new CallFunc(std::move(callback))); }

CallFunc* CallFunc::clone() const { return create(m_callback); }

void CallFunc::update(float) {
    if (m_callback) m_callback();
}

Show* Show::create() { return finishCreate(new Show()); }
void Show::update(float) {
    if (m_target) m_target->setVisible(true);
}

Hide* Hide::create() { return finishCreate(new Hide()); }
void Hide::update(float) {
    if (m_target) m_target->setVisible(false);
}

RemoveSelf* RemoveSelf::create() { return finishCreate(new RemoveSelf()); }
void RemoveSelf::update(float) {
    if (m_target) m_target->removeFromParent(true);
}

// ---- timed ----

DelayTime* DelayTime::create(float seconds) {
    auto* action = new DelayTime();
    action->initWithDuration(seconds);
    return finishCreate(action);
}

MoveBy* MoveBy::create(float seconds, const Vec2& delta) {
    auto* action = new MoveBy();
    action->initWithDuration(seconds);
    action->m_delta = delta;
    return finishCreate(action);
}

// The position is read at the start, not in create(), so a move inside a Sequence sets out from
// wherever the part before it left the node.
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getPosition();
}

// Sets the position from m_start each time instead of adding to the current one. Rounding does not
// build up, but a position set by others during the move is overwritten.
void MoveBy::update(float t) {
    if (m_target) m_target->setPosition(m_start + m_delta * t);
}

MoveTo* MoveTo::create(float seconds, const Vec2& position) {
    auto* action = new MoveTo();
    action->initWithDuration(seconds);
    action->m_end = position;
    return finishCreate(action);
}

// The base call must come first, because it fills in the m_start that the distance is derived
// from.
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    m_delta = m_end - m_start;
}

ScaleTo* ScaleTo::create(float seconds, float scaleX, float scaleY) {
    auto* action = new ScaleTo();
    action->initWithDuration(seconds);
    action->m_endX = scaleX;
    action->m_endY = scaleY;
    return finishCreate(action);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
    m_deltaX = m_endX - m_startX;
    m_deltaY = m_endY - m_startY;
}

void ScaleTo::update(float t) {
    if (!m_target) return;
    m_target->setScaleX(m_startX + m_deltaX * t);
    m_target->setScaleY(m_startY + m_deltaY * t);
}

ScaleBy* ScaleBy::create(float seconds, float factorX, float factorY) {
    auto* action = new ScaleBy();
    action->initWithDuration(seconds);
    action->m_endX = factorX;
    action->m_endY = factorY;
    return finishCreate(action);
}

// Here m_endX and m_endY hold factors, not final scales: a node at scale 2 with factor 1.5 gets a
// delta of 2 · 1.5 - 2 = 1 and ends at 3.
void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
    m_deltaX = m_startX * m_endX - m_startX;
    m_deltaY = m_startY * m_endY - m_startY;
}

RotateBy* RotateBy::create(float seconds, float degrees) {
    auto* action = new RotateBy();
    action->initWithDuration(seconds);
    action->m_delta = degrees;
    return finishCreate(action);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getRotation();
}

void RotateBy::update(float t) {
    if (m_target) m_target->setRotation(m_start + m_delta * t);
}

RotateTo* RotateTo::create(float seconds, float degrees) {
    auto* action = new RotateTo();
    action->initWithDuration(seconds);
    action->m_end = degrees;
    return finishCreate(action);
}

// Turns the shorter way round. From 350 to 10 the difference is -340, which becomes +20, so the
// node ends at 370, the same heading as 10. fmod leaves a value between -360 and 360, so one
// correction is enough; a difference of exactly 180 or -180 keeps its sign.
void RotateTo::startWithTarget(Node* target) {
    RotateBy::startWithTarget(target);
    float diff = std::fmod(m_end - m_start, 360.0f);
    if (diff > 180.0f) diff -= 360.0f;
    if (diff < -180.0f) diff += 360.0f;
    m_delta = diff;
}

FadeTo* FadeTo::create(float seconds, uint8_t opacity) {
    auto* action = new FadeTo();
    action->initWithDuration(seconds);
    action->m_end = opacity;
    return finishCreate(action);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getOpacity();
}

void FadeTo::update(float t) {
    if (m_target) m_target->setOpacity(lerpByte(m_start, m_end, t));
}

FadeIn* FadeIn::create(float seconds) {
    auto* action = new FadeIn();
    action->initWithDuration(seconds);
    action->m_end = 255;
    return finishCreate(action);
}

FadeOut* FadeOut::create(float seconds) {
    auto* action = new FadeOut();
    action->initWithDuration(seconds);
    action->m_end = 0;
    return finishCreate(action);
}

TintTo* TintTo::create(float seconds, const Color3B& color) {
    auto* action = new TintTo();
    action->initWithDuration(seconds);
    action->m_end = color;
    return finishCreate(action);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getColor();
}

void TintTo::update(float t) {
    if (!m_target) return;
    m_target->setColor(
        Color3B(lerpByte(m_start.r, m_end.r, t), lerpByte(m_start.g, m_end.g, t), lerpByte(m_start.b, m_end.b, t)));
}

// ---- Sequence ----

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    if (!partsPresent(actions, "Sequence")) return nullptr;
    auto* sequence = new Sequence();
    float total = 0.0f;
    for (auto* action : actions) {
        action->retain();
        sequence->m_actions.push_back(action);
        // Each start is the sum of the lengths before it: parts of 1, 0.5 and 2 s start at 0, 1
        // and 1.5, and the total is 3.5.
        sequence->m_starts.push_back(total);
        total += action->getDuration();
    }
    sequence->initWithDuration(total);
    return finishCreate(sequence);
}

Sequence::~Sequence() {
    for (auto* action : m_actions) action->release();
}

// Clones every part as well, since a part holds the state of its run and cannot be shared by two
// sequences.
Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> parts;
    for (auto* action : m_actions) parts.push_back(static_cast<FiniteTimeAction*>(action->clone()));
    return create(parts);
}

// No part is started here; update() starts each one when its turn comes, so that it reads the node
// as its predecessors left it.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_current = 0;
    m_currentStarted = false;
}

// Only the current part can be running: earlier ones were stopped as they finished, later ones
// have not been started.
void Sequence::stop() {
    if (m_currentStarted && m_current < m_actions.size()) m_actions[m_current]->stop();
    m_currentStarted = false;
    ActionInterval::stop();
}

// Catches up through every part that is now over, then places the current one. With parts of 1 and
// 0.5 s and now = 1.2, the first gets update(1) and stop(), then the second is started and gets
// (1.2 - 1) / 0.5 = 0.4. Progress goes forward only: if an easing curve lets t fall back, finished
// parts are not reopened and the current one is held at 0.
void Sequence::update(float t) {
    const double now = t >= 1.0f ? m_duration : static_cast<double>(t) * m_duration;
    while (m_target && m_current < m_actions.size()) {
        FiniteTimeAction* part = m_actions[m_current];
        const double start = m_starts[m_current];
        const double length = part->getDuration();
        if (!m_currentStarted) {
            part->startWithTarget(m_target);
            m_currentStarted = true;
        }
        // At t = 1 every remaining part finishes, whatever rounding did to the summed starts. The
        // length test also keeps zero-length parts away from the division below.
        const bool finished = t >= 1.0f || length <= 0.0 || now + kTimeEpsilon >= start + length;
        if (!finished) {
            part->update(static_cast<float>(std::clamp((now - start) / length, 0.0, 1.0)));
            return;
        }
        part->update(1.0f);
        // The part's callback may have stopped this sequence (stopAllActions, removal of the node).
        if (!m_target) return;
        part->stop();
        ++m_current;
        m_currentStarted = false;
    }
}

// ---- Spawn ----

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    if (!partsPresent(actions, "Spawn")) return nullptr;
    auto* spawn = new Spawn();
    float longest = 0.0f;
    for (auto* action : actions) {
        action->retain();
        spawn->m_actions.push_back(action);
        // The spawn lasts as long as its longest part; shorter ones finish early and are flagged
        // in m_finished.
        longest = std::max(longest, action->getDuration());
    }
    spawn->initWithDuration(longest);
    return finishCreate(spawn);
}

Spawn::~Spawn() {
    for (auto* action : m_actions) action->release();
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> parts;
    for (auto* action : m_actions) parts.push_back(static_cast<FiniteTimeAction*>(action->clone()));
    return create(parts);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_finished.assign(m_actions.size(), false);
    for (auto* action : m_actions) action->startWithTarget(target);
}

// Finished parts were already stopped in update(). The size test covers a stop() before any start,
// when m_finished is still empty.
void Spawn::stop() {
    for (std::size_t i = 0; i < m_actions.size(); ++i)
        if (i < m_finished.size() && !m_finished[i]) m_actions[i]->stop();
    ActionInterval::stop();
}

// With parts of 1 and 2 s, t = 0.5 gives now = 1: the first part gets 1 and is stopped, the second
// gets 0.5.
void Spawn::update(float t) {
    const double now = t >= 1.0f ? m_duration : static_cast<double>(t) * m_duration;
    for (std::size_t i = 0; i < m_actions.size() && m_target; ++i) {
        // A finished part must not be updated again, or a CallFunc would call its callback on
        // every later frame.
        if (m_finished[i]) continue;
        FiniteTimeAction* part = m_actions[i];
        const double length = part->getDuration();
        const bool finished = t >= 1.0f || length <= 0.0 || now + kTimeEpsilon >= length;
        part->update(finished ? 1.0f : static_cast<float>(now / length));
        // The stop() that cleared the target has already dealt with the unfinished parts, this one
        // included.
        if (!m_target) return;
        if (finished) {
            m_finished[i] = true;
            part->stop();
        }
    }
}

// ---- Repeat ----

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) {
        Log::error("Repeat::create: null action");
        return nullptr;
    }
    auto* repeat = new Repeat();
    action->retain();
    repeat->m_inner = action;
    // A count of 0 is raised to 1, so the action runs at least once.
    repeat->m_times = std::max(1u, times);
    repeat->initWithDuration(action->getDuration() * static_cast<float>(repeat->m_times));
    return finishCreate(repeat);
}

Repeat::~Repeat() {
    if (m_inner) m_inner->release();
}

Repeat* Repeat::clone() const { return create(static_cast<FiniteTimeAction*>(m_inner->clone()), m_times); }

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_done = 0;
    m_inner->startWithTarget(target);
}

// After the last round the inner action has been stopped and not restarted, so it needs no second
// stop().
void Repeat::stop() {
    if (m_done < m_times) m_inner->stop();
    ActionInterval::stop();
}

// With a length of 1 s and three rounds, t = 0.5 gives now = 1.5: the first round is finished, the
// second started and set to 0.5. A zero-length action runs all its rounds in a single update.
void Repeat::update(float t) {
    const double length = m_inner->getDuration();
    const double now = t >= 1.0f ? m_duration : static_cast<double>(t) * m_duration;
    // Finish every round that now lies behind us, then place the current one.
    while (m_target && m_done < m_times) {
        const double roundEnd = length * (m_done + 1);
        // At t = 1 the last round must finish even if the float total in m_duration falls short of
        // length times rounds.
        const bool last = m_done + 1 == m_times;
        if (length > 0.0 && now + kTimeEpsilon < roundEnd && !(last && t >= 1.0f)) {
            m_inner->update(static_cast<float>(std::clamp((now - length * m_done) / length, 0.0, 1.0)));
            return;
        }
        m_inner->update(1.0f);
        if (!m_target) return;
        m_inner->stop();
        ++m_done;
        // Restarting makes the inner action read the node afresh, so a MoveBy of 10 repeated three
        // times moves it by 30.
        if (m_done < m_times) m_inner->startWithTarget(m_target);
    }
}

// ---- RepeatForever ----

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) {
        Log::error("RepeatForever::create: null action");
        return nullptr;
    }
    auto* repeat = new RepeatForever();
    action->retain();
    repeat->m_inner = action;
    return finishCreate(repeat);
}

RepeatForever::~RepeatForever() {
    if (m_inner) m_inner->release();
}

RepeatForever* RepeatForever::clone() const { return create(static_cast<ActionInterval*>(m_inner->clone())); }

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_elapsed = 0.0;
    m_firstTick = true;
    m_inner->startWithTarget(target);
}

void RepeatForever::stop() {
    m_inner->stop();
    Action::stop();
}

// Keeps its own time and feeds the inner action progress directly. As with other timed actions,
// the first step drops its dt.
void RepeatForever::step(float dt) {
    if (m_firstTick) {
        m_firstTick = false;
    } else {
        m_elapsed += dt;
    }
    const double length = m_inner->getDuration();
    if (length <= 0.0) {
        // A zero-length round happens once per frame, not endlessly within one.
        m_inner->update(1.0f);
        if (!m_target) return;
        m_inner->stop();
        m_inner->startWithTarget(m_target);
        return;
    }
    // A long frame can close several rounds, and the surplus carries over: with a length of 1 and
    // 2.3 elapsed, two rounds finish and the third stands at 0.3.
    while (m_target && m_elapsed + kTimeEpsilon >= length) {
        m_inner->update(1.0f);
        if (!m_target) return;
        m_inner->stop();
        m_inner->startWithTarget(m_target);
        // The tolerance can let a round end slightly early, where the subtraction would go just
        // below zero.
        m_elapsed = std::max(0.0, m_elapsed - length);
    }
    if (m_target) m_inner->update(static_cast<float>(m_elapsed / length));
}

}  // namespace engine
