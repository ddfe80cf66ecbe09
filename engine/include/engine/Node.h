// Node: the element of the scene tree. Owns its children (retains them; removal releases them).
//
// Lifecycle, stated once for the whole engine:
//  - onEnter runs when a node joins the running scene: the parent first, then its children in drawing order.
//    onExit runs when it leaves: the children first, then the parent. isRunning() is already true inside onEnter
//    and still true inside onExit. onEnterTransitionDidFinish follows onEnter once a scene transition is over
//    (at once without a transition); onExitTransitionDidStart precedes onExit. Overrides may call the base
//    versions or not: the engine, not Node::onEnter, walks the children.
//  - A frame on the engine thread (Director::mainLoop) is: advance a fixed wall clock, drain the
//    run-on-engine-thread queue, switch to a scene replaced since the last frame, then the scheduler (per-frame
//    updates in priority order, then timers in scheduling order), then actions (targets in the order they first
//    got an action), then draw, then the autorelease pool is drained. Input is gathered by the view between
//    frames and dispatched at once, so listeners run before the next frame's scheduler.
//  - A node's timers, per-frame update and actions run only while it is running (in the running scene) and not
//    paused; `removeFromParent` with cleanup (the default) unschedules them, stops its actions and removes the
//    listeners bound to the node, for the whole subtree. A node that is deleted takes its timers, actions and
//    listeners with it even without cleanup. Neither the scheduler nor the action manager keeps a node alive.
//  - Children may be added or removed during any callback, including from within the walk of the tree
//    (each walk works on a snapshot and skips nodes that left meanwhile); a node may remove itself from inside
//    its own timer, action or listener callback.
//
// Geometry: position is the anchor point's place in the parent's space (points, y up). The anchor is a fraction of
// the content size. Rotation is in degrees, clockwise. Opacity (0-255) and colour multiply down the tree.
//
// Drawing: visit() computes the transform (content space to scene points) and the inherited DrawParams and calls
// draw() for every visible node; with a null renderer (pure-logic tests) it does not call draw at all.
//
// Engine thread only.
#pragma once

#include "engine/Ref.h"
#include "engine/Types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Action;
class Renderer;
class Scene;

class Node : public Ref {
public:
    static Node* create();
    virtual bool init();

    // ---- identity ----
    void setName(const std::string& name) {
        m_name = name;
        ++s_treeVersion;
    }
    const std::string& getName() const { return m_name; }
    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }
    static constexpr int INVALID_TAG = -1;
    // Changes whenever any node anywhere gains or loses a child, is renamed, reordered or deleted. While it stays
    // the same, a node found by its path from a living root is still there (and alive), so a caller may keep it.
    static uint64_t getTreeVersion() { return s_treeVersion; }

    // ---- geometry ----
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return m_position; }
    void setPositionX(float x) { setPosition(Vec2(x, m_position.y)); }
    void setPositionY(float y) { setPosition(Vec2(m_position.x, y)); }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return m_anchorPoint; }
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return m_contentSize; }
    virtual void setScale(float scale);
    void setScaleX(float scaleX);
    void setScaleY(float scaleY);
    float getScale() const { return m_scaleX; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    virtual void setRotation(float degrees);
    float getRotation() const { return m_rotation; }
    virtual void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }
    virtual void setOpacity(uint8_t opacity) { m_opacity = opacity; }
    uint8_t getOpacity() const { return m_opacity; }
    virtual void setColor(const Color3B& color) { m_color = color; }
    const Color3B& getColor() const { return m_color; }

    // Rect of the content in the parent's space (axis-aligned bound of the transformed content rect).
    Rect getBoundingBox() const;
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;

    // ---- tree ----
    // Refused with a log line: a null child, a child that already has a parent, the node itself or an ancestor.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    Node* getParent() const { return m_parent; }
    // Children in drawing order (local z-order, then order of addition).
    const std::vector<Node*>& getChildren() const;
    std::size_t getChildrenCount() const { return m_children.size(); }
    // A plain name matches direct children only; a name beginning with "//" searches the whole subtree,
    // depth-first in child order, and returns the first match.
    Node* getChildByName(const std::string& name) const;
    template <class T>
    T* getChildByName(const std::string& name) const {
        return dynamic_cast<T*>(getChildByName(name));
    }
    Node* getChildByTag(int tag) const;
    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return m_localZOrder; }
    // The scene this node is in (walking up), or nullptr.
    Scene* getScene() const;

    // ---- lifecycle ----
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions, timers, the update and the bound listeners of this node and its subtree. Overrides call the
    // base version.
    virtual void cleanup();
    bool isRunning() const { return m_running; }

    // ---- scheduling (through the director's scheduler) ----
    // Calls update(dt) every frame while running.
    void scheduleUpdate(int priority = 0);
    void unscheduleUpdate();
    virtual void update(float dt);
    // Repeating timer: every `interval` seconds (0 = every frame), `repeat` extra times after the first
    // (REPEAT_FOREVER by default), first after `delay`. A key that is already scheduled on this node is replaced.
    void schedule(const std::function<void(float)>& callback, const std::string& key) { schedule(callback, 0.0f, key); }
    void schedule(const std::function<void(float)>& callback, float interval, const std::string& key);
    void schedule(const std::function<void(float)>& callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    // One-shot timer after `delay` seconds.
    void scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    static constexpr unsigned REPEAT_FOREVER = 0xffffffffu;

    // Pauses and resumes this node's timers, update, actions and bound listeners (not its children's).
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }

    // ---- actions (through the director's action manager) ----
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // ---- drawing ----
    // Walks the subtree: children with negative z, this node's draw, the rest. Invisible nodes are skipped
    // with their subtree.
    virtual void visit(Renderer* renderer, const AffineTransform& parentTransform, const DrawParams& parentParams);
    // Draws this node alone; `transform` maps its content space to the screen, `params` holds the inherited
    // opacity and colour already combined with this node's own.
    virtual void draw(Renderer* renderer, const AffineTransform& transform, const DrawParams& params);

    // An opaque value owned by the caller.
    void setUserData(void* data) { m_userData = data; }
    void* getUserData() const { return m_userData; }

    // Walks (for the engine: the director and the scene transition drive them).
    void enterTree();
    void exitTree();
    void enterTransitionDidFinishTree();
    void exitTransitionDidStartTree();

protected:
    Node();
    ~Node() override;

    void sortChildrenIfNeeded() const;
    // Call when a geometry property changes in a subclass that overrides the setters without the base ones.
    void markTransformDirty() { m_transformDirty = true; }

private:
    void insertChild(Node* child, int localZOrder);
    void detachChild(Node* child, bool cleanup);
    void updatePausedState();
    // Runs fn on each child of a snapshot taken now, skipping those that left this node meanwhile.
    template <class Fn>
    void forEachChildSafely(Fn&& fn);
    bool isAncestorOf(const Node* node) const;

    std::string m_name;
    int m_tag = INVALID_TAG;
    Vec2 m_position;
    Vec2 m_anchorPoint;
    Size m_contentSize;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    float m_rotation = 0.0f;
    bool m_visible = true;
    uint8_t m_opacity = 255;
    Color3B m_color;
    int m_localZOrder = 0;
    unsigned m_orderOfArrival = 0;
    mutable bool m_childrenDirty = false;
    mutable std::vector<Node*> m_children;
    Node* m_parent = nullptr;
    bool m_running = false;
    bool m_paused = false;
    bool m_transitionFinished = false;
    mutable bool m_transformDirty = true;
    mutable AffineTransform m_transform;
    uint64_t m_childrenVersion = 0;
    static inline uint64_t s_treeVersion = 0;
    void* m_userData = nullptr;
};

}  // namespace engine
