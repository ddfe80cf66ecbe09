#include "engine/Node.h"

#include "engine/ActionManager.h"
#include "engine/Assert.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Grows by one per insertion under any parent, so siblings with equal z keep the order they were
// added in.
unsigned g_orderOfArrival = 0;

Scheduler* scheduler() { return Director::getInstance()->getScheduler(); }
ActionManager* actionManager() { return Director::getInstance()->getActionManager(); }
EventDispatcher* eventDispatcher() { return Director::getInstance()->getEventDispatcher(); }

// Multiplies two values on a 0..255 scale, where 255 stands for one. Adding 127 rounds to nearest:
// 200 and 150 give 30127 / 255 = 118, where plain division would cut 117.6 down to 117.
uint8_t multiply(uint8_t a, uint8_t b) { return static_cast<uint8_t>((unsigned(a) * unsigned(b) + 127u) / 255u); }
}  // namespace

Node* Node::create() { return engine::finishCreate(new Node()); }

Node::Node() = default;

Node::~Node() {
    ++s_treeVersion;
    // Whatever still refers to this node by address goes with it, cleanup or not.
    scheduler()->unscheduleAllForTarget(this);
    actionManager()->removeAllActionsFromTarget(this);
    eventDispatcher()->removeEventListenersForTarget(this);
    for (Node* child : m_children) {
        child->m_parent = nullptr;
        child->release();
    }
}

bool Node::init() { return true; }

// Calls fn on the children in z-order while fn is free to add or remove some. It walks a copy of
// the list: children added meanwhile are not visited, and removed ones are skipped. The linear
// search runs only once the version has moved, so an undisturbed walk stays cheap.
template <class Fn>
void Node::forEachChildSafely(Fn&& fn) {
    sortChildrenIfNeeded();
    if (m_children.empty()) return;
    const uint64_t version = m_childrenVersion;
    // Small trees are walked every frame; keep the snapshot on the stack for them.
    Node* small[16];
    std::vector<Node*> large;
    Node** items = small;
    const std::size_t count = m_children.size();
    // Sixteen children still fit the array; from seventeen on the vector allocates.
    if (count > 16) {
        large = m_children;
        items = large.data();
    } else {
        std::copy(m_children.begin(), m_children.end(), small);
    }
    for (std::size_t i = 0; i < count; ++i) {
        Node* child = items[i];
        // Once the list changed, a pointer from the snapshot may be gone; only trust those still listed.
        if (m_childrenVersion != version && std::find(m_children.begin(), m_children.end(), child) == m_children.end())
            continue;
        fn(child);
    }
}

// ---- geometry ----

void Node::setPosition(const Vec2& position) {
    // The same place keeps the transform worked out for it (a timeline holding a node sets it every frame).
    if (position.x == m_position.x && position.y == m_position.y) return;
    m_position = position;
    m_transformDirty = true;
}

void Node::setAnchorPoint(const Vec2& anchor) {
    m_anchorPoint = anchor;
    m_transformDirty = true;
}

void Node::setContentSize(const Size& size) {
    m_contentSize = size;
    m_transformDirty = true;
}

void Node::setScale(float scale) {
    m_scaleX = m_scaleY = scale;
    m_transformDirty = true;
}

void Node::setScaleX(float scaleX) {
    if (scaleX == m_scaleX) return;
    m_scaleX = scaleX;
    m_transformDirty = true;
}

void Node::setScaleY(float scaleY) {
    if (scaleY == m_scaleY) return;
    m_scaleY = scaleY;
    m_transformDirty = true;
}

void Node::setRotation(float degrees) {
    if (degrees == m_rotation) return;
    m_rotation = degrees;
    m_transformDirty = true;
}

// Rebuilds the cached matrix if a setter has marked it dirty, so a new property that affects
// placement must set m_transformDirty too. Both cache fields are written from this const method.
AffineTransform Node::getNodeToParentTransform() const {
    if (!m_transformDirty) return m_transform;
    // Content point -> minus the anchor -> scale -> rotate clockwise -> to the position.
    float cosR = 1.0f;
    float sinR = 0.0f;
    if (m_rotation != 0.0f) {
        const float radians = m_rotation * 3.14159265358979323846f / 180.0f;
        cosR = std::cos(radians);
        sinR = std::sin(radians);
    }
    AffineTransform t;
    t.a = cosR * m_scaleX;
    t.b = -sinR * m_scaleX;
    t.c = sinR * m_scaleY;
    t.d = cosR * m_scaleY;
    const float ax = m_anchorPoint.x * m_contentSize.width;
    const float ay = m_anchorPoint.y * m_contentSize.height;
    // Shifts so that the anchor lands on m_position. With size 100x50, anchor (0.5, 0.5), scale 2,
    // no rotation and position (200, 100), the anchor offset (50, 25) scales to (100, 50), which
    // puts the content origin at (100, 50).
    t.tx = m_position.x - (t.a * ax + t.c * ay);
    t.ty = m_position.y - (t.b * ax + t.d * ay);
    m_transform = t;
    m_transformDirty = false;
    return t;
}

// Climbs to the root, putting each parent's transform in front, so a point passes through the
// nearest parent first. The root's own transform is included.
AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = m_parent; p; p = p->m_parent) t = p->getNodeToParentTransform().concat(t);
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

// With a scale of zero on the way to the root there is no inverse; AffineTransform::inverse() then
// yields the identity and the point comes back unchanged.
Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

// The box is in the parent's coordinates and covers this node's content rectangle, not its
// children. Taking the extremes of four corners handles rotation and negative scales: 100x50
// turned by 90 degrees gives about 50x100.
Rect Node::getBoundingBox() const {
    const AffineTransform t = getNodeToParentTransform();
    const Vec2 corners[4] = {t.apply({0, 0}), t.apply({m_contentSize.width, 0}), t.apply({0, m_contentSize.height}),
                             t.apply({m_contentSize.width, m_contentSize.height})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// ---- tree ----

bool Node::isAncestorOf(const Node* node) const {
    for (const Node* p = node; p; p = p->m_parent)
        if (p == this) return true;
    return false;
}

// Keeps the z-order the child already has; a null child goes on to the overload that logs it.
void Node::addChild(Node* child) { addChild(child, child ? child->m_localZOrder : 0); }

// The tag is set before the checks, so it sticks even if the child is then refused.
void Node::addChild(Node* child, int localZOrder, int tag) {
    if (child) child->setTag(tag);
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child) child->setName(name);
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder) {
    SPROUT_ASSERT_ENGINE_THREAD();
    if (!child) {
        Log::error("Node::addChild: null child (parent \"%s\")", m_name.c_str());
        return;
    }
    if (child->m_parent) {
        Log::error("Node::addChild: \"%s\" already has a parent", child->m_name.c_str());
        return;
    }
    // Walks up from this node looking for child. Letting such a child in would close a loop, and
    // the walks along m_parent would not end.
    if (child->isAncestorOf(this)) {
        Log::error("Node::addChild: \"%s\" cannot become a child of itself or of its own subtree",
                   child->m_name.c_str());
        return;
    }
    // The child is linked before its callbacks run, so onEnter() can already see its parent and
    // scene.
    insertChild(child, localZOrder);
    if (m_running) {
        child->enterTree();
        // If this node's own transition is still going, the child gets the event later from the
        // walk in enterTransitionDidFinishTree(). The parent is checked again because onEnter()
        // may have moved the child.
        if (m_transitionFinished && child->m_parent == this) child->enterTransitionDidFinishTree();
    }
}

void Node::insertChild(Node* child, int localZOrder) {
    child->retain();
    child->m_parent = this;
    child->m_localZOrder = localZOrder;
    child->m_orderOfArrival = ++g_orderOfArrival;
    m_children.push_back(child);
    m_childrenDirty = true;
    ++m_childrenVersion;
    ++s_treeVersion;
}

void Node::removeChild(Node* child, bool cleanup) {
    SPROUT_ASSERT_ENGINE_THREAD();
    if (!child || child->m_parent != this) return;
    detachChild(child, cleanup);
}

void Node::detachChild(Node* child, bool cleanup) {
    // Keep the child alive until the exit callbacks have run, then let the parent's reference go.
    if (m_running && child->m_running) {
        child->exitTransitionDidStartTree();
        child->exitTree();
    }
    // An exit callback may have removed it already.
    if (child->m_parent != this) return;
    if (cleanup) child->cleanup();
    if (child->m_parent != this) return;
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it != m_children.end()) m_children.erase(it);
    ++m_childrenVersion;
    ++s_treeVersion;
    child->m_parent = nullptr;
    child->release();
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) {
        // A name starting with "//" can match a deeper descendant; that one is left in place, as
        // only direct children are removed here.
        if (child->m_parent == this) removeChild(child, cleanup);
    }
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

// Takes the last child afresh each round instead of iterating, so callbacks may change the list.
// Children they add are removed as well, since the loop ends on an empty list.
void Node::removeAllChildren(bool cleanup) {
    while (!m_children.empty()) detachChild(m_children.back(), cleanup);
}

void Node::removeFromParent(bool cleanup) {
    // Dropping the parent's reference may delete this node, so nothing of it may be used after
    // this call.
    if (m_parent) m_parent->removeChild(this, cleanup);
}

// Sorting is put off until the order is needed, so adding many children costs one sort. z values
// 0, -1, 0 in order of arrival become second, first, third. The version stays as it is, since the
// same pointers remain listed.
void Node::sortChildrenIfNeeded() const {
    if (!m_childrenDirty) return;
    std::stable_sort(m_children.begin(), m_children.end(), [](const Node* a, const Node* b) {
        if (a->m_localZOrder != b->m_localZOrder) return a->m_localZOrder < b->m_localZOrder;
        return a->m_orderOfArrival < b->m_orderOfArrival;
    });
    m_childrenDirty = false;
}

// Returns the live list, not a copy: adding or removing children while iterating over it
// invalidates the iterators.
const std::vector<Node*>& Node::getChildren() const {
    sortChildrenIfNeeded();
    return m_children;
}

namespace {
// Depth first: a child is tested before its own subtree, and that subtree before the next sibling,
// so the first match in this order wins over a shallower one further on.
Node* findDescendant(const Node* node, const std::string& name) {
    for (Node* child : node->getChildren()) {
        if (child->getName() == name) return child;
        if (Node* found = findDescendant(child, name)) return found;
    }
    return nullptr;
}
}  // namespace

// "//hud" searches the whole subtree for "hud", while "hud" looks at direct children. "//" alone
// is too short for a search and is compared as a plain name.
Node* Node::getChildByName(const std::string& name) const {
    if (name.size() > 2 && name[0] == '/' && name[1] == '/') return findDescendant(this, name.substr(2));
    if (name.empty()) return nullptr;
    for (Node* child : getChildren())
        if (child->m_name == name) return child;
    return nullptr;
}

Node* Node::getChildByTag(int tag) const {
    // Untagged children would otherwise match a search for the invalid tag.
    if (tag == INVALID_TAG) return nullptr;
    for (Node* child : getChildren())
        if (child->m_tag == tag) return child;
    return nullptr;
}

void Node::setLocalZOrder(int z) {
    if (z == m_localZOrder) return;
    m_localZOrder = z;
    if (m_parent) m_parent->m_childrenDirty = true;
    ++s_treeVersion;  // the first child of a name may be another one now
}

// Gives null when the topmost node is not a Scene, as in a detached subtree; a root Scene returns
// itself.
Scene* Node::getScene() const {
    const Node* root = this;
    while (root->m_parent) root = root->m_parent;
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

// ---- lifecycle ----

void Node::onEnter() {}
void Node::onEnterTransitionDidFinish() {}
void Node::onExitTransitionDidStart() {}
void Node::onExit() {}

// Parents enter before their children. m_running is set before onEnter() so that timers started
// there are not paused and children added there enter at once; the walk below then finds those
// running and returns early.
void Node::enterTree() {
    if (m_running) return;
    // A callback may drop the last outside reference; this one keeps the members valid until the
    // method returns.
    RefPtr<Node> hold(this);
    m_running = true;
    m_transitionFinished = false;
    updatePausedState();
    onEnter();
    // onEnter may have taken this node out again.
    if (!m_running) return;
    forEachChildSafely([this](Node* child) {
        // A child's onEnter() may take this node out of the tree, and the remaining children must
        // then not enter.
        if (m_running) child->enterTree();
    });
}

void Node::enterTransitionDidFinishTree() {
    if (!m_running || m_transitionFinished) return;
    RefPtr<Node> hold(this);
    m_transitionFinished = true;
    onEnterTransitionDidFinish();
    forEachChildSafely([this](Node* child) {
        if (m_running) child->enterTransitionDidFinishTree();
    });
}

void Node::exitTransitionDidStartTree() {
    if (!m_running) return;
    RefPtr<Node> hold(this);
    forEachChildSafely([](Node* child) { child->exitTransitionDidStartTree(); });
    onExitTransitionDidStart();
}

// Children exit before their parent, the reverse of entering, and the node still counts as running
// during onExit().
void Node::exitTree() {
    if (!m_running) return;
    RefPtr<Node> hold(this);
    forEachChildSafely([](Node* child) { child->exitTree(); });
    onExit();
    m_running = false;
    m_transitionFinished = false;
    // Timers and actions are paused, not removed, so a node detached without cleanup picks them up
    // again on re-entry.
    updatePausedState();
}

// Clears timers, actions and listeners for the whole subtree, without touching the running state.
void Node::cleanup() {
    RefPtr<Node> hold(this);
    stopAllActions();
    unscheduleAllCallbacks();
    eventDispatcher()->removeEventListenersForTarget(this);
    forEachChildSafely([](Node* child) { child->cleanup(); });
}

// ---- scheduling ----

void Node::updatePausedState() {
    if (m_running && !m_paused) {
        scheduler()->resumeTarget(this);
        actionManager()->resumeTarget(this);
    } else {
        scheduler()->pauseTarget(this);
        actionManager()->pauseTarget(this);
    }
}

void Node::scheduleUpdate(int priority) {
    scheduler()->scheduleUpdate(
        [this](float dt) {
            // update() may remove this node from its parent; the reference keeps it alive until
            // the call is over.
            RefPtr<Node> hold(this);
            update(dt);
        },
        this, priority, !m_running || m_paused);
}

void Node::unscheduleUpdate() { scheduler()->unscheduleUpdate(this); }

void Node::update(float) {}

void Node::schedule(const std::function<void(float)>& callback, float interval, const std::string& key) {
    schedule(callback, interval, REPEAT_FOREVER, 0.0f, key);
}

// repeat counts the calls after the first one, so 2 gives three calls. A positive delay replaces
// the interval before the first call.
void Node::schedule(const std::function<void(float)>& callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    if (!callback) {
        Log::error("Node::schedule: empty callback for \"%s\"", key.c_str());
        return;
    }
    scheduler()->schedule(
        [this, callback](float dt) {
            RefPtr<Node> hold(this);
            callback(dt);
        },
        this, interval, repeat, delay, !m_running || m_paused, key);
}

// Zero repeats mean a single call; without a delay it comes in the scheduler's next timer pass.
void Node::scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key) {
    schedule(callback, 0.0f, 0, delay, key);
}

void Node::unschedule(const std::string& key) { scheduler()->unschedule(key, this); }

bool Node::isScheduled(const std::string& key) const { return scheduler()->isScheduled(key, const_cast<Node*>(this)); }

void Node::unscheduleAllCallbacks() { scheduler()->unscheduleAllForTarget(this); }

void Node::pause() {
    m_paused = true;
    updatePausedState();
}

void Node::resume() {
    m_paused = false;
    updatePausedState();
}

// ---- actions ----

Action* Node::runAction(Action* action) {
    if (!action) {
        Log::error("Node::runAction: null action on \"%s\"", m_name.c_str());
        return nullptr;
    }
    actionManager()->addAction(action, this, !m_running || m_paused);
    return action;
}

void Node::stopAllActions() { actionManager()->removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) { actionManager()->removeAction(action); }

void Node::stopActionByTag(int tag) { actionManager()->removeActionByTag(tag, this); }

void Node::stopAllActionsByTag(int tag) { actionManager()->removeAllActionsByTag(tag, this); }

Action* Node::getActionByTag(int tag) const { return actionManager()->getActionByTag(tag, this); }

std::size_t Node::getNumberOfRunningActions() const { return actionManager()->getNumberOfRunningActionsInTarget(this); }

// ---- drawing ----

void Node::visit(Renderer* renderer, const AffineTransform& parentTransform, const DrawParams& parentParams) {
    if (!m_visible) return;
    const AffineTransform transform = parentTransform.concat(getNodeToParentTransform());
    DrawParams params;
    params.opacity = multiply(parentParams.opacity, m_opacity);
    params.color = Color3B(multiply(parentParams.color.r, m_color.r), multiply(parentParams.color.g, m_color.g),
                           multiply(parentParams.color.b, m_color.b));
    sortChildrenIfNeeded();
    bool drawn = false;
    // Draws this node between its negative and its other children: z values -1, 0, 2 give child
    // -1, this node, child 0, child 2.
    forEachChildSafely([&](Node* child) {
        if (!drawn && child->m_localZOrder >= 0) {
            if (renderer) draw(renderer, transform, params);
            drawn = true;
        }
        child->visit(renderer, transform, params);
    });
    // Reached undrawn when there are no children or all visited ones have a negative z; the node
    // then goes on top.
    if (!drawn && renderer) draw(renderer, transform, params);
}

void Node::draw(Renderer*, const AffineTransform&, const DrawParams&) {}

}  // namespace engine
