#include "native/LobiNativeBridge.h"

#include "HostMethods.h"

#include <utility>

namespace NativeExt {

LobiNativeBridge::Ticket LobiNativeBridge::_lastTicket = 0;
LobiNativeBridge::Pending LobiNativeBridge::_sendRankingCB;
LobiNativeBridge::Pending LobiNativeBridge::_getRankingListCB;
LobiNativeBridge::Pending LobiNativeBridge::_getRankingDetailCB;

LobiNativeBridge::Ticket LobiNativeBridge::ask(Pending& pending, AnswerCallback callback) {
    // Stored before the request goes out: a host may answer before the call returns.
    const Ticket ticket = ++_lastTicket;
    pending.emplace(ticket, std::move(callback));
    return ticket;
}

void LobiNativeBridge::answer(Pending& pending, Ticket ticket, const std::string& text) {
    // Taken out before it runs, so a callback that asks again keeps its own new ticket.
    const auto it = pending.find(ticket);
    if (it == pending.end()) return;
    const AnswerCallback callback = std::move(it->second);
    pending.erase(it);
    if (callback) callback(text);
}

void LobiNativeBridge::presentRanking() { HostMethods::presentRanking(); }

void LobiNativeBridge::updateUserName(const std::string& name) { HostMethods::updateUserName(name); }

LobiNativeBridge::Ticket LobiNativeBridge::getRankingList(AnswerCallback callback) {
    const Ticket ticket = ask(_getRankingListCB, std::move(callback));
    bool found = false;
    HostMethods::getRankingList.call(&found, ticket);
    // Nobody will answer: nothing waits for good.
    if (!found) _getRankingListCB.erase(ticket);
    return ticket;
}

LobiNativeBridge::Ticket LobiNativeBridge::sendRanking(const std::string& lobiId, int score, AnswerCallback callback) {
    const Ticket ticket = ask(_sendRankingCB, std::move(callback));
    bool found = false;
    HostMethods::sendRanking.call(&found, ticket, lobiId, static_cast<int64_t>(score));
    // Without a ranking service nobody would ever answer, and a caller waiting to go on (the main scene's loading
    // overlay) would wait for good; the answer's text carries nothing, so answer at once.
    if (!found) cbSendRanking(ticket, std::string());
    return ticket;
}

LobiNativeBridge::Ticket LobiNativeBridge::getRankingDetail(const std::string& lobiId, int limit,
                                                            AnswerCallback callback) {
    const Ticket ticket = ask(_getRankingDetailCB, std::move(callback));
    bool found = false;
    HostMethods::getRankingDetail.call(&found, ticket, lobiId, static_cast<int32_t>(limit));
    if (!found) _getRankingDetailCB.erase(ticket);
    return ticket;
}

void LobiNativeBridge::setRankingEvents(const std::string& events) { HostMethods::setRankingEvents(events); }

void LobiNativeBridge::cbSendRanking(Ticket ticket, const std::string& text) { answer(_sendRankingCB, ticket, text); }
void LobiNativeBridge::cbGetRankingList(Ticket ticket, const std::string& text) {
    answer(_getRankingListCB, ticket, text);
}
void LobiNativeBridge::cbGetRankingDetail(Ticket ticket, const std::string& text) {
    answer(_getRankingDetailCB, ticket, text);
}

bool LobiNativeBridge::hasPendingSendRanking() { return !_sendRankingCB.empty(); }
bool LobiNativeBridge::hasPendingGetRankingList() { return !_getRankingListCB.empty(); }
bool LobiNativeBridge::hasPendingGetRankingDetail() { return !_getRankingDetailCB.empty(); }

void LobiNativeBridge::clearPending() {
    _sendRankingCB.clear();
    _getRankingListCB.clear();
    _getRankingDetailCB.clear();
}

}  // namespace NativeExt
