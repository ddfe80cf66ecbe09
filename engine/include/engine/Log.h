// The engine's log: one line per message with its level, to stderr and, once a file is set, to a file
// (the desktop host puts "sprout.log" in the writable directory). Safe from any thread.
// Never log secrets (the database key).
#pragma once

#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

class Log {
public:
    static void write(LogLevel level, std::string_view message);
    // printf-style.
    static void debug(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void info(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void error(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Messages below this level are dropped (default Info; Debug when SPROUT_LOG_DEBUG is set).
    static void setLevel(LogLevel level);
    // Also append every line to this file; an empty path stops writing to a file. Returns false when the file
    // cannot be opened (the log then goes to stderr only).
    static bool setFile(const std::string& path);
    // Whether lines also go to stderr (default true). Tests that expect failures may turn it off.
    static void setStderrEnabled(bool enabled);

    // Observers see every line that passes the level (tests assert on log lines through this).
    using Sink = void (*)(LogLevel level, std::string_view message, void* context);
    static int addSink(Sink sink, void* context);
    static void removeSink(int id);
};

}  // namespace engine
