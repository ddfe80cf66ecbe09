// Action: something that changes a node over time (or at once), run by the action manager through
// Node::runAction. The base classes live here; the concrete actions are in engine/Actions.h.
//
// Timing: an action starts at the first action update after runAction (that update sees elapsed time 0); each
// later update adds the frame's delta. An action of duration d at a fixed delta dt therefore finishes
// ceil(d / dt) updates after it started, and instant actions finish in their first update.
//
// An action runs on one node at a time; to run "the same" action on another node, run a clone(). Actions are
// Ref objects: create() autoreleases them, the action manager retains what it runs. A running action does not
// keep its node alive; when the node goes, its actions are stopped (getTarget() becomes null).
//
// Engine thread only.
#pragma once

#include "engine/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    virtual Action* clone() const = 0;
    // Called by the action manager (and by composite actions for their parts).
    virtual void startWithTarget(Node* target);
    // Ends the action; getTarget() is null afterwards. Called when it finishes or is removed.
    virtual void stop();
    // Advances by `dt` seconds.
    virtual void step(float dt) = 0;
    // Applies progress `t` in [0, 1].
    virtual void update(float t);
    virtual bool isDone() const;

    Node* getTarget() const { return m_target; }
    Node* getOriginalTarget() const { return m_originalTarget; }
    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }

    // Whether the action manager runs this action now.
    bool isScheduled() const { return m_scheduled; }

protected:
    Action() = default;

    Node* m_target = nullptr;
    Node* m_originalTarget = nullptr;
    int m_tag = INVALID_TAG;

private:
    friend class ActionManager;
    bool m_scheduled = false;
};

// An action with a known length (0 for instant ones).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return m_duration; }
    void setDuration(float seconds) { m_duration = seconds > 0.0f ? seconds : 0.0f; }

protected:
    float m_duration = 0.0f;
};

// Runs over time; update(t) receives elapsed / duration.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    float getElapsed() const { return static_cast<float>(m_elapsed); }

protected:
    bool initWithDuration(float seconds);

    double m_elapsed = 0.0;
    bool m_firstTick = true;
};

// Happens at once: update(1) in the first step.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return m_done; }

protected:
    bool m_done = false;
};

}  // namespace engine
