/*
 * Carries the host's answers over to the engine thread. A callback only packs its argument into a
 * task and returns; the bridge runs later, when the queue executes that task.
 */
#include "NativeCallbacks.h"

#include "native/AdNativeBridge.h"
#include "native/LobiNativeBridge.h"
#include "native/ShareNativeBridge.h"

#include "engine/EngineThreadQueue.h"

namespace NativeCallbacks {
namespace {

void onEngineThread(std::function<void()> task) { engine::EngineThreadQueue::getInstance().post(std::move(task)); }

}  // namespace

void cbAd(int code) {
    onEngineThread([code] { NativeExt::AdNativeBridge::cbAd(code); });
}

void cbShare(int result) {
    onEngineThread([result] { NativeExt::ShareNativeBridge::cbShare(result); });
}

// The string is owned by the task because the caller has returned by then. The lambda is mutable
// so that it can move the string out, which leaves it good for one run only.
void cbSendRanking(std::string json) {
    onEngineThread([json = std::move(json)]() mutable { NativeExt::LobiNativeBridge::cbSendRanking(std::move(json)); });
}

void cbGetRankingList(std::string json) {
    onEngineThread(
        [json = std::move(json)]() mutable { NativeExt::LobiNativeBridge::cbGetRankingList(std::move(json)); });
}

void cbGetRankingDetail(std::string json) {
    onEngineThread(
        [json = std::move(json)]() mutable { NativeExt::LobiNativeBridge::cbGetRankingDetail(std::move(json)); });
}

}  // namespace NativeCallbacks
