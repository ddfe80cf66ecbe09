// ActionManager: runs the actions of every node, once per frame, for the director.
//
// Targets are updated in the order they first got an action (kept until they have none left), each target's
// actions in the order they were run. Finished actions are stopped and released at once. Stopping, adding or
// removing actions (of any node) from inside an action's callback is safe, and so is deleting the node: the
// manager keeps the node and the action alive until that step returns.
//
// The manager retains the actions it runs but not their targets: Node removes its actions in cleanup() and in
// its destructor, so a removed node is never kept alive by an action.
//
// Owned by the director. Engine thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts `action` on `target`. `paused` applies when the target has no action yet (otherwise its current
    // state wins). Refused with a log line when the action already runs.
    void addAction(Action* action, Node* target, bool paused);

    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();

    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    std::size_t getNumberOfRunningActions() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    void update(float dt);

private:
    struct Record;
    void detach(Record& record, std::size_t index);
    void dropIfEmpty(const Node* target);

    std::unordered_map<const Node*, std::shared_ptr<Record>> m_byTarget;
    std::vector<std::shared_ptr<Record>> m_records;  // first-action order
    std::vector<Action*> m_actionSnapshot;
    bool m_updating = false;
};

}  // namespace engine
