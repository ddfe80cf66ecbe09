/*
 * Turns a share or a save to photos into file work on the service thread. Both calls take a
 * sequence number, copy their arguments into a task and return; the task checks the screenshot,
 * makes the folder and copies the picture under a time-stamped name. A share then writes a page
 * beside the copy, opens it and reports completion.
 */
#include "ShareService.h"

#include "Browser.h"
#include "HtmlEscape.h"
#include "HostFiles.h"
#include "ServiceThread.h"

#include "engine/Clock.h"
#include "engine/Log.h"

#include <cctype>
#include <ctime>
#include <filesystem>

namespace host {
namespace {

// Names are local time to the second, so the sequence number keeps two requests in one second
// apart ("-1", "-2").
std::string stamp(int sequence) {
    const std::time_t t = static_cast<std::time_t>(engine::WallClock::nowSeconds());
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return std::string(buf) + "-" + std::to_string(sequence);
}

bool isReadableFile(const std::string& path) {
    std::error_code ec;
    // The error_code overload turns a failed lookup into false; a throw here would escape the task
    // on the service thread.
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

}  // namespace

ShareService::ShareService(std::string writableDir, std::string photosDir, ServiceThread& thread, Browser& browser,
                           std::function<void(int)> answer)
    : m_sharedDir(writableDir + "shared/"),
      m_photosDir(std::move(photosDir)),
      m_thread(thread),
      m_browser(browser),
      m_answer(std::move(answer)) {
    // File names are appended directly, so the folder needs its slash; writableDir must already
    // end in one.
    if (!m_photosDir.empty() && m_photosDir.back() != '/') m_photosDir += '/';
}

std::string ShareService::percentEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, because a negative char would be invalid for isalnum and as an index: byte 0xE3
    // gives hex[14] and hex[3], "%E3".
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string ShareService::buildSharePage(kNetwork network, const std::string& text, const std::string& imageFile) {
    const bool twitter = network == kNetwork::kTwitter;
    const std::string name = twitter ? "Twitter" : "Facebook";
    const std::string form = twitter ? "https://twitter.com/intent/tweet?text=" + percentEncode(text)
                                     : "https://www.facebook.com/sharer/sharer.php?quote=" + percentEncode(text);
    std::string page;
    page += "<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\"><title>Sprout - " + name +
            "</title></head>\n<body style=\"font-family:sans-serif;max-width:40em;margin:2em auto\">\n";
    page += "<h1>" + name + "</h1>\n<p style=\"white-space:pre-wrap\">" + htmlEscape(text) + "</p>\n";
    // The address is relative to the page, so both files must share a folder, and imageFile must
    // be a bare name: a slash would become "%2F".
    page += "<p><img src=\"" + htmlEscape(percentEncode(imageFile)) +
            "\" style=\"max-width:100%\" alt=\"screenshot\"></p>\n";
    page += "<p><a href=\"" + htmlEscape(form) + "\">" + name + "</a></p>\n</body></html>\n";
    return page;
}

void ShareService::share(kNetwork network, const std::string& text, const std::string& imagePath) {
    // Counted on the calling thread, so m_sequence needs no lock. The task captures this, which
    // must stay alive until it has run.
    const int sequence = ++m_sequence;
    m_thread.post([this, network, text, imagePath, sequence] {
        if (!isReadableFile(imagePath)) {
            engine::Log::warning("share: no screenshot at %s; nothing shared", imagePath.c_str());
            return;
        }
        if (!ensureDirectory(m_sharedDir)) return;
        const std::string base = "share-" + stamp(sequence);
        const std::string imageFile = base + std::filesystem::path(imagePath).extension().string();
        // The picture is copied before the page that shows it is written and opened. Any failed
        // step returns without calling m_answer.
        if (!copyFile(imagePath, m_sharedDir + imageFile)) return;
        const std::string pagePath = m_sharedDir + base + ".html";
        if (!writeFileAtomically(pagePath, buildSharePage(network, text, imageFile))) return;
        engine::Log::info("share: page written to %s", pagePath.c_str());
        m_browser.openLocalPage(pagePath);
        if (m_answer) m_answer(kShareCompleted);
    });
}

// Draws on the same counter as share(): a share followed by a save gets 1 and 2.
void ShareService::saveImageToPhotos(const std::string& imagePath) {
    const int sequence = ++m_sequence;
    m_thread.post([this, imagePath, sequence] {
        if (!isReadableFile(imagePath)) {
            engine::Log::warning("photos: no screenshot at %s; nothing saved", imagePath.c_str());
            return;
        }
        if (!ensureDirectory(m_photosDir)) return;
        const std::string target = m_photosDir + "sprout-" + stamp(sequence) +
                                   std::filesystem::path(imagePath).extension().string();
        if (copyFile(imagePath, target)) engine::Log::info("photos: saved %s", target.c_str());
    });
}

}  // namespace host
