// RewardedVideoPlayer: the rewarded video of the desktop. A "video" plays for a few seconds of game time and
// reports its progress to the game with the codes it knows, in their order:
//   100 loaded, 102 started, then after the playing time 104 finished and 105 reward;
//   106 instead of 104/105 when the player stops it early (cancel());
//   101 when no video can be loaded (the network is not reachable), 103 when one is asked for while another plays.
// Codes are answered from the host's service thread. Owns the playing state. Engine thread calls.
#pragma once

#include <atomic>
#include <functional>

namespace host {

class ServiceThread;

class RewardedVideoPlayer {
public:
    enum kCode {
        kLoaded = 100,
        kLoadFailed = 101,
        kStarted = 102,
        kStartFailed = 103,
        kFinished = 104,
        kReward = 105,
        kRewardCanceled = 106,
    };

    RewardedVideoPlayer(ServiceThread& thread, std::function<void(int)> answer, std::function<bool()> canLoad,
                        double playSeconds = 3.0);

    void show();
    // Stops a playing video early: no reward.
    void cancel();
    bool isPlaying() const { return m_playing.load(); }
    double getPlaySeconds() const { return m_playSeconds; }

private:
    ServiceThread& m_thread;
    std::function<void(int)> m_answer;
    std::function<bool()> m_canLoad;
    double m_playSeconds;
    std::atomic<bool> m_playing{false};
    std::atomic<unsigned> m_generation{0};
};

}  // namespace host
