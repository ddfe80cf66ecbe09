/*
 * Presents a ranking trophy, either as a staged reveal or, in the record book, with one plain
 * opening animation. The show method fills in logo, trophy, rank and name, then starts a chain in
 * which each stage calls the next through a callback, ending in settle, which gives the buttons
 * back. Timelines run on the layout node while the waits between stages run on the popup itself
 * under one tag, so replacing an animation doesn't cancel a wait, and show or hide can drop the
 * pending wait by that tag. The name is revealed through a temporary copy of its label, and the
 * letter count and text colours are shared between the stages.
 */
#include "popup/PopupTrophy.h"

#include "Manager/GameManager.h"
#include "Manager/RankingManager.h"
#include "Manager/SceneFlags.h"
#include "Manager/SoundManager.h"
#include "popup/PopupShare.h"
#include "util/CsbUtil.h"
#include "util/MasterValues.h"
#include "util/StringUtil.h"

#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/LayoutLoader.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "engine/Timeline.h"

#include <algorithm>
#include <cstdio>

namespace {

using TouchType = engine::ui::Widget::kTouchEventType;

// Tag of the reveal's own waits, so a new show drops those of the previous one.
constexpr int kRevealActionTag = 0x5452;

// Text colours of one grade. When effects is false the shadow and outline colours are placeholders
// that are not drawn.
struct GradeLook {
    engine::Color3B text;
    engine::Color3B shadow;
    engine::Color3B outline;
    bool effects;
};

// Any grade without a case of its own gets the warm look. The text colour of grade 4 is repeated
// in playTrophyAnimationTextName, which recognises the plain look by it, so the two must change
// together.
GradeLook lookOf(int grade) {
    switch (grade) {
        case 2: return {{255, 255, 255}, {57, 51, 50}, {98, 95, 93}, true};
        case 4: return {{125, 55, 13}, {0, 0, 0}, {0, 0, 0}, false};
        default:  // gold (1) and bronze (3) share the warm look
            return {{219, 82, 0}, {194, 123, 0}, {255, 242, 100}, true};
    }
}

engine::ParticleSystem* particle(engine::Node* parent, const std::string& name) {
    return parent ? dynamic_cast<engine::ParticleSystem*>(parent->getChildByName(name)) : nullptr;
}

}  // namespace

// The place is set once here and has no setter, so an instance stays a field popup or a record
// popup for its whole life.
PopupTrophy* PopupTrophy::create(kPlace place) {
    auto* popup = new PopupTrophy();
    popup->m_place = place;
    return engine::finishCreate(popup);
}

engine::Node* PopupTrophy::popupNode() const {
    engine::Node* csb = getCsb();
    return csb ? csb->getChildByName("node_popup") : nullptr;
}

bool PopupTrophy::init() {
    if (!initWithLayout(kLayoutFile)) return false;
    m_rankingManager = RankingManager::getInstance();
    m_soundManager = SoundManager::getInstance();
    engine::Node* popup = popupNode();
    engine::Node* trophy = popup ? popup->getChildByName("trophy") : nullptr;
    if (engine::ParticleSystem* confetti = particle(popup, "particle_confetti")) confetti->stopSystem();
    if (engine::ParticleSystem* star = particle(trophy, "particle_star")) star->stopSystem();
    // The two labels are looked up once and kept. Either may be null if the layout lacks it, which
    // is why the later stages test them.
    m_rankText = trophy ? trophy->getChildByName<engine::Label>("text_ranking") : nullptr;
    m_nameText = trophy ? trophy->getChildByName<engine::Label>("text_name") : nullptr;

    if ((m_sharePopup = PopupShare::create())) addChild(m_sharePopup, 10);
    addBtnDefaultInfo(kButtonShare, getCsb(), "//btn_share");
    registerBtnFuncEnded(kButtonShare, [this](engine::Ref* sender, TouchType type) { pushShare(sender, type); });
    // Comes after the registration, which would otherwise put the default button sound back.
    if (ButtonVex* share = getButtonVex(kButtonShare)) share->setPushSE("se_camera");
    // Without a share popup the button would have nothing to open, so it is hidden; the reveal
    // keeps the balloon hidden on the same condition.
    if (!m_sharePopup) {
        if (engine::Node* share = getCsb()->getChildByName("//btn_share")) share->setVisible(false);
    }
    addBtnDefaultInfo(kButtonClose, getCsb(), "//btn_close");
    registerBtnFuncEnded(kButtonClose, [this](engine::Ref* sender, TouchType type) { pushClose(sender, type); });
    return true;
}

// Plays the frames from start to end once on a newly created timeline. If none can be created, the
// continuation is called at once, so the reveal goes on without the animation and still reaches
// settle.
engine::Timeline* PopupTrophy::playRange(int start, int end, std::function<void()> then) {
    engine::Node* csb = getCsb();
    engine::Timeline* timeline = engine::LayoutLoader::createTimeline(kLayoutFile);
    if (!timeline) {
        if (then) then();
        return nullptr;
    }
    // Removes the layout's tagged timeline first, so that two timelines don't animate the same
    // nodes.
    csb->stopActionByTag(engine::Timeline::kEmbeddedTag);
    csb->runAction(timeline);
    timeline->gotoFrameAndPlay(start, end, false, std::move(then));
    return timeline;
}

// Both early returns come before the popup is made visible. An unknown event is logged and returns
// before anything has changed.
bool PopupTrophy::show(int rankingId, int order, const std::string& name) {
    const auto& rankings = m_gameManager->getRankingMap();
    const auto ranking = rankings.find(rankingId);
    if (ranking == rankings.end()) {
        engine::Log::warning("PopupTrophy: no ranking event %d", rankingId);
        return false;
    }
    m_soundManager->playSE("se_trophy");
    setButtonsTouchEnabled(false);
    m_settled = false;
    m_revealedLetters = 0;
    // Drops a wait left from an earlier reveal, which would otherwise continue into the contents
    // of this one.
    stopActionByTag(kRevealActionTag);
    engine::Node* popup = popupNode();
    engine::Node* trophy = popup ? popup->getChildByName("trophy") : nullptr;
    // Image paths are built from the event's rankingFileId, not from the rankingId passed in.
    const int fileId = ranking->second.rankingFileId;

    char file[64];
    std::snprintf(file, sizeof file, "ranking/logo/logo_%d.png", fileId);
    if (engine::Node* title = popup ? popup->getChildByName("trophy_title") : nullptr)
        VDUtil::CsbUtil::replaceImage(title->getChildByName<engine::Sprite>("logo"), file);

    const int grade = m_rankingManager->getRankingTrophy(rankingId, order);
    if (grade == 5) return false;
    // The grade in the file name is zero-based: file id 3 with grade 2 gives
    // ranking/trophy/trophy_3_1.png.
    std::snprintf(file, sizeof file, "ranking/trophy/trophy_%d_%d.png", fileId, grade - 1);
    if (trophy) VDUtil::CsbUtil::replaceImage(trophy->getChildByName<engine::Sprite>("trophy_image"), file);

    const GradeLook look = lookOf(grade);
    // Kept as members because the copy of the name made later in the reveal needs the same
    // colours.
    m_shadowColour = engine::Color4B(look.shadow, 255);
    m_outlineColour = engine::Color4B(look.outline, 255);
    m_effects = look.effects;
    if (m_rankText) {
        m_rankText->setString(VDUtil::MasterValues::word("rankingPrefix") + std::to_string(order) +
                              VDUtil::MasterValues::word("rankingUnit"));
        m_rankText->setTextColor(engine::Color4B(look.text, 255));
        // Takes off the effects of an earlier show; a grade without effects enables none below and
        // would otherwise keep them.
        m_rankText->disableEffect();
        if (look.effects) {
            m_rankText->enableShadow(m_shadowColour, engine::Size(3, -3));
            m_rankText->enableOutline(m_outlineColour, 5);
        }
    }
    if (m_nameText) {
        m_nameText->setString(VDUtil::StringUtil::substrRankingName(name));
        // Longer names get smaller type, by the UTF-16 length of the name as passed in: 8 units
        // give size 33, 9 give 31 and 10 or more give 28.
        const int length = VDUtil::StringUtil::getU16Length(name);
        m_nameText->setFontSize(static_cast<float>(length <= 8   ? m_nameFontSizeShort
                                                   : length == 9 ? m_nameFontSizeNine
                                                                 : m_nameFontSizeLong));
        m_nameText->setTextColor(engine::Color4B(look.text, 255));
        m_nameText->disableEffect();
        if (look.effects) {
            m_nameText->enableShadow(m_shadowColour, engine::Size(2, -2));
            m_nameText->enableOutline(m_outlineColour, 3);
        }
        // Stays hidden during the reveal, where the copy takes its place; the record branch below
        // turns it on again.
        m_nameText->setVisible(false);
    }
    // The copy of an earlier reveal goes, or it would lie over the new name. The pointer is
    // cleared with it because the parent may have held the last reference.
    if (m_nameCopy) {
        m_nameCopy->removeFromParent();
        m_nameCopy = nullptr;
    }
    // The share invitation comes with the buttons at the end of the reveal (never in the record book).
    if (engine::Node* balloon = popup ? popup->getChildByName("balloon") : nullptr) balloon->setVisible(false);

    if (engine::Node* light = popup ? popup->getChildByName("light") : nullptr) {
        if (engine::Timeline* timeline = engine::LayoutLoader::createTimeline(kLightFile)) {
            light->stopAllActions();
            light->runAction(timeline);
            timeline->play("light_loop", true);
        }
    }
    setVisible(true);
    getCsb()->setVisible(true);

    if (m_place == kPlaceRecord) {
        // On the next tick, so the popup opens with the frame after the tap.
        auto* open = engine::Sequence::create(
            engine::DelayTime::create(0.0f), engine::CallFunc::create([this] {
                if (engine::Node* balloon = popupNode() ? popupNode()->getChildByName("balloon") : nullptr)
                    balloon->setVisible(false);
                // No letter copy is made on this path, so the original label shows the name.
                if (m_nameText) m_nameText->setVisible(true);
                engine::Timeline* timeline = engine::LayoutLoader::createTimeline(kLayoutFile);
                // Without the animation the popup settles straight away, since no end callback
                // would come to enable the buttons.
                if (!timeline || !timeline->isAnimationInfoExists("popup_show")) {
                    settle();
                    return;
                }
                getCsb()->stopAllActions();
                getCsb()->runAction(timeline);
                timeline->play("popup_show", false, [this] { settle(); });
            }));
        // Tagged like the waits of the reveal, so hide or another show can cancel an opening that
        // has not started yet.
        open->setTag(kRevealActionTag);
        runAction(open);
        return true;
    }

    // The order of the reveal: drop, shine, name, final animation, settle. A stage that never
    // called its callback would leave the buttons disabled.
    playTrophyAnimationShowParticleFirst([this] {
        playTrophyAnimationShowParticleSecond(
            [this] { playTrophyAnimationTextName([this] { playTrophyAnimationShowLast([this] { settle(); }); }); });
    });
    return true;
}

// Plays frames 0 to 112, the drop. Clearing the layout's actions first removes whatever animation
// was still running there.
void PopupTrophy::playTrophyAnimationShowParticleFirst(std::function<void()> callback) {
    getCsb()->stopAllActions();
    playRange(0, kDropEndFrame, std::move(callback));
}

// Restarts the star burst and continues from frame 112, where the drop ended, to 176. The callback
// follows after a further trophyWaitTime1, not directly at the last frame.
void PopupTrophy::playTrophyAnimationShowParticleSecond(std::function<void()> callback) {
    engine::Node* trophy = popupNode() ? popupNode()->getChildByName("trophy") : nullptr;
    if (engine::ParticleSystem* star = particle(trophy, "particle_star")) star->resetSystem();
    playRange(kDropEndFrame, kShineEndFrame, [this, callback = std::move(callback)] {
        auto* wait = engine::Sequence::create(
            engine::DelayTime::create(VDUtil::MasterValues::parameter("trophyWaitTime1")),
            engine::CallFunc::create(callback));
        wait->setTag(kRevealActionTag);
        runAction(wait);
    });
}

void PopupTrophy::playTrophyAnimationTextName(std::function<void()> callback) {
    // Without a name label there is nothing to spell out, so the stage hands over immediately.
    if (!m_nameText) {
        if (callback) callback();
        return;
    }
    // A copy of the name, letter by letter, over the hidden original.
    m_nameCopy = engine::Label::createWithTTF(m_nameText->getString(), m_nameText->getFontFile(),
                                              m_nameText->getFontSize(), m_nameText->getDimensions(),
                                              m_nameText->getHorizontalAlignment(), m_nameText->getVerticalAlignment());
    m_nameCopy->setName(kNameCopyName);
    // Anchor, size and position are taken over so the copy lies exactly on the original.
    // revealNextLetter also uses them to place its bursts.
    m_nameCopy->setAnchorPoint(m_nameText->getAnchorPoint());
    m_nameCopy->setContentSize(m_nameText->getContentSize());
    m_nameCopy->setPosition(m_nameText->getPosition());
    m_nameCopy->setTextColor(m_nameText->getTextColor());
    m_nameCopy->setLineHeight(44.0f);
    // The same colour lookOf gives grade 4. A match means the plain look, so the copy gets neither
    // shadow nor outline, just like the original.
    const engine::Color4B plain(125, 55, 13, 255);
    const engine::Color4B colour = m_nameText->getTextColor();
    if (!(colour.r == plain.r && colour.g == plain.g && colour.b == plain.b)) {
        m_nameCopy->enableShadow(m_shadowColour, engine::Size(2, -2));
        m_nameCopy->enableOutline(m_outlineColour, 3);
    }
    m_nameText->getParent()->addChild(m_nameCopy, m_nameText->getLocalZOrder() + 1);
    // Hides the letters one by one and not the whole label, so they can be turned on singly. A
    // position without a sprite is skipped here but still takes its turn in the reveal.
    for (int i = 0; i < m_nameCopy->getStringLength(); ++i) {
        if (engine::Sprite* letter = m_nameCopy->getLetter(i)) letter->setVisible(false);
    }
    revealNextLetter(std::move(callback));
}

// Shows one letter and schedules itself for the next until the count reaches the string length.
// With 3 letters they appear at 0, 1 and 2 steps, and the fourth call finds 3 of 3 and finishes.
// An empty name goes straight to the final wait.
void PopupTrophy::revealNextLetter(std::function<void()> done) {
    const float first = VDUtil::MasterValues::parameter("trophyWaitTime1");
    const float step = VDUtil::MasterValues::parameter("trophyWaitTime2");
    const int letters = m_nameCopy ? m_nameCopy->getStringLength() : 0;
    if (m_revealedLetters >= letters) {
        // One step has already passed since the last letter, so it is taken off the final pause.
        // With a first wait of 1.0 and a step of 0.2, the remaining 0.8 makes 1.0 in total; the
        // max keeps a step longer than the first wait from giving a negative delay.
        auto* wait = engine::Sequence::create(engine::DelayTime::create(std::max(0.0f, first - step)),
                                              engine::CallFunc::create(done));
        wait->setTag(kRevealActionTag);
        runAction(wait);
        return;
    }
    const int index = m_revealedLetters;
    // Sets the whole run up to the current letter: at index 2, letters 0, 1 and 2.
    for (int i = 0; i <= index; ++i) {
        if (engine::Sprite* letter = m_nameCopy->getLetter(i)) letter->setVisible(true);
    }
    m_soundManager->playSE("se_trophy_name");
    if (engine::ParticleSystem* burst = engine::ParticleSystem::create(kLetterParticle)) {
        // No pointer to the burst is kept, so it has to remove itself when it has finished.
        burst->setAutoRemoveOnFinish(true);
        // Letter positions count from the copy's lower left corner, but the burst is added to the
        // copy's parent. Subtracting the anchor offset and adding the copy's position converts
        // them: letter x 30, width 200, anchor 0.5 and position 320 give 30 - 100 + 320 = 250.
        burst->setPosition(m_nameCopy->getLetterPosition(index) -
                           engine::Vec2(m_nameCopy->getContentSize().width * m_nameCopy->getAnchorPoint().x,
                                        m_nameCopy->getContentSize().height * m_nameCopy->getAnchorPoint().y) +
                           m_nameCopy->getPosition());
        m_nameCopy->getParent()->addChild(burst, m_nameCopy->getLocalZOrder() + 1);
    }
    engine::Timeline* action = engine::LayoutLoader::createTimeline(kLayoutFile);
    if (action && action->isAnimationInfoExists("popup_get_action")) {
        // Clears the layout's actions only. The wait for the next letter runs on the popup and is
        // not affected, so the letters keep their pace even if this animation is cut short.
        getCsb()->stopAllActions();
        getCsb()->runAction(action);
        action->play("popup_get_action", false);
    }
    m_revealedLetters += 1;
    // The final callback is copied into each scheduled step, since this call has returned by the
    // time the step runs.
    auto* next = engine::Sequence::create(engine::DelayTime::create(step),
                                          engine::CallFunc::create([this, done] { revealNextLetter(done); }));
    next->setTag(kRevealActionTag);
    runAction(next);
}

void PopupTrophy::playTrophyAnimationShowLast(std::function<void()> callback) {
    engine::Timeline* timeline = engine::LayoutLoader::createTimeline(kLayoutFile);
    // Shared by the normal end and the missing-animation case, so confetti and callback come
    // either way.
    auto finish = [this, callback] {
        if (engine::ParticleSystem* confetti = particle(popupNode(), "particle_confetti")) confetti->resetSystem();
        if (callback) callback();
    };
    if (engine::Node* balloon = popupNode() ? popupNode()->getChildByName("balloon") : nullptr) {
        // The balloon invites a share, so it stays hidden when there is no share popup to open.
        balloon->setVisible(m_sharePopup != nullptr);
        if (engine::Timeline* loop = engine::LayoutLoader::createTimeline(kBalloonFile)) {
            balloon->stopAllActions();
            balloon->runAction(loop);
            loop->play("balloon_loop", true);
        }
    }
    if (!timeline || !timeline->isAnimationInfoExists("popup_get_show_1")) {
        finish();
        return;
    }
    getCsb()->stopAllActions();
    getCsb()->runAction(timeline);
    timeline->play("popup_get_show_1", false, finish);
}

// Common end of the reveal and the record opening, and the one place that sets m_settled; show
// clears it again.
void PopupTrophy::settle() {
    m_settled = true;
    setButtonsTouchEnabled(true);
}

// The pending wait is dropped before the closing starts. Otherwise the reveal could go on during
// it and settle would enable the buttons again.
void PopupTrophy::hide() {
    stopActionByTag(kRevealActionTag);
    setButtonsTouchEnabled(false);
    playClosing("popup_get_hide", [this] {
        setVisible(false);
        // Passes a reserved fever on as a request, and does so before the hide callback, so the
        // owner can already read it there.
        if (SceneFlags::getInstance()->getFeverReserved()) {
            SceneFlags::getInstance()->setFeverReserved(false);
            SceneFlags::getInstance()->setFeverRequested(true);
        }
        runHideCB(kHideCBUse::kOnce);
    });
}

void PopupTrophy::pushShare(engine::Ref*, TouchType type) {
    if (type != TouchType::kEnded || !m_sharePopup) return;
    // The share mode follows the place fixed at creation, so the share popup can tell a field
    // trophy from one in the record book.
    m_sharePopup->show(m_place == kPlaceMain ? PopupShare::kShareModeTrophyMain : PopupShare::kShareModeTrophyRecord);
}

void PopupTrophy::pushClose(engine::Ref*, TouchType type) {
    if (type == TouchType::kEnded) hide();
}
