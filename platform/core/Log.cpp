#include "platform/core/Log.h"

#include <cstdio>
#include <ctime>
#include <mutex>

namespace platform {

namespace {
struct LogState {
    std::mutex mutex;  // the save writer thread logs too
    std::FILE* file = nullptr;
    bool toStderr = true;
    LogLevel minStderr = LogLevel::Debug;
    std::vector<LogCapture*> captures;
};
LogState& State() {
    static LogState s;
    return s;
}
const char* LevelName(LogLevel l) {
    switch (l) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}
}  // namespace

void Log::Debug(const std::string& m) { Write(LogLevel::Debug, m); }
void Log::Warning(const std::string& m) { Write(LogLevel::Warning, m); }
void Log::Error(const std::string& m) { Write(LogLevel::Error, m); }

void Log::Write(LogLevel level, const std::string& message) {
    auto& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (LogCapture* c : s.captures) c->entries_.push_back({level, message});
    if (s.toStderr && level >= s.minStderr) std::fprintf(stderr, "[%s] %s\n", LevelName(level), message.c_str());
    if (s.file) {
        std::time_t now = std::time(nullptr);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
        std::fprintf(s.file, "%s [%s] %s\n", stamp, LevelName(level), message.c_str());
        std::fflush(s.file);
    }
}

void Log::SetFile(const std::string& path) {
    auto& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
}

void Log::SetStderr(bool on) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().toStderr = on;
}
void Log::SetMinimumStderrLevel(LogLevel level) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().minStderr = level;
}

LogCapture::LogCapture() {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().captures.push_back(this);
}
LogCapture::~LogCapture() {
    std::lock_guard<std::mutex> lock(State().mutex);
    std::erase(State().captures, this);
}

bool LogCapture::Contains(const std::string& f) const {
    for (auto& e : entries_)
        if (e.message.find(f) != std::string::npos) return true;
    return false;
}
bool LogCapture::Contains(LogLevel level, const std::string& f) const {
    for (auto& e : entries_)
        if (e.level == level && e.message.find(f) != std::string::npos) return true;
    return false;
}
size_t LogCapture::Count(LogLevel level) const {
    size_t n = 0;
    for (auto& e : entries_) n += e.level == level;
    return n;
}

}  // namespace platform
