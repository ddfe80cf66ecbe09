#include "native/ShareNativeBridge.h"

#include "HostMethods.h"

namespace NativeExt {

std::function<void(int)> ShareNativeBridge::_func;

void ShareNativeBridge::shareTwitterRun(const std::string& text, const std::string& imagePath) {
    HostMethods::onShareTwitter(text, imagePath);
}

void ShareNativeBridge::shareFacebookRun(const std::string& text, const std::string& imagePath) {
    HostMethods::onShareFacebook(text, imagePath);
}

void ShareNativeBridge::saveImageToPhotos(const std::string& imagePath) { HostMethods::onSaveImageToPhotos(imagePath); }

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
