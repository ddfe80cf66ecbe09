/*
 * Turns each screen view or event into one JSON object and appends its text as a line to a file.
 * Both senders stamp the time, build the object and pass it to appendLine, which serialises
 * writers with the mutex and reopens the file for each call.
 */
#include "AnalyticsLog.h"

#include "engine/Clock.h"
#include "engine/Log.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace host {

AnalyticsLog::AnalyticsLog(std::string path) : m_path(std::move(path)) {}

void AnalyticsLog::sendScreen(const std::string& name) {
    nlohmann::json line = {{"time", engine::WallClock::nowSeconds()}, {"type", "screen"}, {"name", name}};
    // An indent of -1 keeps the object on one line, and the replace handler substitutes invalid
    // UTF-8 where dump would otherwise throw.
    appendLine(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void AnalyticsLog::sendEvent(const std::string& category, const std::string& action, const std::string& label) {
    nlohmann::json line = {{"time", engine::WallClock::nowSeconds()},
                           {"type", "event"},
                           {"category", category},
                           {"action", action},
                           {"label", label}};
    appendLine(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void AnalyticsLog::appendLine(const std::string& line) {
    std::lock_guard<std::mutex> lock(m_mutex);
    FILE* file = std::fopen(m_path.c_str(), "a");
    if (!file) {
        engine::Log::warning("analytics: cannot open %s", m_path.c_str());
        return;
    }
    std::fputs(line.c_str(), file);
    std::fputc('\n', file);
    std::fclose(file);
}

}  // namespace host
