/*
 * Sends share and save requests to the host and hands its later answer to one stored callback. The
 * requests do not touch that callback, so a caller registers it with setCallFunc before sharing.
 */
#include "native/ShareNativeBridge.h"

#include "native/HostClass.h"

#include "engine/HostBridge.h"

namespace NativeExt {

using engine::HostBridge;

std::function<void(int)> ShareNativeBridge::_func;

void ShareNativeBridge::shareTwitterRun(const std::string& text, const std::string& imagePath) {
    HostBridge::callStaticVoidMethod(hostClassName(), "onShareTwitter", "(Ljava/lang/String;Ljava/lang/String;)V", text,
                                     imagePath);
}

void ShareNativeBridge::shareFacebookRun(const std::string& text, const std::string& imagePath) {
    HostBridge::callStaticVoidMethod(hostClassName(), "onShareFacebook", "(Ljava/lang/String;Ljava/lang/String;)V",
                                     text, imagePath);
}

void ShareNativeBridge::saveImageToPhotos(const std::string& imagePath) {
    HostBridge::callStaticVoidMethod(hostClassName(), "onSaveImageToPhotos", "(Ljava/lang/String;)V", imagePath);
}

void ShareNativeBridge::setCallFunc(std::function<void(int)> callback) { _func = std::move(callback); }

void ShareNativeBridge::cbShare(int result) {
    if (!_func) return;
    // The slot is emptied before the call, so a callback may register the next one through
    // setCallFunc without having it wiped afterwards.
    auto callback = std::move(_func);
    _func = nullptr;
    callback(result);
}

}  // namespace NativeExt
