// NativeExt::LobiNativeBridge: the game side of the host's ranking service.
//
// Requests go to static methods of the host class through engine::HostBridge; answers come back later through the
// native callbacks cbSendRanking / cbGetRankingList / cbGetRankingDetail, which the application's native entry
// points call on the engine thread. One callback is pending per request kind: a new request of a kind replaces the
// pending callback of that kind, so an older request gets no answer. With no host method registered a request does
// nothing and its callback is never called, except sendRanking, whose callers wait for its completion only: without
// a host method it completes at once (the answer text means nothing). Engine thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace NativeExt {

class LobiNativeBridge {
public:
    using AnswerCallback = std::function<void(const std::string& text)>;

    // The service's own ranking screen.
    static void presentRanking();
    // The player's display name at the service.
    static void updateUserName(const std::string& name);
    // The player's places in every ranking; answered through cbGetRankingList with a JSON text.
    static void getRankingList(AnswerCallback callback);
    // Sends a score; answered through cbSendRanking (the text is not interpreted).
    static void sendRanking(const std::string& lobiId, int score, AnswerCallback callback);
    // The top `limit` rows of one ranking; answered through cbGetRankingDetail with a JSON text.
    static void getRankingDetail(const std::string& lobiId, int limit, AnswerCallback callback);
    // The events' periods (RankingManager::describeEvents), for a host whose service has no clock or catalogue of its
    // own (the desktop's, which answers by the device clock); a service that knows its events ignores it.
    static void setRankingEvents(const std::string& events);

    // Answers: each runs the pending callback of its kind once, if any.
    static void cbSendRanking(const std::string& text);
    static void cbGetRankingList(const std::string& text);
    static void cbGetRankingDetail(const std::string& text);

    // Whether a callback of each kind is pending (tests, diagnostics).
    static bool hasPendingSendRanking();
    static bool hasPendingGetRankingList();
    static bool hasPendingGetRankingDetail();
    // Drops every pending callback (a new game session in tests).
    static void clearPending();

private:
    static AnswerCallback _sendRankingCB;
    static AnswerCallback _getRankingListCB;
    static AnswerCallback _getRankingDetailCB;
};

}  // namespace NativeExt
