// HeaderController: the field's part of the common header. The navigation to the laboratory, the pictorial book
// and the record book (acting as the finger lands, never during a fever or a screen change), the medal toast's way
// to the record book, the laboratory's name, and the money counter, which covers the distance to a new amount in
// about kMoneyAnimationFrames frames and plays "yen_anime" as it moves. The ranking event's button in the same
// header is RankingButtonController's; the header buttons the tutorial locks are TutorialGuide's.
//
// Owned by the MainScene it serves; the header is the scene layout's ("common_header"), the counter's timeline runs
// on it. Engine thread only.
#pragma once

#include <cstdint>

class MainScene;

namespace engine {
class Label;
class Node;
}  // namespace engine

class HeaderController {
public:
    static constexpr const char* kTimelineFile = "common_header.csb";
    static constexpr int kMoneyAnimationFrames = 10;

    explicit HeaderController(MainScene& scene) : m_scene(scene) {}

    // The header it draws in: the scene layout's "common_header".
    void attach(engine::Node* header);
    // The navigation, the medal toast and the ranking event's button.
    void wire();
    // The money as it is now, without counting up to it, and the laboratory's name.
    void showStatus();
    // One frame of the money counter.
    void updateMoneyCounter();

    engine::Label* getMoneyLabel() const { return m_moneyLabel; }
    uint64_t getShownMoney() const { return m_shownMoney; }

private:
    // Leaves the field for `target` behind the curtain; the ranking event's button goes first.
    void leaveFor(int target);

    MainScene& m_scene;
    engine::Node* m_header = nullptr;
    engine::Label* m_moneyLabel = nullptr;
    uint64_t m_shownMoney = 0;
    uint64_t m_moneyStep = 1;
    uint64_t m_moneyTarget = 0;
    bool m_moneyAnimationArmed = true;
};
