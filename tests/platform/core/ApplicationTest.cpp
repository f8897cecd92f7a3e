// Links leave the game through xdg-open, spawned with the address as its one argument; a
// missing xdg-open is a warning and the game goes on.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "support/TempDir.h"

using namespace platform;

namespace {
// PATH is this folder alone while the test runs.
class PathOf {
public:
    explicit PathOf(const std::string& dir) {
        if (const char* p = std::getenv("PATH")) old_ = p;
        setenv("PATH", dir.c_str(), 1);
    }
    ~PathOf() { setenv("PATH", old_.c_str(), 1); }

private:
    std::string old_;
};

std::string WaitForFile(const std::string& file) {
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        if (text.str().find('\n') != std::string::npos) return text.str();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}
}  // namespace

TEST(ApplicationTest, OpenURLHandsTheAddressToXdgOpenAsOneArgument) {
    testsupport::TempDir dir;
    Engine engine(EngineConfig{.headless = false, .dataDir = dir.file("data")});
    const std::string seen = dir.file("seen");
    {
        std::ofstream script(dir.file("xdg-open"));
        script << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" > '" << seen << "'\n";
    }
    chmod(dir.file("xdg-open").c_str(), 0755);
    LogCapture log;
    {
        // sh itself is found through the script's #! line, not PATH.
        PathOf path(dir.str());
        Application::OpenURL("https://example.com/minimart?a=1&b=$HOME");
    }
    EXPECT_EQ(WaitForFile(seen), "1|https://example.com/minimart?a=1&b=$HOME\n");
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

TEST(ApplicationTest, OpenURLWithoutXdgOpenLogsAndGoesOn) {
    testsupport::TempDir dir;
    Engine engine(EngineConfig{.headless = false, .dataDir = dir.file("data")});
    LogCapture log;
    {
        PathOf path(dir.str());
        Application::OpenURL("https://example.com/minimart");
    }
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "cannot open link https://example.com/minimart"))
        << log.Count(LogLevel::Warning);
    engine.Step(0.02f);
}
