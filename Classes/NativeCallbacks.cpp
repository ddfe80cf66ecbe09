#include "NativeCallbacks.h"

#include "native/AdNativeBridge.h"
#include "native/LobiNativeBridge.h"
#include "native/ShareNativeBridge.h"
#include "native/TransferNativeBridge.h"

#include "engine/EngineThreadQueue.h"

#include <utility>

namespace NativeCallbacks {
namespace {

// Runs `task` on the engine thread: now when already there, else by the engine queue (once, either way).
template <class Task>
void onEngineThread(Task task) {
    auto& queue = engine::EngineThreadQueue::getInstance();
    if (queue.isEngineThread()) {
        task();
        return;
    }
    queue.post(std::move(task));
}

}  // namespace

void cbAd(int code) {
    onEngineThread([code] { NativeExt::AdNativeBridge::cbAd(code); });
}

void cbShare(int result) {
    onEngineThread([result] { NativeExt::ShareNativeBridge::cbShare(result); });
}

void cbSendRanking(int64_t ticket, std::string json) {
    onEngineThread([ticket, json = std::move(json)] { NativeExt::LobiNativeBridge::cbSendRanking(ticket, json); });
}

void cbGetRankingList(int64_t ticket, std::string json) {
    onEngineThread([ticket, json = std::move(json)] { NativeExt::LobiNativeBridge::cbGetRankingList(ticket, json); });
}

void cbGetRankingDetail(int64_t ticket, std::string json) {
    onEngineThread([ticket, json = std::move(json)] { NativeExt::LobiNativeBridge::cbGetRankingDetail(ticket, json); });
}

void cbTransfer(std::string json) {
    onEngineThread([json = std::move(json)] { NativeExt::TransferNativeBridge::cbTransfer(json); });
}

}  // namespace NativeCallbacks
