#include "GameApplication.h"

#include "ad/InfeedAdNode.h"

#include "SproutSettings.h"

#include "Manager/GameManager.h"
#include "Manager/SceneFlags.h"
#include "ad/AMoAd.h"
#include "ad/HouseWall.h"
#include "ad/IMobile.h"
#include "database/DatabaseSetup.h"
#include "master/LoadingScene.h"
#include "transfer/SaveTransfer.h"
#include "native/AdNativeBridge.h"
#include "native/NotificationNativeBridge.h"

#include "Manager/RankingManager.h"
#include "util/TimeUtil.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

// The string is built at first use, so the setter works however early it is called, and the setter
// and getter share this one copy.
std::string& masterUrl() {
    static std::string url = SPROUT_MASTER_URL;
    return url;
}

int64_t now() { return static_cast<int64_t>(VDUtil::TimeUtil::getNow()); }

}  // namespace

// An empty address puts the build's setting back. A reference obtained earlier from getMasterUrl
// sees the new value too.
void GameApplication::setMasterUrl(const std::string& url) { masterUrl() = url.empty() ? SPROUT_MASTER_URL : url; }

const std::string& GameApplication::getMasterUrl() { return masterUrl(); }

void GameApplication::setNativeAdUrl(const std::string& url) { InfeedAdNode::setServiceUrl(url); }

void GameApplication::setWallUrl(const std::string& url) {
    Vendelo::HouseWall::setWallUrl(url.empty() ? SPROUT_AD_WALL_URL : url);
}

void GameApplication::initContextAttributes() {
    engine::ContextAttributes attributes;
    attributes.redBits = 8;
    attributes.greenBits = 8;
    attributes.blueBits = 8;
    attributes.alphaBits = 8;
    attributes.depthBits = 24;
    attributes.stencilBits = 8;
    setContextAttributes(attributes);
}

bool GameApplication::applicationDidFinishLaunching() {
    auto* director = engine::Director::getInstance();
    // On the phone the view exists before launch; the desktop executable installs its window or headless view
    // before calling us, so there is nothing to create here.
    if (!director->getView()) engine::Log::warning("launch: no view installed; running without one");

    engine::FileUtils::getInstance()->setSearchPaths({"csb", "csb/android_share", "material", "houseWall", ""});
    director->setDisplayStats(false);
    director->setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::FixedWidth);
    director->setAnimationInterval(kFrameInterval);

    // A transfer a kill interrupted is finished (or swept away) before the database is opened.
    SaveTransfer::recoverAtStart(engine::FileUtils::getInstance()->getWritablePath());
    initSqlite();
    initAd();
    GameManager::getInstance()->initialize();
    VDUtil::TimeUtil::verifyTime();

    // The first scene: the loading scene brings in master data and leads to the main scene.
    auto* scene = engine::Scene::create();
    if (LoadingScene* loading = LoadingScene::create()) {
        scene->addChild(loading);
    } else {
        engine::Log::error("launch: the loading scene could not be created");
    }
    director->runWithScene(scene);
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    auto* game = GameManager::getInstance();
    // This must come before saveData. The new-day test compares today with lastPlayedAt, which
    // saveData sets to the current time, so after a save the change of day would no longer show.
    game->recoverVideoCountIfPossible();
    game->saveData();
    setLocalPush();
    RankingManager::getInstance()->sendRanking();
}

void GameApplication::saveProgress() {
    auto* game = GameManager::getInstance();
    if (!game->getHasFinishedInitialization() || isInBackground()) return;
    game->saveChanges();
}

void GameApplication::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    VDUtil::TimeUtil::verifyTime();
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(kForegroundEvent);
}

std::optional<std::vector<uint8_t>> GameApplication::buildTransferArchive(const std::string& dataDir,
                                                                          std::string* why) {
    return SaveTransfer::buildArchive(dataDir, why);
}

GameApplication::TransferOutcome GameApplication::prepareTransferArchive(const std::string& dataDir,
                                                                         const std::vector<uint8_t>& archive) {
    const auto outcome = SaveTransfer::prepare(dataDir, archive);
    return {outcome.ok, outcome.message, outcome.detail};
}

GameApplication::TransferOutcome GameApplication::commitTransferArchive(const std::string& dataDir,
                                                                        const std::string& accountFile) {
    const auto outcome = SaveTransfer::commit(dataDir, {{SaveTransfer::kAccountFile, accountFile}});
    return {outcome.ok, outcome.message, outcome.detail};
}

void GameApplication::discardTransferArchive(const std::string& dataDir) { SaveTransfer::discardPrepared(dataDir); }

bool GameApplication::recoverTransfer(const std::string& dataDir) { return SaveTransfer::recoverAtStart(dataDir); }

void GameApplication::initSqlite() {
    // The number of failed tables is only logged; the launch continues whatever it is.
    const int failures = DatabaseSetup::createAllTables();
    if (failures > 0) engine::Log::error("launch: %d tables are not ready", failures);
}

void GameApplication::initAd() {
    // The callback is installed before initAdstirVideo below, so a code that arrives during the
    // video's set-up already has its handler.
    setAdCB();
    AMoAd::registerInterstitialAd(SPROUT_AMOAD_INTERSTITIAL_SID);
    // A banner across the bottom of the screen, its width following the screen's.
    AMoAd::registerInlineAd(SPROUT_AMOAD_INLINE_SID, AMoAd::kAdSize320x50, AMoAd::kHorizontalCenter,
                            AMoAd::kVerticalBottom, AMoAd::kAdjustResponsive, 0, 0);
    // The first spot serves the out-of-sprays moment, the second the end of loading.
    IMobile::registerSpotFullScreen(SPROUT_IMOBILE_PUBLISHER_ID, SPROUT_IMOBILE_MEDIA_ID, SPROUT_IMOBILE_SPOT_ID_1);
    IMobile::registerSpotFullScreen(SPROUT_IMOBILE_PUBLISHER_ID, SPROUT_IMOBILE_MEDIA_ID, SPROUT_IMOBILE_SPOT_ID_2);
    NativeExt::AdNativeBridge::initAdstirVideo();
}

void GameApplication::setAdCB() { NativeExt::AdNativeBridge::setAdCallBack(&GameApplication::onAdCode); }

// onAdCode dispatches exactly these strings, so a listener must register under the same spelling.
const char* GameApplication::eventNameForAdCode(int code) {
    switch (code) {
        case 100: return "adstirVideoOnLoad";
        case 101: return "adstirVideoOnFailed";
        case 102: return "adstirVideoOnStart";
        case 103: return "adstirVideoOnStartFailed";
        case 104: return "adstirVideoOnFinished";
        case 105: return "adstirVideoOnReward";
        case 106: return "adstirVideoOnRewardCanceled";
        default: return nullptr;
    }
}

void GameApplication::onAdCode(int code) {
    SceneFlags* sceneFlags = SceneFlags::getInstance();
    switch (code) {
        // Both 100 and 101 mark the load as finished, so whoever waits on that flag is released
        // after a failure too; the error flag tells the two apart.
        case 100:
            sceneFlags->setIsVideoLoadFinished(true);
            sceneFlags->setIsVideoError(false);
            break;
        case 101:
            sceneFlags->setIsVideoLoadFinished(true);
            sceneFlags->setIsVideoError(true);
            break;
        case 102: sceneFlags->setIsVideoError(false); break;
        case 103: sceneFlags->setIsVideoError(true); break;
        case 104:
        case 105:
        case 106:
        // These codes change no flag. 200 is listed so that it is not logged as unknown, though it
        // raises no event.
        case 200: break;
        default: engine::Log::error("assertion: unknown video code %d", code); return;
    }
    // The flags are already set at this point, so a listener that reads them sees the state
    // belonging to its event.
    if (const char* name = eventNameForAdCode(code))
        engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(name);
}

std::optional<int64_t> GameApplication::pushTargetFor(int64_t now, const std::string& pushTime) {
    const auto colon = pushTime.find(':');
    if (colon == std::string::npos) return std::nullopt;
    const std::string parts[2] = {pushTime.substr(0, colon), pushTime.substr(colon + 1)};
    const std::time_t t = static_cast<std::time_t>(now);
    std::tm local{};
    localtime_r(&t, &local);
    // strtol stops at the first character that is not a digit and gives 0 when there is none:
    // "7:05" becomes 7 and 5, and an empty hour becomes midnight.
    local.tm_hour = static_cast<int>(std::strtol(parts[0].c_str(), nullptr, 10));
    local.tm_min = static_cast<int>(std::strtol(parts[1].c_str(), nullptr, 10));
    local.tm_sec = 0;
    // With -1, mktime works out whether daylight saving applies at the target time instead of
    // keeping the state of the current moment, which can differ on a changeover day.
    local.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&local));
}

double GameApplication::pushDelayFor(int64_t target, int64_t freshNow, int waitHour) {
    double delay = static_cast<double>(target - freshNow);
    const double minimum = static_cast<double>(waitHour) * 3600.0;
    // Rounding up gives the fewest whole days that reach the minimum. At 20:00 with a 12:00
    // target, delay is -28800; a waitHour of 24 makes the minimum 86400, the gap 115200 is 1.33
    // days, so two days are added and the result is 144000 seconds, or 12:00 the day after
    // tomorrow.
    if (delay < minimum) delay += std::ceil((minimum - delay) / 86400.0) * 86400.0;
    return delay;
}

void GameApplication::setLocalPush() {
    auto* game = GameManager::getInstance();
    const auto& records = game->getLocalNotificationMap();
    // Cancelling comes before the early return, so a player who has switched notifications off
    // also loses those registered earlier.
    NativeExt::NotificationNativeBridge::cancelAll();
    if (!game->getHasFinishedInitialization() || records.empty() || !game->getSettingNotification()) return;

    for (const auto& [id, record] : records) {
        const auto target = pushTargetFor(now(), record.pushTime);
        if (!target) {
            engine::Log::warning("localNotification %d: pushTime \"%s\" is not hour:minute; skipped", id,
                                 record.pushTime.c_str());
            continue;
        }
        const double delay = pushDelayFor(*target, now(), record.waitHour);
        // The modulus used for the draw below must stay equal to the number of texts listed here.
        const std::vector<std::string> texts = {record.text1, record.text2, record.text3};
        // Which of the three texts is a matter of presentation: drawn from the effects stream, so going to the
        // background leaves the field's lottery where it was.
        const std::string& text = texts[engine::Random::nextForEffects32() % 3];
        NativeExt::NotificationNativeBridge::registerNotificationOnce(delay, text.c_str(), id);
    }
}
