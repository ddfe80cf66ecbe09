// RankingManager: the timed ranking events — which one runs, counting the event sprout's pulls, sending scores to
// the host's ranking service, asking for the player's rank and the top list, and the trophy grade of a final rank.
//
// A singleton for the process. Event periods are master-data texts in the master data's time zone; counting and
// sending happen only while the device clock is trusted (VDUtil::TimeUtil::isConsistedWithTheTime). The service is
// reached through NativeExt::LobiNativeBridge; its answers (JSON texts) are parsed here, and an answer that does
// not parse or has the wrong shape is logged and ignored, changing nothing. Callbacks run on the engine thread.
//
// The service's answers carry its own clock ("now", seconds since the epoch), which the device-clock check keeps as
// the last time a server vouched for, and each event's "phase" by that clock ("upcoming", "running", "results",
// "over"). An event's result (its trophy) is taken only from an answer whose phase for it is "results": the device
// clock only decides when to ask. The desktop's own service (no server) answers by the device clock; it learns the
// events' periods from the game (host method "setRankingEvents", sent before each request).
// Engine thread only.
#pragma once

#include <functional>
#include <map>
#include <string>

class RankingManager {
public:
    struct RankingList {
        int rank = 0;
        std::string name;
        int score = 0;
    };
    using RankingListMap = std::map<int, RankingList>;
    using RankCallback = std::function<void(int rank, const std::string& name, int score)>;
    using ListCallback = std::function<void(RankingListMap list)>;

    enum kRankingMode { kRankingRunning = 0, kRankingAfterTerm = 1, kRankingNone = 2 };
    // Where an event stands by the service's clock, as an answer's "phase" says; unknown when it says nothing valid.
    enum kEventPhase { kPhaseUnknown = 0, kPhaseUpcoming = 1, kPhaseRunning = 2, kPhaseResults = 3, kPhaseOver = 4 };
    static kEventPhase phaseFromText(const std::string& text);

    static RankingManager* getInstance();

    // First event (ascending id) in its event period with its version condition met; -1 if none.
    int getActiveRankingId() const;
    // The same over the after-event periods.
    int getAfterTermRankingId() const;
    // 0 running, 1 after-event period, 2 none.
    int getCurrentMode() const;
    // The event the ranking screens show: the running one, else the one in its after-event period; -1 for none.
    int getShownRankingId() const;
    // The application version satisfies the event's androidVersion (false for an unknown event).
    static bool canSatisfyVersion(int rankingId);
    bool canSatisfyRankingSproutCondition(int rankingId, int sproutId) const;
    bool canSatisfyRankingSendCondition(int rankingId) const;

    // Counts one pull of `sproutId` for every running event of that sprout.
    void addRankingPickCount(int sproutId);
    // Sends every running event's score; `callback` runs once when the service has answered (or at once when
    // nothing was sent).
    void sendRanking(std::function<void()> callback = {});
    // The player's place in the event; the callback is not called when the player has none or the answer is bad.
    void getRank(int rankingId, RankCallback callback);
    // The player's final place in the event, for its trophy: only from an answer whose phase for the event is
    // "results" by the service's clock. Another phase, or none, gives no callback and a log line.
    void getResult(int rankingId, RankCallback callback);
    // The events' periods as the desktop's own ranking service reads them (seconds since the epoch):
    // {"events":[{"id":"lobiId","start":S,"end":E,"resultsEnd":R}, ...]}.
    std::string describeEvents() const;
    // The event's top rows (getRankingListLimit of them), merged into lastRankingList; the callback gets a copy.
    void getRankingList(int rankingId, ListCallback callback);
    // Trophy grade 1 to 4 of a final rank, 5 for none.
    int getRankingTrophy(int rankingId, int order) const;
    void awardPrize(int rankingId, int order);
    // Time left in the event, as a message.
    std::string getRemainingTime(int rankingId) const;
    // What the main scene does with a rank answer while the event runs: a service score above the local count
    // raises the local count (true when it did); markSeen is true the first time for the event (the introduction
    // popup is then due) and records it.
    bool applyServiceScore(int rankingId, int serviceScore);
    bool markSeen(int rankingId);
    void presentRanking();
    void updateUserName(const std::string& name);

    const RankingListMap& getLastRankingList() const { return lastRankingList; }

    // Forgets the last list (tests).
    void reset();

private:
    RankingManager() = default;
    RankingManager(const RankingManager&) = delete;
    RankingManager& operator=(const RankingManager&) = delete;

    // Asks for the player's places; `forResult` takes the place only in the event's results phase.
    void askPlace(int rankingId, bool forResult, RankCallback callback);
    // Hands the events to the host's service, before each request (the catalogue may have changed since).
    void tellServiceTheEvents();

    static RankingManager* m_mySingleton;
    RankingListMap lastRankingList;
};
