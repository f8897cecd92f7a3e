#pragma once
// File writes that replace a file whole or not at all: the text goes to a
// temporary file in the same folder, is flushed to disk, and is renamed over
// the target, so a crash or a full disk never leaves half a file.

#include <string>

namespace platform {

// How far a replacing write waits for the disk.
enum class FileSync {
    // The new text is on the disk before it replaces the old file (fsync, then rename).
    Durable,
    // Written whole to the system, then renamed, without waiting for the disk: a
    // crash of the game or a full disk still leaves the old file whole, and file
    // systems order a replace-by-rename after its data (ext4, btrfs). For files
    // rewritten many times a second on the game loop, where an fsync costs 0.5 ms
    // and up to tens of milliseconds on a busy disk.
    OnRename,
};

// Returns false (and logs why) when the file could not be written; the old file stays.
// A link is written where it leads, so it stays a link.
bool WriteFileAtomically(const std::string& path, const std::string& contents,
                         FileSync sync = FileSync::Durable);
bool ReadFile(const std::string& path, std::string& out);
// The file a replacing write of `path` puts its text in: `path` itself, or where its links
// lead. Empty, with `why` filled in ("is a folder", ...), when that is no file a write can
// ever replace; other troubles are left for the write to meet and report.
std::string WriteTargetOf(const std::string& path, std::string& why);
// The temporary a replacing write of `path` goes through: NAME.<tag>.saving beside it.
// Start-up removes any left by a crash (SaveWriter::Recover).
std::string TemporaryFor(const std::string& path, const std::string& tag);
// Whether a file name is one of those temporaries (or of the older NAME.tmp<pid> form).
bool IsSaveTemporary(const std::string& fileName);
// fsync of a folder, so renames in it survive a power cut. False (errno set) on failure.
bool SyncFolder(const std::string& dir);
bool FileExists(const std::string& path);
bool EnsureDirectory(const std::string& path);
// Copies `path`, as it is now, to NAME.bad-YYYYMMDD-HHMMSS beside it (-2, -3, ... when that
// name is taken), so a later copy never replaces an earlier one. Returns the copy's path,
// or empty with `error` filled in. `move` renames the file instead of copying it.
std::string KeepDatedCopy(const std::string& path, std::string& error, bool move = false);

}  // namespace platform
