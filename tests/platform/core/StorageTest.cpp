#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
    EXPECT_EQ(again.GetInt("PREF_MONEY_COUNT", -1), -1);  // a float is not an int
}

TEST(SettingsTest, DamagedFileIsKeptAsideAndLogged) {
    testsupport::TempDir dir;
    std::string file = dir.file("settings.json");
    for (const char* junk : {"{\"floats\": {\"PREF_MONEY_COUNT\": 3", "[1,2]", "{\"ints\": {\"a\": \"x\"}}"}) {
        std::filesystem::remove(file + ".bad");
        std::ofstream(file) << junk;
        LogCapture log;
        Settings s(file);
        EXPECT_FALSE(s.HasKey("PREF_MONEY_COUNT"));
        EXPECT_TRUE(log.Contains(LogLevel::Error, "settings.json.bad")) << junk;
        EXPECT_TRUE(std::filesystem::exists(file + ".bad"));
        std::string kept;
        ReadFile(file + ".bad", kept);
        EXPECT_EQ(kept, junk);
        s.SetFloat("PREF_MONEY_COUNT", 300);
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
    if (pid == 0) {
        std::string big(200 * 1024 * 1024, 'x');
        WriteFileAtomically(file, big);
        _exit(0);
    }
    usleep(20000);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(ReadFile(file, text));
    EXPECT_TRUE(text == "second" || text.size() == 200u * 1024 * 1024);

    // A folder that cannot be written reports failure.
    EXPECT_FALSE(WriteFileAtomically("/proc/minimart/none.json", "x"));
}
