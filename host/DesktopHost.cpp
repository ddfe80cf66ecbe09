#include "DesktopHost.h"

#include "HostMethods.h"
#include "InstallLayout.h"
#include "NativeCallbacks.h"
#include "SproutSettings.h"

#include "GameApplication.h"

#include "engine/EngineThreadQueue.h"
#include "engine/HostBridge.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"

#include <nlohmann/json.hpp>

#include <chrono>

namespace host {

using engine::HostArgs;
using engine::HostBridge;
using engine::HostValue;

namespace {

// A table entry: the game's declaration of the method (HostMethods.h), and what the desktop does for it, a body
// taking this host and then exactly the declared arguments and answering the declared type (else this does not
// compile). Name and signature are the declaration's.
template <class R, class... Args, class F>
DesktopHost::Method method(const engine::HostMethod<R(Args...)>& declared, F body) {
    static_assert(engine::HostMethod<R(Args...)>::template kFits<F, DesktopHost&>,
                  "a host method's body takes the host and the declared arguments and answers the declared type");
    return {declared.getName(), declared.getSignature(), [body](DesktopHost& host, const HostArgs& args) {
                return engine::HostMethod<R(Args...)>::apply(args,
                                                             [&](Args... values) { return body(host, values...); });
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
    return {[](int64_t ticket, std::string s) { NativeCallbacks::cbSendRanking(ticket, std::move(s)); },
            [](int64_t ticket, std::string s) { NativeCallbacks::cbGetRankingList(ticket, std::move(s)); },
            [](int64_t ticket, std::string s) { NativeCallbacks::cbGetRankingDetail(ticket, std::move(s)); },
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
        RankingService::Answers answers = rankingAnswers(m_browser);
        // This machine's game was moved to another: the player hears it once.
        answers.revoked = [this] { m_messageBox.show(RemoteRankingService::kRevokedText); };
        m_remoteRanking = std::make_unique<RemoteRankingService>(std::move(ranking), m_browser, std::move(answers));
    }
}

DesktopHost::~DesktopHost() {
    // The source's closure captures this and uses m_thread, so it has to leave the queue while the
    // members are still alive. The same holds for the bridge closures removed next.
    engine::EngineThreadQueue::getInstance().removeAnswerSource(m_answerSource);
    unregisterAll();
}

// Alternates between running queued work and waiting for transfers until the remote ranking
// service has no request in flight or the time is up. With only the local service it returns at
// once.
void DesktopHost::finishNetworkWork(double seconds) {
    if (!m_remoteRanking) return;
    // The steady clock keeps the limit independent of changes to the wall-clock time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (m_remoteRanking->hasRequestsInFlight()) {
        // The deadline is tested once a round, before any work, so a limit of 0 gives up
        // immediately if a request is in flight, while a round already begun is finished even when
        // it passes the limit.
        if (std::chrono::steady_clock::now() >= deadline) {
            engine::Log::warning("ranking: answers still on their way at exit are given up");
            return;
        }
        // Each round first runs what is queued for the engine thread, then lets the service thread
        // settle, then gives the transfers a short wait. Handling one answer can send a follow-up
        // request, for example a score that waited for a registration, so the loop condition is
        // asked again after each round.
        engine::EngineThreadQueue::getInstance().drain();
        waitIdle();
        engine::HttpClient::getInstance()->waitForTransfers(0.01);
    }
    // The last answer may have left work in the queue after the loop's final drain; this runs it.
    // The timeout path returns before reaching here.
    engine::EngineThreadQueue::getInstance().drain();
}

const std::vector<DesktopHost::Method>& DesktopHost::getMethods() {
    using H = DesktopHost;
    namespace M = HostMethods;
    using S = const std::string&;
    static const std::vector<Method> methods = {
        method(M::onLaunchBrowser,
               [](H& h, S url) {
                   // A click on one of our own native ads is counted here, then its page opens.
                   h.m_browser.open(h.m_ads.resolveNativeAdClick(url));
               }),
        method(M::showMsg, [](H& h, S text) { h.m_messageBox.show(text); }),
        method(M::initTextField,
               [](H& h, float x, float y, float width, float height, S text) {
                   h.m_textField.init({x, y, width, height}, text);
               }),
        method(M::setTextFieldFrame,
               [](H& h, float x, float y, float width, float height) {
                   h.m_textField.setFrame({x, y, width, height});
               }),
        method(M::setTextFieldVisible, [](H& h, bool visible) { h.m_textField.setVisible(visible); }),
        method(M::setTextFieldString, [](H& h, S text) { h.m_textField.setText(text); }),
        method(M::getTextFieldString, [](H& h) { return h.m_textField.getText(); }),
        method(M::deleteKeyboard, [](H& h) { h.m_textField.deleteKeyboard(); }),
        method(M::sendScreen, [](H& h, S name) { h.m_analytics.sendScreen(name); }),
        method(M::sendEvent,
               [](H& h, S category, S action, S label) { h.m_analytics.sendEvent(category, action, label); }),
        method(M::getVerString, [](H&) { return std::string(SPROUT_VERSION); }),

        method(M::onInitNotification, [](H& h) { h.m_notifications.initialize(); }),
        method(M::onRegisterNotificationOnce, [](H& h, double seconds, S message,
                                                 int32_t id) { h.m_notifications.registerOnce(seconds, message, id); }),
        // The game passes how many ids it thinks it used; the host knows what it scheduled and cancels all of it.
        method(M::onCancelAll, [](H& h, int32_t) { h.m_notifications.cancelAll(); }),

        method(M::startAccelerometer, [](H& h) { h.m_sensors.startAccelerometer(); }),
        method(M::isDeviceReversed, [](H& h, float threshold) { return h.m_sensors.isDeviceReversed(threshold); }),
        method(M::isDeviceShaked, [](H& h, float threshold) { return h.m_sensors.isDeviceShaked(threshold); }),
        method(M::getBatteryLevel, [](H& h) { return h.m_sensors.getBatteryLevel(); }),
        method(M::isNetworkNotReachable, [](H& h) { return h.m_sensors.isNetworkNotReachable(); }),
        method(M::getBrightnessLevel, [](H& h) { return h.m_sensors.getBrightnessLevel(); }),
        method(M::isSoundVolumeMax, [](H& h) { return h.m_sensors.isSoundVolumeMax(); }),

        // Ranking: to the service that answers, each answer with its request's ticket.
        method(M::presentRanking, [](H& h) { h.getActiveRanking().presentRanking(); }),
        method(M::updateUserName, [](H& h, S name) { h.getActiveRanking().updateUserName(name); }),
        method(M::getRankingList, [](H& h, int64_t ticket) { h.getActiveRanking().getRankingList(ticket); }),
        method(M::sendRanking, [](H& h, int64_t ticket, S rankingId,
                                  int64_t score) { h.getActiveRanking().sendRanking(ticket, rankingId, score); }),
        method(M::getRankingDetail,
               [](H& h, int64_t ticket, S rankingId, int32_t limit) {
                   h.getActiveRanking().getRankingDetail(ticket, rankingId, limit);
               }),
        // The device's own service answers by the device clock and needs the events' periods; the service for many
        // players has its own and ignores them.
        method(M::setRankingEvents, [](H& h, S events) { h.getActiveRanking().setEvents(events); }),

        // Data transfers go through the ranking service for many players; the device's own service has none.
        method(M::isTransferAvailable, [](H& h) { return h.m_remoteRanking != nullptr; }),
        method(M::issueTransfer, [](H& h, S password) { h.issueTransfer(password); }),
        method(M::restoreTransfer, [](H& h, S transferId, S password) { h.restoreTransfer(transferId, password); }),

        method(M::onShareTwitter,
               [](H& h, S text, S image) { h.m_share.share(ShareService::kNetwork::kTwitter, text, image); }),
        method(M::onShareFacebook,
               [](H& h, S text, S image) { h.m_share.share(ShareService::kNetwork::kFacebook, text, image); }),
        method(M::onSaveImageToPhotos, [](H& h, S image) { h.m_share.saveImageToPhotos(image); }),
        method(M::showAdstirVideo, [](H& h) { h.m_video.show(); }),

        method(M::amoadRegisterInterstitialAd, [](H& h, S spaceId) { h.m_ads.registerInterstitialAd(spaceId); }),
        method(M::amoadRegisterInlineAd,
               [](H& h, S spaceId, int32_t adSize, int32_t horizontal, int32_t vertical, int32_t adjust, int32_t x,
                  int32_t y) {
                   h.m_ads.registerInlineAd({spaceId, adSize, horizontal, vertical, adjust, x, y});
               }),
        method(M::amoadShow, [](H& h, S spaceId) { h.m_ads.showInlineAd(spaceId); }),
        method(M::amoadShowInterstitialAd, [](H& h, S spaceId) { h.m_ads.showInterstitialAd(spaceId); }),
        method(M::imobileRegisterSpotFullScreen,
               [](H& h, S publisherId, S mediaId, S spotId) {
                   h.m_ads.registerSpotFullScreen(publisherId, mediaId, spotId);
               }),
        method(M::imobileShow, [](H& h, S spotId) { h.m_ads.showSpot(spotId); }),
    };
    return methods;
}

namespace {
std::string transferAnswerText(const RemoteRankingService::TransferAnswer& answer) {
    nlohmann::json out = {{"result", answer.ok ? "ok" : "error"}};
    if (answer.ok && !answer.transferId.empty()) {
        out["transferId"] = answer.transferId;
        out["expires"] = answer.expires;
    }
    if (!answer.ok) out["message"] = answer.message;
    return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
}  // namespace

void DesktopHost::issueTransfer(const std::string& password) {
    RemoteRankingService::TransferAnswer unavailable;
    unavailable.message = kTransferUnavailableText;
    if (!m_remoteRanking) {
        NativeCallbacks::cbTransfer(transferAnswerText(unavailable));
        return;
    }
    // The game saved before it asked: what travels is the save as it is on disk now.
    std::string why;
    const auto archive = GameApplication::buildTransferArchive(m_config.writableDir, &why);
    if (!archive) {
        engine::Log::error("transfer: the save cannot be sent: %s", why.c_str());
        unavailable.message = kTransferNoSaveText;
        NativeCallbacks::cbTransfer(transferAnswerText(unavailable));
        return;
    }
    m_remoteRanking->issueTransfer(*archive, password, [](const RemoteRankingService::TransferAnswer& answer) {
        if (!answer.ok) engine::Log::warning("transfer: not issued: %s", answer.detail.c_str());
        NativeCallbacks::cbTransfer(transferAnswerText(answer));
    });
}

void DesktopHost::restoreTransfer(const std::string& transferId, const std::string& password) {
    if (!m_remoteRanking) {
        RemoteRankingService::TransferAnswer unavailable;
        unavailable.message = kTransferUnavailableText;
        NativeCallbacks::cbTransfer(transferAnswerText(unavailable));
        return;
    }
    m_remoteRanking->restoreTransfer(transferId, password, [](const RemoteRankingService::TransferAnswer& answer) {
        if (!answer.ok) engine::Log::warning("transfer: not restored: %s", answer.detail.c_str());
        NativeCallbacks::cbTransfer(transferAnswerText(answer));
    });
}

// Publishes the table under the host class name. The closures keep a raw pointer to this host, so
// they must be unregistered before it is destroyed.
void DesktopHost::registerAll() {
    auto& bridge = HostBridge::getInstance();
    for (const Method& m : getMethods()) {
        // m refers to an element of the static table, not to a copy made by the loop, so capturing
        // it by reference remains valid after the loop ends.
        bridge.registerMethod(SPROUT_HOST_CLASS, m.name, m.signature,
                              [this, &m](const HostArgs& args) { return m.call(*this, args); });
    }
    m_registered = true;
}

void DesktopHost::unregisterAll() {
    // The flag makes a repeated call harmless, such as the destructor running after an explicit
    // unregisterAll. It also keeps a host that never registered from removing entries another host
    // placed under the same names and signatures.
    if (!m_registered) return;
    auto& bridge = HostBridge::getInstance();
    // Removal uses the same class, name and signature as registration, so the two loops must keep
    // building the same key.
    for (const auto& m : getMethods()) bridge.unregisterMethod(SPROUT_HOST_CLASS, m.name, m.signature);
    m_registered = false;
}

}  // namespace host
