/*
 * Builds small node trees and checks lookup, child order, lifecycle callbacks, reference counts
 * and coordinate transforms. A created node starts with one reference owned by the autorelease
 * pool, a parent adds its own, and the pool lets go at the end of a frame or when cleared. Tests
 * therefore hold detached roots in a RefPtr and step or clear the pool before they count live
 * nodes. Lifecycle callbacks fire only for nodes under the running scene, so those tests run a
 * scene first and then attach the tree.
 */
#include "CoreFixture.h"

#include "engine/Log.h"

#include <cmath>

using namespace engine;
using sprout_test::CountedNode;
using sprout_test::JournalNode;
using sprout_test::JournalScene;

namespace {

class NodeTest : public sprout_test::CoreTest {};

// The result belongs to the autorelease pool, so it has to be added to a parent or put in a RefPtr
// before the pool is next drained.
Node* named(const std::string& name) {
    Node* node = Node::create();
    node->setName(name);
    return node;
}

TEST_F(NodeTest, ChildLookupByNameAndDeepSearch) {
    // root ─ panel ─ button
    //      │       └ label "title"
    //      └ title (direct child, added after panel)
    RefPtr<Node> root = Node::create();
    Node* panel = named("panel");
    Node* button = named("button");
    Node* deepTitle = named("title");
    Node* title = named("title");
    panel->addChild(button);
    panel->addChild(deepTitle);
    root->addChild(panel);
    root->addChild(title);

    struct Case {
        const char* query;
        Node* expected;
    };
    // An empty name finds nothing, with or without the leading slashes.
    const Case cases[] = {
        {"panel", panel},     {"button", nullptr},  // plain names look at direct children only
        {"//button", button}, {"//title", deepTitle},  // depth-first in child order: panel's subtree comes before the later sibling
        {"title", title},     {"//missing", nullptr}, {"", nullptr}, {"//", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(root->getChildByName(c.query), c.expected) << c.query;
    EXPECT_EQ(root->getChildByName<Node>("//button"), button);
}

TEST_F(NodeTest, DeepSearchFollowsDrawingOrder) {
    RefPtr<Node> root = Node::create();
    Node* front = named("front");
    Node* back = named("back");
    front->addChild(named("target"));
    Node* backTarget = named("target");
    back->addChild(backTarget);
    // The front node is added first but drawn last. The search visits children by z-order, so the
    // target under z = -1 is found before the one under z = 5.
    root->addChild(front, 5);
    root->addChild(back, -1);
    EXPECT_EQ(root->getChildByName("//target"), backTarget);
}

TEST_F(NodeTest, ChildrenSortByZOrderThenArrival) {
    RefPtr<Node> root = Node::create();
    Node* a = named("a");
    Node* b = named("b");
    Node* c = named("c");
    root->addChild(a, 1);
    root->addChild(b, 0);
    root->addChild(c, 1);
    ASSERT_EQ(root->getChildren(), (std::vector<Node*>{b, a, c}));
    // Raising b from 0 to 2 moves it behind both others, while a and c, tied at 1, keep their
    // order of arrival.
    b->setLocalZOrder(2);
    EXPECT_EQ(root->getChildren(), (std::vector<Node*>{a, c, b}));
}

TEST_F(NodeTest, BadAddChildIsRefusedWithoutCrash) {
    Log::setStderrEnabled(false);
    RefPtr<Node> root = Node::create();
    Node* child = Node::create();
    Node* grandChild = Node::create();
    root->addChild(child);
    child->addChild(grandChild);

    root->addChild(nullptr);
    RefPtr<Node> other = Node::create();
    other->addChild(child);            // already has a parent
    // The root has no parent, so the check for an existing parent would let this through. The
    // cycle is only found by looking at the ancestors of grandChild.
    grandChild->addChild(root.get());  // would make a cycle
    child->addChild(child);            // itself
    Log::setStderrEnabled(true);

    EXPECT_EQ(root->getChildrenCount(), 1u);
    EXPECT_EQ(child->getParent(), root.get());
    EXPECT_EQ(other->getChildrenCount(), 0u);
    EXPECT_EQ(root->getParent(), nullptr);
    EXPECT_EQ(grandChild->getChildrenCount(), 0u);
}

TEST_F(NodeTest, EnterParentFirstExitChildrenFirst) {
    director()->runWithScene(JournalScene::create("scene", &journal));
    EXPECT_EQ(journal, (std::vector<std::string>{"enter scene", "entered scene"}));
    journal.clear();

    Node* a = JournalNode::create("a", &journal);
    Node* a1 = JournalNode::create("a1", &journal);
    Node* a2 = JournalNode::create("a2", &journal);
    // a2 is added first but has the higher z-order. The journal lists a1 before a2, so the walks
    // follow z-order, not arrival.
    a->addChild(a2, 1);
    a->addChild(a1, 0);
    EXPECT_TRUE(journal.empty()) << "nothing enters outside the running scene";
    director()->getRunningScene()->addChild(a);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"enter a", "enter a1", "enter a2", "entered a", "entered a1", "entered a2"}));
    // JournalNode overrides the callbacks without calling the base class, yet it counts as running
    // and its children are entered. Neither the running flag nor the walk depends on an override
    // calling its parent version.
    EXPECT_TRUE(a2->isRunning());
    journal.clear();

    a->removeFromParent();
    EXPECT_EQ(journal,
              (std::vector<std::string>{"leaving a1", "leaving a2", "leaving a", "exit a1", "exit a2", "exit a"}));
    EXPECT_FALSE(a1->isRunning());
}

// Removing a sibling, and the node itself, from inside onEnter while the parent walks its children.
class RemovingNode : public Node {
public:
    static RemovingNode* create(Node* victim, bool removeSelf) {
        auto* node = new RemovingNode(victim, removeSelf);
        node->autorelease();
        return node;
    }
    // Removing itself comes last because it may drop the last reference to this node; no member is
    // touched after it.
    void onEnter() override {
        if (m_victim) m_victim->removeFromParent();
        if (m_removeSelf) removeFromParent();
    }

private:
    RemovingNode(Node* victim, bool removeSelf) : m_victim(victim), m_removeSelf(removeSelf) {}
    // A plain pointer that holds no reference. Something else, here the holder and the pool, must
    // keep the victim alive until onEnter runs; null means there is none.
    Node* m_victim;
    bool m_removeSelf;
};

TEST_F(NodeTest, TreeChangesDuringEnterWalkAreSafe) {
    RefPtr<Node> holder = Node::create();
    CountedNode::live = 0;
    Node* victim = CountedNode::create();
    Node* remover = RemovingNode::create(victim, true);
    Node* last = JournalNode::create("last", &journal);
    // The order of these three matters. The remover enters first, takes out the victim before its
    // turn and then itself, and the walk must still reach "last" exactly once although two entries
    // before it have vanished.
    holder->addChild(remover, 0);
    holder->addChild(victim, 1);
    holder->addChild(last, 2);

    director()->runWithScene(Scene::create());
    director()->getRunningScene()->addChild(holder.get());

    EXPECT_EQ(holder->getChildren(), (std::vector<Node*>{last}));
    EXPECT_EQ(journal, (std::vector<std::string>{"enter last", "entered last"}));
    director()->mainLoop(0.1f);
    EXPECT_EQ(CountedNode::live, 0) << "the removed sibling is released";
}

TEST_F(NodeTest, AutoreleasePoolAndOwnership) {
    CountedNode::live = 0;
    RefPtr<Node> root = Node::create();
    Node* kept = CountedNode::create();
    CountedNode::create();  // nobody keeps this one
    EXPECT_TRUE(AutoreleasePool::getInstance().contains(kept));
    root->addChild(kept);
    // One reference is held by the pool and one by the parent. After the frame drains the pool,
    // the parent's is the only one left.
    EXPECT_EQ(kept->getReferenceCount(), 2u);

    director()->mainLoop(0.1f);  // end of frame drains the pool
    EXPECT_EQ(CountedNode::live, 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);

    {
        // The count goes to 2 here and back to 1 on removal. The end of the block drops the last
        // reference and deletes the node, so kept must not be used after it.
        RefPtr<Node> hold(kept);
        kept->removeFromParent();
        EXPECT_EQ(CountedNode::live, 1) << "a RefPtr keeps a removed node";
        EXPECT_EQ(kept->getParent(), nullptr);
    }
    EXPECT_EQ(CountedNode::live, 0);

    Node* again = CountedNode::create();
    root->addChild(again);
    // The parent's reference is gone, but the pool still owns one, so the node lives until the
    // pool is cleared.
    root->removeAllChildren();
    EXPECT_EQ(CountedNode::live, 1) << "still in this frame's pool";
    AutoreleasePool::getInstance().clear();
    EXPECT_EQ(CountedNode::live, 0);
}

// Every create() ends in finishCreate: a node is initialised first and freed when its init fails; a plain Ref is
// only handed to the pool.
class RefusingNode : public Node {
public:
    // This class has its own counter because finishCreate is handed an object built directly in
    // the test, which the protected constructor of CountedNode does not allow.
    static inline int live = 0;
    RefusingNode() { ++live; }
    ~RefusingNode() override { --live; }
    bool init() override { return false; }
};

class PlainRef : public Ref {};

TEST_F(NodeTest, FinishCreateInitialisesAndFreesANodeWhoseInitFails) {
    RefusingNode::live = 0;
    EXPECT_EQ(finishCreate(new RefusingNode()), nullptr);
    // The node is already deleted although the pool has not been drained: a failed init frees it
    // at once.
    EXPECT_EQ(RefusingNode::live, 0);
    PlainRef* plain = finishCreate(new PlainRef());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getReferenceCount(), 1u);
    EXPECT_TRUE(AutoreleasePool::getInstance().contains(plain));
    // The type has to be spelled out, since a bare nullptr gives the template nothing to deduce
    // from.
    EXPECT_EQ(finishCreate<PlainRef>(nullptr), nullptr);
    AutoreleasePool::getInstance().clear();
}

TEST_F(NodeTest, DeletingAParentReleasesTheSubtree) {
    CountedNode::live = 0;
    {
        RefPtr<Node> root = CountedNode::create();
        Node* child = CountedNode::create();
        child->addChild(CountedNode::create());
        root->addChild(child);
        // With the pool emptied, the RefPtr holds the root and each parent holds its child.
        // Leaving the block then frees all three in a chain.
        AutoreleasePool::getInstance().clear();
        EXPECT_EQ(CountedNode::live, 3);
    }
    EXPECT_EQ(CountedNode::live, 0);
}

TEST_F(NodeTest, TransformsFollowAnchorScaleAndRotation) {
    RefPtr<Node> parent = Node::create();
    parent->setPosition(100, 50);
    Node* child = Node::create();
    child->setContentSize(Size(40, 20));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(10, 10);
    parent->addChild(child);

    // The anchor sits at the position.
    Vec2 centre = child->convertToWorldSpace(Vec2(20, 10));
    EXPECT_FLOAT_EQ(centre.x, 110);
    EXPECT_FLOAT_EQ(centre.y, 60);
    // With its anchor in the middle, the box starts at 10 - 20 = -10 and 10 - 10 = 0 in parent
    // coordinates.
    EXPECT_EQ(child->getBoundingBox(), Rect(-10, 0, 40, 20));

    child->setScale(2.0f);
    // Scaling happens around the anchor, which stays at (110, 60). The corner, 20 and 10 units
    // away from it, moves out to 40 and 20.
    Vec2 corner = child->convertToWorldSpace(Vec2(0, 0));
    EXPECT_FLOAT_EQ(corner.x, 110 - 40);
    EXPECT_FLOAT_EQ(corner.y, 60 - 20);

    // Clockwise: the content's +x axis turns to point down.
    child->setScale(1.0f);
    child->setRotation(90.0f);
    // This point lies 20 to the right of the anchor, so a clockwise quarter turn puts it 20 below,
    // at (110, 40). The trigonometry is not exact, hence the tolerance.
    Vec2 right = child->convertToWorldSpace(Vec2(40, 10));
    EXPECT_NEAR(right.x, 110, 1e-4);
    EXPECT_NEAR(right.y, 40, 1e-4);
    Vec2 back = child->convertToNodeSpace(right);
    EXPECT_NEAR(back.x, 40, 1e-4);
    EXPECT_NEAR(back.y, 10, 1e-4);
}

TEST_F(NodeTest, GetSceneWalksUp) {
    Scene* scene = Scene::create();
    Node* child = Node::create();
    Node* leaf = Node::create();
    child->addChild(leaf);
    scene->addChild(child);
    EXPECT_EQ(leaf->getScene(), scene);
    RefPtr<Node> loose = Node::create();
    EXPECT_EQ(loose->getScene(), nullptr);
    AutoreleasePool::getInstance().clear();
}

}  // namespace
