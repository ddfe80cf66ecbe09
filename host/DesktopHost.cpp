#include "DesktopHost.h"

#include "InstallLayout.h"
#include "NativeCallbacks.h"
#include "SproutSettings.h"

#include "engine/EngineThreadQueue.h"
#include "engine/HostBridge.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"

#include <chrono>

namespace host {

using engine::HostArgs;
using engine::HostBridge;
using engine::HostValue;

namespace {

const std::string kString = "Ljava/lang/String;";

std::string arg(const HostArgs& a, std::size_t i) { return i < a.size() ? HostBridge::asString(a[i]) : std::string(); }
double argDouble(const HostArgs& a, std::size_t i) { return i < a.size() ? HostBridge::asDouble(a[i]) : 0.0; }
int32_t argInt(const HostArgs& a, std::size_t i) { return i < a.size() ? HostBridge::asInt(a[i]) : 0; }
int64_t argInt64(const HostArgs& a, std::size_t i) { return i < a.size() ? HostBridge::asInt64(a[i]) : 0; }
bool argBool(const HostArgs& a, std::size_t i) { return i < a.size() && HostBridge::asBool(a[i]); }

}  // namespace

DesktopHost::DesktopHost(Config config)
    : m_config(std::move(config)),
      m_thread("host-services"),
      m_browser(m_config.opener),
      m_analytics(m_config.writableDir + "analytics.jsonl"),
      m_notifications(m_config.writableDir),
      m_sensors(m_config.sysRoot),
      m_ranking(m_config.writableDir, m_thread,
                LocalRankingService::Answers{
                    [](std::string s) { NativeCallbacks::cbSendRanking(std::move(s)); },
                    [](std::string s) { NativeCallbacks::cbGetRankingList(std::move(s)); },
                    [](std::string s) { NativeCallbacks::cbGetRankingDetail(std::move(s)); },
                    // The service's own ranking screen: its page, opened in the browser.
                    [this](std::string page) { m_browser.openLocalPage(page); }}),
      m_share(m_config.writableDir,
              m_config.photosDir.empty() ? m_config.writableDir + "photos/" : m_config.photosDir, m_thread, m_browser,
              [](int result) { NativeCallbacks::cbShare(result); }),
      m_video(m_thread, [](int code) { NativeCallbacks::cbAd(code); },
              [this] { return !m_sensors.isNetworkNotReachable(); }, m_config.videoSeconds),
      m_ads(m_config.writableDir + "ads.jsonl", m_config.houseAdsPath.empty()
                                                    ? InstallLayout::current().resourcesDir + "houseAds/house_ads.json"
                                                    : m_config.houseAdsPath) {
    // Before the downloads: a service task may send a request.
    m_answerSource = engine::EngineThreadQueue::getInstance().addAnswerSource("host services", [this](double) {
        m_thread.waitIdle();
        return true;
    });
    if (!m_config.rankingUrl.empty()) {
        m_remoteRanking = std::make_unique<RemoteRankingService>(
            RemoteRankingService::Config{m_config.rankingUrl, m_config.writableDir},
            m_browser,
            RemoteRankingService::Answers{
                [](std::string s) { NativeCallbacks::cbSendRanking(std::move(s)); },
                [](std::string s) { NativeCallbacks::cbGetRankingList(std::move(s)); },
                [](std::string s) { NativeCallbacks::cbGetRankingDetail(std::move(s)); }});
    }
}

DesktopHost::~DesktopHost() {
    engine::EngineThreadQueue::getInstance().removeAnswerSource(m_answerSource);
    unregisterAll();
}

void DesktopHost::finishNetworkWork(double seconds) {
    if (!m_remoteRanking) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (m_remoteRanking->hasRequestsInFlight()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            engine::Log::warning("ranking: answers still on their way at exit are given up");
            return;
        }
        engine::EngineThreadQueue::getInstance().drain();
        waitIdle();
        engine::HttpClient::getInstance()->waitForTransfers(0.01);
    }
    engine::EngineThreadQueue::getInstance().drain();
}

const std::vector<DesktopHost::MethodKey>& DesktopHost::getMethods() {
    static const std::vector<MethodKey> methods = {
        {"onLaunchBrowser", "(" + kString + ")V"},
        {"showMsg", "(" + kString + ")V"},
        {"initTextField", "(FFFF" + kString + ")V"},
        {"setTextFieldVisible", "(Z)V"},
        {"setTextFieldString", "(" + kString + ")V"},
        {"getTextFieldString", "()" + kString},
        {"deleteKeyboard", "()V"},
        {"sendScreen", "(" + kString + ")V"},
        {"sendEvent", "(" + kString + kString + kString + ")V"},
        {"getVerString", "()" + kString},
        {"onInitNotification", "()V"},
        {"onRegisterNotificationOnce", "(D" + kString + "I)V"},
        {"onCancelAll", "(I)V"},
        {"startAccelerometer", "()V"},
        {"isDeviceReversed", "(F)Z"},
        {"isDeviceShaked", "(F)Z"},
        {"getBatteryLevel", "()F"},
        {"isNetworkNotReachable", "()Z"},
        {"getBrightnessLevel", "()F"},
        {"isSoundVolumeMax", "()Z"},
        {"presentRanking", "()V"},
        {"updateUserName", "(" + kString + ")V"},
        {"getRankingList", "()V"},
        {"sendRanking", "(" + kString + "J)V"},
        {"getRankingDetail", "(" + kString + "I)V"},
        {"onShareTwitter", "(" + kString + kString + ")V"},
        {"onShareFacebook", "(" + kString + kString + ")V"},
        {"onSaveImageToPhotos", "(" + kString + ")V"},
        {"showAdstirVideo", "()V"},
        {"amoadRegisterInterstitialAd", "(" + kString + ")V"},
        {"amoadRegisterInlineAd", "(" + kString + "IIIIII)V"},
        {"amoadShow", "(" + kString + ")V"},
        {"amoadShowInterstitialAd", "(" + kString + ")V"},
        {"imobileRegisterSpotFullScreen", "(" + kString + kString + kString + ")V"},
        {"imobileShow", "(" + kString + ")V"},
    };
    return methods;
}

void DesktopHost::registerAll() {
    auto& bridge = HostBridge::getInstance();
    const std::string cls = SPROUT_HOST_CLASS;
    auto reg = [&](const std::string& name, const std::string& signature, HostBridge::Method method) {
        bridge.registerMethod(cls, name, signature, std::move(method));
    };
    const HostValue none;

    reg("onLaunchBrowser", "(" + kString + ")V", [this, none](const HostArgs& a) {
        // A click on one of our own native ads is counted here, then its page opens.
        m_browser.open(m_ads.resolveNativeAdClick(arg(a, 0)));
        return none;
    });
    reg("showMsg", "(" + kString + ")V", [this, none](const HostArgs& a) {
        m_messageBox.show(arg(a, 0));
        return none;
    });
    reg("initTextField", "(FFFF" + kString + ")V", [this, none](const HostArgs& a) {
        m_textField.init({static_cast<float>(argDouble(a, 0)), static_cast<float>(argDouble(a, 1)),
                          static_cast<float>(argDouble(a, 2)), static_cast<float>(argDouble(a, 3))},
                         arg(a, 4));
        return none;
    });
    reg("setTextFieldVisible", "(Z)V", [this, none](const HostArgs& a) {
        m_textField.setVisible(argBool(a, 0));
        return none;
    });
    reg("setTextFieldString", "(" + kString + ")V", [this, none](const HostArgs& a) {
        m_textField.setText(arg(a, 0));
        return none;
    });
    reg("getTextFieldString", "()" + kString, [this](const HostArgs&) { return HostValue(m_textField.getText()); });
    reg("deleteKeyboard", "()V", [this, none](const HostArgs&) {
        m_textField.deleteKeyboard();
        return none;
    });
    reg("sendScreen", "(" + kString + ")V", [this, none](const HostArgs& a) {
        m_analytics.sendScreen(arg(a, 0));
        return none;
    });
    reg("sendEvent", "(" + kString + kString + kString + ")V", [this, none](const HostArgs& a) {
        m_analytics.sendEvent(arg(a, 0), arg(a, 1), arg(a, 2));
        return none;
    });
    reg("getVerString", "()" + kString, [](const HostArgs&) { return HostValue(std::string(SPROUT_VERSION)); });

    reg("onInitNotification", "()V", [this, none](const HostArgs&) {
        m_notifications.initialize();
        return none;
    });
    reg("onRegisterNotificationOnce", "(D" + kString + "I)V", [this, none](const HostArgs& a) {
        m_notifications.registerOnce(argDouble(a, 0), arg(a, 1), argInt(a, 2));
        return none;
    });
    // The game passes how many ids it thinks it used; the host knows what it scheduled and cancels all of it.
    reg("onCancelAll", "(I)V", [this, none](const HostArgs&) {
        m_notifications.cancelAll();
        return none;
    });

    reg("startAccelerometer", "()V", [this, none](const HostArgs&) {
        m_sensors.startAccelerometer();
        return none;
    });
    reg("isDeviceReversed", "(F)Z", [this](const HostArgs& a) {
        return HostValue(m_sensors.isDeviceReversed(static_cast<float>(argDouble(a, 0))));
    });
    reg("isDeviceShaked", "(F)Z", [this](const HostArgs& a) {
        return HostValue(m_sensors.isDeviceShaked(static_cast<float>(argDouble(a, 0))));
    });
    reg("getBatteryLevel", "()F", [this](const HostArgs&) { return HostValue(m_sensors.getBatteryLevel()); });
    reg("isNetworkNotReachable", "()Z", [this](const HostArgs&) { return HostValue(m_sensors.isNetworkNotReachable()); });
    reg("getBrightnessLevel", "()F", [this](const HostArgs&) { return HostValue(m_sensors.getBrightnessLevel()); });
    reg("isSoundVolumeMax", "()Z", [this](const HostArgs&) { return HostValue(m_sensors.isSoundVolumeMax()); });

    // With an address configured the ranking service for many players answers, else the local one.
    reg("presentRanking", "()V", [this, none](const HostArgs&) {
        if (m_remoteRanking) m_remoteRanking->presentRanking();
        else m_ranking.presentRanking();
        return none;
    });
    reg("updateUserName", "(" + kString + ")V", [this, none](const HostArgs& a) {
        if (m_remoteRanking) m_remoteRanking->updateUserName(arg(a, 0));
        else m_ranking.updateUserName(arg(a, 0));
        return none;
    });
    reg("getRankingList", "()V", [this, none](const HostArgs&) {
        if (m_remoteRanking) m_remoteRanking->getRankingList();
        else m_ranking.getRankingList();
        return none;
    });
    reg("sendRanking", "(" + kString + "J)V", [this, none](const HostArgs& a) {
        if (m_remoteRanking) m_remoteRanking->sendRanking(arg(a, 0), argInt64(a, 1));
        else m_ranking.sendRanking(arg(a, 0), argInt64(a, 1));
        return none;
    });
    reg("getRankingDetail", "(" + kString + "I)V", [this, none](const HostArgs& a) {
        if (m_remoteRanking) m_remoteRanking->getRankingDetail(arg(a, 0), argInt(a, 1));
        else m_ranking.getRankingDetail(arg(a, 0), argInt(a, 1));
        return none;
    });

    reg("onShareTwitter", "(" + kString + kString + ")V", [this, none](const HostArgs& a) {
        m_share.share(ShareService::kNetwork::kTwitter, arg(a, 0), arg(a, 1));
        return none;
    });
    reg("onShareFacebook", "(" + kString + kString + ")V", [this, none](const HostArgs& a) {
        m_share.share(ShareService::kNetwork::kFacebook, arg(a, 0), arg(a, 1));
        return none;
    });
    reg("onSaveImageToPhotos", "(" + kString + ")V", [this, none](const HostArgs& a) {
        m_share.saveImageToPhotos(arg(a, 0));
        return none;
    });
    reg("showAdstirVideo", "()V", [this, none](const HostArgs&) {
        m_video.show();
        return none;
    });

    reg("amoadRegisterInterstitialAd", "(" + kString + ")V", [this, none](const HostArgs& a) {
        m_ads.registerInterstitialAd(arg(a, 0));
        return none;
    });
    reg("amoadRegisterInlineAd", "(" + kString + "IIIIII)V", [this, none](const HostArgs& a) {
        m_ads.registerInlineAd(
            {arg(a, 0), argInt(a, 1), argInt(a, 2), argInt(a, 3), argInt(a, 4), argInt(a, 5), argInt(a, 6)});
        return none;
    });
    reg("amoadShow", "(" + kString + ")V", [this, none](const HostArgs& a) {
        m_ads.showInlineAd(arg(a, 0));
        return none;
    });
    reg("amoadShowInterstitialAd", "(" + kString + ")V", [this, none](const HostArgs& a) {
        m_ads.showInterstitialAd(arg(a, 0));
        return none;
    });
    reg("imobileRegisterSpotFullScreen", "(" + kString + kString + kString + ")V", [this, none](const HostArgs& a) {
        m_ads.registerSpotFullScreen(arg(a, 0), arg(a, 1), arg(a, 2));
        return none;
    });
    reg("imobileShow", "(" + kString + ")V", [this, none](const HostArgs& a) {
        m_ads.showSpot(arg(a, 0));
        return none;
    });
    m_registered = true;
}

void DesktopHost::unregisterAll() {
    if (!m_registered) return;
    auto& bridge = HostBridge::getInstance();
    for (const auto& m : getMethods()) bridge.unregisterMethod(SPROUT_HOST_CLASS, m.name, m.signature);
    m_registered = false;
}

}  // namespace host
