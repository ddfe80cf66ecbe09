// HolesController: the field's holes and the harvest. It makes the sprout node of each hole (at its place in
// "node_pirrin_field", lower holes in front of upper ones) for the Field's rules, and owns the touch: one
// all-at-once touch listener on the field, where a finger that lands on a mature sprout holds it, and a drag
// upward by more than "sproutPullValue" pulls it through the Field's rules. The rules of a pull (fever roll,
// counts, streak, medals, yen, ranking, the new-sprout announcement) are the Field's; this part decides which
// finger holds which hole and presents the pull's one result: the sprout leaving, and what the scene shows around
// it.
//
// Owned by the MainScene it serves. The sprout nodes are children of the field's layout and observe the Field's
// sprouts; this part holds a reference on each until the Field is gone (releaseAll). Its timer runs on the scene.
// Engine thread only.
#pragma once

#include "rules/Field.h"

#include "engine/Types.h"

#include <array>
#include <map>
#include <vector>

class MainScene;
class SproutNode;

namespace engine {
class Event;
class Node;
class Touch;
}  // namespace engine

class HolesController {
public:
    static constexpr const char* kHoldMedalTimer = "holdSproutMedalTimer";
    // Hole positions in the field, hole 1 to 17.
    static const std::array<engine::Vec2, 17> kHolePositions;

    explicit HolesController(MainScene& scene);
    ~HolesController();
    HolesController(const HolesController&) = delete;
    HolesController& operator=(const HolesController&) = delete;

    // The holes go into `fieldNode`'s "node_pirrin_field" (the field itself when it lacks one); none made yet.
    void attach(engine::Node* fieldNode);
    // The Field's view factory: the sprout node of hole `hole` (1 to 17), or none past "maxFarmCount".
    Sprout::Observer* makeHole(int hole);
    // Every sprout's idle animation (`first` when the field has just been built).
    void playAnimations(bool first);
    // Takes every sprout node off the field (they stay held until releaseAll).
    void removeAll();
    // Lets go of every sprout node, once the Field whose sprouts they show is gone.
    void releaseAll();
    // From now on every finger on the field is the harvest's.
    void listen();

    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event);
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event);
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event);
    void onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event);
    // Lets go of every held sprout (a screen change under way).
    void playSproutRelease();
    // The hole whose touch area holds the point (design points), among mature idle sprouts; -1 for none.
    int findHoleAt(const engine::Vec2& point) const;

    const std::map<int, int>& getHeldTouches() const { return m_heldTouches; }
    float getPullThreshold() const { return m_pullThreshold; }
    const std::vector<SproutNode*>& getSprouts() const { return m_sprouts; }
    int getHoleCount() const { return m_holeCount; }

private:
    Field* field() const;
    void pullSprout(int holeIndex);

    MainScene& m_scene;
    engine::Node* m_fieldNode = nullptr;
    engine::Node* m_holes = nullptr;
    float m_pullThreshold = 0.0f;
    int m_holeCount = 0;
    std::vector<SproutNode*> m_sprouts;
    // Which finger holds which hole (index).
    std::map<int, int> m_heldTouches;
};
