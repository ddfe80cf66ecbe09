// SceneFlags: the transient state scenes, popups and utils hand to each other, never stored: which scene runs, a
// fever asked for or reserved, a laboratory grade-up waiting to be shown, the rewarded video's progress, the last
// interstitials, the device-clock check's verdict, and the beat-matching intervals of the spray button.
//
// A never-destroyed singleton, fresh at every start (GameManager::resetForTesting drops it with the game state; the
// clock check's flags are cleared by GameManager::initialize). Engine thread only; no locks.
#pragma once

#include <vector>

#include "rules/RulesContext.h"
#include "util/TimeUtil.h"

// The game's screens: what SceneFlags holds as the current one and what the scenes move between. SceneFlags and
// SceneVex both derive from it, so either names them (SceneFlags::kSceneMain, SceneVex::kSceneMain).
struct SceneTypes {
    enum kSceneType {
        kSceneNone = 0,
        kSceneBook = 1,
        kSceneDebug = 2,
        kSceneLabo = 3,
        kSceneMain = 5,
        kSceneRanking = 6,
        kSceneRecord = 7,
    };
};

class SceneFlags : public SceneTypes {
public:
    static SceneFlags* getInstance();
    // Drops the instance, so the next getInstance starts as a fresh process would (tests; invalidates pointers).
    static void resetForTesting();

    int getCurrentSceneType() const { return m_currentSceneType; }
    void setCurrentSceneType(int v) { m_currentSceneType = v; }
    bool getFeverReserved() const { return m_fever.reserved; }
    void setFeverReserved(bool v) { m_fever.reserved = v; }
    bool getFeverRequested() const { return m_fever.requested; }
    void setFeverRequested(bool v) { m_fever.requested = v; }
    // A pull won the fever and its request waits for "delayStartFever"; not counted yet.
    bool getFeverHeld() const { return m_fever.held; }
    void setFeverHeld(bool v) { m_fever.held = v; }
    // The three flags together, as the field's rules are handed them.
    Rules::FeverFlags& getFeverFlags() { return m_fever; }
    bool getLaboGradeUpPending() const { return m_laboGradeUpPending; }
    void setLaboGradeUpPending(bool v) { m_laboGradeUpPending = v; }
    bool getIsVideoLoadFinished() const { return m_isVideoLoadFinished; }
    void setIsVideoLoadFinished(bool v) { m_isVideoLoadFinished = v; }
    bool getIsVideoError() const { return m_isVideoError; }
    void setIsVideoError(bool v) { m_isVideoError = v; }
    bool getIsVideoPlaying() const { return m_isVideoPlaying; }
    void setIsVideoPlaying(bool v) { m_isVideoPlaying = v; }
    bool getIsVideoRewarded() const { return m_isVideoRewarded; }
    void setIsVideoRewarded(bool v) { m_isVideoRewarded = v; }
    bool getIsVideoNotRewarded() const { return m_isVideoNotRewarded; }
    void setIsVideoNotRewarded(bool v) { m_isVideoNotRewarded = v; }
    long getLastInterstitialTime() const { return m_lastInterstitialTime; }
    void setLastInterstitialTime(long v) { m_lastInterstitialTime = v; }
    long getLastSprayInterstitialTime() const { return m_lastSprayInterstitialTime; }
    void setLastSprayInterstitialTime(long v) { m_lastSprayInterstitialTime = v; }
    // The device-clock check: whether it has finished, and whether the clock agreed with the server.
    // (The clock check keeps both: VDUtil::TimeUtil.)
    bool getIsTimeVerified() const { return VDUtil::TimeUtil::hasServerAnswered(); }
    void setIsTimeVerified(bool v) { VDUtil::TimeUtil::setServerAnswered(v); }
    bool getIsTimeConsistent() const { return VDUtil::TimeUtil::getLastVerdict(); }
    void setIsTimeConsistent(bool v) { VDUtil::TimeUtil::setLastVerdict(v); }
    std::vector<float>& getRecentPushIntervals() { return m_recentPushIntervals; }
    std::vector<float>& getBeatIntervals() { return m_beatIntervals; }
    bool getBeatMatching() const { return m_beatMatching; }
    void setBeatMatching(bool v) { m_beatMatching = v; }

private:
    SceneFlags() = default;
    SceneFlags(const SceneFlags&) = delete;
    SceneFlags& operator=(const SceneFlags&) = delete;

    static SceneFlags* m_mySingleton;

    int m_currentSceneType = 0;
    Rules::FeverFlags m_fever;
    bool m_laboGradeUpPending = false;
    bool m_isVideoLoadFinished = false;
    bool m_isVideoError = false;
    bool m_isVideoPlaying = false;
    bool m_isVideoRewarded = false;
    bool m_isVideoNotRewarded = false;
    long m_lastInterstitialTime = 0;
    long m_lastSprayInterstitialTime = 0;
    std::vector<float> m_recentPushIntervals;
    std::vector<float> m_beatIntervals;
    bool m_beatMatching = false;
};
