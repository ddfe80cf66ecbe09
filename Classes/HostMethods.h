// HostMethods: every static method of the host class the game calls, declared once with its name and C++
// signature (engine::HostMethod). The game's bridges (Classes/native, Classes/ad) call through these declarations
// and the desktop host registers its bodies through the same ones (host/DesktopHost.cpp), so both sides speak one
// signature, made from the declared types; a body that takes or answers something else does not compile. A
// method the host does not have answers its zero value, so a test can remove one and watch the game carry on.
//
// The ranking requests that are answered later carry a ticket the game's ranking bridge hands out
// (NativeExt::LobiNativeBridge); the host gives it back with the answer (NativeCallbacks), which so reaches the
// caller that asked and no other.
//
// An entry header of the game: the host may include it. The declarations are constant; calls are made on the
// engine thread.
#pragma once

#include "SproutSettings.h"

#include "engine/HostMethod.h"

#include <cstdint>
#include <string>

namespace HostMethods {

template <class Signature>
using Method = engine::HostMethod<Signature>;

// Browser, message box, text field, analytics, version.
inline const Method<void(std::string url)> onLaunchBrowser{SPROUT_HOST_CLASS, "onLaunchBrowser"};
inline const Method<void(std::string text)> showMsg{SPROUT_HOST_CLASS, "showMsg"};
inline const Method<void(float x, float y, float width, float height, std::string text)> initTextField{
    SPROUT_HOST_CLASS, "initTextField"};
inline const Method<void(float x, float y, float width, float height)> setTextFieldFrame{SPROUT_HOST_CLASS,
                                                                                         "setTextFieldFrame"};
inline const Method<void(bool visible)> setTextFieldVisible{SPROUT_HOST_CLASS, "setTextFieldVisible"};
inline const Method<void(std::string text)> setTextFieldString{SPROUT_HOST_CLASS, "setTextFieldString"};
inline const Method<std::string()> getTextFieldString{SPROUT_HOST_CLASS, "getTextFieldString"};
inline const Method<void()> deleteKeyboard{SPROUT_HOST_CLASS, "deleteKeyboard"};
inline const Method<void(std::string name)> sendScreen{SPROUT_HOST_CLASS, "sendScreen"};
inline const Method<void(std::string category, std::string action, std::string label)> sendEvent{SPROUT_HOST_CLASS,
                                                                                                 "sendEvent"};
inline const Method<std::string()> getVerString{SPROUT_HOST_CLASS, "getVerString"};

// Local notifications.
inline const Method<void()> onInitNotification{SPROUT_HOST_CLASS, "onInitNotification"};
inline const Method<void(double secondsFromNow, std::string message, int32_t id)> onRegisterNotificationOnce{
    SPROUT_HOST_CLASS, "onRegisterNotificationOnce"};
inline const Method<void(int32_t count)> onCancelAll{SPROUT_HOST_CLASS, "onCancelAll"};

// The device.
inline const Method<void()> startAccelerometer{SPROUT_HOST_CLASS, "startAccelerometer"};
inline const Method<bool(float threshold)> isDeviceReversed{SPROUT_HOST_CLASS, "isDeviceReversed"};
inline const Method<bool(float threshold)> isDeviceShaked{SPROUT_HOST_CLASS, "isDeviceShaked"};
inline const Method<float()> getBatteryLevel{SPROUT_HOST_CLASS, "getBatteryLevel"};
inline const Method<bool()> isNetworkNotReachable{SPROUT_HOST_CLASS, "isNetworkNotReachable"};
inline const Method<float()> getBrightnessLevel{SPROUT_HOST_CLASS, "getBrightnessLevel"};
inline const Method<bool()> isSoundVolumeMax{SPROUT_HOST_CLASS, "isSoundVolumeMax"};

// The ranking service. A ticket is given back with the request's answer (NativeCallbacks::cbSendRanking and the
// others).
inline const Method<void()> presentRanking{SPROUT_HOST_CLASS, "presentRanking"};
inline const Method<void(std::string name)> updateUserName{SPROUT_HOST_CLASS, "updateUserName"};
inline const Method<void(int64_t ticket)> getRankingList{SPROUT_HOST_CLASS, "getRankingList"};
inline const Method<void(int64_t ticket, std::string rankingId, int64_t score)> sendRanking{SPROUT_HOST_CLASS,
                                                                                            "sendRanking"};
inline const Method<void(int64_t ticket, std::string rankingId, int32_t limit)> getRankingDetail{SPROUT_HOST_CLASS,
                                                                                                 "getRankingDetail"};
inline const Method<void(std::string events)> setRankingEvents{SPROUT_HOST_CLASS, "setRankingEvents"};

// The data transfer (引き継ぎ), through the ranking service for many players; answered by
// NativeCallbacks::cbTransfer.
inline const Method<bool()> isTransferAvailable{SPROUT_HOST_CLASS, "isTransferAvailable"};
inline const Method<void(std::string password)> issueTransfer{SPROUT_HOST_CLASS, "issueTransfer"};
inline const Method<void(std::string transferId, std::string password)> restoreTransfer{SPROUT_HOST_CLASS,
                                                                                        "restoreTransfer"};

// Sharing and the rewarded video.
inline const Method<void(std::string text, std::string imagePath)> onShareTwitter{SPROUT_HOST_CLASS, "onShareTwitter"};
inline const Method<void(std::string text, std::string imagePath)> onShareFacebook{SPROUT_HOST_CLASS,
                                                                                   "onShareFacebook"};
inline const Method<void(std::string imagePath)> onSaveImageToPhotos{SPROUT_HOST_CLASS, "onSaveImageToPhotos"};
inline const Method<void()> showAdstirVideo{SPROUT_HOST_CLASS, "showAdstirVideo"};

// The ad networks.
inline const Method<void(std::string spaceId)> amoadRegisterInterstitialAd{SPROUT_HOST_CLASS,
                                                                           "amoadRegisterInterstitialAd"};
inline const Method<void(std::string spaceId, int32_t adSize, int32_t horizontalAlign, int32_t verticalAlign,
                         int32_t adjustMode, int32_t x, int32_t y)>
    amoadRegisterInlineAd{SPROUT_HOST_CLASS, "amoadRegisterInlineAd"};
inline const Method<void(std::string spaceId)> amoadShow{SPROUT_HOST_CLASS, "amoadShow"};
inline const Method<void(std::string spaceId)> amoadShowInterstitialAd{SPROUT_HOST_CLASS, "amoadShowInterstitialAd"};
inline const Method<void(std::string publisherId, std::string mediaId, std::string spotId)>
    imobileRegisterSpotFullScreen{SPROUT_HOST_CLASS, "imobileRegisterSpotFullScreen"};
inline const Method<void(std::string spotId)> imobileShow{SPROUT_HOST_CLASS, "imobileShow"};

}  // namespace HostMethods
