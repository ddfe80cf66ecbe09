// The field's full-screen ads: the AMoAd interstitial when the field opens or comes back to the foreground (at most
// once per "interstitialAdInterval" seconds, from laboratory grade "minInterstitialAdLaboratoryGrade" on, never
// while the grade-up greeting is due or a rewarded video plays), and the i-mobile spot when the sprays run out (at
// most once per "sprayInterstititialAdInterval" seconds).
#include "scene/MainScene.h"

#include "SproutSettings.h"

#include "Manager/GameManager.h"
#include "Manager/RankingManager.h"
#include "Manager/SceneFlags.h"
#include "ad/AMoAd.h"
#include "ad/IMobile.h"
#include "util/MasterValues.h"
#include "util/TimeUtil.h"

using VDUtil::MasterValues;
using VDUtil::TimeUtil;

void MainScene::checkInterstitial() {
    // While an event runs that the player takes part in, the field's first sight of it belongs to the event's
    // popup, which opens when the rank arrives: no ad until the player has seen it.
    RankingManager* ranking = RankingManager::getInstance();
    const auto& records = m_gameManager->getUserRankingMap();
    const auto record = records.find(ranking->getActiveRankingId());
    if (record != records.end() && ranking->getCurrentMode() == RankingManager::kRankingRunning) {
        if (record->second.hasSeen) showInterstitialIfPossible();
        return;
    }
    showInterstitialIfPossible();
}

void MainScene::showInterstitialIfPossible() {
    const long now = static_cast<long>(TimeUtil::getNow());
    if (now <=
        SceneFlags::getInstance()->getLastInterstitialTime() + MasterValues::parameterInt("interstitialAdInterval"))
        return;
    if (SceneFlags::getInstance()->getLaboGradeUpPending()) return;
    if (m_gameManager->getLaboratoryGrade() < MasterValues::parameterInt("minInterstitialAdLaboratoryGrade")) return;
    showInterstitial(now);
}

void MainScene::showInterstitial(long now) {
    if (SceneFlags::getInstance()->getIsVideoPlaying()) return;
    AMoAd::showInterstitialAd(SPROUT_AMOAD_INTERSTITIAL_SID);
    SceneFlags::getInstance()->setLastInterstitialTime(now);
}

void MainScene::showSprayInterstitialIfPossible() {
    const long now = static_cast<long>(TimeUtil::getNow());
    if (now <= SceneFlags::getInstance()->getLastSprayInterstitialTime() +
                   MasterValues::parameterInt("sprayInterstititialAdInterval"))
        return;
    IMobile::show(SPROUT_IMOBILE_SPOT_ID_1);
    SceneFlags::getInstance()->setLastSprayInterstitialTime(now);
}
