// AnalyticsLog: the desktop's analytics service. Screen views and events are appended as one JSON object a line
// to "analytics.jsonl" in the writable directory, with the wall-clock time:
//   {"time":1700000000,"type":"screen","name":"MainScene"}
//   {"time":1700000000,"type":"event","category":"New Sprout","action":"...","label":"..."}
// Owns the file path only (the file is opened per line, so nothing is lost if the process dies). Any thread.
#pragma once

#include <mutex>
#include <string>

namespace host {

class AnalyticsLog {
public:
    explicit AnalyticsLog(std::string path);

    void sendScreen(const std::string& name);
    void sendEvent(const std::string& category, const std::string& action, const std::string& label);
    const std::string& getPath() const { return m_path; }
    // Appends one line (a JSON text without a line break) as it is.
    void appendLine(const std::string& line);

private:
    std::string m_path;
    std::mutex m_mutex;
};

}  // namespace host
