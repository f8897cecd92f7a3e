// Minimart: the game executable.
#include <cstdio>
#include <string>

#include "game/scenario/ScenarioRunner.h"
#include "platform/app/RunApp.h"
#include "platform/core/App.h"

// Turns the command line into options and acts on them: a parse error prints the usage to stderr
// and exits with 2, and version wins if help is set too.
int main(int argc, char** argv) {
    platform::AppOptions options;
    std::string error;
    if (!platform::ParseAppOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "minimart: %s\n\n%s", error.c_str(), platform::AppUsage().c_str());
        return 2;
    }
    if (options.version) {
        std::printf("%s\n", platform::AppVersion().c_str());
        return 0;
    }
    if (options.help) {
        std::fputs(platform::AppUsage().c_str(), stdout);
        return 0;
    }
    // Registered before RunApp, whose return value ends the process as its exit code.
    platform::RegisterScenarioFrontEnd(&scenario::RunScenario);
    return platform::RunApp(options);
}
