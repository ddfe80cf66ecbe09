// PopupSprout: the large card that presents one sprout kind — picture on the background of its laboratory grade,
// catalogue number, name, description, the secret text, a link button — in "new" mode (a kind pulled for the first
// time, with confetti, a cracker and the "se_newget" sound) or "book" mode (details from the pictorial book, with
// the kind's own sound).
//
// The owning scene creates one in its init, keeps it as a hidden child for the scene's lifetime and shows it again
// for every sprout. Owns its layout "popup_pirrin.csb" through the node tree and its buttons through the adapter;
// opening and closing follow PopupVex, with the buttons back on a moment after the show animation. Its hide
// callback is used once: callers set it for the opening it belongs to.
// The share button opens the card's own share popup (a child), with the secret text masked by a mosaic.
// Engine thread only.
#pragma once

#include "popup/PopupVex.h"

#include <string>

class PopupShare;
class SoundManager;

namespace engine {
class Timeline;
}

class PopupSprout : public PopupVex {
public:
    enum kPopupMode { kModeNew = 0, kModeBook = 1 };
    enum kButton { kButtonClose = 0, kButtonShare = 1, kButtonLink = 2 };
    static constexpr const char* kLayoutFile = "popup_pirrin.csb";
    static constexpr const char* kBalloonFile = "common_balloon.csb";
    // Seconds between the end of the show animation and the buttons taking touches again.
    static constexpr float kButtonDelay = 0.01f;
    // Seconds after the show starts when the cracker goes off (new mode).
    static constexpr float kCrackerDelay = 0.7f;

    // Autoreleased; nullptr when the layout cannot be built.
    static PopupSprout* create();
    bool init() override;

    void show(int sproutId, kPopupMode mode, int dateConditionId);
    void hide(kPopupMode mode);

    virtual bool getCanShow() const { return m_canShow; }
    virtual void setCanShow(bool canShow) { m_canShow = canShow; }

    kPopupMode getMode() const { return m_mode; }
    int getSproutId() const { return m_sproutId; }
    int getDateConditionId() const { return m_dateConditionId; }
    PopupShare* getSharePopup() const { return m_sharePopup; }

    void pushClose(engine::Ref* sender, engine::ui::Widget::kTouchEventType type);
    void pushShare(engine::Ref* sender, engine::ui::Widget::kTouchEventType type);
    void pushLink(engine::Ref* sender, engine::ui::Widget::kTouchEventType type);

protected:
    PopupSprout();
    ~PopupSprout() override;

private:
    engine::Node* popupNode() const;
    engine::Node* uiNode() const;
    engine::Node* descriptionNode() const;
    void setText(engine::Node* parent, const std::string& name, const std::string& text);

    bool m_canShow = true;
    SoundManager* m_soundManager = nullptr;
    PopupShare* m_sharePopup = nullptr;
    // The share balloon's timeline, made on first use and reused.
    engine::Timeline* m_balloonTimeline = nullptr;
    kPopupMode m_mode = kModeNew;
    int m_sproutId = 0;
    int m_dateConditionId = 0;
};
