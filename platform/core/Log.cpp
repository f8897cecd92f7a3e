#include "platform/core/Log.h"
#include "platform/core/WallClock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <ctime>
#include <mutex>

namespace platform {

namespace {
struct LogState {
    std::mutex mutex;  // the save writer thread logs too
    std::FILE* file = nullptr;
    std::string path;
    long size = 0;                        // bytes in the open file
    long limit = 2L * 1024 * 1024;        // at this size minimart.log becomes minimart.log.1
    bool toStderr = true;
    LogLevel minStderr = LogLevel::Debug;
    bool writeFailed = false;  // said once on stderr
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
// One line is at most this long: a save file's 50 MB product name quoted in a message must
// not fill the log (or push everything else out of it).
constexpr size_t kLineLimit = 4096;

// `message`, cut at the limit (never inside a UTF-8 character) with what was left out said.
std::string Cut(const std::string& message) {
    if (message.size() <= kLineLimit) return message;
    size_t at = kLineLimit;
    while (at > 0 && (static_cast<unsigned char>(message[at]) & 0xC0) == 0x80) --at;
    return message.substr(0, at) + "... (" + std::to_string(message.size() - at) + " more bytes not logged)";
}
}  // namespace

// Open and Rotate run with the mutex already held. It is not recursive, so they must not call Log
// themselves; Open reports straight to stderr for that reason.
static void Open(LogState& s);
static void Rotate(LogState& s);

void Log::Debug(const std::string& m) { Write(LogLevel::Debug, m); }
void Log::Warning(const std::string& m) { Write(LogLevel::Warning, m); }
void Log::Error(const std::string& m) { Write(LogLevel::Error, m); }

void Log::Write(LogLevel level, const std::string& whole) {
    const std::string message = Cut(whole);
    auto& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (LogCapture* c : s.captures) c->entries_.push_back({level, message});
    if (s.toStderr && level >= s.minStderr) std::fprintf(stderr, "[%s] %s\n", LevelName(level), message.c_str());
    if (s.file) {
        const std::string stamp = WallClockText("%Y-%m-%d %H:%M:%S");
        int n = std::fprintf(s.file, "%s [%s] %s\n", stamp.c_str(), LevelName(level), message.c_str());
        // A full disk or a file size limit (EFBIG; SIGXFSZ is ignored by the game) loses
        // log lines, never the game: said once on stderr.
        if ((std::fflush(s.file) != 0 || n < 0) && !s.writeFailed) {
            s.writeFailed = true;
            std::fprintf(stderr, "[error] cannot write the log file %s (%s); later lines may be lost\n",
                         s.path.c_str(), std::strerror(errno));
        }
        if (n > 0) s.size += n;
        if (s.size >= s.limit) Rotate(s);
    }
}

// Opens s.path for appending; says so on stderr (once per path) when it cannot.
static void Open(LogState& s) {
    s.file = std::fopen(s.path.c_str(), "a");
    if (!s.file) {
        // Remembers only the latest path that failed.
        static std::string told;
        if (told != s.path) {
            told = s.path;
            std::fprintf(stderr, "[error] cannot open the log file %s (%s); logging to stderr only\n", s.path.c_str(),
                         std::strerror(errno));
        }
        return;
    }
    // Bytes left by earlier runs count towards the limit too.
    std::fseek(s.file, 0, SEEK_END);
    s.size = std::ftell(s.file);
}

static void Rotate(LogState& s) {
    // One old file kept: the older one goes.
    std::fclose(s.file);
    s.file = nullptr;
    if (std::rename(s.path.c_str(), (s.path + ".1").c_str()) != 0) {
        // FILE.1 cannot be replaced (a folder stands there): the log starts afresh instead of
        // growing past its limit; the old lines are lost, which the new file says first.
        int err = errno;
        s.file = std::fopen(s.path.c_str(), "w");
        s.size = 0;
        if (!s.file) {
            Open(s);
            return;
        }
        int n = std::fprintf(s.file,
                             "[warning] the log was started afresh: %s.1 cannot take the old lines (%s)\n",
                             s.path.c_str(), std::strerror(err));
        std::fflush(s.file);
        if (n > 0) s.size = n;
        return;
    }
    Open(s);
}

// An empty path closes the current file and turns file logging off.
void Log::SetFile(const std::string& path) {
    auto& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    s.path = path;
    s.size = 0;
    if (!path.empty()) Open(s);
}

// Takes effect at the next write to the file; nothing rotates here.
void Log::SetFileLimit(long bytes) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().limit = bytes;
}

void Log::SetStderr(bool on) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().toStderr = on;
}
void Log::SetMinimumStderrLevel(LogLevel level) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().minStderr = level;
}

// Registers its own address, so it collects messages from here until the destructor takes it off
// the list.
LogCapture::LogCapture() {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().captures.push_back(this);
}
LogCapture::~LogCapture() {
    std::lock_guard<std::mutex> lock(State().mutex);
    std::erase(State().captures, this);
}

std::vector<LogEntry> LogCapture::entries() const {
    std::lock_guard<std::mutex> lock(State().mutex);
    return entries_;
}
void LogCapture::Clear() {
    std::lock_guard<std::mutex> lock(State().mutex);
    entries_.clear();
}
bool LogCapture::Contains(const std::string& f) const {
    std::lock_guard<std::mutex> lock(State().mutex);
    for (auto& e : entries_)
        if (e.message.find(f) != std::string::npos) return true;
    return false;
}
bool LogCapture::Contains(LogLevel level, const std::string& f) const {
    std::lock_guard<std::mutex> lock(State().mutex);
    for (auto& e : entries_)
        if (e.level == level && e.message.find(f) != std::string::npos) return true;
    return false;
}
size_t LogCapture::Count(LogLevel level) const {
    std::lock_guard<std::mutex> lock(State().mutex);
    size_t n = 0;
    for (auto& e : entries_) n += e.level == level;
    return n;
}

}  // namespace platform
