// NativeExt::LobiNativeBridge: the game side of the host's ranking service.
//
// Requests go to the host's ranking methods (HostMethods.h); answers come back later through the native callbacks
// cbSendRanking / cbGetRankingList / cbGetRankingDetail, which the application's native entry points call on the
// engine thread. Every request that is answered gets a ticket of its own, sent with it and given back with its
// answer, so an answer reaches the caller that asked, once, however many requests of a kind are out at a time and
// in whatever order the host answers them; an answer with a ticket that is not pending (answered already, or never
// handed out) is dropped. With no host method registered a request does nothing and its callback is never called,
// except sendRanking, whose callers wait for its completion only: without a host method it completes at once (the
// answer text means nothing). Engine thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace NativeExt {

class LobiNativeBridge {
public:
    using AnswerCallback = std::function<void(const std::string& text)>;
    // Handed out from 1 up, one per request that is answered.
    using Ticket = int64_t;

    // The service's own ranking screen.
    static void presentRanking();
    // The player's display name at the service.
    static void updateUserName(const std::string& name);
    // The player's places in every ranking; answered through cbGetRankingList with a JSON text.
    static Ticket getRankingList(AnswerCallback callback);
    // Sends a score; answered through cbSendRanking (the text is not interpreted).
    static Ticket sendRanking(const std::string& lobiId, int score, AnswerCallback callback);
    // The top `limit` rows of one ranking; answered through cbGetRankingDetail with a JSON text.
    static Ticket getRankingDetail(const std::string& lobiId, int limit, AnswerCallback callback);
    // The events' periods (RankingManager::describeEvents), for a host whose service has no clock or catalogue of its
    // own (the desktop's, which answers by the device clock); a service that knows its events ignores it.
    static void setRankingEvents(const std::string& events);

    // Answers: each runs the callback of its ticket once, if it is pending.
    static void cbSendRanking(Ticket ticket, const std::string& text);
    static void cbGetRankingList(Ticket ticket, const std::string& text);
    static void cbGetRankingDetail(Ticket ticket, const std::string& text);

    // Whether a request of each kind waits for its answer (tests, diagnostics).
    static bool hasPendingSendRanking();
    static bool hasPendingGetRankingList();
    static bool hasPendingGetRankingDetail();
    // The ticket handed out last, 0 before the first (tests, diagnostics).
    static Ticket getLastTicket() { return _lastTicket; }
    // Drops every pending callback (a new game session in tests).
    static void clearPending();

private:
    using Pending = std::map<Ticket, AnswerCallback>;

    static Ticket ask(Pending& pending, AnswerCallback callback);
    static void answer(Pending& pending, Ticket ticket, const std::string& text);

    static Ticket _lastTicket;
    static Pending _sendRankingCB;
    static Pending _getRankingListCB;
    static Pending _getRankingDetailCB;
};

}  // namespace NativeExt
