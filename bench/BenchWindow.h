#pragma once
// The hidden 1280x720 window the rendering benchmarks draw into (on this machine's OpenGL;
// under Xvfb with Mesa's software renderer when there is no display), opened once per
// program with vsync off so a frame costs what it draws.
#include <SDL.h>

#include <cstdio>
#include <string>

#include "platform/core/Log.h"
#include "platform/window/GLContext.h"

// Mesa and the X libraries keep allocations to the end of the process (see the render tests).
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

namespace benchwindow {

struct Window {
    platform::VirtualDisplay display;
    platform::GLContext gl;
    bool ok = false;
    Window() {
        platform::Log::SetStderr(false);
        std::string error;
        if (!display.Ensure(error) || !gl.Create("bench", 1280, 720, SDL_WINDOW_HIDDEN, error)) {
            std::fprintf(stderr, "bench window: %s\n", error.c_str());
            return;
        }
        SDL_GL_SetSwapInterval(0);
        ok = true;
    }
};

inline Window& The() {
    static Window w;
    return w;
}

}  // namespace benchwindow
