// PopupLaboSprout: the research card of the laboratory — a sprout kind's current and next rank with their selling
// prices, the research price and the player's cash — and the research purchase itself.
//
// The laboratory scene creates one in its init and keeps it as a hidden child, showing it again for every
// research. A research goes through VDUtil::LaboUtil (charged once, saved at once); the card then counts the cash
// down, plays "labo", tells the scene ("EVENT_RESEARCH_SPROUT" with the sprout id) and, while the research
// tutorial is due, "EVENT_RESEARCH_SPROUT_TUTORIAL". Before a research the card offers research (key 2) and close
// (key 0); after it only close (key 1). Its hide callback runs once after the next hide. Owns its layout
// "popup_labo_pirrin.csb" through the node tree. Engine thread only.
#pragma once

#include "popup/PopupVex.h"

#include <cstdint>

class SoundManager;

class PopupLaboSprout : public PopupVex {
public:
    enum kCloseType { kCloseBeforeResearch = 0, kCloseAfterResearch = 1 };
    enum kButton { kButtonClose0 = 0, kButtonClose1 = 1, kButtonResearch = 2 };
    static constexpr const char* kLayoutFile = "popup_labo_pirrin.csb";
    static constexpr const char* kCashTimer = "laboSproutCashCountDown";
    static constexpr float kCashTickSeconds = 1.0f / 30.0f;
    static constexpr uint64_t kCashTicks = 20;

    // Autoreleased; nullptr when the layout cannot be built.
    static PopupLaboSprout* create();
    bool init() override;

    void show(int sproutId);
    void pushResearch(engine::Ref* sender, engine::ui::Widget::kTouchEventType type);
    void updateTextCost();
    void hide(kCloseType type);
    void pushClose0(engine::Ref* sender, engine::ui::Widget::kTouchEventType type);
    void pushClose1(engine::Ref* sender, engine::ui::Widget::kTouchEventType type);

    int getSproutId() const { return m_sproutId; }
    uint64_t getDisplayedCash() const { return m_displayedCash; }
    uint64_t getCashStep() const { return m_cashStep; }
    // A research was bought in this opening (and its animation may still run).
    bool getHasResearched() const { return m_hasResearched; }

protected:
    PopupLaboSprout();
    ~PopupLaboSprout() override;

private:
    engine::Node* popupBg() const;
    void setButtonTouch(int key, bool enabled);

    SoundManager* m_soundManager = nullptr;
    int m_sproutId = -1;
    uint64_t m_cashStep = 0;
    uint64_t m_displayedCash = 0;
    bool m_hasResearched = false;
};
