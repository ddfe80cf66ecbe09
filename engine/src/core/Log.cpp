/*
 * Sends leveled log messages to stderr, an optional file and any registered sinks. The
 * printf-style functions format through writeFormatted and end in Log::write, which filters by
 * level and does the output. The settings live in one shared state that is built on first use.
 */
#include "engine/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <vector>

namespace engine {
namespace {

struct SinkEntry {
    int id;
    Log::Sink sink;
    void* context;
};

struct LogState {
    std::mutex mutex;
    // The environment variable is looked at once, when the state is first built; its mere presence
    // enables debug output, whatever its value.
    LogLevel level = std::getenv("SPROUT_LOG_DEBUG") ? LogLevel::Debug : LogLevel::Info;
    FILE* file = nullptr;
    bool toStderr = true;
    int nextSinkId = 1;
    std::vector<SinkEntry> sinks;
};

LogState& state() {
    static LogState s;
    return s;
}

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "D";
        case LogLevel::Info: return "I";
        case LogLevel::Warning: return "W";
        case LogLevel::Error: return "E";
    }
    return "?";
}

void writeFormatted(LogLevel level, const char* format, va_list args) {
    // Skips the cost of formatting for messages that would be dropped anyway.
    if (level < state().level) return;
    char stackBuffer[1024];
    va_list copy;
    // The first vsnprintf uses up its argument list, so it works on a copy and args stays usable
    // for the second pass.
    va_copy(copy, args);
    const int needed = std::vsnprintf(stackBuffer, sizeof stackBuffer, format, copy);
    va_end(copy);
    if (needed < 0) return;
    // needed leaves out the terminating zero: 1023 characters still fit, while 1024 go to the heap
    // buffer so that nothing is cut off.
    if (static_cast<size_t>(needed) < sizeof stackBuffer) {
        Log::write(level, std::string_view(stackBuffer, static_cast<size_t>(needed)));
        return;
    }
    std::string big(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, args);
    big.resize(static_cast<size_t>(needed));
    Log::write(level, big);
}

}  // namespace

void Log::write(LogLevel level, std::string_view message) {
    LogState& s = state();
    std::vector<SinkEntry> sinks;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // Needed here as well, since write can be called directly without passing through
        // writeFormatted.
        if (level < s.level) return;
        if (s.toStderr) {
            std::fprintf(stderr, "[%s] %.*s\n", levelName(level), static_cast<int>(message.size()), message.data());
        }
        if (s.file) {
            char stamp[32];
            const std::time_t t = std::time(nullptr);
            std::tm tm{};
            localtime_r(&t, &tm);
            std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
            std::fprintf(s.file, "%s [%s] %.*s\n", stamp, levelName(level), static_cast<int>(message.size()),
                         message.data());
            std::fflush(s.file);
        }
        // Sinks are called from a copy after the lock is released, so a sink may itself log or add
        // and remove sinks. One removed meanwhile can still receive this message, so its context
        // must outlive that.
        sinks = s.sinks;
    }
    for (const SinkEntry& entry : sinks) entry.sink(level, message, entry.context);
}

void Log::debug(const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeFormatted(LogLevel::Debug, format, args);
    va_end(args);
}

void Log::info(const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeFormatted(LogLevel::Info, format, args);
    va_end(args);
}

void Log::warning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeFormatted(LogLevel::Warning, format, args);
    va_end(args);
}

void Log::error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeFormatted(LogLevel::Error, format, args);
    va_end(args);
}

void Log::setLevel(LogLevel level) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().level = level;
}

bool Log::setFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(state().mutex);
    LogState& s = state();
    if (s.file) {
        std::fclose(s.file);
        s.file = nullptr;
    }
    // An empty path just turns file output off and counts as success. If opening fails, the old
    // file is already closed and file output stays off.
    if (path.empty()) return true;
    s.file = std::fopen(path.c_str(), "a");
    return s.file != nullptr;
}

void Log::setStderrEnabled(bool enabled) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().toStderr = enabled;
}

int Log::addSink(Sink sink, void* context) {
    std::lock_guard<std::mutex> lock(state().mutex);
    // Ids start at 1 and are not reused, so a stale id cannot remove a newer sink.
    const int id = state().nextSinkId++;
    state().sinks.push_back({id, sink, context});
    return id;
}

void Log::removeSink(int id) {
    std::lock_guard<std::mutex> lock(state().mutex);
    auto& sinks = state().sinks;
    for (auto it = sinks.begin(); it != sinks.end(); ++it) {
        if (it->id == id) {
            sinks.erase(it);
            return;
        }
    }
}

}  // namespace engine
