/*
 * Replaces files whole through a temporary and a rename, and gives the save code its small file
 * helpers. A write first follows links to the file they lead to, fills a uniquely named temporary
 * beside that file, then renames it into place; a failure before the rename leaves the old file
 * untouched. The naming of temporaries and the test that recognises them must agree, because
 * start-up cleaning deletes by that test. Failures come back as return values, with errno or a
 * reason text where the caller needs the cause.
 */
#include "platform/storage/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/Log.h"
#include "platform/core/WallClock.h"

namespace platform {

namespace {
std::string ParentFolder(const std::string& path) {
    std::filesystem::path p(path);
    return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}
}  // namespace

// Follows links by hand, one per turn, because a rename onto a link would replace the link itself.
// An empty result always comes with `why`; trouble such as a folder that may not be searched
// returns the path reached so far, so the later open reports the real errno.
std::string WriteTargetOf(const std::string& path, std::string& why) {
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0) {
            if (errno != ENOENT || p == path) return p;  // an absent save is made in its folder
            struct stat dir {};
            if (::stat(ParentFolder(p).c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode)) {
                why = "is a link into a folder that does not exist";
                return {};
            }
            return p;
        }
        if (S_ISREG(st.st_mode)) return p;
        if (S_ISDIR(st.st_mode)) {
            why = p == path ? "is a folder" : "is a link to a folder";
            return {};
        }
        if (!S_ISLNK(st.st_mode)) {
            why = "is a device, pipe or socket, not a file";
            return {};
        }
        std::error_code ec;
        std::filesystem::path next = std::filesystem::read_symlink(p, ec);
        if (ec) return p;
        if (next.is_relative()) next = std::filesystem::path(ParentFolder(p)) / next;
        p = next.lexically_normal().string();
    }
    // Forty links followed without reaching an end are taken for a circle.
    why = "is a link that leads round in a circle";
    return {};
}

bool WriteFileAtomically(const std::string& path, const std::string& contents, FileSync sync) {
    std::error_code ec;
    if (std::filesystem::path(path).has_parent_path())
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // A folder that could not be made is not reported above; the open below then fails and logs
    // the cause.
    std::string why, target = WriteTargetOf(path, why);
    if (target.empty()) {
        Log::Error("cannot write " + path + ": it " + why);
        return false;
    }
    static std::atomic<unsigned> serial{0};
    // Process id plus a counter keep two writers of one target, in threads or processes, out of
    // each other's temporary.
    std::string tmp = TemporaryFor(target, std::to_string(::getpid()) + "-" + std::to_string(serial++));
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::Error("cannot write " + path + ": " + std::strerror(errno));
        return false;
    }
    const char* p = contents.data();
    size_t left = contents.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            Log::Error("cannot write " + path + ": " + std::strerror(errno));
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        // A write may take only part of the text, so the loop goes on from where it stopped.
        p += n;
        left -= size_t(n);
    }
    if ((sync == FileSync::Durable && ::fsync(fd) != 0) || ::close(fd) != 0) {
        Log::Error("cannot write " + path + ": " + std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        Log::Error("cannot replace " + path + ": " + std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

std::string TemporaryFor(const std::string& path, const std::string& tag) {
    return path + "." + tag + ".saving";
}

bool IsSaveTemporary(const std::string& name) {
    auto ends = [&](const std::string& suffix) {
        return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    if (ends(".saving")) return true;
    // NAME.json.tmp<pid>, as earlier versions named them.
    size_t at = name.rfind(".tmp");
    // For save.json.tmp12 `at` is 9 and the five characters from 4 are .json; save.json.tmp has no
    // digits and is refused. The test for `at` below 5 keeps the subtraction from wrapping.
    if (at == std::string::npos || at + 4 == name.size() || at < 5 || name.compare(at - 5, 5, ".json") != 0)
        return false;
    for (size_t i = at + 4; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

bool SyncFolder(const std::string& dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    // Closing may change errno, and the caller wants the one from fsync.
    int err = errno;
    ::close(fd);
    errno = err;
    return ok;
}

bool ReadFile(const std::string& path, std::string& out) {
    // Only a regular file reads: a folder in a file's place is an error (errno EISDIR), not empty
    // text. Opened without waiting, so a pipe in a file's place cannot hang the start.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return false;
    }
    std::string text;
    // The size is only a hint for the allocation; reading goes on until the end of the file.
    text.reserve(size_t(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            errno = err;
            return false;
        }
        if (n == 0) break;
        text.append(buf, size_t(n));
    }
    ::close(fd);
    // Set only after a complete read, so a failed one leaves the caller's text as it was.
    out = std::move(text);
    return true;
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

std::string KeepDatedCopy(const std::string& path, std::string& error, bool move) {
    const std::string stamp = WallClockText("%Y%m%d-%H%M%S");
    std::string base = path + ".bad-" + stamp, copy = base;
    std::error_code ec;
    // The link itself is looked at, not its goal, so a dangling link also counts as a taken name.
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(copy, ec)); ++n)
        copy = base + "-" + std::to_string(n);
    if (move)
        std::filesystem::rename(path, copy, ec);
    else
        std::filesystem::copy_file(path, copy, ec);
    if (ec) {
        error = ec.message();
        return {};
    }
    return copy;
}

bool EnsureDirectory(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // Asks for the result rather than using what create_directories returns, which is false for a
    // folder that already existed.
    return std::filesystem::is_directory(path, ec);
}

}  // namespace platform
