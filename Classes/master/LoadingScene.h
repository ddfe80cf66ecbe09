// LoadingScene: the first screen. While "loading.csb" plays its "loading_loop", it fetches the master-data version
// document, downloads and imports the documents whose version rose (all of them when the server asks for it),
// loads every master table into GameManager and moves on to the main scene.
//
// A document's local version (in the player's status) is raised only when its download succeeded and its import
// went through; otherwise the old version stays and the document is fetched again at the next start. When no
// master data can be had at all (nothing in the database and the version document unreachable, or a content
// document missing), the scene shows the restart message and stays: the game cannot run without it.
//
// On a first start, when the host can restore a transfer, the scene offers it once the master data is in: the
// transfer popup (PopupTransfer) asks for the ID and password, or はじめから starts a new game as before. A restored
// game replaces the data folder's; the scene then reads it as a launch does and checks its master data again.
//
// Created once per process by GameApplication's launch, as the child of the first engine scene. Owns its layout
// through the node tree; each of its requests holds it (one at a time; each step starts the next from its
// completion) until the answer is handled or the request is cancelled, as a quit does. Engine thread only.
#pragma once

#include "scene/SceneVex.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
struct HttpResponse;
}

class LoadingScene : public SceneVex {
public:
    enum kVersionType { kVersionGame = 1, kVersionSprout = 2, kVersionSproutEvent = 3 };
    enum kState {
        kFetchingVersion = 0,
        kCheckingDocuments = 1,
        kCompleting = 2,
        kWaitingForRestart = 3,
        kDone = 4,
        kOfferingTransfer = 5,
    };

    static constexpr const char* kLayoutFile = "loading.csb";
    static constexpr const char* kLoopAnimation = "loading_loop";
    static constexpr const char* kNoNetworkMessage = "通信状態の良い場所でアプリを再起動してください";
    static constexpr const char* kVersionPath = "prd/version-ver3.json.encrypted.zip";
    static constexpr const char* kGamePath = "prd/game-ver3.json.encrypted.zip";
    static constexpr const char* kSproutPath = "prd/sprout-ver3.json.encrypted.zip";
    static constexpr const char* kSproutEventPath = "prd/sproutEvent-ver3.json.encrypted.zip";

    // Constructed and initialised; autoreleased. Initialisation starts the version check.
    static LoadingScene* create();
    bool init() override;

    void updateAsset();
    void checkUpdateMaster(int versionType);
    // Imports one downloaded document; true when the database now holds it.
    bool onParse(const engine::HttpResponse& response, int masterType);
    void initData();
    void completeUpdateMaster();
    void onMoveScene(int target) override;

    // base + "/" + path, with exactly one slash between them.
    static std::string joinUrl(const std::string& base, const std::string& path);

    const std::string& getVersionUrl() const { return m_versionUrl; }
    const std::string& getGameUrl() const { return m_gameUrl; }
    const std::string& getSproutUrl() const { return m_sproutUrl; }
    const std::string& getSproutEventUrl() const { return m_sproutEventUrl; }
    int getState() const { return m_state; }
    // Kinds (1..3) downloaded in this run, in order, and those whose download or import failed.
    const std::vector<int>& getDownloaded() const { return m_downloaded; }
    const std::vector<int>& getFailed() const { return m_failed; }

protected:
    LoadingScene();
    ~LoadingScene() override;

protected:
    void layOutForHeightChange(float dy) override;

private:
    void nextAfter(int versionType);
    void waitForRestart();
    // A first start with a transfer service: the player may bring a game from another machine first. False when
    // there is nothing to offer.
    bool offerTransfer();
    void onTransferFinished(bool restored);
    const std::string& urlFor(int versionType) const;
    static int localVersion(int versionType);
    static int serverVersion(int versionType);
    static void setLocalVersion(int versionType, int version);

    std::string m_versionUrl;
    std::string m_gameUrl;
    std::string m_sproutUrl;
    std::string m_sproutEventUrl;
    int m_state = kFetchingVersion;
    bool m_offerTransfer = false;
    std::vector<int> m_downloaded;
    std::vector<int> m_failed;
};
