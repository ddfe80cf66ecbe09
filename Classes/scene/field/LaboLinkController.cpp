#include "scene/field/LaboLinkController.h"

#include "scene/MainScene.h"

#include "Manager/GameManager.h"
#include "Manager/MedalManager.h"
#include "Manager/SceneFlags.h"
#include "native/CommonNativeBridge.h"
#include "native/NotificationNativeBridge.h"
#include "popup/PopupLaboGrade.h"
#include "popup/PopupNotiConfirm.h"
#include "util/MasterValues.h"
#include "Manager/TutorialUtil.h"

#include <boost/format.hpp>

void LaboLinkController::scheduleGradeUpPopup() {
    if (!SceneFlags::getInstance()->getLaboGradeUpPending()) return;
    m_scene.scheduleOnce(
        [this](float) {
            if (SceneFlags::getInstance()->getLaboGradeUpPending()) showLaboGradeUpPopup();
        },
        VDUtil::MasterValues::parameter("delayLaboGradeUpPopup"), kGradeUpTimer);
}

void LaboLinkController::showLaboGradeUpPopup() {
    SceneFlags::getInstance()->setLaboGradeUpPending(false);
    const int grade = GameManager::getInstance()->getLaboratoryGrade();
    PopupLaboGrade* popup = PopupLaboGrade::create();
    if (!popup) return;
    m_scene.addChild(popup, SceneVex::kTutorialPopupZOrder - 10);
    MedalManager* medals = MedalManager::getInstance();
    popup->setHideCB([this, medals] {
        showNotiConfirmPopupIfPossible();
        if (VDUtil::TutorialUtil::canStartTutorial("researchLabo2")) {
            m_scene.showTutorialPopup("researchLabo2", [this, medals] {
                medals->updateMedalResult(MedalManager::kCheckTutorialEnd, 0.0f, 0.0f, 0.0f);
                if (medals->hasQueuedMedal()) m_scene.setIsMedalPending(true);
                // The tutorial is over: ranking events show from now on.
                m_scene.getRankingButton()->updateRankingButtonInformation(true);
            });
        }
    });
    if (!popup->show(PopupLaboGrade::kTypeGradeUp, grade)) {
        popup->removeFromParent();
        return;
    }
    NativeExt::CommonNativeBridge::sendEvent("Grade Up", (boost::format("Grade:%d") % grade).str(), "", 0);
    medals->updateMedalResult(MedalManager::kCheckLaboGrade, 0.0f, 0.0f, 0.0f);
    if (medals->hasQueuedMedal()) m_scene.setIsMedalPending(true);
}

bool LaboLinkController::canOfferNotiConfirm(bool registered, int laboratoryGrade) {
    return !registered && laboratoryGrade == VDUtil::MasterValues::parameterInt("minPushDialogLaboratoryGrade");
}

void LaboLinkController::showNotiConfirmPopupIfPossible() {
    GameManager* game = GameManager::getInstance();
    if (!canOfferNotiConfirm(NativeExt::CommonNativeBridge::isRegisteredRemoteNoti(), game->getLaboratoryGrade()))
        return;
    PopupNotiConfirm* popup = PopupNotiConfirm::create();
    if (!popup) return;
    m_scene.addChild(popup, SceneVex::kTutorialPopupZOrder - 5);
    popup->setPushCloseCB([game] { game->setSettingNotification(false); });
    popup->setPushStartCB([game] {
        NativeExt::NotificationNativeBridge::initNotification();
        NativeExt::CommonNativeBridge::registerRemoteNoti();
        game->setSettingNotification(true);
    });
    popup->show();
}
