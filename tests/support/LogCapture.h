// Collects the engine's log lines while it lives, so a test can assert that a failure was logged. Header-only
// (it needs the engine's Log, which only the test programs link). Lines may arrive from any thread.
//
//   sprout::test::LogCapture log;          // also silences stderr unless `keepStderr` is true
//   ... code that should log ...
//   EXPECT_TRUE(log.contains("not found"));
#pragma once

#include "engine/Log.h"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sprout::test {

class LogCapture {
public:
    explicit LogCapture(bool keepStderr = false) : m_keepStderr(keepStderr) {
        if (!m_keepStderr) engine::Log::setStderrEnabled(false);
        m_sinkId = engine::Log::addSink(&LogCapture::onLine, this);
    }
    ~LogCapture() {
        engine::Log::removeSink(m_sinkId);
        if (!m_keepStderr) engine::Log::setStderrEnabled(true);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    // Whether any line so far contains `text`.
    bool contains(std::string_view text) const {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const std::string& line : m_lines) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
    }

private:
    static void onLine(engine::LogLevel, std::string_view message, void* context) {
        auto* self = static_cast<LogCapture*>(context);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_lines.emplace_back(message);
    }

    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    int m_sinkId = 0;
    bool m_keepStderr;
};

}  // namespace sprout::test
