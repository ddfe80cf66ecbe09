#include "RewardedVideoPlayer.h"

#include "ServiceThread.h"

#include "engine/EngineThreadQueue.h"
#include "engine/Log.h"

namespace host {

RewardedVideoPlayer::RewardedVideoPlayer(ServiceThread& thread, std::function<void(int)> answer,
                                         std::function<bool()> canLoad, double playSeconds)
    : m_thread(thread), m_answer(std::move(answer)), m_canLoad(std::move(canLoad)), m_playSeconds(playSeconds) {}

void RewardedVideoPlayer::show() {
    auto send = [this](int code) {
        if (m_answer) m_answer(code);
    };
    if (m_canLoad && !m_canLoad()) {
        engine::Log::info("video: no video can be loaded without a network");
        m_thread.post([send] { send(kLoadFailed); });
        return;
    }
    if (m_playing.exchange(true)) {
        m_thread.post([send] { send(kStartFailed); });
        return;
    }
    const unsigned generation = ++m_generation;
    engine::Log::info("video: playing for %.1f s", m_playSeconds);
    if (m_screen && m_screen->start) m_screen->start(m_playSeconds);
    m_thread.post([send] {
        send(kLoaded);
        send(kStarted);
    });
    m_thread.post(
        [this, send, generation, screen = m_screen] {
            if (m_generation.load() != generation || !m_playing.load()) return;
            m_playing.store(false);
            engine::Log::info("video: finished");
            // The screen goes on the frame the game hears of the end, just before it does.
            if (screen && screen->stop) engine::EngineThreadQueue::getInstance().post([screen] { screen->stop(); });
            send(kFinished);
            send(kReward);
        },
        m_playSeconds);
}

void RewardedVideoPlayer::cancel() {
    if (!m_playing.exchange(false)) return;
    ++m_generation;
    engine::Log::info("video: stopped early");
    if (m_screen && m_screen->stop) m_screen->stop();
    m_thread.post([this] {
        if (m_answer) m_answer(kRewardCanceled);
    });
}

}  // namespace host
