#include "platform/storage/SaveWriter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"

namespace platform {

namespace {

// A bare file name gives "." so that the result can be opened and synced as a folder.
std::string ParentOf(const std::string& path) {
    std::filesystem::path p(path);
    return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

// FNV-1a: enough to tell a torn journal from a whole one.
uint64_t Checksum(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string Hex(uint64_t v) {
    char buf[17];
    // Always 16 digits, so checksums compare as text: 255 becomes 00000000000000ff. The 17th byte
    // is the terminator.
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

bool WriteAll(int fd, const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            // errno is still the one from write here, and WriteWhole reads it for the failure.
            return false;
        }
        p += n;
        left -= size_t(n);
    }
    return true;
}

// A tag no other commit of this or an earlier run uses, so a journal that outlived its
// commit never names a later commit's temporaries.
std::string NewTag() {
    // The time separates runs, the process id separates processes, and the counter separates
    // commits that fall in the same microsecond.
    static std::atomic<uint64_t> serial{0};
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) + "-" +
           std::to_string(::getpid()) + "-" + std::to_string(serial++);
}

std::string JournalText(const std::vector<std::pair<std::string, std::string>>& renames) {
    nlohmann::json list = nlohmann::json::array();
    for (auto& [tmp, target] : renames) list.push_back({{"temporary", tmp}, {"target", target}});
    // The newline belongs to the body and so to the checksum; ParseJournal cuts the text at the
    // same place.
    std::string body = nlohmann::json{{"commit", list}}.dump() + "\n";
    return body + "end " + Hex(Checksum(body)) + "\n";
}

// The renames of a whole journal, or nullopt-like false when it is torn or not ours.
bool ParseJournal(const std::string& text, std::vector<std::pair<std::string, std::string>>& out) {
    // The last "end " is taken because a path in the body may contain those letters too. It must
    // also start a line, and dump() escapes line breaks inside strings, so the body cannot imitate
    // that.
    size_t endAt = text.rfind("end ");
    if (endAt == std::string::npos || endAt == 0 || text[endAt - 1] != '\n') return false;
    std::string body = text.substr(0, endAt);
    std::string sum = text.substr(endAt + 4);
    while (!sum.empty() && (sum.back() == '\n' || sum.back() == '\r')) sum.pop_back();
    // Compared before parsing, so a torn journal is turned down without looking at its entries.
    if (sum != Hex(Checksum(body))) return false;
    try {
        auto j = nlohmann::json::parse(body);
        for (auto& e : j.at("commit"))
            out.emplace_back(e.at("temporary").get<std::string>(), e.at("target").get<std::string>());
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

std::string FileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

}  // namespace

std::string SaveWriter::MessageFor(int err) {
    switch (err) {
        case ENOSPC: return "Progress cannot be saved: disk full";
        case EDQUOT: return "Progress cannot be saved: disk quota reached";
        case EFBIG:
            return "Progress cannot be saved: the file size limit is reached";
        case EROFS:
        case EACCES:
        case EPERM: return "Progress cannot be saved: the data folder is read-only";
        default: return std::string("Progress cannot be saved: ") + std::strerror(err);
    }
}

SaveWriter::SaveWriter(bool background, std::string journalDir)
    : background_(background), journalDir_(std::move(journalDir)) {
    // Started in the body, when every member Run uses has been initialised.
    if (background_) thread_ = std::thread([this] { Run(); });
}

SaveWriter::~SaveWriter() {
    if (!background_) return;
    Flush();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
    // What really did not reach the disk: the commit still failing, and the targets left out.
    std::set<std::string> unsaved(unsavedAtStop_.begin(), unsavedAtStop_.end());
    for (auto& [path, left] : leftOut_)
        if (left.dropped) unsaved.insert(path);
    if (unsaved.empty()) return;
    std::string names;
    for (auto& p : unsaved) names += (names.empty() ? "" : ", ") + FileName(p);
    Log::Error("the game ends with " + std::to_string(unsaved.size()) + " file(s) not saved: " + names);
}

void SaveWriter::SetFaultHook(FaultHook hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    // WriteWhole and FinishCommit each copy the hook as they start, so a new one takes effect from
    // the next such call.
    fault_ = std::move(hook);
}

void SaveWriter::SetRetryPause(double seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    retryPause_ = seconds;
}

void SaveWriter::Write(const std::string& path, std::string contents) {
    Text t;
    t.text = std::move(contents);
    if (!background_) {
        // Immediate writes serve tests and tools: each file whole-or-nothing, at once.
        Failure f;
        Files one;
        // A commit of one file needs no journal, and without the background thread it is not
        // fsynced either.
        one.emplace(path, std::move(t));
        if (WriteCommit(one, f)) NoteSuccess();
        else NoteFailure(f);
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // The last text given for a path within one commit wins.
    open_.insert_or_assign(path, std::move(t));
}

void SaveWriter::Write(const std::string& path, std::function<std::string()> make) {
    if (!background_) {
        // Without a thread the text is made here, on the caller.
        Write(path, make());
        return;
    }
    Text t;
    t.make = std::move(make);
    std::lock_guard<std::mutex> lock(mutex_);
    open_.insert_or_assign(path, std::move(t));
}

void SaveWriter::Commit() {
    if (!background_) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A frame that wrote nothing queues nothing and leaves the thread asleep.
        if (open_.empty()) return;
        queued_.push_back(std::move(open_));
        // A moved-from map is valid but its contents are unspecified, so it is emptied before the
        // next frame fills it.
        open_.clear();
    }
    wake_.notify_one();
}

void SaveWriter::Flush() {
    if (!background_) return;
    Commit();
    std::unique_lock<std::mutex> lock(mutex_);
    // While saving fails, the wait ends once attempts_ passes this number: with 7 seen here, the
    // end of try 8 lets the caller go.
    uint64_t start = attempts_;
    retryNow_ = true;  // a waiting retry goes now
    wake_.notify_one();
    idle_.wait(lock, [&] {
        // queued_ alone is not enough, since Run empties it before it starts writing; busy_ covers
        // that stretch and unfinished_ covers renames still owed.
        bool done = queued_.empty() && !busy_ && unfinished_.empty();
        return done || (failing_ && attempts_ > start) || stop_;
    });
}

size_t SaveWriter::FailedWrites() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return failed_;
}

void SaveWriter::KeepUnreadable(const std::string& path, int err) {
    std::lock_guard<std::mutex> lock(mutex_);
    LeaveOutLocked(path, true, std::string("cannot be read (") + std::strerror(err) + ")");
}

std::string SaveWriter::LeftOutBecause(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = leftOut_.find(path);
    return it == leftOut_.end() ? std::string() : it->second.why;
}

size_t SaveWriter::FilesLeftOut() const {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t n = 0;
    for (auto& [path, left] : leftOut_) n += left.dropped;
    return n;
}

void SaveWriter::LeaveOutLocked(const std::string& path, bool unreadable, const std::string& why) {
    LeftOut& left = leftOut_[path];
    left.unreadable = unreadable;
    left.why = why;
    Log::Error("cannot save " + path + ": it " + why +
               (unreadable ? "; it is not written in this run, so what it holds stays as it is"
                           : "; it is left out of saving until it can be written, the other files save"));
    // One sentence for every target left out, so the player hears all of it at once.
    std::string list;
    for (auto& [p, l] : leftOut_) list += (list.empty() ? "" : "; ") + FileName(p) + " " + l.why;
    message_ = "Progress cannot be saved: " + list;
    ++episode_;
}

bool SaveWriter::LeaveOut(const std::string& path, std::string& target) {
    std::string why;
    target = WriteTargetOf(path, why);
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = leftOut_.find(path);
    if (it != leftOut_.end() && it->second.unreadable) {
        it->second.dropped = true;
        return true;
    }
    if (why.empty()) {
        if (it != leftOut_.end()) {
            Log::Warning(path + " can be written again; it saves as usual");
            leftOut_.erase(it);
        }
        return false;
    }
    if (it == leftOut_.end() || it->second.why != why) LeaveOutLocked(path, false, why);
    leftOut_[path].dropped = true;
    return true;
}

SaveWriter::Status SaveWriter::CurrentStatus() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Both are copied under one lock, so the message belongs to the episode returned with it.
    return {message_, episode_};
}

// Called with the lock not held.
void SaveWriter::NoteFailure(const Failure& f) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Counts tries: a commit that fails three times before it goes through adds three.
    ++failed_;
    // Only the change from working to failing starts an episode; further failed tries stay in the
    // same one.
    if (!failing_) {
        failing_ = true;
        ++episode_;
    }
    message_ = MessageFor(f.err);
    // One line per file and cause, not one per try.
    auto it = loggedCause_.find(f.path);
    // Two tries with a full disk and then one with a read-only folder give two log lines for the
    // same file.
    if (it == loggedCause_.end() || it->second != f.err) {
        loggedCause_[f.path] = f.err;
        Log::Error("cannot save " + f.path + ": " + std::strerror(f.err) +
                   (background_ ? "; will try again" : ""));
    }
}

void SaveWriter::NoteSuccess() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The usual way out. The rest runs only on the first success after a failure, and clearing
    // loggedCause_ lets a later failure be logged afresh.
    if (!failing_) return;
    failing_ = false;
    message_.clear();
    loggedCause_.clear();
    Log::Warning("saving works again");
}

bool SaveWriter::WriteWhole(const std::string& path, const std::string& text, bool durable, Failure& failure) {
    // Copied so that the hook runs without the lock; a slow one does not hold up Write on the game
    // loop.
    FaultHook hook;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        hook = fault_;
    }
    failure.path = path;
    if (hook) {
        if (int err = hook("write", path)) {
            failure.err = err;
            return false;
        }
    }
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        failure.err = errno;
        return false;
    }
    bool ok = WriteAll(fd, text) && (!durable || ::fsync(fd) == 0);
    // Saved before close, which may change errno.
    int err = errno;
    // A failing close counts only when the earlier steps went well, so the first cause is the one
    // reported.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        failure.err = err;
        ::unlink(path.c_str());
    }
    return ok;
}

bool SaveWriter::WriteCommit(Files& files, Failure& failure) {
    const bool durable = background_;
    std::string tag = NewTag();
    std::vector<std::pair<std::string, std::string>>& renames = lastRenames_;
    renames.clear();
    std::error_code ec;
    for (auto& [path, entry] : files) {
        std::string target;
        if (LeaveOut(path, target)) continue;  // the rest of the commit goes on without it
        const std::string& text = entry.Get();
        std::filesystem::path folder = std::filesystem::path(path).parent_path();
        if (!folder.empty()) std::filesystem::create_directories(folder, ec);
        // Beside the file it replaces, so the rename stays on one file system.
        std::string tmp = TemporaryFor(target, tag);
        Failure f;
        if (!WriteWhole(tmp, text, durable, f)) {
            failure = {path, f.err, false};
            for (auto& r : renames) ::unlink(r.first.c_str());
            return false;
        }
        renames.emplace_back(tmp, target);
    }
    if (renames.size() > 1 && !journalDir_.empty() && JournalUsable()) {
        // The commit is made once its journal is whole on disk.
        std::string journal = journalDir_ + "/" + JournalName();
        bool existed = FileExists(journal);
        Failure f;
        if (!WriteWhole(journal, JournalText(renames), durable, f) || (durable && !existed && !SyncFolder(journalDir_))) {
            failure = {journal, f.err ? f.err : errno, false};
            for (auto& r : renames) ::unlink(r.first.c_str());
            ::truncate(journal.c_str(), 0);
            return false;
        }
    }
    return FinishCommit(renames, failure);
}

bool SaveWriter::JournalUsable() {
    // A folder or pipe named like the journal must not stop every save: commits then go file
    // by file (each file still whole), and that is said once.
    std::string journal = journalDir_ + "/" + JournalName(), why;
    bool usable = !WriteTargetOf(journal, why).empty();
    if (!usable && !journalWarned_)
        Log::Error("the save journal " + journal + " " + why +
                   "; saves are written file by file, each whole, until it is a file");
    journalWarned_ = !usable;
    return usable;
}

bool SaveWriter::FinishCommit(const std::vector<std::pair<std::string, std::string>>& renames, Failure& failure) {
    FaultHook hook;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        hook = fault_;
    }
    std::set<std::string> folders;
    for (auto& [tmp, target] : renames) {
        if (!FileExists(tmp)) continue;  // renamed by an earlier try
        int err = hook ? hook("rename", target) : 0;
        if (err || ::rename(tmp.c_str(), target.c_str()) != 0) {
            std::string why;
            if (!err && WriteTargetOf(target, why).empty()) {
                // It stopped being a file since the commit began: left out, the rest goes on.
                ::unlink(tmp.c_str());
                std::lock_guard<std::mutex> lock(mutex_);
                LeaveOutLocked(target, false, why);
                leftOut_[target].dropped = true;
                continue;
            }
            failure = {target, err ? err : errno, true};
            return false;
        }
        folders.insert(ParentOf(target));
    }
    if (background_)
        for (auto& dir : folders) SyncFolder(dir);
    if (renames.size() > 1 && !journalDir_.empty()) {
        // Emptied, not removed: the file stays, so the next commit needs no folder fsync for it.
        // Not waited for: a journal that outlives this only names temporaries already gone.
        std::string journal = journalDir_ + "/" + JournalName();
        ::truncate(journal.c_str(), 0);
    }
    return true;
}

void SaveWriter::Run() {
#ifdef SCHED_BATCH
    // A background thread: woken by a commit, it must not take the game loop's core from it
    // (a woken thread of the normal class may preempt the one that woke it, and the loop
    // would wait out the serialization). Batch threads wait for the next tick or a free core.
    sched_param batch{};
    batch.sched_priority = 0;
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
#endif
    std::unique_lock<std::mutex> lock(mutex_);
    Files pending;  // the commit being written, newer commits folded in
    double pause = 0;
    for (;;) {
        if (pending.empty() && unfinished_.empty()) {
            wake_.wait(lock, [this] { return stop_ || !queued_.empty(); });
            if (queued_.empty()) return;  // stopping with nothing left
        }
        // Collapse whole commits: each file's latest text across every waiting commit.
        for (auto& c : queued_)
            for (auto& [path, text] : c) pending.insert_or_assign(path, std::move(text));
        queued_.clear();
        busy_ = true;
        auto unfinished = unfinished_;
        lock.unlock();
        Failure f;
        bool ok = true;
        if (!unfinished.empty()) {
            ok = FinishCommit(unfinished, f);
            if (ok) {
                lock.lock();
                unfinished_.clear();
                lock.unlock();
            }
        }
        if (ok && !pending.empty()) ok = WriteCommit(pending, f);
        if (ok) NoteSuccess();
        else NoteFailure(f);
        lock.lock();
        busy_ = false;
        ++attempts_;
        if (ok) {
            pending.clear();
            pause = 0;
            if (queued_.empty()) idle_.notify_all();
            continue;
        }
        if (f.afterJournal) {
            // The commit is made (a restart would finish it) and its texts wait in their
            // temporaries; only the renames are left to retry, before anything newer.
            unfinished_ = std::move(lastRenames_);
            pending.clear();
        }
        idle_.notify_all();
        if (stop_) {
            // Counted by the destructor, with the targets left out.
            for (auto& [path, text] : pending) unsavedAtStop_.push_back(path);
            for (auto& [tmp, target] : unfinished_)
                if (FileExists(tmp)) unsavedAtStop_.push_back(target);
            return;
        }
        pause = pause == 0 ? retryPause_ : std::min({pause * 2, retryPause_ * 32, 30.0});
        retryNow_ = false;
        wake_.wait_for(lock, std::chrono::duration<double>(pause), [this] { return stop_ || retryNow_; });
        retryNow_ = false;
    }
}

void SaveWriter::Recover(const std::string& journalDir, const std::vector<std::string>& folders) {
    std::string journal = journalDir + "/" + JournalName();
    std::string text;
    if (!journalDir.empty() && ReadFile(journal, text) && !text.empty()) {
        std::vector<std::pair<std::string, std::string>> renames;
        if (ParseJournal(text, renames)) {
            size_t done = 0;
            std::set<std::string> dirs;
            for (auto& [tmp, target] : renames) {
                // Already renamed before the exit, so running the recovery again does no harm.
                if (!FileExists(tmp)) continue;
                if (::rename(tmp.c_str(), target.c_str()) == 0) {
                    ++done;
                    dirs.insert(ParentOf(target));
                } else {
                    Log::Error("cannot finish the interrupted save of " + target + ": " + std::strerror(errno));
                }
            }
            // Synced before the journal is emptied below, for the same reason as in FinishCommit.
            for (auto& d : dirs) SyncFolder(d);
            if (done) Log::Warning("finished a save interrupted by the last exit (" + std::to_string(done) + " file(s))");
        } else {
            // Renames begin only after the journal is whole, so the targets still hold the
            // previous commit.
            Log::Warning("discarded a save the last exit left incomplete");
        }
        ::truncate(journal.c_str(), 0);
    }
    // The sweep has to follow the journal, whose temporaries may hold the only copy of the new
    // texts. A folder listed twice is swept once.
    std::set<std::string> seen;
    for (const std::string& folder : folders) {
        if (folder.empty() || !seen.insert(folder).second) continue;
        std::error_code ec;
        for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
             it.increment(ec)) {
            std::string name = it->path().filename().string();
            // The file type is checked too, so a folder that happens to have such a name stays.
            if (!IsSaveTemporary(name) || !it->is_regular_file(ec)) continue;
            std::filesystem::remove(it->path(), ec);
            Log::Debug("removed " + it->path().string() + ", left by an interrupted save");
        }
    }
}

}  // namespace platform
