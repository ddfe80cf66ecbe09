#include "popup/PopupSprout.h"

#include "Manager/GameManager.h"
#include "Manager/SceneFlags.h"
#include "Manager/SoundManager.h"
#include "native/CommonNativeBridge.h"
#include "popup/PopupShare.h"
#include "ui/ButtonVex.h"
#include "util/CsbUtil.h"
#include "util/MasterValues.h"
#include "Manager/SproutUtil.h"
#include "util/StringUtil.h"
#include "Manager/TutorialUtil.h"

#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/LayoutLoader.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "engine/Timeline.h"

#include <cstdio>

namespace {

// Tags of the card's own delayed actions, so a new show replaces those of the previous one.
constexpr int kSoundActionTag = 0x5350;

// A null parent or a missing child is ignored, so callers can pass on the result of a failed
// lookup unchecked.
void setChildVisible(engine::Node* parent, const std::string& name, bool visible) {
    if (!parent) return;
    if (engine::Node* node = parent->getChildByName(name)) node->setVisible(visible);
}

// Gives null for a missing child and also for a child of another type, so callers test the result
// before using it.
engine::ParticleSystem* particle(engine::Node* parent, const std::string& name) {
    return parent ? dynamic_cast<engine::ParticleSystem*>(parent->getChildByName(name)) : nullptr;
}

}  // namespace

PopupSprout::PopupSprout() = default;
PopupSprout::~PopupSprout() = default;

PopupSprout* PopupSprout::create() { return engine::finishCreate(new PopupSprout()); }

bool PopupSprout::init() {
    if (!initWithLayout(kLayoutFile)) return false;
    m_soundManager = SoundManager::getInstance();

    // Both emitters are stopped here so that nothing bursts before show restarts them with
    // resetSystem.
    if (engine::ParticleSystem* confetti = particle(popupNode(), "particle_confetti")) confetti->stopSystem();
    if (engine::ParticleSystem* cracker = particle(popupNode(), "particle_cracker")) cracker->stopSystem();
    // A failed share popup doesn't fail the card: the pointer stays null and pushShare then does
    // nothing.
    if ((m_sharePopup = PopupShare::create())) addChild(m_sharePopup, 10);

    engine::Node* ui = uiNode();
    addBtnDefaultInfo(kButtonShare, ui, "//btn_share");
    registerBtnFuncEnded(kButtonShare, [this](engine::Ref* sender, engine::ui::Widget::kTouchEventType type) {
        pushShare(sender, type);
    });
    // After registering, which gives every button the default sound.
    if (ButtonVex* share = getButtonVex(kButtonShare)) share->setPushSE("se_camera");
    addBtnDefaultInfo(kButtonClose, ui, "//btn_close");
    registerBtnFuncEnded(kButtonClose, [this](engine::Ref* sender, engine::ui::Widget::kTouchEventType type) {
        pushClose(sender, type);
    });
    addBtnDefaultInfo(kButtonLink, ui, "//btn_link");
    registerBtnFuncEnded(
        kButtonLink, [this](engine::Ref* sender, engine::ui::Widget::kTouchEventType type) { pushLink(sender, type); });
    return true;
}

// First link of the lookup chain layout, node_popup, node_ui, description_bg. A missing link
// yields null from there down, and the helpers that set text or visibility accept that null.
engine::Node* PopupSprout::popupNode() const {
    engine::Node* csb = getCsb();
    return csb ? csb->getChildByName("node_popup") : nullptr;
}

engine::Node* PopupSprout::uiNode() const {
    engine::Node* popup = popupNode();
    return popup ? popup->getChildByName("node_ui") : nullptr;
}

engine::Node* PopupSprout::descriptionNode() const {
    engine::Node* ui = uiNode();
    return ui ? ui->getChildByName("description_bg") : nullptr;
}

// Leaves the node alone unless it is a Label, so a renamed or retyped node in the layout loses its
// text without an error.
void PopupSprout::setText(engine::Node* parent, const std::string& name, const std::string& text) {
    if (!parent) return;
    if (auto* label = dynamic_cast<engine::Label*>(parent->getChildByName(name))) label->setString(text);
}

// Stores the request before looking up the kind, so the getters report the requested id even when
// it is unknown. An unknown kind is logged and ends the call before the contents, the sound or the
// animation are touched.
void PopupSprout::show(int sproutId, kPopupMode mode, int dateConditionId) {
    m_sproutId = sproutId;
    m_mode = mode;
    m_dateConditionId = dateConditionId;
    const auto& bases = m_gameManager->getBaseMap();
    const auto found = bases.find(sproutId);
    if (found == bases.end()) {
        engine::Log::error("PopupSprout: no sprout kind %d", sproutId);
        return;
    }
    const MasterRecords::Base& base = found->second;

    // Showing a second sprout within the delay drops the first one's pending sound, so the two
    // don't play over each other.
    stopActionByTag(kSoundActionTag);
    const std::string sound = mode == kModeNew ? std::string("se_newget") : base.sound;
    auto* playSound = engine::Sequence::create(
        engine::DelayTime::create(VDUtil::MasterValues::parameter("delaySeNewGet")),
        engine::CallFunc::create([this, sound] { m_soundManager->playSE(sound); }));
    playSound->setTag(kSoundActionTag);
    runAction(playSound);

    engine::Node* popup = popupNode();
    engine::Node* ui = uiNode();
    engine::Node* description = descriptionNode();
    // Picture files are numbered from zero while ids start one higher: id 12 gives "011" and so
    // pirrin_011.png.
    const std::string number = VDUtil::StringUtil::zeroPadNumber(sproutId - 1, 3);
    if (engine::Node* mask = popup ? popup->getChildByName("panel_mask") : nullptr) {
        VDUtil::CsbUtil::replaceImage(dynamic_cast<engine::Sprite*>(mask->getChildByName("pirrin")),
                                      "pirrin/original/pirrin_" + number + ".png");
    }
    if (engine::Node* frame = popup ? popup->getChildByName("frame") : nullptr) {
        // Background files are zero-based too: grade 3 gives thumb_02_2.jpg.
        const int grade = VDUtil::SproutUtil::getMinLaboratoryGrade(sproutId, -1);
        VDUtil::CsbUtil::replaceImage(dynamic_cast<engine::Sprite*>(frame->getChildByName("bg_thumb")),
                                      "thumb/thumb_" + VDUtil::StringUtil::zeroPadNumber(grade - 1, 2) + "_2.jpg");
    }

    const std::string showName = mode == kModeNew ? "popup_new_show" : "popup_show";
    const std::string loopName = mode == kModeNew ? "popup_new_loop" : "popup_loop";

    setText(ui, "text_number",
            base.notIncludeCompRate ? std::string("???") : VDUtil::StringUtil::zeroPadNumber(base.displayOrder, 3));
    setText(ui, "text_name", base.name);
    setText(description, "text_description", VDUtil::SproutUtil::getDescription(sproutId, dateConditionId));
    // The two titles are set from opposite conditions, so one is shown and the other hidden
    // whatever the previous sprout left.
    setChildVisible(popup, "new_title", !base.rareBeanSprout);
    setChildVisible(popup, "new_title_rare", base.rareBeanSprout);

    // The heading and the text appear just for kinds that have a secret text. The mosaic is
    // switched off in both cases, because an earlier share may have left it on.
    const bool secret = !base.secretText.empty();
    setChildVisible(description, "special_head", secret);
    setChildVisible(description, "text_special", secret);
    setChildVisible(description, "special_mosaic", false);
    setText(description, "text_special", secret ? base.secretText : std::string());

    // Without a URL the button is hidden and its caption emptied. pushLink asks for the URL again
    // with the same two ids, so both must keep using the same lookup.
    const std::string url = VDUtil::SproutUtil::getUrl(sproutId, dateConditionId);
    engine::Node* link = ui ? ui->getChildByName("btn_link") : nullptr;
    if (link) {
        link->setVisible(!url.empty());
        setChildVisible(link, "text", !url.empty());
        setText(link, "text",
                url.empty() ? std::string() : VDUtil::SproutUtil::getLinkButtonText(sproutId, dateConditionId));
    }

    // The loop and the buttons wait kButtonDelay after the show animation, so the loop is started here.
    playOpening(showName, "", [this, mode, loopName](engine::Timeline* timeline) {
        // Confetti starts when the opening has finished, not with it. It is made visible first
        // because hide makes it invisible.
        if (mode == kModeNew) {
            if (engine::ParticleSystem* confetti = particle(popupNode(), "particle_confetti")) {
                confetti->setVisible(true);
                confetti->resetSystem();
            }
        }
        getCsb()->runAction(engine::Sequence::create(engine::DelayTime::create(kButtonDelay),
                                                     engine::CallFunc::create([this, timeline, loopName] {
                                                         timeline->play(loopName, true);
                                                         setButtonsTouchEnabled(true);
                                                     })));
    });

    // Book mode ends here; the cracker, the balloon and the analytics event below belong to a
    // newly obtained kind.
    if (mode != kModeNew) return;
    // This delay counts from the call to show and doesn't wait for the opening's callback.
    getCsb()->runAction(
        engine::Sequence::create(engine::DelayTime::create(kCrackerDelay), engine::CallFunc::create([this] {
                                     if (engine::ParticleSystem* cracker = particle(popupNode(), "particle_cracker"))
                                         cracker->resetSystem();
                                 })));
    // The balloon invites the share that earns a fever, from the laboratory's tutorial on.
    if (engine::Node* balloon = ui ? ui->getChildByName("balloon") : nullptr) {
        if (VDUtil::TutorialUtil::isFinishedTutorial("researchLabo2")) {
            // Created and attached to the balloon once; later openings just restart its loop. If
            // creation fails the pointer stays null and the next opening tries again.
            if (!m_balloonTimeline && (m_balloonTimeline = engine::LayoutLoader::createTimeline(kBalloonFile)))
                balloon->runAction(m_balloonTimeline);
            if (m_balloonTimeline) m_balloonTimeline->play("balloon_loop", true);
            balloon->setVisible(true);
        } else {
            // Hidden explicitly, so the result doesn't depend on the layout's default or on an
            // earlier show.
            balloon->setVisible(false);
        }
    }

    if (!base.notIncludeCompRate) {
        // Counts kinds, not sprouts: a kind held 20 times adds one. Records with a count of zero,
        // ids without a master record and kinds flagged notIncludeCompRate are left out. This
        // counter hides the iterator of the same name above.
        int found = 0;
        for (const auto& [id, record] : m_gameManager->getUserSproutMap()) {
            const auto kind = bases.find(id);
            if (record.count >= 1 && kind != bases.end() && !kind->second.notIncludeCompRate) ++found;
        }
        // Two 32-bit numbers of at most 11 characters plus 17 fixed ones make 39, so the text fits
        // without being cut.
        char action[64];
        std::snprintf(action, sizeof action, "id:%d, SproutCount:%d", sproutId, found);
        NativeExt::CommonNativeBridge::sendEvent("New Sprout", action, "", 0);
    }
}

// The mode picks the closing animation and the cleanup, so it has to match the one given to show;
// pushClose passes the stored mode for that reason.
void PopupSprout::hide(kPopupMode mode) {
    playClosing(mode == kModeNew ? "popup_new_hide" : "popup_hide", [this, mode] {
        if (mode == kModeNew) {
            if (engine::ParticleSystem* confetti = particle(popupNode(), "particle_confetti")) {
                confetti->stopSystem();
                confetti->setVisible(false);
            }
            // Has to come before the fever check, which sets the flag back to false when a fever
            // is about to start.
            m_canShow = true;
        }
        // Turns a reserved fever into a requested one. Clearing the reservation keeps the next
        // close from requesting the same fever again.
        if (SceneFlags::getInstance()->getFeverReserved()) {
            SceneFlags::getInstance()->setFeverReserved(false);
            SceneFlags::getInstance()->setFeverRequested(true);
            m_canShow = false;
        }
        // Runs last, so the owner's callback already sees the updated fever flags and m_canShow.
        runHideCB(kHideCBUse::kOnce);
    });
}

void PopupSprout::pushClose(engine::Ref*, engine::ui::Widget::kTouchEventType type) {
    if (type == engine::ui::Widget::kTouchEventType::kEnded) hide(m_mode);
}

void PopupSprout::pushShare(engine::Ref*, engine::ui::Widget::kTouchEventType type) {
    if (type != engine::ui::Widget::kTouchEventType::kEnded || !m_sharePopup) return;
    m_sharePopup->show(m_mode == kModeBook ? PopupShare::kShareModeBook : PopupShare::kShareModeNewSprout);
    const auto& bases = m_gameManager->getBaseMap();
    const auto found = bases.find(m_sproutId);
    if (found == bases.end() || found->second.secretText.empty() || found->second.notIncludeCompRate) {
        // Clears the callback of an earlier share. Left in place, it would make the secret text
        // node visible on a card that has nothing to restore.
        m_sharePopup->setHideCB(nullptr);
        return;
    }
    // The secret text is never part of a shared picture: the mosaic stands in for it until the share popup closes.
    engine::Node* description = descriptionNode();
    setChildVisible(description, "text_special", false);
    setChildVisible(description, "special_mosaic", true);
    m_sharePopup->setHideCB([this] {
        // Looked up again when the share popup closes instead of captured, so the callback holds
        // no node pointer in the meantime.
        engine::Node* node = descriptionNode();
        setChildVisible(node, "text_special", true);
        setChildVisible(node, "special_mosaic", false);
    });
}

void PopupSprout::pushLink(engine::Ref*, engine::ui::Widget::kTouchEventType type) {
    if (type != engine::ui::Widget::kTouchEventType::kEnded) return;
    const std::string url = VDUtil::SproutUtil::getUrl(m_sproutId, m_dateConditionId);
    if (!url.empty()) NativeExt::CommonNativeBridge::launchBrowser(url);
}
