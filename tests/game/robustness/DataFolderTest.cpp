// The real game on a data folder that is not as it expects: a folder, a pipe or a link
// where a save should be, a save the player cannot read, a file size limit, a log whose old
// file cannot be replaced. Each case starts the game, changes the balance, and ends it:
// the game runs to its end, nothing it could not read is written over, and every other
// file saves.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/storage/AtomicFile.h"
#include "support/TempDir.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

const std::string kGame = std::string(MINIMART_BINARY_DIR) + "/apps/minimart/minimart";
// A run that cannot get past its own permissions (below) exits with this.
constexpr int kCannotDropOverride = 125;

// A file that cannot be opened gives an empty string, so a missing log shows up as messages
// counted zero times. Binary mode keeps every byte, which the checks that a file is unchanged
// depend on.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

struct GameRun {
    int code = 0;  // exit code, or -signal; 999 when it hung
    std::string log;
};

// Runs the game on `dir` with the balance change; `fileLimit` bytes of ulimit -f when set.
// `ordinaryUser`: as root, without the power to read and write every file (gone for the run
// and what it starts), so a file chmod 000 cannot be read, as for any player.
GameRun Play(const std::string& dir, long fileLimit = 0, bool ordinaryUser = false) {
    std::string scenario = std::string(MINIMART_TEST_DATA) + "/SetMoney.json";
    // The output lands beside the data folder, not in it: for case3 it is out-case3.txt in the
    // parent. The game therefore never meets it among its saves.
    std::string out = dir + "/../out-" + fs::path(dir).filename().string() + ".txt";
    pid_t pid = fork();
    if (pid == 0) {
        int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        // Set in the child, so the test itself stays unlimited. Resource limits survive exec, so
        // the game starts with this one already in force.
        if (fileLimit > 0) {
            rlimit lim{rlim_t(fileLimit), rlim_t(fileLimit)};
            ::setrlimit(RLIMIT_FSIZE, &lim);
        }
        // Dropping a capability from the bounding set changes nothing for the current process; it
        // counts at the next exec, when root's capabilities are worked out again, so it has to
        // come before execl. Both must go, since either one alone lets root read a file of mode
        // 000. A user other than root has nothing to drop.
        if (ordinaryUser && ::geteuid() == 0 &&
            (::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0 ||
             ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) != 0))
            _exit(kCannotDropOverride);
        // The argument list is variadic, so its end has to be a null of pointer type, hence the
        // cast.
        execl(kGame.c_str(), kGame.c_str(), "--headless", "--data-dir", dir.c_str(), "--scenario",
              scenario.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit leaves without running the exit handlers or
        // flushing the buffers that fork copied from the test.
        _exit(127);
    }
    if (pid <= 0) std::abort();  // never a kill of -1 below
    GameRun r;
    int status = 0;
    // waitpid returns 0 while the child still runs, so each pass is one poll followed by 10 ms of
    // sleep; 6000 of them make the 60 s.
    for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; ++waited) {
        if (waited > 6000) {  // 60 s: hung
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            r.code = 999;
            break;
        }
        usleep(10000);
    }
    // After a hang, status holds the test's own SIGKILL; without the guard, 999 would be
    // overwritten with -9.
    if (r.code != 999) r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    r.log = Slurp(dir + "/minimart.log");
    // The output is added only after a failure, so for a run that ended well r.log is the log file
    // alone, and the counts of its messages are exact.
    if (r.code != 0) r.log += "\n--- output:\n" + Slurp(out);
    return r;
}

// A failed read gives null and broken JSON gives a discarded value, neither of them by an
// exception. Indexing the null result, as in ["shopLevel"], yields another null, so the comparison
// fails as an ordinary expectation.
json ReadJson(const std::string& path) {
    std::string text;
    if (!platform::ReadFile(path, text)) return nullptr;
    return json::parse(text, nullptr, false);
}

// -1 stands for settings that did not load or hold no balance; it can never pass for the 777 that
// the cases expect.
float Money(const std::string& settingsFile) {
    json s = ReadJson(settingsFile);
    return s.is_object() ? s["floats"].value("PREF_MONEY_COUNT", -1.0f) : -1.0f;
}

// Left by a commit that never finished: temporaries, or a journal with a commit in it.
std::string Leftovers(const std::string& dir) {
    // Names are gathered so that a failed comparison with "" shows what was left. Subfolders are
    // not searched, and an empty save.journal is accepted.
    std::string out;
    for (auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (platform::IsSaveTemporary(name)) out += name + " ";
        if (name == "save.journal" && fs::is_regular_file(e.path()) && fs::file_size(e.path()) > 0)
            out += name + " ";
    }
    return out;
}

// The temporary stream closes at the end of the statement, so the text is in the file before the
// caller changes its mode or starts the game.
void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Level 10 stands apart from the level 1 that a run without a progress file saves, so a check can
// tell this file kept from one begun anew.
const char* kLevelTen = R"({"shopLevel": 10, "currentShopPoints": 5, "tutorialtasknumber": 5})";

}  // namespace

TEST(DataFolderTest, NothingInTheFolderStopsTheGameOrEverySave) {
    ASSERT_TRUE(fs::exists(kGame)) << kGame;
    struct Case {
        const char* what;
        std::function<void(const std::string& dir)> setUp;
        // What must hold after the run; the balance change must always have reached the settings.
        std::function<void(const std::string& dir, const GameRun& run)> check;
        long fileLimit = 0;
        bool ordinaryUser = false;
    } cases[] = {
        {"a folder named boxdata.json is left out, the rest saves",
         [](const std::string& d) { fs::create_directory(d + "/boxdata.json"); },
         [](const std::string& d, const GameRun& r) {
             EXPECT_TRUE(fs::is_directory(d + "/boxdata.json"));
             EXPECT_EQ(ReadJson(d + "/gamedata.json")["shopLevel"], 1);
             // Exactly one: a message repeated at every save attempt would fail here as well.
             EXPECT_EQ(Count(r.log, "boxdata.json: it is a folder"), 1u) << r.log;
             EXPECT_EQ(Count(r.log, "the game ends with 1 file(s) not saved: boxdata.json"), 1u) << r.log;
         }},
        {"a pipe named gamedata.json neither hangs the start nor is replaced",
         [](const std::string& d) { ASSERT_EQ(::mkfifo((d + "/gamedata.json").c_str(), 0644), 0); },
         [](const std::string& d, const GameRun& r) {
             EXPECT_TRUE(fs::is_fifo(d + "/gamedata.json"));
             EXPECT_EQ(ReadJson(d + "/boxdata.json")["boxData"].size(), 2u);
             EXPECT_EQ(Count(r.log, "gamedata.json: it is a device, pipe or socket"), 1u) << r.log;
         }},
        {"an unreadable progress file is never written over; the other files save",
         [](const std::string& d) {
             // The file is written first and closed to reading afterwards; the check reopens it
             // with 0644 before comparing, because the test may itself run as an ordinary user.
             Write(d + "/gamedata.json", kLevelTen);
             ::chmod((d + "/gamedata.json").c_str(), 0);
         },
         [](const std::string& d, const GameRun& r) {
             ::chmod((d + "/gamedata.json").c_str(), 0644);
             EXPECT_EQ(Slurp(d + "/gamedata.json"), kLevelTen);
             EXPECT_EQ(ReadJson(d + "/boxdata.json")["boxData"].size(), 2u);
             EXPECT_EQ(Count(r.log, "gamedata.json: it cannot be read (Permission denied)"), 1u) << r.log;
             EXPECT_EQ(Count(r.log, "1 file(s) not saved: gamedata.json"), 1u) << r.log;
         },
         0, true},
        {"an unreadable boxes file is never written over; the other files save",
         [](const std::string& d) {
             Write(d + "/boxdata.json", R"({"boxData": [{"productName": "Cereal", "productCount": 4}]})");
             ::chmod((d + "/boxdata.json").c_str(), 0);
         },
         [](const std::string& d, const GameRun& r) {
             ::chmod((d + "/boxdata.json").c_str(), 0644);
             // Compared as text, not as JSON, so even a rewrite with equal values but other
             // spacing would be noticed.
             EXPECT_EQ(Slurp(d + "/boxdata.json"),
                       R"({"boxData": [{"productName": "Cereal", "productCount": 4}]})");
             EXPECT_EQ(ReadJson(d + "/gamedata.json")["shopLevel"], 1);
             EXPECT_EQ(Count(r.log, "1 file(s) not saved: boxdata.json"), 1u) << r.log;
         },
         0, true},
        {"linked save and settings files are written where their links lead",
         [](const std::string& d) {
             fs::create_directory(d + "/elsewhere");
             Write(d + "/elsewhere/gamedata.json", kLevelTen);
             // One link is relative, resolved from the folder that holds it, and the other is
             // absolute with a target that the save has to create.
             fs::create_symlink("elsewhere/gamedata.json", d + "/gamedata.json");
             fs::create_symlink(d + "/elsewhere/settings.json", d + "/settings.json");  // not there yet
         },
         [](const std::string& d, const GameRun& r) {
             // A save that renamed a new file onto the link's own name would leave a regular file
             // here.
             EXPECT_TRUE(fs::is_symlink(d + "/gamedata.json"));
             EXPECT_TRUE(fs::is_symlink(d + "/settings.json"));
             EXPECT_EQ(ReadJson(d + "/elsewhere/gamedata.json")["shopLevel"], 10);
             EXPECT_EQ(Money(d + "/elsewhere/settings.json"), 777.0f);
             EXPECT_EQ(Count(r.log, "not saved"), 0u) << r.log;
         }},
        {"a file size limit just above the log is a write error, not a crash",
         [](const std::string& d) { Write(d + "/minimart.log", std::string(64 * 1024, '.') + "\n"); },
         [](const std::string& d, const GameRun&) {
             // The log starts at 65537 bytes under a limit of 65636, which leaves room for 99
             // more. Writing past the limit raises SIGXFSZ, which ends a process by default, so
             // the exit code of 0 required of each run matters here.
             EXPECT_EQ(fs::file_size(d + "/minimart.log"), 64u * 1024 + 100);  // the log reached the limit
             EXPECT_EQ(ReadJson(d + "/gamedata.json")["shopLevel"], 1);
         },
         64 * 1024 + 100},
        {"a folder named minimart.log.1 keeps the log within its limit",
         [](const std::string& d) {
             // With its newline the log is 9 bytes short of 2 MiB, so one ordinary line takes it
             // past that size. A file cannot be renamed over the folder created next.
             Write(d + "/minimart.log", std::string(2 * 1024 * 1024 - 10, '.') + "\n");
             fs::create_directory(d + "/minimart.log.1");
         },
         [](const std::string& d, const GameRun& r) {
             EXPECT_LT(fs::file_size(d + "/minimart.log"), 64u * 1024);
             EXPECT_EQ(Count(r.log, "the log was started afresh"), 1u);
             EXPECT_TRUE(fs::is_directory(d + "/minimart.log.1"));
         }},
        {"settings without the volume flag keep their volumes",
         [](const std::string& d) {
             Write(
                 d + "/settings.json",
                 R"({"ints": {}, "floats": {"Music": 0.2, "SFX": 0.3, "UI": 0.4, "ColaPREF_PICKED_PRICE": 3.5}})");
         },
         [](const std::string& d, const GameRun&) {
             json s = ReadJson(d + "/settings.json");
             EXPECT_FLOAT_EQ(s["floats"]["Music"].get<float>(), 0.2f);
             EXPECT_FLOAT_EQ(s["floats"]["SFX"].get<float>(), 0.3f);
             EXPECT_FLOAT_EQ(s["floats"]["UI"].get<float>(), 0.4f);
             EXPECT_FLOAT_EQ(s["floats"]["ColaPREF_PICKED_PRICE"].get<float>(), 3.5f);
         }},
        {"a bad settings value costs only its key, and each damaged start keeps its own copy",
         [](const std::string& d) {
             Write(d + "/settings.json",
                   R"({"floats": {"PREF_MONEY_COUNT": 17100, "ColaPREF_PICKED_PRICE": 3.5,
                                                       "Music": "loud"}})");
             // This case plays twice: here on valid JSON with one value of the wrong type, then in
             // the main loop on the torn text written below. A failed ASSERT leaves only this
             // lambda, not the test.
             ASSERT_EQ(Play(d).code, 0);
             json s = ReadJson(d + "/settings.json");
             EXPECT_FLOAT_EQ(s["floats"]["ColaPREF_PICKED_PRICE"].get<float>(), 3.5f);
             EXPECT_FLOAT_EQ(s["floats"]["Music"].get<float>(), 0.7f);
             Write(d + "/settings.json", "{\"floats\": {\"PREF_MONEY");
         },
         [](const std::string& d, const GameRun&) {
             // Folder order is unspecified, so the copies are joined before counting. Both begin
             // with the same text, hence 2 for the prefix, while "loud" is in the first alone.
             std::vector<std::string> kept;
             for (auto& e : fs::directory_iterator(d))
                 if (e.path().filename().string().rfind("settings.json.bad-", 0) == 0)
                     kept.push_back(Slurp(e.path()));
             ASSERT_EQ(kept.size(), 2u);
             EXPECT_EQ(Count(kept[0] + kept[1], "\"loud\""), 1u);
             EXPECT_EQ(Count(kept[0] + kept[1], "{\"floats\": {\"PREF_MONEY"),
                       2u);  // the torn one, and the loud one
         }},
    };
    // One root holds every case folder and the output files beside them.
    testsupport::TempDir root;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = root.file("case" + std::to_string(n++));
        fs::create_directory(dir);
        c.setUp(dir);
        GameRun r = Play(dir, c.fileLimit, c.ordinaryUser);
        // A skipped case is printed and passed over, not failed, as its set-up would prove nothing
        // for a user who can read everything.
        if (r.code == kCannotDropOverride) {
            std::printf("skipped \"%s\": root here cannot give up reading every file\n", c.what);
            continue;
        }
        ASSERT_EQ(r.code, 0) << r.log;
        // Only the case with links puts settings.json elsewhere; its balance is read from the
        // target itself.
        std::string settings = fs::is_symlink(dir + "/settings.json") ? dir + "/elsewhere/settings.json"
                                                                      : dir + "/settings.json";
        EXPECT_EQ(Money(settings), 777.0f) << r.log;
        EXPECT_EQ(Leftovers(dir), "");
        c.check(dir, r);
    }
}
