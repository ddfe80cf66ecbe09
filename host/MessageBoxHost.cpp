/*
 * Remembers and logs each message, then gives it to the presenter, or to flushed standard output
 * when none is set.
 */
#include "MessageBoxHost.h"

#include "engine/Log.h"

#include <cstdio>

namespace host {

void MessageBoxHost::show(const std::string& text) {
    m_lastText = text;
    engine::Log::info("message: %s", text.c_str());
    if (m_presenter) {
        m_presenter(text);
        return;
    }
    std::printf("message: %s\n", text.c_str());
    std::fflush(stdout);
}

}  // namespace host
