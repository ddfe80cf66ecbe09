#include "master/LoadingScene.h"

#include "GameApplication.h"
#include "Manager/GameManager.h"
#include "Manager/LayoutCache.h"
#include "Manager/SoundManager.h"
#include "ad/AMoAd.h"
#include "ad/IMobile.h"
#include "master/ApiCenter.h"
#include "master/ParseCenter.h"
#include "native/CommonNativeBridge.h"
#include "native/TransferNativeBridge.h"
#include "popup/PopupTransfer.h"
#include "scene/MainScene.h"
#include "transfer/SaveTransfer.h"
#include "util/GameUtil.h"
#include "util/TimeUtil.h"

#include "SproutSettings.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/LayoutLoader.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/Timeline.h"
#include "engine/UserDefault.h"

using engine::Log;

namespace {

// Names a document for the log only; a value outside the three content kinds reads as "version".
const char* documentName(int versionType) {
    switch (versionType) {
        case LoadingScene::kVersionGame: return "game";
        case LoadingScene::kVersionSprout: return "sprout";
        case LoadingScene::kVersionSproutEvent: return "sproutEvent";
        default: return "version";
    }
}

// Scales a setting from 0 to 100 by a maximum taken from the game's parameters: 50 with a
// parameter of 0.8 gives 0.4. completeUpdateMaster() calls it after the master data is loaded.
float volumeFrom(int percent, const char* parameter) {
    return static_cast<float>(percent) * GameManager::getInstance()->getParameter(parameter) / 100.0f;
}

}  // namespace

// The addresses must be complete before init() runs, since init() already sends the first request.
LoadingScene::LoadingScene() {
    const std::string& base = GameApplication::getMasterUrl();
    m_versionUrl = joinUrl(base, kVersionPath);
    m_gameUrl = joinUrl(base, kGamePath);
    m_sproutUrl = joinUrl(base, kSproutPath);
    m_sproutEventUrl = joinUrl(base, kSproutEventPath);
}

LoadingScene::~LoadingScene() = default;

LoadingScene* LoadingScene::create() { return engine::finishCreate(new LoadingScene()); }

// Strips every slash at the joint before adding one: "base//" and "/prd/x" give "base/prd/x". An
// empty base gives "/prd/x".
std::string LoadingScene::joinUrl(const std::string& base, const std::string& path) {
    std::string joined = base;
    while (!joined.empty() && joined.back() == '/') joined.pop_back();
    size_t start = 0;
    while (start < path.size() && path[start] == '/') ++start;
    return joined + "/" + path.substr(start);
}

void LoadingScene::layOutForHeightChange(float dy) {
    if (m_csb) m_csb->setPositionY(m_csb->getPositionY() + dy);
}

bool LoadingScene::init() {
    if (!SceneVex::init()) return false;
    setName("LoadingScene");

    if (engine::Node* layout = LayoutCache::getInstance()->getNodeFromCachedCsbData(kLayoutFile)) {
        const float height = engine::Director::getInstance()->getVisibleSize().height;
        layout->setPosition(engine::Vec2(0.0f, height - layout->getContentSize().height));
        if (engine::Timeline* timeline = engine::LayoutLoader::createTimeline(kLayoutFile)) {
            layout->runAction(timeline);
            timeline->play(kLoopAnimation, true);
        }
        addChild(layout);
        setCsb(layout);
    } else {
        // The flow does not depend on the picture: without it the player still gets into the game.
        Log::error("LoadingScene: %s could not be built", kLayoutFile);
    }

    m_offerTransfer = GameManager::isFirstGame() && NativeExt::TransferNativeBridge::isAvailable();
    // The banner comes up with the loading screen and stays for the whole run.
    AMoAd::show(SPROUT_AMOAD_INLINE_SID);
    updateAsset();
    NativeExt::CommonNativeBridge::sendScreen("LoadingScene");
    return true;
}

void LoadingScene::updateAsset() {
    m_state = kFetchingVersion;
    // The request holds the scene until its answer has been handled, or until it is cancelled (a quit).
    ApiCenter::getInstance()->getData(
        m_versionUrl,
        [this, self = engine::RefPtr<LoadingScene>(this)](engine::HttpClient*, const engine::HttpResponse& response) {
            // The order matters: the server versions are read only after the document that carries
            // them has been imported, and a failed step skips the rest.
            const bool imported = response.isSuccess() && onParse(response, DatabaseSchema::kMasterVersion) &&
                                  m_gameManager->readServerVersion();
            if (imported) {
                const auto& server = m_gameManager->getServerVersion();
                Log::info("master data: server versions game %d, sprout %d, sproutEvent %d%s", server.game,
                          server.sprout, server.sproutEvent, server.everyTimeUpdate ? ", update every time" : "");
                m_state = kCheckingDocuments;
                // The content documents are checked only from here, because the comparison needs
                // the server versions just read.
                checkUpdateMaster(kVersionGame);
            } else if (GameManager::isFirstGame()) {
                Log::warning("master data: no version document on a first start");
                waitForRestart();
            } else {
                Log::warning("master data: no version document; starting on the data already here");
                completeUpdateMaster();
            }
        },
        true);
}

// Handles one kind and passes on to the next, at once or when its answer arrives. Local 3 against
// server 4 downloads; 4 against 4, or 5 against 4, does not, unless the server asks for an update
// every time.
void LoadingScene::checkUpdateMaster(int versionType) {
    const auto& server = m_gameManager->getServerVersion();
    const bool download = server.everyTimeUpdate || localVersion(versionType) < serverVersion(versionType);
    if (!download) {
        // Called directly, not through a callback: when nothing is newer, the three kinds nest a
        // few calls deep and end in completeUpdateMaster().
        nextAfter(versionType);
        return;
    }
    // Noted when the request goes out, so a kind that fails afterwards stands in both lists.
    m_downloaded.push_back(versionType);
    ApiCenter::getInstance()->getData(
        urlFor(versionType),
        [this, self = engine::RefPtr<LoadingScene>(this), versionType](engine::HttpClient*,
                                                                       const engine::HttpResponse& response) {
            if (response.isSuccess() && onParse(response, versionType)) {
                // Takes over the server's number even when it is lower, which can happen when
                // every document is forced: local 5 with server 4 becomes 4.
                setLocalVersion(versionType, serverVersion(versionType));
            } else {
                // The local version stays, so the document is asked for again at the next start.
                m_failed.push_back(versionType);
                Log::warning("master data: the \"%s\" document was not updated (%s); it is retried next start",
                             documentName(versionType),
                             response.isSuccess() ? "import failed" : response.errorText.c_str());
            }
            // Reached after success and failure alike, so one bad document does not keep the later
            // ones from being tried.
            nextAfter(versionType);
        },
        true);
}

// The content kinds are passed on unchanged as the importer's document kinds, so kVersionType and
// the DatabaseSchema kinds must keep the same numbers.
bool LoadingScene::onParse(const engine::HttpResponse& response, int masterType) {
    return ParseCenter::importDocument(response.body, masterType);
}

// Relies on the kinds being consecutive with kVersionSproutEvent last: 1 leads to 2, 2 to 3, and 3
// to completion.
void LoadingScene::nextAfter(int versionType) {
    if (versionType < kVersionSproutEvent) {
        checkUpdateMaster(versionType + 1);
    } else {
        completeUpdateMaster();
    }
}

void LoadingScene::initData() { m_gameManager->loadMasterData(); }

void LoadingScene::completeUpdateMaster() {
    m_state = kCompleting;
    initData();
    // The field cannot be built without its parameters and catalogue: a first start whose downloads all failed
    // ends here like one without network.
    if (const char* missing = m_gameManager->getMissingMasterTable()) {
        // Whatever brought it here, the same versions would never be fetched again: forget them so that the next
        // start downloads every document.
        Log::error(
            "master data: the database holds no usable master data (table %s is empty); the game cannot "
            "start, and the next start downloads every document",
            missing);
        m_gameManager->forgetMasterVersions();
        waitForRestart();
        return;
    }
    if (m_offerTransfer) {
        m_offerTransfer = false;
        if (offerTransfer()) return;
    }
    m_gameManager->initUserDataWithMasterData();
    // The game starts on this save: a game it replaced by a transfer need not be kept any longer.
    SaveTransfer::confirmStart(engine::FileUtils::getInstance()->getWritablePath());
    m_soundManager->setBackgroundMusicVolume(volumeFrom(m_gameManager->getBgmVolume(), "maxBgmVolume"));
    m_soundManager->setEffectVolume(volumeFrom(m_gameManager->getSeVolume(), "maxSeVolume"));
    // A player told at this start that the clock is wrong reads that, not a full-screen ad on top of it.
    if (!VDUtil::GameUtil::showCheatPopupIfPossible()) IMobile::show(SPROUT_IMOBILE_SPOT_ID_2);
    m_state = kDone;
    moveScene(kSceneMain);
}

bool LoadingScene::offerTransfer() {
    PopupTransfer* popup = PopupTransfer::create(PopupTransfer::kMode::kRestore);
    engine::Node* scene = getParent();
    if (!popup || !scene) return false;
    m_state = kOfferingTransfer;
    popup->setFinished(
        [this, self = engine::RefPtr<LoadingScene>(this)](bool restored) { onTransferFinished(restored); });
    // On the scene itself, so that it lies over the loading picture and a script can wait for it by name.
    scene->addChild(popup, 100);
    popup->show();
    return true;
}

void LoadingScene::onTransferFinished(bool restored) {
    if (!restored) {
        completeUpdateMaster();
        return;
    }
    // The folder holds the restored game now: read it as a launch does, then bring its master data up to date.
    Log::info("LoadingScene: starting on the restored game");
    engine::UserDefault::getInstance()->reload();
    m_gameManager->initialize();
    VDUtil::TimeUtil::verifyTime();
    m_downloaded.clear();
    m_failed.clear();
    updateAsset();
}

// An end state: nothing here sends another request or leaves it, so the checks run again only
// after the app is restarted.
void LoadingScene::waitForRestart() {
    m_state = kWaitingForRestart;
    NativeExt::CommonNativeBridge::showMsgBox(kNoNetworkMessage, nullptr);
}

// Both refusals call cancelMoveScene() before returning, so that the move already begun is called
// off and the loading screen stays.
void LoadingScene::onMoveScene(int target) {
    if (target != kSceneMain) {
        // Only the field is reachable from here in this build; the debug, laboratory and record screens are
        // entered from the field.
        Log::warning("LoadingScene: scene %d cannot be opened from the loading screen", target);
        cancelMoveScene();
        return;
    }
    // Built before anything is replaced, so a failure leaves the current scene untouched.
    MainScene* main = MainScene::create();
    if (!main) {
        Log::error("LoadingScene: the main scene could not be built");
        cancelMoveScene();
        return;
    }
    auto* scene = engine::Scene::create();
    scene->addChild(main);
    engine::Director::getInstance()->replaceScene(scene);
}

// The default branch stands for kVersionSproutEvent here and in the three functions below. A new
// kind must be added to all four, or it would silently use the sproutEvent address and versions.
const std::string& LoadingScene::urlFor(int versionType) const {
    switch (versionType) {
        case kVersionGame: return m_gameUrl;
        case kVersionSprout: return m_sproutUrl;
        default: return m_sproutEventUrl;
    }
}

int LoadingScene::localVersion(int versionType) {
    auto* gm = GameManager::getInstance();
    switch (versionType) {
        case kVersionGame: return gm->getVersionGame();
        case kVersionSprout: return gm->getVersionSprout();
        default: return gm->getVersionSproutEvent();
    }
}

// Meaningful only once readServerVersion() has succeeded; the chain calls it only after that.
int LoadingScene::serverVersion(int versionType) {
    const auto& server = GameManager::getInstance()->getServerVersion();
    switch (versionType) {
        case kVersionGame: return server.game;
        case kVersionSprout: return server.sprout;
        default: return server.sproutEvent;
    }
}

// Called only after a successful import, with the number that localVersion() is compared by at the
// next start.
void LoadingScene::setLocalVersion(int versionType, int version) {
    auto* gm = GameManager::getInstance();
    switch (versionType) {
        case kVersionGame: gm->setVersionGame(version); break;
        case kVersionSprout: gm->setVersionSprout(version); break;
        default: gm->setVersionSproutEvent(version); break;
    }
}
