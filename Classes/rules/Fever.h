// Fever: the timed period in which every hole drinks at the fever rate, and the chance of one on each pull.
//
// State 0 none, 1 running, 2 ending (for kClosingSeconds, while the fever's closing shows; growth waits). The state and the remaining
// seconds live here, so a fever in progress is lost when the field scene goes; the request and reservation flags
// and the counters are the context's (the fever flags the scenes share, the player's status row). The effective random-fever probability and interval are fixed when the
// object is made ("randomFeverProbability" / "randomFeverInterval", or the first fever condition in period).
// Engine thread only.
#pragma once

#include "rules/RulesContext.h"

class Fever {
public:
    enum kFeverState { kFeverNone = 0, kFeverRunning = 1, kFeverEnding = 2 };
    // How long a fever takes to close: the field scene's closing animation ("end_in" of the fever effect, 29
    // frames at 30 a second) lasts as long. The field counts it on the scene and headless alike, so a fever
    // pauses growth for the same time wherever the rules run.
    static constexpr float kClosingSeconds = 29.0f / 30.0f;

    explicit Fever(const Rules::Context& context);
    Fever(const Fever&) = delete;
    Fever& operator=(const Fever&) = delete;

    int getState() const { return m_state; }
    float getRemaining() const { return m_remaining; }
    // Seconds of a whole fever ("feverTime" is in milliseconds).
    float getDuration() const;
    int getProbability() const { return m_probability; }
    int getInterval() const { return m_interval; }

    // Asked on every pull of a mature sprout, before the pull is applied. Rolls the chance. A request that
    // waits for its delay counts as requested, so the pulls right behind the winning one ask for nothing.
    bool canStartFever() const;
    // A pull won the chance: its request comes "delayStartFever" seconds later (requestDueFever). The request is
    // saved as held at once, so a kill inside the delay does not lose the fever.
    void holdRequest();
    bool isRequestPending() const { return m_requestPending; }
    // The held request comes due: the fever is requested and counted, unless a fever already runs or is asked
    // for (one started by a share reward meanwhile): then that fever is the one the pull asked for, and asking
    // again would start a second right after it, inside "randomFeverInterval".
    void requestDueFever();
    // A held request left by a field that went before its delay ended (a restart after a kill, another scene):
    // asked for now, as it would have been when it came due. Called when a field starts.
    void claimHeldRequest();
    // Asks for a fever and counts it; a fever already asked for is not asked for or counted twice.
    static void requestFever(const Rules::Context& context);
    // A share reward: the fever waits for the covering popup to close.
    static void reserveFever(const Rules::Context& context);
    // The covering popup closed: a reserved fever becomes a request. True when there was one.
    static bool releaseReservedFever(const Rules::Context& context);

    void startFeverMode();
    void endFeverMode();
    // The closing animation is over: back to state 0.
    void finishEnding();
    // Time passes in a running fever.
    void consume(float seconds) { m_remaining -= seconds; }

private:
    Rules::Context m_context;
    int m_state = kFeverNone;
    float m_remaining = 0.0f;
    int m_probability = 0;
    int m_interval = 0;
    bool m_requestPending = false;
};
