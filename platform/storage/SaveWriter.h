#pragma once
// Writes save files (and the settings file) for the game loop, all-or-nothing per commit.
//
// A commit is every file handed over since the last one; the engine commits at the end
// of every frame, so whatever one game action writes (boxes and shelves for a stocking
// step, settings and progress for a sale, ...) reaches the disk as one unit without the
// callers knowing about it. A commit of several files goes through a small journal in
// the data folder:
//   1. every new text is written beside its target as NAME.<id>.saving and fsynced;
//   2. the journal "save.journal" is written with the list of temporaries and a checksum,
//      and fsynced: from here on the commit counts as made;
//   3. each temporary is renamed over its target and the folders are fsynced;
//   4. the journal is emptied.
// At start-up (Recover) a complete journal is rolled forward (the renames not yet done
// are done), an incomplete one is discarded, and every temporary left by a crash is
// removed. A commit of a single file skips the journal: its rename is already atomic.
//
// A target that cannot take a write is left out of commits, and the rest of each commit
// goes on (one bad target never stops every save): a file that exists but start-up could
// not read (KeepUnreadable: writing it would replace what the player has) for the whole
// run, and a target that is no file at all (a folder, a device or pipe, a link that leads
// nowhere) until it becomes one. Each is logged and told to the player once. A target that
// is a link is written where the link leads, so the link stays.
//
// In the background form the writer thread does the disk work; commits waiting for it
// collapse into one (the latest text of each file), never file by file, so no file ever
// shows a later state than another. A commit that fails (disk full, read-only folder)
// is logged once per file and cause, kept, and retried with a growing pause, newer
// commits joining it; saving resumes by itself when the disk takes writes again.
// The immediate form (tests, tools) writes each file at once on the calling thread.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

class SaveWriter {
public:
    // journalDir: the folder of the commit journal (the data folder); empty writes
    // multi-file commits file by file (tests of the immediate form).
    explicit SaveWriter(bool background, std::string journalDir = {});
    ~SaveWriter();
    SaveWriter(const SaveWriter&) = delete;

    // Adds a file to the open commit (immediate form: writes it now).
    void Write(const std::string& path, std::string contents);
    // The same with the text made on the writer thread: `make` owns a copy of what it
    // serializes, so the game loop only copies records. A later write of the same path
    // before the thread gets to it replaces it unrun.
    void Write(const std::string& path, std::function<std::string()> make);
    // Closes the open commit and hands it to the writer thread.
    void Commit();
    // Commits and waits until everything handed over is on disk, or saving is failing
    // and has been tried once more since this call.
    void Flush();
    bool Background() const { return background_; }
    // Files that failed to be written since the start (each cause is also logged once).
    size_t FailedWrites() const;
    // `path` exists but could not be read (errno `err`): it is never written in this run.
    void KeepUnreadable(const std::string& path, int err);
    // Why a target is left out of commits, empty when it is not.
    std::string LeftOutBecause(const std::string& path) const;
    // Targets left out of commits that were given a text since (it is not on the disk).
    size_t FilesLeftOut() const;

    // What the player is to be told while saving fails: empty when saving works.
    // `episode` grows by one each time saving starts failing, so a caller can say it once.
    struct Status {
        std::string message;
        uint64_t episode = 0;
    };
    Status CurrentStatus() const;

    // For tests: a hook asked before each step ("write" of a file, the journal included, or
    // "rename" of a target); a non-zero errno fails that step.
    using FaultHook = std::function<int(const std::string& step, const std::string& path)>;
    void SetFaultHook(FaultHook hook);
    // For tests: the first retry pause (doubles up to 32 times this, at most 30 s).
    void SetRetryPause(double seconds);

    // Start-up, before anything reads a save: finish or discard the commit recorded in
    // journalDir/save.journal, then remove temporaries left in `folders`.
    static void Recover(const std::string& journalDir, const std::vector<std::string>& folders);
    static const char* JournalName() { return "save.journal"; }

    // The player's words for a failed write.
    static std::string MessageFor(int err);

private:
    struct Text {
        std::string text;
        std::function<std::string()> make;  // when set, makes `text` on the writer thread
        const std::string& Get() {
            if (make) {
                text = make();
                make = nullptr;
            }
            return text;
        }
    };
    using Files = std::map<std::string, Text>;  // path -> text
    struct Failure {
        std::string path;
        int err = 0;
        bool afterJournal = false;  // the commit is made; only its renames are left
    };
    void Run();
    // Writes one commit; returns false with the failure filled in.
    bool WriteCommit(Files& files, Failure& failure);
    bool FinishCommit(const std::vector<std::pair<std::string, std::string>>& renames, Failure& failure);
    // Whether the journal can be written (the writer's thread, or the caller's in the immediate form).
    bool JournalUsable();
    bool WriteWhole(const std::string& path, const std::string& text, bool durable, Failure& failure);
    void NoteFailure(const Failure& f);
    void NoteSuccess();
    // Whether `path` is left out of this commit; else `target` is the file its write replaces.
    bool LeaveOut(const std::string& path, std::string& target);
    // Called with the lock held: records the target as left out, logs it and tells the player.
    void LeaveOutLocked(const std::string& path, bool unreadable, const std::string& why);

    // A target left out of commits.
    struct LeftOut {
        bool unreadable = false;  // for the whole run; else until the target can be written
        std::string why;          // "is a folder", "cannot be read (Permission denied)", ...
        bool dropped = false;     // a text for it was not written
    };

    bool background_;
    std::string journalDir_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    Files open_;                  // the commit being gathered on the game loop
    std::vector<Files> queued_;   // closed commits the thread has not taken yet
    bool busy_ = false;
    bool stop_ = false;
    bool failing_ = false;
    bool retryNow_ = false;       // Flush asks a waiting retry not to wait
    uint64_t attempts_ = 0;       // commits tried by the thread (Flush waits for one more when failing)
    uint64_t episode_ = 0;
    std::string message_;
    size_t failed_ = 0;
    double retryPause_ = 0.5;
    std::map<std::string, int> loggedCause_;  // path -> errno last logged for it
    std::map<std::string, LeftOut> leftOut_;  // path as given -> why it is left out
    std::vector<std::string> unsavedAtStop_;  // targets whose commit was still failing at the end
    bool journalWarned_ = false;              // the journal is no file, and that was said
    FaultHook fault_;
    // Commits still to be renamed (the journal is written; only the renames failed).
    std::vector<std::pair<std::string, std::string>> unfinished_;
    // The temporaries of the commit the writer is on (its thread only, or the caller's in
    // the immediate form).
    std::vector<std::pair<std::string, std::string>> lastRenames_;
    std::thread thread_;
};

}  // namespace platform
