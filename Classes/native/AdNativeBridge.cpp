#include "native/AdNativeBridge.h"

#include "HostMethods.h"

namespace NativeExt {

std::function<void(int)> AdNativeBridge::_adCB;

void AdNativeBridge::setAdCallBack(std::function<void(int)> callback) { _adCB = std::move(callback); }

void AdNativeBridge::cbAd(int code) {
    if (_adCB) _adCB(code);
}

void AdNativeBridge::showAdstirVideo() { HostMethods::showAdstirVideo(); }

}  // namespace NativeExt
