#pragma once
// An SDL window with an OpenGL 3.3 core context (or GLES 3.0 where that is all there
// is), made current on the calling thread. The game's window and the rendering tests
// and benchmarks share it.

#include <string>

struct SDL_Window;

namespace platform {

class GLContext {
public:
    GLContext() = default;
    ~GLContext();
    GLContext(const GLContext&) = delete;

    // flags: extra SDL window flags (fullscreen, hidden). False with `error` set.
    bool Create(const std::string& title, int width, int height, unsigned flags, std::string& error);
    void Destroy();
    void Swap();
    SDL_Window* window() const { return window_; }
    bool valid() const { return context_ != nullptr; }
    // Size of the drawable in pixels (differs from the window size on high-DPI screens).
    void DrawableSize(int& w, int& h) const;

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool sdlStarted_ = false;
};

// Makes sure there is an X display for tests and benchmarks: when DISPLAY is unset it
// starts Xvfb on a free display number (Xvfb picks it itself), points DISPLAY at it,
// and stops it again when destroyed.
class VirtualDisplay {
public:
    VirtualDisplay() = default;
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    bool Ensure(std::string& error);
    bool started() const { return pid_ > 0; }

private:
    int pid_ = -1;
};

}  // namespace platform
