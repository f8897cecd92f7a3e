/*
 * Opens an SDL window with a GL context, and can start an Xvfb server for runs without a display.
 * Both classes clean up only what they started, tracked by sdlStarted_ and pid_.
 * VirtualDisplay::Ensure has to come before GLContext::Create, because SDL reads DISPLAY when its
 * video starts.
 */
#include "platform/window/GLContext.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <SDL.h>

extern char** environ;

namespace platform {

GLContext::~GLContext() {
    Destroy();
}

bool GLContext::Create(const std::string& title, int width, int height, unsigned flags, std::string& error) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            error = std::string("cannot open a window: ") + SDL_GetError();
            return false;
        }
        // Set only when this object started the subsystem, so Destroy leaves video alone if it was
        // already running.
        sdlStarted_ = true;
    }
    struct Profile {
        int mask, major, minor;
    };
    // Tried in order: the ES profile gets its turn only if the core one yields no window or
    // context.
    const Profile profiles[] = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3}, {SDL_GL_CONTEXT_PROFILE_ES, 3, 0}};
    for (const Profile& p : profiles) {
        // SDL picks the window's pixel format from these attributes, so they are set before
        // SDL_CreateWindow, from a clean state in each round.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, p.mask);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, p.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, p.minor);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                   height, SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | flags);
        if (!window_) {
            error = std::string("cannot open a window: ") + SDL_GetError();
            continue;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (context_) break;
        // This text stays in error even if the next profile works, so callers go by the return
        // value.
        error = std::string("cannot create an OpenGL 3.3 or GLES 3.0 context: ") + SDL_GetError();
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (!context_) {
        Destroy();
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    return true;
}

void GLContext::Destroy() {
    // The context goes before its window. Clearing the members afterwards makes a second call,
    // such as the destructor's, do nothing.
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    context_ = nullptr;
    window_ = nullptr;
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    sdlStarted_ = false;
}

void GLContext::Swap() {
    if (window_) SDL_GL_SwapWindow(window_);
}

void GLContext::DrawableSize(int& w, int& h) const {
    w = h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
}

VirtualDisplay::~VirtualDisplay() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        // Reaps the child so that no zombie process remains.
        waitpid(pid_, &status, 0);
        unsetenv("DISPLAY");
    }
}

bool VirtualDisplay::Ensure(std::string& error) {
    const char* d = std::getenv("DISPLAY");
    // An empty DISPLAY counts as unset.
    if (d && *d) return true;
    int fds[2];
    if (pipe(fds) != 0) {
        error = "cannot start Xvfb: no pipe";
        return false;
    }
    // Xvfb chooses a free display itself and writes its number to the pipe.
    std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                          "1920x1080x24", "-nolisten",  "tcp",      nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its copy of the write end; otherwise read would never see end of file if
    // Xvfb exits early, and the loop would sit out its timeout.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        error = "cannot start Xvfb (install the xvfb package)";
        return false;
    }
    pid_ = pid;
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // The number may come in pieces, so reading goes on until a newline. The 15 seconds apply to
    // each wait, not to the whole loop.
    while (number.find('\n') == std::string::npos && poll(&p, 1, 15000) > 0) {
        char buf[32];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, size_t(n));
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
    if (number.empty()) {
        error = "Xvfb did not start";
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        // With pid_ back at -1, started() is false and the destructor won't signal a process
        // already reaped.
        pid_ = -1;
        return false;
    }
    // Output of "99\n" gives DISPLAY the value ":99".
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

}  // namespace platform
