// Minimart: the game executable.
#include <cstdio>
#include <string>

#include "platform/core/App.h"

int main(int argc, char** argv) {
    platform::AppOptions options;
    std::string error;
    if (!platform::ParseAppOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "minimart: %s\n\n%s", error.c_str(), platform::AppUsage().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(platform::AppUsage().c_str(), stdout);
        return 0;
    }
    return platform::RunApp(options);
}
