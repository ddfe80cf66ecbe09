#include "DesktopHost.h"

#include "InstallLayout.h"
#include "NativeCallbacks.h"
#include "SproutSettings.h"

#include "engine/EngineThreadQueue.h"
#include "engine/HostBridge.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"

#include <chrono>
#include <type_traits>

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

// A table entry: what the desktop does for the method; a method without an answer gives the game the empty value.
template <class F>
DesktopHost::Method method(std::string name, std::string signature, F body) {
    return {std::move(name), std::move(signature), [body](DesktopHost& host, const HostArgs& args) {
                if constexpr (std::is_void_v<std::invoke_result_t<F, DesktopHost&, const HostArgs&>>) {
                    body(host, args);
                    return HostValue();
                } else {
                    return HostValue(body(host, args));
                }
            }};
}

}  // namespace

namespace {
// How long the rewarded video plays: as configured, else the house video's own length.
double videoLength(const DesktopHost::Config& config, const std::optional<HouseVideo::Clip>& clip) {
    if (config.videoSeconds > 0.0) return config.videoSeconds;
    return clip ? clip->seconds() : 3.0;
}

// Both ranking services answer the game the same way; a screen that is a page of this device opens in the browser.
RankingService::Answers rankingAnswers(Browser& browser) {
    return {[](std::string s) { NativeCallbacks::cbSendRanking(std::move(s)); },
            [](std::string s) { NativeCallbacks::cbGetRankingList(std::move(s)); },
            [](std::string s) { NativeCallbacks::cbGetRankingDetail(std::move(s)); },
            [&browser](std::string page) { browser.openLocalPage(page); }};
}
}  // namespace

DesktopHost::DesktopHost(Config config)
    : m_config(std::move(config)),
      m_houseVideo(HouseVideo::load(m_config.houseVideoPath.empty()
                                        ? InstallLayout::current().resourcesDir + "houseAds/house_video.json"
                                        : m_config.houseVideoPath)),
      m_thread("host-services"),
      m_browser(m_config.opener),
      m_analytics(m_config.writableDir + "analytics.jsonl"),
      m_notifications(m_config.writableDir),
      m_sensors(m_config.sysRoot),
      m_ranking(m_config.writableDir, m_thread, rankingAnswers(m_browser)),
      m_share(m_config.writableDir, m_config.photosDir.empty() ? m_config.writableDir + "photos/" : m_config.photosDir,
              m_thread, m_browser, [](int result) { NativeCallbacks::cbShare(result); }),
      m_video(
          m_thread, [](int code) { NativeCallbacks::cbAd(code); },
          [this] { return !m_sensors.isNetworkNotReachable(); }, videoLength(m_config, m_houseVideo)),
      m_ads(m_config.writableDir + "ads.jsonl", m_config.houseAdsPath.empty()
                                                    ? InstallLayout::current().resourcesDir + "houseAds/house_ads.json"
                                                    : m_config.houseAdsPath) {
    // Before the downloads: a service task may send a request.
    // A link that opened nothing is said in the message box, on the engine thread, while this host still exists.
    m_browser.setFailureHandler([this, alive = std::weak_ptr<int>(m_alive)] {
        engine::EngineThreadQueue::getInstance().post([this, alive] {
            if (!alive.expired()) m_messageBox.show(kBrowserFailedText);
        });
    });
    m_answerSource = engine::EngineThreadQueue::getInstance().addAnswerSource("host services", [this](double) {
        m_thread.waitIdle();
        return true;
    });
    if (!m_config.rankingUrl.empty()) {
        RemoteRankingService::Config ranking;
        ranking.baseUrl = m_config.rankingUrl;
        ranking.writableDir = m_config.writableDir;
        // A request the service asks to send again later waits on the host's clock, then goes from the engine
        // thread as every request does.
        ranking.later = [this](double seconds, std::function<void()> task) {
            m_thread.post([task = std::move(task)] { engine::EngineThreadQueue::getInstance().post(task); }, seconds);
        };
        m_remoteRanking = std::make_unique<RemoteRankingService>(std::move(ranking), m_browser,
                                                                 rankingAnswers(m_browser));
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

const std::vector<DesktopHost::Method>& DesktopHost::getMethods() {
    using H = DesktopHost;
    static const std::vector<Method> methods = {
        method("onLaunchBrowser", "(" + kString + ")V",
               [](H& h, const HostArgs& a) {
                   // A click on one of our own native ads is counted here, then its page opens.
                   h.m_browser.open(h.m_ads.resolveNativeAdClick(arg(a, 0)));
               }),
        method("showMsg", "(" + kString + ")V", [](H& h, const HostArgs& a) { h.m_messageBox.show(arg(a, 0)); }),
        method("initTextField", "(FFFF" + kString + ")V",
               [](H& h, const HostArgs& a) {
                   h.m_textField.init({static_cast<float>(argDouble(a, 0)), static_cast<float>(argDouble(a, 1)),
                                       static_cast<float>(argDouble(a, 2)), static_cast<float>(argDouble(a, 3))},
                                      arg(a, 4));
               }),
        method("setTextFieldFrame", "(FFFF)V",
               [](H& h, const HostArgs& a) {
                   h.m_textField.setFrame({static_cast<float>(argDouble(a, 0)), static_cast<float>(argDouble(a, 1)),
                                           static_cast<float>(argDouble(a, 2)), static_cast<float>(argDouble(a, 3))});
               }),
        method("setTextFieldVisible", "(Z)V", [](H& h, const HostArgs& a) { h.m_textField.setVisible(argBool(a, 0)); }),
        method("setTextFieldString", "(" + kString + ")V",
               [](H& h, const HostArgs& a) { h.m_textField.setText(arg(a, 0)); }),
        method("getTextFieldString", "()" + kString, [](H& h, const HostArgs&) { return h.m_textField.getText(); }),
        method("deleteKeyboard", "()V", [](H& h, const HostArgs&) { h.m_textField.deleteKeyboard(); }),
        method("sendScreen", "(" + kString + ")V",
               [](H& h, const HostArgs& a) { h.m_analytics.sendScreen(arg(a, 0)); }),
        method("sendEvent", "(" + kString + kString + kString + ")V",
               [](H& h, const HostArgs& a) { h.m_analytics.sendEvent(arg(a, 0), arg(a, 1), arg(a, 2)); }),
        method("getVerString", "()" + kString, [](H&, const HostArgs&) { return std::string(SPROUT_VERSION); }),

        method("onInitNotification", "()V", [](H& h, const HostArgs&) { h.m_notifications.initialize(); }),
        method(
            "onRegisterNotificationOnce", "(D" + kString + "I)V",
            [](H& h, const HostArgs& a) { h.m_notifications.registerOnce(argDouble(a, 0), arg(a, 1), argInt(a, 2)); }),
        // The game passes how many ids it thinks it used; the host knows what it scheduled and cancels all of it.
        method("onCancelAll", "(I)V", [](H& h, const HostArgs&) { h.m_notifications.cancelAll(); }),

        method("startAccelerometer", "()V", [](H& h, const HostArgs&) { h.m_sensors.startAccelerometer(); }),
        method(
            "isDeviceReversed", "(F)Z",
            [](H& h, const HostArgs& a) { return h.m_sensors.isDeviceReversed(static_cast<float>(argDouble(a, 0))); }),
        method("isDeviceShaked", "(F)Z",
               [](H& h, const HostArgs& a) { return h.m_sensors.isDeviceShaked(static_cast<float>(argDouble(a, 0))); }),
        method("getBatteryLevel", "()F", [](H& h, const HostArgs&) { return h.m_sensors.getBatteryLevel(); }),
        method("isNetworkNotReachable", "()Z",
               [](H& h, const HostArgs&) { return h.m_sensors.isNetworkNotReachable(); }),
        method("getBrightnessLevel", "()F", [](H& h, const HostArgs&) { return h.m_sensors.getBrightnessLevel(); }),
        method("isSoundVolumeMax", "()Z", [](H& h, const HostArgs&) { return h.m_sensors.isSoundVolumeMax(); }),

        // Ranking: to the service that answers.
        method("presentRanking", "()V", [](H& h, const HostArgs&) { h.getActiveRanking().presentRanking(); }),
        method("updateUserName", "(" + kString + ")V",
               [](H& h, const HostArgs& a) { h.getActiveRanking().updateUserName(arg(a, 0)); }),
        method("getRankingList", "()V", [](H& h, const HostArgs&) { h.getActiveRanking().getRankingList(); }),
        method("sendRanking", "(" + kString + "J)V",
               [](H& h, const HostArgs& a) { h.getActiveRanking().sendRanking(arg(a, 0), argInt64(a, 1)); }),
        method("getRankingDetail", "(" + kString + "I)V",
               [](H& h, const HostArgs& a) { h.getActiveRanking().getRankingDetail(arg(a, 0), argInt(a, 1)); }),
        // The device's own service answers by the device clock and needs the events' periods; the service for many
        // players has its own and ignores them.
        method("setRankingEvents", "(" + kString + ")V",
               [](H& h, const HostArgs& a) { h.getActiveRanking().setEvents(arg(a, 0)); }),

        method(
            "onShareTwitter", "(" + kString + kString + ")V",
            [](H& h, const HostArgs& a) { h.m_share.share(ShareService::kNetwork::kTwitter, arg(a, 0), arg(a, 1)); }),
        method(
            "onShareFacebook", "(" + kString + kString + ")V",
            [](H& h, const HostArgs& a) { h.m_share.share(ShareService::kNetwork::kFacebook, arg(a, 0), arg(a, 1)); }),
        method("onSaveImageToPhotos", "(" + kString + ")V",
               [](H& h, const HostArgs& a) { h.m_share.saveImageToPhotos(arg(a, 0)); }),
        method("showAdstirVideo", "()V", [](H& h, const HostArgs&) { h.m_video.show(); }),

        method("amoadRegisterInterstitialAd", "(" + kString + ")V",
               [](H& h, const HostArgs& a) { h.m_ads.registerInterstitialAd(arg(a, 0)); }),
        method("amoadRegisterInlineAd", "(" + kString + "IIIIII)V",
               [](H& h, const HostArgs& a) {
                   h.m_ads.registerInlineAd(
                       {arg(a, 0), argInt(a, 1), argInt(a, 2), argInt(a, 3), argInt(a, 4), argInt(a, 5), argInt(a, 6)});
               }),
        method("amoadShow", "(" + kString + ")V", [](H& h, const HostArgs& a) { h.m_ads.showInlineAd(arg(a, 0)); }),
        method("amoadShowInterstitialAd", "(" + kString + ")V",
               [](H& h, const HostArgs& a) { h.m_ads.showInterstitialAd(arg(a, 0)); }),
        method("imobileRegisterSpotFullScreen", "(" + kString + kString + kString + ")V",
               [](H& h, const HostArgs& a) { h.m_ads.registerSpotFullScreen(arg(a, 0), arg(a, 1), arg(a, 2)); }),
        method("imobileShow", "(" + kString + ")V", [](H& h, const HostArgs& a) { h.m_ads.showSpot(arg(a, 0)); }),
    };
    return methods;
}

void DesktopHost::registerAll() {
    auto& bridge = HostBridge::getInstance();
    for (const Method& m : getMethods()) {
        bridge.registerMethod(SPROUT_HOST_CLASS, m.name, m.signature,
                              [this, &m](const HostArgs& args) { return m.call(*this, args); });
    }
    m_registered = true;
}

void DesktopHost::unregisterAll() {
    if (!m_registered) return;
    auto& bridge = HostBridge::getInstance();
    for (const auto& m : getMethods()) bridge.unregisterMethod(SPROUT_HOST_CLASS, m.name, m.signature);
    m_registered = false;
}

}  // namespace host
