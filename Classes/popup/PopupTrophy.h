// PopupTrophy: one trophy of a ranking event — the event's logo, the trophy of the grade the rank earned, the rank
// ("第12位") and the player's ranking name. Opened by the field when a finished event's result arrives (place 0,
// with the reveal: the trophy drops in, shines, the name appears letter by letter with a star burst each, then
// confetti), or by the record scene when the player taps a trophy (place 1, everything at once).
//
// A rank without a trophy (grade 5) shows nothing: the popup stays hidden. Its share button opens the share popup,
// a child of this one (mode 4 on the field, 3 in the record book). Created per presentation by its scene and
// kept, hidden, as its child after closing.
// Owns "popup_trophy.csb" through the node tree. Engine thread only.
#pragma once

#include "popup/PopupVex.h"

#include "engine/Types.h"

#include <functional>
#include <string>

class PopupShare;
class RankingManager;
class SoundManager;

namespace engine {
class Label;
}

class PopupTrophy : public PopupVex {
public:
    enum kPlace { kPlaceMain = 0, kPlaceRecord = 1 };
    enum kButton { kButtonClose = 0, kButtonShare = 1 };
    static constexpr const char* kLayoutFile = "popup_trophy.csb";
    static constexpr const char* kLightFile = "common_light.csb";
    static constexpr const char* kBalloonFile = "common_balloon.csb";
    static constexpr const char* kLetterParticle = "particle/particle_star_text.plist";
    static constexpr const char* kNameCopyName = "text_name_reveal";
    static constexpr int kDropEndFrame = 112;
    static constexpr int kShineEndFrame = 176;

    static PopupTrophy* create(kPlace place);
    bool init() override;

    // Shows the trophy of `order` in the event; false (and nothing shown) when that rank earns no trophy.
    bool show(int rankingId, int order, const std::string& name);
    void hide();
    void pushShare(engine::Ref* sender, engine::ui::Widget::kTouchEventType type);
    void pushClose(engine::Ref* sender, engine::ui::Widget::kTouchEventType type);

    void playTrophyAnimationShowParticleFirst(std::function<void()> callback);
    void playTrophyAnimationShowParticleSecond(std::function<void()> callback);
    void playTrophyAnimationTextName(std::function<void()> callback);
    void playTrophyAnimationShowLast(std::function<void()> callback);

    kPlace getPlace() const { return m_place; }
    int getRevealedLetters() const { return m_revealedLetters; }
    engine::Label* getRankText() const { return m_rankText; }
    engine::Label* getNameText() const { return m_nameText; }
    // Whether the reveal (or the plain opening) has finished and the buttons take touches.
    bool isSettled() const { return m_settled; }

protected:
    PopupTrophy() = default;
    ~PopupTrophy() override = default;

private:
    engine::Node* popupNode() const;
    engine::Timeline* playRange(int start, int end, std::function<void()> then);
    void revealNextLetter(std::function<void()> done);
    void settle();

    RankingManager* m_rankingManager = nullptr;
    SoundManager* m_soundManager = nullptr;
    PopupShare* m_sharePopup = nullptr;
    int m_revealedLetters = 0;
    engine::Label* m_rankText = nullptr;
    engine::Label* m_nameText = nullptr;
    engine::Label* m_nameCopy = nullptr;
    kPlace m_place = kPlaceMain;
    engine::Color4B m_shadowColour;
    engine::Color4B m_outlineColour;
    bool m_effects = true;
    bool m_settled = false;
    int m_nameFontSizeShort = 33;
    int m_nameFontSizeNine = 31;
    int m_nameFontSizeLong = 28;
};
