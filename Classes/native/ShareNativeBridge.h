// NativeExt::ShareNativeBridge: posting a screenshot with a text, and saving it to the photos, through the host.
// One share callback can be pending; the host's answer reaches cbShare on the engine thread (the native callback
// moves it there), which runs and clears it. Engine thread only.
#pragma once

#include <functional>
#include <string>

namespace NativeExt {

class ShareNativeBridge {
public:
    static void shareTwitterRun(const std::string& text, const std::string& imagePath);
    static void shareFacebookRun(const std::string& text, const std::string& imagePath);
    static void saveImageToPhotos(const std::string& imagePath);
    // Replaces any pending callback.
    static void setCallFunc(std::function<void(int)> callback);
    // The result is passed on, not interpreted: any answer is a completed share.
    static void cbShare(int result);

private:
    static std::function<void(int)> _func;
};

}  // namespace NativeExt
