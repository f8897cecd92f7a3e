#include "platform/core/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

extern char** environ;

namespace platform {

std::string Application::persistentDataPath() {
    return Engine::Current().dataDir();
}
std::string Application::contentPath() {
    return Engine::Current().contentDir();
}
void Application::Quit() {
    Engine::Current().RequestQuit();
}

void Application::OpenURL(const std::string& url) {
    // Only web links, and never through a shell: the address is one argument.
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        Log::Warning("not opening link that is not a web address: " + url);
        return;
    }
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f) {
            Log::Warning("not opening link with spaces or control characters: " + url);
            return;
        }
    if (Engine::Current().config().headless) {
        Log::Debug("headless: not opening " + url);
        return;
    }
    // Spawned, as the window layer starts Xvfb, not forked: the game runs threads (the save
    // writer, the walkable mesh), and a forked copy of a threaded process may hang on a lock
    // some other thread held before it ever reaches exec.
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ);
    if (rc != 0) {
        Log::Warning("cannot open link " + url + ": cannot start xdg-open (" + std::strerror(rc) + ")");
        return;
    }
    // xdg-open hands the link to the browser and ends; it is reaped off the frame loop, so the
    // game never waits for it and no zombie is left.
    std::thread([pid, url] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
            Log::Warning("cannot open link " + url + ": xdg-open ended with status " +
                         std::to_string(WEXITSTATUS(status)));
    }).detach();
}

}  // namespace platform
