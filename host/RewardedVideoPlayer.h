// RewardedVideoPlayer: the rewarded video of the desktop. A video plays for its length in game time and reports
// its progress to the game with the codes it knows, in their order:
//   100 loaded, 102 started, then after the playing time 104 finished and 105 reward;
//   106 instead of 104/105 when the player stops it early (cancel());
//   101 when no video can be loaded (the network is not reachable), 103 when one is asked for while another plays.
// Codes are answered from the host's service thread. In a window a screen shows the video (setScreen: the house
// video of the host overlay): it starts with the video and stops on the frame the finish codes reach the game, or
// at once when the video is stopped early; headless there is no screen and only the codes tell of the video.
// Owns the playing state. Engine thread calls.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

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

    // What shows the video: `start` with its length when it begins, `stop` when it ends or is stopped.
    struct Screen {
        std::function<void(double seconds)> start;
        std::function<void()> stop;
    };
    void setScreen(Screen screen) { m_screen = std::make_shared<Screen>(std::move(screen)); }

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
    // Shared with the engine-thread task that stops the screen at the end (it may run after a new screen is set).
    std::shared_ptr<Screen> m_screen;
};

}  // namespace host
