// LocalRankingService: the ranking service of one desktop (a RankingService), kept in "ranking.json" in the
// writable directory:
//   {"userName":"...","rankings":{"<ranking id>":[{"name":"...","score":12,"self":true}, ...]}}
// The player's entry carries "self"; other entries (players merged in by hand, a shared file) are ranked with it.
// A sent score keeps the best of the stored and the sent value, as ranking services do.
//
// Requests come from the game on the engine thread and return at once; each answer is produced on the host's
// service thread and handed to the answer callbacks (the game's native callbacks), in the formats the game reads,
// the same as the ranking service's for many players:
//   list:   {"now":"T","rankings":[{"ranking":{"id":"ID"},"order":{"rank":"1","name":"N","score":"12"},
//            "phase":"running"}]}  (order {} if none)
//   detail: {"ranking":{"id":"ID"},"orders":[{"rank":"1","name":"N","score":"12"}, ...],"now":"T","phase":"..."}
//   send:   {"result":"ok","ranking":{"id":"ID"},"score":"12","now":"T","phase":"..."}
// "now" is the device clock (this service has no other) and "phase" where the event stands by it: "upcoming" before
// its start, "running" to its end, "results" until its results period ends, "over" after. The periods are the
// game's (setEvents, from its catalogue); an event it has not named gets no phase, and so no result.
// Ranks are competition ranks: equal scores share a rank. Owns the file; state is read and written per request on
// the service thread, so requests never race.
//
// The service's own ranking screen is a page, "ranking.html" in the writable directory, written afresh on each
// presentRanking from the stored rankings (every name escaped) and handed to `present` as its absolute path. A name
// the game sets loses control characters and is cut to kMaxNameCharacters; a name with nothing left keeps the old.
#pragma once

#include "RankingService.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace host {

class ServiceThread;

class LocalRankingService final : public RankingService {
public:
    // Answers::present gets the page's absolute path.
    LocalRankingService(std::string writableDir, ServiceThread& thread, Answers answers);

    void presentRanking() override;
    void updateUserName(const std::string& name) override;
    void getRankingList(Ticket ticket) override;
    void sendRanking(Ticket ticket, const std::string& rankingId, int64_t score) override;
    void getRankingDetail(Ticket ticket, const std::string& rankingId, int limit) override;
    // Seconds since the epoch. A malformed document or entry is logged and left out; the rest replaces what was set.
    void setEvents(const std::string& events) override;
    // Where an event stands at `now` by the periods set (empty for an event not set).
    struct Period {
        int64_t start = 0, end = 0, resultsEnd = 0;
    };
    static std::string phaseAt(const Period& period, int64_t now);

    const std::string& getPath() const { return m_path; }
    const std::string& getPagePath() const { return m_pagePath; }

    static constexpr const char* kDefaultUserName = "プレイヤー";
    static constexpr const char* kPageFile = "ranking.html";
    static constexpr std::size_t kMaxNameCharacters = 64;

    // The page of the stored rankings (the document of "ranking.json"), as presentRanking writes it.
    static std::string renderPage(const std::string& storeText);
    // A name as the service keeps it; empty when nothing is left of it.
    static std::string cleanName(const std::string& name);

private:
    std::string m_path;
    std::string m_pagePath;
    ServiceThread& m_thread;
    Answers m_answers;
    std::map<std::string, Period> m_events;  // service thread only
};

}  // namespace host
