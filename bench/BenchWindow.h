#pragma once
// The hidden window the rendering benchmarks draw into (on this machine's OpenGL; under
// Xvfb with Mesa's software renderer when there is no display), opened once per program
// with vsync off so a frame costs what it draws. 1280x720, or MINIMART_BENCH_SIZE=WxH
// (e.g. 1920x1080) for the same figures at another screen size.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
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
    int width = 1280, height = 720;
    Window() {
        platform::Log::SetStderr(false);
        if (const char* size = std::getenv("MINIMART_BENCH_SIZE")) {
            int w = 0, h = 0;
            if (std::sscanf(size, "%dx%d", &w, &h) == 2 && w >= 320 && h >= 240 && w <= 7680 && h <= 4320)
                width = w, height = h;
            else
                std::fprintf(stderr, "bench window: MINIMART_BENCH_SIZE=%s is not WxH; using 1280x720\n", size);
        }
        std::string error;
        if (!display.Ensure(error) || !gl.Create("bench", width, height, SDL_WINDOW_HIDDEN, error)) {
            std::fprintf(stderr, "bench window: %s\n", error.c_str());
            return;
        }
        SDL_GL_SetSwapInterval(0);
        ok = true;
    }
};

// CPU time of a clock, in ms: every thread of the process (CLOCK_PROCESS_CPUTIME_ID, the
// rasteriser's threads too) or the calling thread (CLOCK_THREAD_CPUTIME_ID: the game step
// and, on Mesa's software renderer, vertex work, set-up and binning). Steadier than wall
// time while other work shares the machine.
inline double CpuMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

inline Window& The() {
    static Window w;
    return w;
}

}  // namespace benchwindow
