#pragma once
// Writes save files for the game loop. In the background form a write hands its
// text to a writer thread and returns at once; the thread replaces the file
// durably (temporary file, fsync, rename), so a busy disk never stalls a frame
// and a power cut never leaves an empty save. Several writes of one file before
// the thread gets to it collapse into the latest, which is the only one that
// matters. Flush waits until every handed-over text is on disk; the engine
// flushes before a scene loads (loaders read these files) and at exit.
// The immediate form (tests, tools) writes on the calling thread.

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

class SaveWriter {
public:
    explicit SaveWriter(bool background);
    ~SaveWriter();
    SaveWriter(const SaveWriter&) = delete;

    void Write(const std::string& path, std::string contents);
    void Flush();
    bool Background() const { return background_; }
    // Writes that failed since the start (each is also logged).
    size_t FailedWrites() const;

private:
    void Run();
    bool background_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::map<std::string, std::string> pending_;  // path -> latest text
    std::deque<std::string> order_;               // paths in the order they were first handed over
    bool busy_ = false;
    bool stop_ = false;
    size_t failed_ = 0;
    std::thread thread_;
};

}  // namespace platform
