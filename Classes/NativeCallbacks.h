// The native methods the host calls with its asynchronous answers (on the phone, the exported native functions
// of the host activity class). The host may call them from any thread: each one copies its argument and posts the
// forwarding call to the engine thread (engine::EngineThreadQueue), so the bridges they reach, and everything
// those bridges call, run on the engine thread and may touch game state and nodes.
//
//   cbAd(code)                 -> NativeExt::AdNativeBridge::cbAd          (rewarded-video codes 100-106, 200)
//   cbShare(result)            -> NativeExt::ShareNativeBridge::cbShare
//   cbSendRanking(json)        -> NativeExt::LobiNativeBridge::cbSendRanking
//   cbGetRankingList(json)     -> NativeExt::LobiNativeBridge::cbGetRankingList
//   cbGetRankingDetail(json)   -> NativeExt::LobiNativeBridge::cbGetRankingDetail
#pragma once

#include <string>

namespace NativeCallbacks {

void cbAd(int code);
void cbShare(int result);
void cbSendRanking(std::string json);
void cbGetRankingList(std::string json);
void cbGetRankingDetail(std::string json);

}  // namespace NativeCallbacks
