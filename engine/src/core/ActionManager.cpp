#include "engine/ActionManager.h"

#include "engine/Action.h"
#include "engine/Assert.h"
#include "engine/Log.h"
#include "engine/Node.h"

#include <algorithm>

namespace engine {

// Held by shared_ptr, so a record taken out of the map stays valid for the loops that still use
// it; `removed` tells them to leave it alone.
struct ActionManager::Record {
    Node* target = nullptr;
    std::vector<Action*> actions;  // retained
    bool paused = false;
    bool removed = false;
};

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() { removeAllActions(); }

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    SPROUT_ASSERT_ENGINE_THREAD();
    if (!action || !target) {
        Log::error("ActionManager::addAction: %s", action ? "no target" : "no action");
        return;
    }
    if (action->m_scheduled) {
        Log::error("ActionManager::addAction: the action already runs; run a clone() instead");
        return;
    }
    // The `paused` argument counts only when this creates the record; a target that already has
    // one keeps its current state.
    auto it = m_byTarget.find(target);
    std::shared_ptr<Record> record;
    if (it == m_byTarget.end()) {
        record = std::make_shared<Record>();
        record->target = target;
        record->paused = paused;
        m_byTarget.emplace(target, record);
        m_records.push_back(record);
    } else {
        record = it->second;
    }
    action->retain();
    action->m_scheduled = true;
    record->actions.push_back(action);
    action->startWithTarget(target);
}

// The action leaves the list and loses m_scheduled before stop() runs, so code reached from stop()
// already sees it as gone. The release comes last, as it may delete the action.
void ActionManager::detach(Record& record, std::size_t index) {
    Action* action = record.actions[index];
    record.actions.erase(record.actions.begin() + static_cast<std::ptrdiff_t>(index));
    action->m_scheduled = false;
    action->stop();
    action->release();
}

// The map entry goes at once, so an action added later in the same update() gets a fresh record.
// The old one stays in m_records, marked, until update() sweeps it.
void ActionManager::dropIfEmpty(const Node* target) {
    auto it = m_byTarget.find(target);
    if (it == m_byTarget.end() || !it->second->actions.empty()) return;
    it->second->removed = true;
    m_byTarget.erase(it);
    if (!m_updating)
        m_records.erase(std::remove_if(m_records.begin(), m_records.end(),
                                       [](const std::shared_ptr<Record>& r) { return r->removed; }),
                        m_records.end());
}

void ActionManager::removeAction(Action* action) {
    if (!action || !action->m_scheduled) return;
    // stop() clears the action's current target but not the original one, which is therefore the
    // key to look up.
    Node* target = action->getOriginalTarget();
    auto it = m_byTarget.find(target);
    if (it == m_byTarget.end()) return;
    auto& actions = it->second->actions;
    auto pos = std::find(actions.begin(), actions.end(), action);
    if (pos == actions.end()) return;
    // detach() can run code that erases the map entry; this reference keeps the record alive until
    // it returns.
    std::shared_ptr<Record> hold = it->second;
    detach(*hold, static_cast<std::size_t>(pos - actions.begin()));
    dropIfEmpty(target);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    auto it = m_byTarget.find(target);
    if (it == m_byTarget.end()) return;
    std::shared_ptr<Record> hold = it->second;
    for (std::size_t i = 0; i < hold->actions.size(); ++i) {
        if (hold->actions[i]->getTag() == tag) {
            detach(*hold, i);
            // Only the first match goes, which is the one added earliest.
            break;
        }
    }
    dropIfEmpty(target);
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    auto it = m_byTarget.find(target);
    if (it == m_byTarget.end()) return;
    std::shared_ptr<Record> hold = it->second;
    for (std::size_t i = hold->actions.size(); i-- > 0;) {
        // A stopped action may have removed others; re-check the bound.
        if (i < hold->actions.size() && hold->actions[i]->getTag() == tag) detach(*hold, i);
    }
    dropIfEmpty(target);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    auto it = m_byTarget.find(target);
    if (it == m_byTarget.end()) return;
    std::shared_ptr<Record> hold = it->second;
    while (!hold->actions.empty()) detach(*hold, hold->actions.size() - 1);
    dropIfEmpty(target);
}

void ActionManager::removeAllActions() {
    // Works on a copy, because dropIfEmpty() may erase from m_records during the loop.
    std::vector<std::shared_ptr<Record>> records = m_records;
    for (auto& record : records) {
        if (record->removed) continue;
        removeAllActionsFromTarget(record->target);
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    auto it = m_byTarget.find(target);
    if (it == m_byTarget.end()) return nullptr;
    for (Action* action : it->second->actions)
        if (action->getTag() == tag) return action;
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    auto it = m_byTarget.find(target);
    return it == m_byTarget.end() ? 0 : it->second->actions.size();
}

std::size_t ActionManager::getNumberOfRunningActions() const {
    std::size_t count = 0;
    for (const auto& entry : m_byTarget) count += entry.second->actions.size();
    return count;
}

// Does nothing for a target without actions; the pause is not remembered for actions added later.
void ActionManager::pauseTarget(Node* target) {
    auto it = m_byTarget.find(target);
    if (it != m_byTarget.end()) it->second->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    auto it = m_byTarget.find(target);
    if (it != m_byTarget.end()) it->second->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    auto it = m_byTarget.find(target);
    return it != m_byTarget.end() && it->second->paused;
}

void ActionManager::update(float dt) {
    SPROUT_ASSERT_ENGINE_THREAD();
    if (m_updating) {
        Log::error("ActionManager::update called from inside an action; ignored");
        return;
    }
    m_updating = true;
    // Records stay in m_records while updating (a removed one is only marked) and new ones are appended, so the
    // records there at the start are walked in place; those added by a step wait for the next frame.
    const std::size_t count = m_records.size();
    for (std::size_t r = 0; r < count; ++r) {
        Record* record = m_records[r].get();
        if (record->removed || record->paused) continue;
        // The step may delete the node (its last owner lets go inside a callback) or the action.
        Node* target = record->target;
        target->retain();
        if (record->actions.size() == 1) {
            // Most nodes run one action (a timeline): no list to copy.
            Action* action = record->actions.front();
            action->retain();
            if (action->m_scheduled) {
                action->step(dt);
                if (action->m_scheduled && action->isDone()) removeAction(action);
            }
            action->release();
            target->release();
            continue;
        }
        m_actionSnapshot.assign(record->actions.begin(), record->actions.end());
        for (Action* action : m_actionSnapshot) action->retain();
        for (Action* action : m_actionSnapshot) {
            if (record->removed || record->paused) break;
            if (!action->m_scheduled) continue;
            action->step(dt);
            if (action->m_scheduled && action->isDone()) removeAction(action);
        }
        // Released in a separate pass, so nothing above can meet a deleted action.
        for (Action* action : m_actionSnapshot) action->release();
        m_actionSnapshot.clear();
        target->release();
    }
    m_records.erase(
        std::remove_if(m_records.begin(), m_records.end(), [](const std::shared_ptr<Record>& r) { return r->removed; }),
        m_records.end());
    m_updating = false;
}

}  // namespace engine
