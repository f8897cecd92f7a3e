#pragma once
// The debug log: stderr, minimart.log in the data folder, and sinks tests can attach.

#include <functional>
#include <string>
#include <vector>

namespace platform {

enum class LogLevel { Debug, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string message;
};

class Log {
public:
    static void Debug(const std::string& message);
    static void Warning(const std::string& message);
    static void Error(const std::string& message);
    static void Write(LogLevel level, const std::string& message);

    // Also write to this file (appended). Empty closes it. A file that cannot be opened is
    // said once on stderr. At 2 MB (SetFileLimit) the file becomes FILE.1, one old file kept
    // (when FILE.1 cannot be replaced, the file starts afresh). A line is cut at 4 KB.
    static void SetFile(const std::string& path);
    static void SetFileLimit(long bytes);
    static void SetStderr(bool on);
    static void SetMinimumStderrLevel(LogLevel level);
};

// Collects every line written while it lives (for tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    // Lines are logged from other threads too (the save writer): every read takes the log's lock.
    std::vector<LogEntry> entries() const;
    bool Contains(const std::string& fragment) const;
    bool Contains(LogLevel level, const std::string& fragment) const;
    size_t Count(LogLevel level) const;
    void Clear();

private:
    friend class Log;
    std::vector<LogEntry> entries_;
};

}  // namespace platform
