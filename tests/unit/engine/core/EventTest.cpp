/*
 * Sends custom events, touches and keys through the director's dispatcher and checks which
 * listeners hear them, in what order and for how long. The fixture runs an empty scene and gives
 * the director a headless view; tests hang nodes and listeners on that scene, then dispatch
 * directly or feed input to the view. Callbacks append to local logs or counters, which can be
 * read right after the call because dispatch is synchronous. Frames are stepped only where a fade
 * has to progress or removed nodes have to be released.
 */
#include "CoreFixture.h"

#include "engine/EventDispatcher.h"
#include "engine/EventListenerCustom.h"
#include "engine/EventListenerKeyboard.h"
#include "engine/EventListenerTouch.h"
#include "engine/Log.h"
#include "engine/Touch.h"
#include "engine/View.h"

using namespace engine;

namespace {

class EventTest : public sprout_test::CoreTest {
protected:
    // The base SetUp resets the director, so it has to come before the scene is run and the view
    // is attached.
    void SetUp() override {
        CoreTest::SetUp();
        director()->runWithScene(Scene::create());
        scene = director()->getRunningScene();
        director()->setView(&view);
    }
    EventDispatcher* dispatcher() { return director()->getEventDispatcher(); }
    // The listener takes its place in the order from the node's drawing position and is heard only
    // while that node is running in the scene and not paused.
    EventListenerCustom* bindCustom(Node* node, const std::string& name, std::function<void(EventCustom*)> cb) {
        auto* listener = EventListenerCustom::create(name, std::move(cb));
        dispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
        return listener;
    }
    // The points are scene coordinates and reach listeners unchanged;
    // PixelTouchesBecomeScenePoints covers the pixel route. The int in each pair is the touch id.
    void touch(EventTouch::kEventCode code, std::vector<std::pair<int, Vec2>> points) {
        view.handleTouchesInPoints(code, points);
    }

    HeadlessView view;
    Scene* scene = nullptr;
};

TEST_F(EventTest, CustomEventPayloads) {
    struct VideoResult {
        int code;
        std::string zone;
    };
    std::vector<std::string> heard;
    dispatcher()->addCustomEventListener("adstirVideoOnFinished", [&](EventCustom* event) {
        // The typed payload is tried first, then the raw pointer. The cast of the user data is
        // unchecked and holds because the one raw pointer sent in this test refers to an int.
        if (const VideoResult* result = event->getPayloadAs<VideoResult>())
            heard.push_back(result->zone + ":" + std::to_string(result->code));
        else if (event->getUserData())
            heard.push_back("raw:" + std::to_string(*static_cast<int*>(event->getUserData())));
        else heard.push_back("none");
        // This also runs for the event that carries &raw: a raw user pointer does not count as a
        // typed payload, even when the type would match.
        EXPECT_EQ(event->getPayloadAs<int>(), nullptr) << "a payload of another type is not handed out";
    });
    dispatcher()->addCustomEventListener("other", [&](EventCustom*) { heard.push_back("other"); });

    EventCustom event("adstirVideoOnFinished");
    event.setPayload(VideoResult{3, "main"});
    dispatcher()->dispatchEvent(&event);
    int raw = 7;
    dispatcher()->dispatchCustomEvent("adstirVideoOnFinished", &raw);
    dispatcher()->dispatchCustomEvent("adstirVideoOnFinished");
    dispatcher()->dispatchCustomEvent("nobody listens");
    EXPECT_EQ(heard, (std::vector<std::string>{"main:3", "raw:7", "none"}));
}

TEST_F(EventTest, OrderFixedBeforeNodesFrontFirstThenFixedAfter) {
    std::vector<std::string> order;
    Node* back = Node::create();
    Node* front = Node::create();
    Node* frontChild = Node::create();
    scene->addChild(front, 2);
    scene->addChild(back, 1);
    front->addChild(frontChild, -1);  // drawn before its parent
    // The returned lambda outlives the call that made it, so it must capture name by value. A
    // reference to the parameter would dangle by the time the event is dispatched.
    auto log = [&](const char* name) { return [&order, name](EventCustom*) { order.push_back(name); }; };
    bindCustom(back, "E", log("back"));
    bindCustom(frontChild, "E", log("frontChild"));
    bindCustom(front, "E", log("front"));
    dispatcher()->addEventListenerWithFixedPriority(EventListenerCustom::create("E", log("+5")), 5);
    dispatcher()->addEventListenerWithFixedPriority(EventListenerCustom::create("E", log("-1")), -1);
    dispatcher()->addEventListenerWithFixedPriority(EventListenerCustom::create("E", log("-9")), -9);
    // Added without a priority, this listener runs after the node-bound ones but before "+5",
    // although "+5" was registered earlier. Priority decides, not the order of registration.
    dispatcher()->addCustomEventListener("E", log("+1"));
    dispatcher()->dispatchCustomEvent("E");
    EXPECT_EQ(order, (std::vector<std::string>{"-9", "-1", "front", "frontChild", "back", "+1", "+5"}));

    order.clear();
    // Priority -5 falls between -9 and -1, so "-9" is still heard, while "-1", the node listeners
    // and the positive priorities are all cut off.
    dispatcher()->addEventListenerWithFixedPriority(EventListenerCustom::create("E",
                                                                                [&](EventCustom* e) {
                                                                                    order.push_back("stopper");
                                                                                    e->stopPropagation();
                                                                                }),
                                                    -5);
    dispatcher()->dispatchCustomEvent("E");
    EXPECT_EQ(order, (std::vector<std::string>{"-9", "stopper"}));
}

TEST_F(EventTest, NodeBoundListenersGoQuietWhenTheNodeLeaves) {
    int heard = 0;
    RefPtr<Node> panel = Node::create();
    Node* button = Node::create();
    panel->addChild(button);
    bindCustom(button, "tap", [&](EventCustom*) { ++heard; });

    dispatcher()->dispatchCustomEvent("tap");
    EXPECT_EQ(heard, 0) << "not in the running scene yet";
    scene->addChild(panel.get());
    dispatcher()->dispatchCustomEvent("tap");
    EXPECT_EQ(heard, 1);

    button->pause();
    dispatcher()->dispatchCustomEvent("tap");
    EXPECT_EQ(heard, 1) << "paused with its node";
    button->resume();

    // Passing false detaches the panel but keeps the listeners of its subtree registered, so
    // adding it back revives the button's listener without a new registration.
    panel->removeFromParent(false);
    dispatcher()->dispatchCustomEvent("tap");
    EXPECT_EQ(heard, 1) << "detached without cleanup: still registered, but quiet";
    EXPECT_EQ(dispatcher()->getListenerCount(), 1u);
    scene->addChild(panel.get());
    dispatcher()->dispatchCustomEvent("tap");
    EXPECT_EQ(heard, 2);

    panel->removeFromParent();  // cleanup takes the subtree's listeners
    EXPECT_EQ(dispatcher()->getListenerCount(), 0u);
}

TEST_F(EventTest, ListenersOfAReplacedSceneAreQuietAndRemoved) {
    int heard = 0;
    Node* node = Node::create();
    scene->addChild(node);
    bindCustom(node, "tick", [&](EventCustom*) { ++heard; });
    director()->replaceScene(Scene::create(), 1.0f);
    // This frame starts the fade. The old scene is still alive and its listener still exists, but
    // it has been told to leave and must no longer react.
    step(1);
    dispatcher()->dispatchCustomEvent("tick");
    EXPECT_EQ(heard, 0) << "the scene fading out hears nothing";
    // Ten steps of 0.1 s complete the 1 s fade. The old scene then goes away and takes its node's
    // listener with it.
    step(10);
    EXPECT_EQ(dispatcher()->getListenerCount(), 0u);
}

TEST_F(EventTest, RemovingListenersAndNodesDuringDispatch) {
    std::vector<std::string> order;
    Node* a = Node::create();
    Node* b = Node::create();
    scene->addChild(b, 0);
    scene->addChild(a, 1);  // front: hears first
    // The callback removes the next listener in line and then its own, and keeps running
    // afterwards. Dispatch therefore has to skip b, keep this closure alive until it returns, and
    // cope with a listener list that changes underneath it.
    bindCustom(a, "E", [&](EventCustom*) {
        order.push_back("a");
        b->removeFromParent();
        a->removeFromParent();
        // A listener added during a dispatch waits for the next one, which is why "late" is
        // missing from the first result.
        dispatcher()->addCustomEventListener("E", [&](EventCustom*) { order.push_back("late"); });
    });
    bindCustom(b, "E", [&](EventCustom*) { order.push_back("b"); });
    dispatcher()->dispatchCustomEvent("E");
    EXPECT_EQ(order, (std::vector<std::string>{"a"}));
    dispatcher()->dispatchCustomEvent("E");
    EXPECT_EQ(order, (std::vector<std::string>{"a", "late"}));
    // The removed nodes are still held by the autorelease pool; the end of this frame releases
    // them while the test is running.
    step(1);
}

TEST_F(EventTest, AllAtOnceTouchSeesEveryFinger) {
    std::vector<std::string> log;
    auto* listener = EventListenerTouchAllAtOnce::create();
    // Builds one handler per phase. The phase pointer is captured by value for use after this call
    // returns, and coordinates are cut to whole numbers to keep the log lines exact.
    auto describe = [&](const char* phase) {
        return [&log, phase](const std::vector<Touch*>& touches, Event*) {
            std::string line = phase;
            for (Touch* t : touches) {
                line.append(" ").append(std::to_string(t->getId())).append("@");
                line.append(std::to_string(int(t->getLocation().x))).append(",");
                line.append(std::to_string(int(t->getLocation().y)));
            }
            log.push_back(line);
        };
    };
    listener->onTouchesBegan = describe("began");
    listener->onTouchesMoved = describe("moved");
    listener->onTouchesEnded = describe("ended");
    listener->onTouchesCancelled = describe("cancelled");
    Node* field = Node::create();
    scene->addChild(field);
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, field);

    touch(EventTouch::kEventCode::kBegan, {{0, Vec2(10, 20)}, {1, Vec2(300, 400)}});
    // Touch 7 never began, so its move is dropped and the listener gets only the two known
    // fingers.
    touch(EventTouch::kEventCode::kMoved, {{0, Vec2(10, 80)}, {1, Vec2(310, 400)}, {7, Vec2(1, 1)}});
    touch(EventTouch::kEventCode::kEnded, {{1, Vec2(310, 400)}});
    EXPECT_EQ(view.getActiveTouchCount(), 1u);
    // Finger 0 is cancelled at its last known position, (10, 80), not where it began. Finger 1 has
    // already ended and is not reported again.
    view.cancelAllTouches();
    EXPECT_EQ(log, (std::vector<std::string>{"began 0@10,20 1@300,400", "moved 0@10,80 1@310,400", "ended 1@310,400",
                                             "cancelled 0@10,80"}));
    EXPECT_EQ(view.getActiveTouchCount(), 0u);
}

TEST_F(EventTest, OneByOneClaimsAndSwallows) {
    std::vector<std::string> log;
    Node* button = Node::create();
    Node* background = Node::create();
    scene->addChild(background, 0);
    scene->addChild(button, 1);

    auto* buttonListener = EventListenerTouchOneByOne::create();
    buttonListener->setSwallowTouches(true);
    // Returning true claims the touch, and with swallowing on, it also hides it from later
    // listeners. The finger at x = 50 is claimed; the one at x = 500 is declined and passes on to
    // the background.
    buttonListener->onTouchBegan = [&](Touch* t, Event* e) {
        EXPECT_EQ(e->getCurrentTarget(), button);
        const bool inside = t->getLocation().x < 100;
        log.push_back(inside ? "button began" : "button declined");
        return inside;
    };
    buttonListener->onTouchMoved = [&](Touch* t, Event*) {
        log.push_back("button moved by " + std::to_string(int(t->getDelta().y)));
    };
    buttonListener->onTouchEnded = [&](Touch*, Event*) { log.push_back("button ended"); };
    dispatcher()->addEventListenerWithSceneGraphPriority(buttonListener, button);

    auto* backgroundListener = EventListenerTouchOneByOne::create();
    backgroundListener->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("background began");
        return false;  // not claimed: hears nothing more of this touch
    };
    backgroundListener->onTouchEnded = [&](Touch*, Event*) { log.push_back("background ended"); };
    dispatcher()->addEventListenerWithSceneGraphPriority(backgroundListener, background);

    // An all-at-once listener gets what the one-by-one listeners left over. Finger 0 was swallowed
    // and finger 1 was claimed by nobody, so it receives one touch, not two.
    auto* multi = EventListenerTouchAllAtOnce::create();
    multi->onTouchesBegan = [&](const std::vector<Touch*>& touches, Event*) {
        log.push_back("multi began " + std::to_string(touches.size()));
    };
    dispatcher()->addEventListenerWithFixedPriority(multi, 1);

    touch(EventTouch::kEventCode::kBegan, {{0, Vec2(50, 50)}, {1, Vec2(500, 50)}});
    touch(EventTouch::kEventCode::kMoved, {{0, Vec2(50, 70)}});
    // Both fingers lift, but only the button logs it: it owns finger 0, and the background gave up
    // finger 1 by returning false.
    touch(EventTouch::kEventCode::kEnded, {{0, Vec2(50, 70)}, {1, Vec2(500, 50)}});
    EXPECT_EQ(log, (std::vector<std::string>{"button began", "button declined", "background began", "multi began 1",
                                             "button moved by 20", "button ended"}));
}

TEST_F(EventTest, ListenerRemovedMidTouchHearsNoMore) {
    int ended = 0;
    Node* node = Node::create();
    scene->addChild(node);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->onTouchEnded = [&](Touch*, Event*) { ++ended; };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    touch(EventTouch::kEventCode::kBegan, {{0, Vec2(1, 1)}});
    // The listener has already claimed the touch. Removing its node must also drop that claim, or
    // the end event below would reach a listener that is gone.
    node->removeFromParent();
    touch(EventTouch::kEventCode::kEnded, {{0, Vec2(1, 1)}});
    EXPECT_EQ(ended, 0);
    step(1);
}

TEST_F(EventTest, PixelTouchesBecomeScenePoints) {
    director()->setFrameSize(375, 667);  // half scale
    view.setFrameSize(Size(375, 667));
    Vec2 seen;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch* t, Event*) {
        seen = t->getLocation();
        return true;
    };
    dispatcher()->addEventListenerWithFixedPriority(listener, -1);
    // At half scale the point is x = 100 / 0.5 = 200 and, measured from the bottom, y = (667 -
    // 600) / 0.5 = 134.
    view.handleTouchesBegin({{0, 100.0f, 600.0f}});
    EXPECT_FLOAT_EQ(seen.x, 200.0f);
    EXPECT_FLOAT_EQ(seen.y, 134.0f);
    view.handleTouchesEnd({{0, 100.0f, 600.0f}});
}

TEST_F(EventTest, KeyboardAndBadRegistrations) {
    std::vector<std::string> keys;
    auto* listener = EventListenerKeyboard::create();
    // Only the release handler is set, so the key press sent below passes without an entry.
    listener->onKeyReleased = [&](EventKeyboard::KeyCode key, Event*) {
        keys.push_back(key == EventKeyboard::KeyCode::kBack ? "back" : "other");
    };
    dispatcher()->addEventListenerWithFixedPriority(listener, 1);
    view.handleKey(EventKeyboard::KeyCode::kBack, true);
    view.handleKey(EventKeyboard::KeyCode::kBack, false);
    view.handleKey(EventKeyboard::KeyCode::kA, false);
    EXPECT_EQ(keys, (std::vector<std::string>{"back", "other"}));

    // The setting is static, so output is turned back on once the deliberate misuse below is over.
    Log::setStderrEnabled(false);
    const std::size_t before = dispatcher()->getListenerCount();
    // Each of these calls must leave the count unchanged. They cover a second registration, fixed
    // priority 0, a null node, a touch listener that could never claim a touch, and a null
    // listener.
    dispatcher()->addEventListenerWithFixedPriority(listener, 2);  // already registered
    dispatcher()->addEventListenerWithFixedPriority(EventListenerCustom::create("x", [](EventCustom*) {}), 0);
    dispatcher()->addEventListenerWithSceneGraphPriority(EventListenerCustom::create("x", [](EventCustom*) {}),
                                                         nullptr);
    dispatcher()->addEventListenerWithFixedPriority(EventListenerTouchOneByOne::create(), 1);  // no onTouchBegan
    dispatcher()->addEventListenerWithFixedPriority(nullptr, 1);
    Log::setStderrEnabled(true);
    EXPECT_EQ(dispatcher()->getListenerCount(), before);
    // One removal is enough to silence the listener, which shows that the refused second
    // registration left no duplicate behind.
    dispatcher()->removeEventListener(listener);
    view.handleKey(EventKeyboard::KeyCode::kBack, false);
    EXPECT_EQ(keys.size(), 2u);
}

}  // namespace
