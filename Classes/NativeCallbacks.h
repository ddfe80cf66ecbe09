// The native methods the host calls with its asynchronous answers (on the phone, the exported native functions
// of the host activity class). The host may call them from any thread. An answer reaches the engine thread once:
// one made on another thread (the host's service thread) is copied and posted to the engine queue
// (engine::EngineThreadQueue), one made on the engine thread itself (an HTTP completion, which the queue already
// brought there) is forwarded at once. So the bridges they reach, and everything those bridges call, run on the
// engine thread and may touch game state and nodes.
//
//   cbAd(code)                         -> NativeExt::AdNativeBridge::cbAd          (rewarded-video codes 100-106, 200)
//   cbShare(result)                    -> NativeExt::ShareNativeBridge::cbShare
//   cbSendRanking(ticket, json)        -> NativeExt::LobiNativeBridge::cbSendRanking
//   cbGetRankingList(ticket, json)     -> NativeExt::LobiNativeBridge::cbGetRankingList
//   cbGetRankingDetail(ticket, json)   -> NativeExt::LobiNativeBridge::cbGetRankingDetail
// A ranking answer carries the ticket its request was sent with (HostMethods.h).
//   cbTransfer(json)                   -> NativeExt::TransferNativeBridge::cbTransfer (a data transfer's answer)
#pragma once

#include <cstdint>
#include <string>

namespace NativeCallbacks {

void cbAd(int code);
void cbShare(int result);
void cbSendRanking(int64_t ticket, std::string json);
void cbGetRankingList(int64_t ticket, std::string json);
void cbGetRankingDetail(int64_t ticket, std::string json);
void cbTransfer(std::string json);

}  // namespace NativeCallbacks
