// RankingService: what the desktop's ranking host methods ask of a ranking service, whichever one answers: the
// local file service of one device (LocalRankingService) or the service for many players (RemoteRankingService).
// DesktopHost holds one of each kind it has and sends every ranking host method to the one that answers, through
// this interface only.
//
// Requests are made on the engine thread and return at once. Every answer of a request that has one comes later,
// through the answer callbacks the service was made with, with the ticket the game sent the request with (so the
// game hands it to the caller that asked) and a JSON text in the game's formats (the formats are in
// LocalRankingService.h; the service for many players answers in the same ones). Where an answer is produced
// (the host's service thread, the engine thread) is the implementation's; the callbacks must accept either.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace host {

class RankingService {
public:
    // The game's number for one request, given back with its answer.
    using Ticket = int64_t;
    using Answer = std::function<void(Ticket ticket, std::string text)>;
    struct Answers {
        Answer sendRanking;
        Answer rankingList;
        Answer rankingDetail;
        // The service's own ranking screen as a page on this device, its absolute path (a service whose screen is
        // an address opens it itself and never calls this).
        std::function<void(std::string)> present;
        // The service refused this machine's token (the game was moved to another machine): the player is told
        // once, and the game plays on unranked.
        std::function<void()> revoked;
    };

    virtual ~RankingService() = default;

    // The service's own ranking screen.
    virtual void presentRanking() = 0;
    // The player's display name at the service.
    virtual void updateUserName(const std::string& name) = 0;
    // The player's place in every ranking: answered through Answers::rankingList.
    virtual void getRankingList(Ticket ticket) = 0;
    // A score for one ranking: answered through Answers::sendRanking, every time (an error is an answer too).
    virtual void sendRanking(Ticket ticket, const std::string& rankingId, int64_t score) = 0;
    // The top `limit` rows of one ranking: answered through Answers::rankingDetail.
    virtual void getRankingDetail(Ticket ticket, const std::string& rankingId, int limit) = 0;
    // The events' periods as the game knows them, {"events":[{"id":"ID","start":S,"end":E,"resultsEnd":R}]}, for a
    // service without a clock or catalogue of its own; a service that knows its events ignores them.
    virtual void setEvents(const std::string& events) = 0;
};

}  // namespace host
