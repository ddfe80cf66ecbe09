// The field's side of the laboratory: the grade card that greets a grade just bought, the one-time request for
// notification consent at grade "minPushDialogLaboratoryGrade", and the tutorial's last step that follows them.
#include "scene/MainScene.h"

#include "Manager/GameManager.h"
#include "Manager/MedalManager.h"
#include "Manager/SceneFlags.h"
#include "native/CommonNativeBridge.h"
#include "native/NotificationNativeBridge.h"
#include "popup/PopupLaboGrade.h"
#include "popup/PopupNotiConfirm.h"
#include "util/MasterValues.h"
#include "util/TutorialUtil.h"

#include "engine/Log.h"

#include <boost/format.hpp>

// The pending flag is cleared before anything can fail, so a card that cannot be created or shown
// is not left pending.
void MainScene::showLaboGradeUpPopup() {
    SceneFlags::getInstance()->setLaboGradeUpPending(false);
    const int grade = m_gameManager->getLaboratoryGrade();
    PopupLaboGrade* popup = PopupLaboGrade::create();
    if (!popup) return;
    addChild(popup, kTutorialPopupZOrder - 10);
    // Set before show(). When the card hides, the consent request is tried first and then the
    // tutorial, which doesn't wait for the player's answer to that request.
    popup->setHideCB([this] {
        showNotiConfirmPopupIfPossible();
        if (VDUtil::TutorialUtil::canStartTutorial("researchLabo2")) {
            showTutorialPopup("researchLabo2", [this] {
                m_medalManager->updateMedalResult(MedalManager::kCheckTutorialEnd, 0.0f, 0.0f, 0.0f);
                // The flag is only ever raised here; an empty queue leaves an earlier pending
                // medal alone.
                if (m_medalManager->hasQueuedMedal()) m_isMedalPending = true;
                // The tutorial is over: ranking events show from now on.
                updateRankingButtonInformation(true);
            });
        }
    });
    // A card that refuses to show is taken out of the scene again, and neither the event nor the
    // medal check below runs.
    if (!popup->show(PopupLaboGrade::kTypeGradeUp, grade)) {
        popup->removeFromParent();
        return;
    }
    NativeExt::CommonNativeBridge::sendEvent("Grade Up", (boost::format("Grade:%d") % grade).str(), "", 0);
    m_medalManager->updateMedalResult(MedalManager::kCheckLaboGrade, 0.0f, 0.0f, 0.0f);
    if (m_medalManager->hasQueuedMedal()) m_isMedalPending = true;
}

// The grade must equal the master value, not merely reach it: with a value of 3, grade 3 gets the
// offer while 2 and 4 don't. A registered device never gets it.
bool MainScene::canOfferNotiConfirm(bool registered, int laboratoryGrade) {
    return !registered && laboratoryGrade == VDUtil::MasterValues::parameterInt("minPushDialogLaboratoryGrade");
}

void MainScene::showNotiConfirmPopupIfPossible() {
    if (!canOfferNotiConfirm(NativeExt::CommonNativeBridge::isRegisteredRemoteNoti(),
                             m_gameManager->getLaboratoryGrade()))
        return;
    PopupNotiConfirm* popup = PopupNotiConfirm::create();
    if (!popup) return;
    // Five above the grade card's z-order, yet still below the tutorial popups.
    addChild(popup, kTutorialPopupZOrder - 5);
    // Closing the popup stores a refusal in the settings; nothing is registered.
    popup->setPushCloseCB([this] { m_gameManager->setSettingNotification(false); });
    popup->setPushStartCB([this] {
        // Notifications are initialised before the remote registration is requested. The setting
        // is then turned on without looking at a result from either call.
        NativeExt::NotificationNativeBridge::initNotification();
        NativeExt::CommonNativeBridge::registerRemoteNoti();
        m_gameManager->setSettingNotification(true);
    });
    popup->show();
}
