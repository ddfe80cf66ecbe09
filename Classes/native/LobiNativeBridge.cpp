#include "native/LobiNativeBridge.h"

#include <utility>

#include "SproutSettings.h"
#include "engine/HostBridge.h"

namespace NativeExt {
namespace {

// Takes the pending callback out of its slot before running it, so a callback that asks again (a new request of
// the same kind) keeps its own pending answer.
void answer(LobiNativeBridge::AnswerCallback& slot, const std::string& text) {
    LobiNativeBridge::AnswerCallback pending = std::move(slot);
    slot = nullptr;
    if (pending) pending(text);
}

}  // namespace

LobiNativeBridge::AnswerCallback LobiNativeBridge::_sendRankingCB;
LobiNativeBridge::AnswerCallback LobiNativeBridge::_getRankingListCB;
LobiNativeBridge::AnswerCallback LobiNativeBridge::_getRankingDetailCB;

void LobiNativeBridge::presentRanking() {
    engine::HostBridge::callStaticVoidMethod(SPROUT_HOST_CLASS, "presentRanking", "()V");
}

void LobiNativeBridge::updateUserName(const std::string& name) {
    engine::HostBridge::callStaticVoidMethod(SPROUT_HOST_CLASS, "updateUserName", "(Ljava/lang/String;)V", name);
}

void LobiNativeBridge::getRankingList(AnswerCallback callback) {
    // Stored first: a host may answer before the call returns.
    _getRankingListCB = std::move(callback);
    engine::HostBridge::callStaticVoidMethod(SPROUT_HOST_CLASS, "getRankingList", "()V");
}

void LobiNativeBridge::sendRanking(const std::string& lobiId, int score, AnswerCallback callback) {
    _sendRankingCB = std::move(callback);
    bool found = false;
    engine::HostBridge::getInstance().invoke(SPROUT_HOST_CLASS, "sendRanking", "(Ljava/lang/String;J)V",
                                             {lobiId, static_cast<int64_t>(score)}, &found);
    // Without a ranking service nobody would ever answer, and a caller waiting to go on (the main scene's loading
    // overlay) would wait for good; the answer's text carries nothing, so answer at once.
    if (!found) cbSendRanking(std::string());
}

void LobiNativeBridge::getRankingDetail(const std::string& lobiId, int limit, AnswerCallback callback) {
    _getRankingDetailCB = std::move(callback);
    engine::HostBridge::callStaticVoidMethod(SPROUT_HOST_CLASS, "getRankingDetail", "(Ljava/lang/String;I)V", lobiId,
                                             static_cast<int32_t>(limit));
}

void LobiNativeBridge::setRankingEvents(const std::string& events) {
    engine::HostBridge::callStaticVoidMethod(SPROUT_HOST_CLASS, "setRankingEvents", "(Ljava/lang/String;)V", events);
}

void LobiNativeBridge::cbSendRanking(const std::string& text) { answer(_sendRankingCB, text); }
void LobiNativeBridge::cbGetRankingList(const std::string& text) { answer(_getRankingListCB, text); }
void LobiNativeBridge::cbGetRankingDetail(const std::string& text) { answer(_getRankingDetailCB, text); }

bool LobiNativeBridge::hasPendingSendRanking() { return static_cast<bool>(_sendRankingCB); }
bool LobiNativeBridge::hasPendingGetRankingList() { return static_cast<bool>(_getRankingListCB); }
bool LobiNativeBridge::hasPendingGetRankingDetail() { return static_cast<bool>(_getRankingDetailCB); }

void LobiNativeBridge::clearPending() {
    _sendRankingCB = nullptr;
    _getRankingListCB = nullptr;
    _getRankingDetailCB = nullptr;
}

}  // namespace NativeExt
