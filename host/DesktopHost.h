// DesktopHost: the app around the game, for a Linux desktop. It owns every host service (browser, message box,
// text field, analytics, notifications, sensors, ranking service, sharing, rewarded video, the ad networks, the
// service thread they answer on; the ranking host methods go, through the one RankingService interface, to the
// ranking service for many players when an address is configured, else to the local file service) and registers
// every host method of its one table (getMethods) in engine::HostBridge under the host class name
// (SPROUT_HOST_CLASS), with the names and signatures the game calls. Answers go back through the game's native callbacks (NativeCallbacks), from the service thread.
//
// Created and used on the engine thread; the destructor unregisters what it registered and joins the service
// thread. The frame loop calls advance(dt) each frame. The service thread is an answer source of the engine's
// queue for as long as the host lives: a headless frame waits until what is due on it has been answered.
#pragma once

#include "AdService.h"
#include "AnalyticsLog.h"
#include "Browser.h"
#include "DeviceSensors.h"
#include "HouseVideo.h"
#include "LocalRankingService.h"
#include "MessageBoxHost.h"
#include "NotificationSchedule.h"
#include "RemoteRankingService.h"
#include "RewardedVideoPlayer.h"
#include "ServiceThread.h"
#include "ShareService.h"
#include "TextFieldHost.h"

#include "engine/HostBridge.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host {

class DesktopHost {
public:
    struct Config {
        std::string writableDir;                      // ends with '/'
        std::string photosDir;                        // empty: "photos/" in the writable directory
        std::vector<std::string> opener{"xdg-open"};  // browser launcher
        std::string sysRoot = "/sys";
        double videoSeconds = 0.0;   // 0: the house video's own length
        std::string houseVideoPath;  // empty: the build's Resources/houseAds/house_video.json
        std::string houseAdsPath;    // empty: the build's Resources/houseAds/house_ads.json
        std::string rankingUrl;      // empty: the local file ranking service
    };
    // A host method: the name and signature the game calls it by, and what the desktop does on this host.
    struct Method {
        std::string name;
        std::string signature;
        std::function<engine::HostValue(DesktopHost& host, const engine::HostArgs& args)> call;
    };

    // What the player is told when a link the game opens reaches no browser.
    static constexpr const char* kBrowserFailedText = "リンクを開けませんでした。ブラウザが使えるか確かめてください。";
    static constexpr const char* kTransferUnavailableText =
        "この端末では引き継ぎを利用できません。\nランキングサーバーに接続できる環境でお試しください。";
    static constexpr const char* kTransferNoSaveText = "引き継ぐデータを読み込めませんでした。";

    explicit DesktopHost(Config config);
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // Every host method the game may call, in one table: registerAll registers each under the host class with a
    // closure that runs it on this host, unregisterAll removes them, tests read the names and signatures.
    static const std::vector<Method>& getMethods();
    void registerAll();
    void unregisterAll();

    void advance(double seconds) {
        m_thread.advance(seconds);
        m_ads.advance(seconds);
    }
    void waitIdle() { m_thread.waitIdle(); }
    // On the way out, with the frame loop stopped: lets the network answers still on their way arrive and be
    // handled (the score the background sequence sent, and the registration it may wait for), at most `seconds`.
    void finishNetworkWork(double seconds);

    Browser& getBrowser() { return m_browser; }
    MessageBoxHost& getMessageBox() { return m_messageBox; }
    TextFieldHost& getTextField() { return m_textField; }
    AnalyticsLog& getAnalytics() { return m_analytics; }
    NotificationSchedule& getNotifications() { return m_notifications; }
    DeviceSensors& getSensors() { return m_sensors; }
    LocalRankingService& getRanking() { return m_ranking; }
    // The ranking service for many players, or null when the local one serves.
    RemoteRankingService* getRemoteRanking() { return m_remoteRanking.get(); }
    ShareService& getShare() { return m_share; }
    RewardedVideoPlayer& getVideo() { return m_video; }
    // The house video the rewarded video plays (none when its description cannot be read).
    const std::optional<HouseVideo::Clip>& getHouseVideo() const { return m_houseVideo; }
    AdService& getAds() { return m_ads; }
    ServiceThread& getServiceThread() { return m_thread; }

    // The ranking service that answers the ranking host methods: the one for many players when an address is
    // configured, else the local one.
    RankingService& getActiveRanking() {
        if (m_remoteRanking) return *m_remoteRanking;
        return m_ranking;
    }

private:
    // The data transfer's host methods: the answer goes to NativeCallbacks::cbTransfer.
    void issueTransfer(const std::string& password);
    void restoreTransfer(const std::string& transferId, const std::string& password);
    Config m_config;
    std::optional<HouseVideo::Clip> m_houseVideo;
    ServiceThread m_thread;
    uint64_t m_answerSource = 0;
    // Expires with the host: late answers of helper processes check it before they touch the host.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    Browser m_browser;
    MessageBoxHost m_messageBox;
    TextFieldHost m_textField;
    AnalyticsLog m_analytics;
    NotificationSchedule m_notifications;
    DeviceSensors m_sensors;
    LocalRankingService m_ranking;
    std::unique_ptr<RemoteRankingService> m_remoteRanking;
    ShareService m_share;
    RewardedVideoPlayer m_video;
    AdService m_ads;
    bool m_registered = false;
};

}  // namespace host
