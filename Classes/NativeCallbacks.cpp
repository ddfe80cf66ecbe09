#include "NativeCallbacks.h"

#include "native/AdNativeBridge.h"
#include "native/ShareNativeBridge.h"

#include "engine/EngineThreadQueue.h"
#include "engine/Log.h"

#if __has_include("native/LobiNativeBridge.h")
#include "native/LobiNativeBridge.h"
#define SPROUT_HAS_RANKING_BRIDGE 1
#endif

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

#ifdef SPROUT_HAS_RANKING_BRIDGE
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
#else
// Until the ranking bridge is part of the build, ranking answers have nowhere to go: they still cross to the engine
// thread, and are dropped there with a log line.
namespace {
void dropRankingAnswer(const char* kind) {
    onEngineThread([kind] { engine::Log::warning("%s: no ranking bridge in this build; answer dropped", kind); });
}
}  // namespace
void cbSendRanking(std::string) { dropRankingAnswer("cbSendRanking"); }
void cbGetRankingList(std::string) { dropRankingAnswer("cbGetRankingList"); }
void cbGetRankingDetail(std::string) { dropRankingAnswer("cbGetRankingDetail"); }
#endif

}  // namespace NativeCallbacks
