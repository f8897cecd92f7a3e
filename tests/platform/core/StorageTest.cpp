/*
 * Tests what reaches the disk and what survives trouble there: settings, whole-file replacement
 * and the log file. Settings tests write a file by hand or through one object, then read it
 * through another, and look beside it for copies of damaged text. The log tests change settings
 * shared by the whole process, so each puts them back before it checks its results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/Settings.h"
#include "support/TempDir.h"

using namespace platform;

TEST(SettingsTest, ValuesPersistWithTheirKinds) {
    testsupport::TempDir dir;
    std::string file = dir.file("settings.json");
    {
        Settings s(file);
        EXPECT_FALSE(s.HasKey("PREF_MONEY_COUNT"));
        // A missing key gives the caller's default, and asking for it does not store it.
        EXPECT_FLOAT_EQ(s.GetFloat("PREF_MONEY_COUNT", 12.5f), 12.5f);
        s.SetFloat("PREF_MONEY_COUNT", 300.25f);
        s.SetInt("isPlayedBefore", 1);
        s.SetString("name", "Minimart");
    }  // written at the end
    Settings again(file);
    EXPECT_FLOAT_EQ(again.GetFloat("PREF_MONEY_COUNT"), 300.25f);
    EXPECT_EQ(again.GetInt("isPlayedBefore"), 1);
    EXPECT_EQ(again.GetString("name"), "Minimart");
    EXPECT_TRUE(again.HasKey("name"));
    // Kinds are kept apart: the key exists as a float, so asking for an int gives the default, -1,
    // not 300.
    EXPECT_EQ(again.GetInt("PREF_MONEY_COUNT", -1), -1);  // a float is not an int
}

namespace {
// The dated copies kept beside a settings file (settings.json.bad-<date>-<time>[-n]), oldest first.
std::vector<std::string> KeptCopies(const std::string& file) {
    std::vector<std::string> out;
    std::filesystem::path p(file);
    for (auto& e : std::filesystem::directory_iterator(p.parent_path()))
        if (e.path().filename().string().rfind(p.filename().string() + ".bad-", 0) == 0)
            out.push_back(e.path());
    // Shorter names come first, then by text. Comparing text alone would put a copy ending in -10
    // before one ending in -2.
    std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return out;
}
}  // namespace

TEST(SettingsTest, DamagedFileIsKeptAsideAndLogged) {
    testsupport::TempDir dir;
    std::string file = dir.file("settings.json");
    // Three kinds of damage: JSON cut off in the middle, valid JSON that is not an object, and
    // text that is no JSON.
    std::vector<std::string> junks = {"{\"floats\": {\"PREF_MONEY_COUNT\": 3", "[1,2]", "not json"};
    for (size_t i = 0; i < junks.size(); ++i) {
        std::ofstream(file) << junks[i];
        LogCapture log;
        Settings s(file);
        EXPECT_FALSE(s.HasKey("PREF_MONEY_COUNT"));
        EXPECT_TRUE(log.Contains(LogLevel::Error, "settings.json.bad-")) << junks[i];
        // Every damage keeps its own copy: the first one is never replaced.
        auto kept = KeptCopies(file);
        // The count grows by one each round, and the loop below compares every copy with its own
        // junk, so a copy overwritten by a later one would show.
        ASSERT_EQ(kept.size(), i + 1) << junks[i];
        for (size_t k = 0; k <= i; ++k) {
            std::string text;
            ReadFile(kept[k], text);
            EXPECT_EQ(text, junks[k]);
        }
        s.SetFloat("PREF_MONEY_COUNT", 300);
        // With the damaged text kept aside, the file may be written again. The next round then
        // damages that good file.
        EXPECT_TRUE(s.Flush());
    }
}

TEST(AtomicFileTest, ReplacesWholeAndAKilledWriterLeavesTheOldFile) {
    testsupport::TempDir dir;
    std::string file = dir.file("gamedata.json");
    ASSERT_TRUE(WriteFileAtomically(file, "first"));
    ASSERT_TRUE(WriteFileAtomically(file, "second"));
    std::string text;
    ASSERT_TRUE(ReadFile(file, text));
    EXPECT_EQ(text, "second");

    // A writer killed in the middle of a big write never touches the target.
    pid_t pid = fork();
    // The child's part. The 200 MiB text makes the write long enough for the kill to have a chance
    // of landing inside it.
    if (pid == 0) {
        std::string big(200 * 1024 * 1024, 'x');
        WriteFileAtomically(file, big);
        // Ends the child at once, without exit handlers and without running on into the parent's
        // half of the test.
        _exit(0);
    }
    usleep(20000);
    kill(pid, SIGKILL);
    int status = 0;
    // Collects the child and makes sure it has stopped, so nothing can still change the file when
    // it is read.
    waitpid(pid, &status, 0);
    ASSERT_TRUE(ReadFile(file, text));
    // The kill may come before, during or after the write, so the old text and the full new one
    // are both right; any other size means a partial file was seen.
    EXPECT_TRUE(text == "second" || text.size() == 200u * 1024 * 1024);

    // A folder that cannot be written reports failure.
    EXPECT_FALSE(WriteFileAtomically("/proc/minimart/none.json", "x"));
}

TEST(SettingsTest, AnUnreadableFileIsNeverOverwrittenAndReadsAgainLater) {
    testsupport::TempDir dir;
    std::string file = dir.file("settings.json");
    // Reading a folder as a file fails even for root, whom file permissions would not stop.
    std::filesystem::create_directories(file);  // a folder where the file should be
    LogCapture log;
    {
        Settings s(file);
        EXPECT_TRUE(s.Unreadable());
        EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot read the settings file"));
        EXPECT_EQ(s.Problem(), "Settings cannot be read: playing on defaults");
        EXPECT_FLOAT_EQ(s.GetFloat("PREF_MONEY_COUNT", 300), 300);  // defaults
        s.SetFloat("PREF_MONEY_COUNT", 310);
        s.SetInt("Spawner2", 1);
        std::string text;
        // Neither call may give out or write the defaults, as they would replace values that could
        // not be read.
        EXPECT_FALSE(s.TakeSnapshot(text));
        EXPECT_FALSE(s.Flush());
        EXPECT_TRUE(std::filesystem::is_directory(file));

        // The player mends it: the next check reads the file, its values come back and
        // keys only this session set stay; from then on it is written as usual.
        std::filesystem::remove(file);
        std::ofstream(file) << R"({"floats": {"PREF_MONEY_COUNT": 5000}, "ints": {"isPlayedBefore": 1}})";
        // Lets more than a second pass, so that the next check is due when TakeSnapshot is called.
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        ASSERT_TRUE(s.TakeSnapshot(text));
        EXPECT_FALSE(s.Unreadable());
        // For a key in both places the file wins: 5000, not the 310 set in this session. Spawner2
        // is missing from the file, so the session's value stays.
        EXPECT_FLOAT_EQ(s.GetFloat("PREF_MONEY_COUNT"), 5000);
        EXPECT_EQ(s.GetInt("Spawner2"), 1);
        EXPECT_TRUE(s.Problem().empty());
    }
    Settings again(file);
    // This key came only from the mended file, so finding it here shows that the later write kept
    // what was read.
    EXPECT_EQ(again.GetInt("isPlayedBefore"), 1);
    EXPECT_FLOAT_EQ(again.GetFloat("PREF_MONEY_COUNT"), 5000);
}

TEST(SettingsTest, NumbersOutOfRangeFallBackToTheDefaultAndTheFileIsKeptOnce) {
    // The key must be absent after loading and must also appear in the warning. 1e39 is beyond the
    // largest float, about 3.4e38; -3000000000 is below the smallest int, -2147483648; 2.5 is not
    // whole.
    struct Case {
        const char* text;
        const char* key;
    } cases[] = {
        {R"({"floats": {"PREF_MONEY_COUNT": 1e39, "Music": 0.5}})", "PREF_MONEY_COUNT"},
        {R"({"floats": {"PREF_MONEY_COUNT": -1e300, "Music": 0.5}})", "PREF_MONEY_COUNT"},
        {R"({"ints": {"Spawner1": 100000000000000000000, "IsVolumeSet": 1}, "floats": {"Music": 0.5}})",
         "Spawner1"},
        {R"({"ints": {"Spawner1": -3000000000, "IsVolumeSet": 1}, "floats": {"Music": 0.5}})", "Spawner1"},
        {R"({"ints": {"Spawner1": 2.5}, "floats": {"Music": 0.5}})", "Spawner1"},
        // A value of the wrong kind, or a section that is no list of keys, costs only its keys.
        {R"({"ints": {"Spawner1": "x", "IsVolumeSet": 1}, "floats": {"Music": 0.5}})", "Spawner1"},
        {R"({"floats": {"PREF_MONEY_COUNT": [17100], "Music": 0.5}})", "PREF_MONEY_COUNT"},
        {R"({"ints": 7, "floats": {"Music": 0.5}})", "ints"},
        {R"({"strings": {"name": 4}, "floats": {"Music": 0.5}})", "strings.name"},
    };
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        std::string file = dir.file("settings.json");
        std::ofstream(file) << c.text;
        LogCapture log;
        Settings s(file);
        EXPECT_FALSE(s.HasKey(c.key)) << c.text;
        EXPECT_FLOAT_EQ(s.GetFloat("Music"), 0.5f) << c.text;  // the rest loads
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.key)) << c.text;
        auto copies = KeptCopies(file);
        ASSERT_EQ(copies.size(), 1u) << c.text;
        std::string kept;
        ASSERT_TRUE(ReadFile(copies[0], kept)) << c.text;
        EXPECT_EQ(kept, c.text);
        // Dropping a bad key does not count as a change, so loading alone gives no cause to
        // rewrite the file.
        EXPECT_FALSE(s.Dirty());
    }
}

TEST(LogTest, TheFileRotatesAtItsLimitKeepingOneOldFile) {
    testsupport::TempDir dir;
    std::string file = dir.file("minimart.log");
    Log::SetStderr(false);
    Log::SetFileLimit(2000);
    Log::SetFile(file);
    // The messages alone come to over 9000 bytes against a limit of 2000, so the file rotates
    // several times and each old file has to replace the one before.
    for (int i = 0; i < 200; ++i) Log::Debug("line " + std::to_string(i) + std::string(40, '.'));
    Log::SetFile("");
    Log::SetFileLimit(2L * 1024 * 1024);
    Log::SetStderr(true);
    std::string now, old;
    ASSERT_TRUE(ReadFile(file, now));
    ASSERT_TRUE(ReadFile(file + ".1", old));
    EXPECT_LT(now.size(), 2000u);
    // A file is moved aside only once it has reached the limit, so the old one may run past 2000,
    // but by less than one line.
    EXPECT_GE(old.size(), 2000u);
    EXPECT_LT(old.size(), 2100u);
    EXPECT_NE(now.find("line 199"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(file + ".2"));
}

TEST(LogTest, ALogFileThatCannotBeOpenedIsSaidOnceOnStderr) {
    testing::internal::CaptureStderr();
    // Keeps the warning below out of the captured text, which leaves the report about the file to
    // be searched for.
    Log::SetMinimumStderrLevel(LogLevel::Error);
    Log::SetFile("/proc/minimart-none/minimart.log");
    Log::Warning("not in a file");
    // The same path fails a second time, and this must add no second report.
    Log::SetFile("/proc/minimart-none/minimart.log");
    Log::SetFile("");
    Log::SetMinimumStderrLevel(LogLevel::Debug);
    std::string err = testing::internal::GetCapturedStderr();
    size_t first = err.find("cannot open the log file /proc/minimart-none/minimart.log");
    ASSERT_NE(first, std::string::npos) << err;
    // Searches from just past the first match, so it finds only a repeat.
    EXPECT_EQ(err.find("cannot open the log file", first + 1), std::string::npos) << err;
}

TEST(LogTest, ALongLineIsCutAndAnOldFileThatCannotBeReplacedStillKeepsTheLimit) {
    testsupport::TempDir dir;
    std::string file = dir.file("minimart.log");
    // A folder holds the name the old log would take, so the log cannot be moved there.
    std::filesystem::create_directory(file + ".1");
    Log::SetStderr(false);
    Log::SetFileLimit(20000);
    Log::SetFile(file);
    LogCapture log;
    Log::Warning("no template named \"" + std::string(1 << 20, 'x') + "\"");
    // These messages exceed 92000 bytes, more than four times the limit, so the file has to start
    // over in place each time it fills.
    for (int i = 0; i < 2000; ++i) Log::Debug("line " + std::to_string(i) + std::string(40, '.'));
    Log::SetFile("");
    Log::SetFileLimit(2L * 1024 * 1024);
    Log::SetStderr(true);
    // One long warning and 2000 short lines: the long one is cut to under 4200 bytes but still
    // counts as a single entry.
    ASSERT_EQ(log.entries().size(), 2001u);
    EXPECT_LT(log.entries()[0].message.size(), 4200u);
    EXPECT_NE(log.entries()[0].message.find("more bytes not logged"), std::string::npos);
    std::string now;
    ASSERT_TRUE(ReadFile(file, now));
    EXPECT_LT(now.size(), 20000u);
    EXPECT_NE(now.find("the log was started afresh"), std::string::npos);
    EXPECT_NE(now.find("line 1999"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(file + ".1"));
}
