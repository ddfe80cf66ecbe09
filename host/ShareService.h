// ShareService: sharing for a desktop. A share keeps a copy of the screenshot in "shared/" under the writable
// directory, writes a small share page next to it (the picture, the text and a link to the network's own share
// form) and opens that page in the browser; then the game hears, on the service thread, that the share ended.
// Saving to photos copies the screenshot into the photos folder (default "photos/" in the writable directory)
// and answers nothing, like the phone.
//
// A screenshot path that does not name a readable file is refused and logged, with no answer (the game then keeps
// its callback pending, as when a share never completes). Owns the folders' paths. Engine thread calls; the work
// runs on the service thread.
#pragma once

#include <functional>
#include <string>

namespace host {

class Browser;
class ServiceThread;

class ShareService {
public:
    enum class kNetwork { kTwitter, kFacebook };

    ShareService(std::string writableDir, std::string photosDir, ServiceThread& thread, Browser& browser,
                 std::function<void(int)> answer);

    void share(kNetwork network, const std::string& text, const std::string& imagePath);
    void saveImageToPhotos(const std::string& imagePath);

    // The page a share opens, for tests.
    static std::string buildSharePage(kNetwork network, const std::string& text, const std::string& imageFile);
    static std::string percentEncode(const std::string& text);

    // What cbShare receives for a completed share.
    static constexpr int kShareCompleted = 1;

private:
    std::string m_sharedDir;
    std::string m_photosDir;
    ServiceThread& m_thread;
    Browser& m_browser;
    std::function<void(int)> m_answer;
    int m_sequence = 0;
};

}  // namespace host
