// Node: the element of the scene tree. Owns its children (retains them; removal releases them).
//
// Lifecycle, stated once for the whole engine:
//  - onEnter runs when a node joins the running scene: the parent first, then its children in z order.
//    onExit runs when it leaves: the children first, then the parent. onEnterTransitionDidFinish follows onEnter
//    once a scene transition is over; onExitTransitionDidStart precedes onExit.
//  - A frame on the engine thread is: drain the run-on-engine-thread queue, then the scheduler (per-frame updates
//    in priority order, then timers), then actions, then event dispatch of input gathered for the frame
//    (input is delivered before the scheduler when the host feeds it between frames), then draw, then the
//    autorelease pool is drained.
//  - A node's timers, per-frame update and actions run only while it is running (in the running scene) and not
//    paused; `removeFromParent` with cleanup (the default) unschedules them and stops its actions, and listeners
//    bound to the node leave with it.
//  - Children may be added or removed during any callback, including from within the walk of the tree
//    (the walk works on a snapshot and skips nodes that left meanwhile).
//
// Geometry: position is the anchor point's place in the parent's space (points, y up). The anchor is a fraction of
// the content size. Rotation is in degrees, clockwise. Opacity (0-255) and colour multiply down the tree.
//
// Engine thread only.
#pragma once

#include "engine/Ref.h"
#include "engine/Types.h"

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
    void setName(const std::string& name) { m_name = name; }
    const std::string& getName() const { return m_name; }
    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }
    static constexpr int INVALID_TAG = -1;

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
    T* getChildByName(const std::string& name) const { return dynamic_cast<T*>(getChildByName(name)); }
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
    // Stops actions, timers and the update of this node and its subtree.
    virtual void cleanup();
    bool isRunning() const { return m_running; }

    // ---- scheduling (through the director's scheduler) ----
    // Calls update(dt) every frame while running.
    void scheduleUpdate(int priority = 0);
    void unscheduleUpdate();
    virtual void update(float dt);
    // Repeating timer: every `interval` seconds (0 = every frame), `repeat` extra times after the first
    // (REPEAT_FOREVER by default), first after `delay`. A key that is already scheduled on this node is replaced.
    void schedule(const std::function<void(float)>& callback, float interval, const std::string& key);
    void schedule(const std::function<void(float)>& callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    // One-shot timer after `delay` seconds.
    void scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    static constexpr unsigned REPEAT_FOREVER = 0xffffffffu;

    // Pauses and resumes this node's timers, update and actions (not its children's).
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

protected:
    Node();
    ~Node() override;

    void sortChildrenIfNeeded() const;

private:
    void insertChild(Node* child, int localZOrder);
    void detachChild(Node* child, std::size_t index, bool cleanup);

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
    void* m_userData = nullptr;
};

}  // namespace engine
